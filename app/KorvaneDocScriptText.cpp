/*
 * Runs the script steps that work on text: laying text out through its form, wrapping it on a
 * curve, converting it, and moving it with the spacing tool. Step picks the handler, which checks
 * its words before it touches a form or tool and reports what came out as JSON. The text form, the
 * wrap form and the tool's view are made at first use and kept, so values that a step does not
 * name carry over from the one before. A failed step returns false with the problem text set, and
 * controls already changed stay changed.
 */
#include "app/KorvaneDocScriptText.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "drawing/txtArcText.h"
#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/txtLine.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiFontPreviewCombo.h"
#include "forms/ui/uiTextAutoLayoutForm.h"
#include "forms/ui/uiWrapTextDialog.h"
#include "util/utInstallFolder.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcTxtKernTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace {

// IsStep answers from this list. "text" is absent because only its plain and area forms belong
// here, which IsFormTextStep decides. A word added here also needs a branch in Step, whose final
// else converts text to lines for whatever is left.
const QStringList kSteps = {QStringLiteral("wrap-text"),      QStringLiteral("close-form"),    QStringLiteral("clear"),
                            QStringLiteral("text-to-curves"), QStringLiteral("text-to-lines"), QStringLiteral("kern"),
                            QStringLiteral("arc-drag")};
constexpr unsigned kTextToCurvesCommand = 33077;
// The spacing tool's view: 400 pixels square at 4 pixels a drawing unit from the origin.
constexpr int kFramePixels = 400;
// 400 pixels at this scale show 100 drawing units each way.
constexpr double kFrameScale = 4.0;

// The caller must have matched "key=" already, as the key's length plus one is skipped unseen: for
// "size=50" that is 5 characters, leaving "50". Both limits are allowed, and on failure the value
// stays untouched.
bool IntValue(const QString& word, const QString& key, int low, int high, int* value, QString* problem)
{
    bool ok = false;
    const int v = word.mid(key.size() + 1).toInt(&ok);
    if (!ok || v < low || v > high) {
        *problem = QStringLiteral("%1 must be a whole number from %2 to %3: %4").arg(key).arg(low).arg(high).arg(word);
        return false;
    }
    *value = v;
    return true;
}

// A word the text form's step knows: an option, a tick or a key with its "=".
bool IsTextFormWord(const QString& word)
{
    // TextFormStep uses these words to find where a font name ends. A key added there must be
    // added here too, or a font name in front of it would swallow it. Case counts: "Bold" stays
    // part of a name, "bold" ends it.
    static const QStringList kKeys = {
        QStringLiteral("ttf="),    QStringLiteral("yfont="),    QStringLiteral("height="),
        QStringLiteral("anchor="), QStringLiteral("width="),    QStringLiteral("justify="),
        QStringLiteral("margin="), QStringLiteral("vertical="), QStringLiteral("horizontal=")};
    if (word == QLatin1String("bold") || word == QLatin1String("italic"))
        return true;
    for (const QString& key : kKeys)
        if (word.startsWith(key))
            return true;
    return false;
}

} // namespace

KorvaneDocScriptText::KorvaneDocScriptText(KorvaneCadDoc* doc) : m_doc(doc) {}

// Plays mouse input to the spacing tool: a click at the point for kern, a drag of a handle to the
// point for arc-drag. The words are checked in full before the view is made or the document's tool
// is changed.
bool KorvaneDocScriptText::SpacingToolStep(const QStringList& words, QJsonValue* result, QString* problem)
{
    const bool arcDrag = words[0] == QLatin1String("arc-drag");
    // Index of the X word. "kern 10 20" has its point at words 1 and 2; "arc-drag 3 10 20" has the
    // handle at 1 and the point at 2 and 3.
    const int first = arcDrag ? 2 : 1;
    if (words.size() < first + 2) {
        *problem =
            QStringLiteral("%1 needs %2a point").arg(words[0], arcDrag ? QStringLiteral("a handle and ") : QString());
        return false;
    }
    // okKind starts true because kern has no handle word to read.
    bool okX = false, okY = false, okKind = true;
    const gePoint2 to(words[first].toDouble(&okX), words[first + 1].toDouble(&okY));
    const int kind = arcDrag ? words[1].toInt(&okKind) : 0;
    if (!okX || !okY || !std::isfinite(to.x) || !std::isfinite(to.y) || !okKind ||
        (arcDrag && (kind < 1 || kind > 7))) {
        *problem = QStringLiteral("%1: bad handle or point").arg(words[0]);
        return false;
    }
    // The modifiers are passed as mouse flags. For arc-drag the word snap is the shift key, and
    // shift and ctrl themselves are refused.
    unsigned mods = 0;
    for (int i = first + 2; i < words.size(); ++i) {
        if (!arcDrag && words[i] == QLatin1String("shift"))
            mods |= kMkShift;
        else if (!arcDrag && words[i] == QLatin1String("ctrl"))
            mods |= kMkControl;
        else if (arcDrag && words[i] == QLatin1String("snap"))
            mods |= kMkShift;
        else {
            *problem = QStringLiteral("unknown word of %1: %2").arg(words[0], words[i]);
            return false;
        }
    }
    // The view is made once with a fixed scale and origin, so a given point falls on the same
    // pixel in each step. MappingChanged comes after both are set.
    if (!m_frame) {
        m_frame = std::make_unique<vcCadViewFrame>();
        m_frame->SetDocument(m_doc);
        m_frame->SetClientSize(kFramePixels, kFramePixels);
        m_frame->Mapping().SetScale(kFrameScale);
        m_frame->Mapping().SetOrigin(gePoint2(0.0, 0.0));
        m_frame->MappingChanged();
    }
    // Made current as command 33058 makes it.
    m_doc->SetCurrentTool(QStringLiteral("vcTextEditTool"));
    // The tool is asked for by name and then checked by type, so a missing tool or one of another
    // class ends the step here.
    auto* tool = dynamic_cast<vcTxtKernTool*>(m_doc->GetCurrentTool());
    if (!tool) {
        *problem = QStringLiteral("the spacing tool cannot be made current");
        return false;
    }
    vcCadViewFrame* view = m_frame.get();
    auto pixel = [view](const gePoint2& p) { return view->WorldToScreen(p); };
    if (!arcDrag) {
        // The button flag is set on the press and left out on the release, as in Windows mouse
        // messages.
        tool->OnLButtonDown(view, kMkLButton | mods, pixel(to), to);
        tool->OnLButtonUp(view, mods, pixel(to), to);
        return true;
    }
    vcSelectionList* sel = m_doc->GetSelection();
    // Only the first selected object is looked at, and it has to be a text block.
    auto* block =
        sel && !sel->IsEmpty() ? dynamic_cast<txtBlock*>(vcSelectionList::GetAt(sel->GetHeadPosition())) : nullptr;
    if (!block) {
        *problem = QStringLiteral("arc-drag needs a selected text");
        return false;
    }
    // A plain block is given arc text so that it has handles to drag. This changes the block even
    // when the handle asked for is then refused. A block that follows a contour is left as it is.
    if (!block->HasArcText() && !block->FollowsContour())
        block->CreateArcText();
    const gePoint2 from = block->HasArcText() ? block->GetArcText()->GetHandlePosition(kind) : gePoint2();
    if (from.IsInvalid()) {
        *problem = QStringLiteral("the text has no handle %1").arg(kind);
        return false;
    }
    // The press lands exactly on the handle's own position, taken from the arc text.
    tool->OnLButtonDown(view, kMkLButton | mods, pixel(from), from);
    // Read between press and release, while the drag is going on. The result reports the handle
    // the tool took, which need not be the number asked for.
    const int taken = tool->GetDraggedHandle();
    // The drag passes through the middle before it reaches the end: from (10, 0) to (30, 20) the
    // tool first sees a move to (20, 10).
    const gePoint2 half(0.5 * (from.x + to.x), 0.5 * (from.y + to.y));
    tool->OnMouseMove(view, kMkLButton | mods, pixel(half), half);
    tool->OnMouseMove(view, kMkLButton | mods, pixel(to), to);
    tool->OnLButtonUp(view, mods, pixel(to), to);
    QJsonObject r;
    r[QStringLiteral("handle")] = taken;
    *result = r;
    return true;
}

KorvaneDocScriptText::~KorvaneDocScriptText()
{
    CloseForms();
}

// Closes both forms but not the spacing tool's view, which stays for later kern and arc-drag
// steps.
void KorvaneDocScriptText::CloseForms()
{
    m_wrapForm.reset();
    m_textForm.reset();
}

// Tells the text steps that go through the form from others that also begin with "text". The size
// is tested first, so a lone "text" does not read a second word.
bool KorvaneDocScriptText::IsFormTextStep(const QStringList& words)
{
    return words.size() >= 2 && words[0] == QLatin1String("text") &&
           (words[1] == QLatin1String("plain") || words[1] == QLatin1String("area"));
}

bool KorvaneDocScriptText::IsStep(const QString& command)
{
    return kSteps.contains(command);
}

bool KorvaneDocScriptText::Step(const QStringList& words, QJsonValue* result, QString* problem)
{
    const QString& command = words[0];
    // Tested apart from the command names, since "text" alone does not decide whether the step is
    // handled here.
    if (IsFormTextStep(words))
        return TextFormStep(words, result, problem);
    if (command == QLatin1String("wrap-text"))
        return WrapText(words, result, problem);
    if (command == QLatin1String("kern") || command == QLatin1String("arc-drag"))
        return SpacingToolStep(words, result, problem);
    // The steps from here on are single words, so one test covers them all.
    if (words.size() != 1) {
        *problem = QStringLiteral("%1 takes no words").arg(command);
        return false;
    }
    if (command == QLatin1String("close-form")) {
        CloseForms();
    } else if (command == QLatin1String("clear")) {
        m_doc->ClearSelection();
    } else if (command == QLatin1String("text-to-curves")) {
        // The result tells whether the command was enabled, not what it changed.
        const KorvaneCommandState state = KorvaneExecuteDocCommand(*m_doc, kTextToCurvesCommand, {}, nullptr);
        *result = state.enabled;
    } else {
        *result = m_doc->ConvertTextBlockToLines();
    }
    return true;
}

bool KorvaneDocScriptText::WrapText(const QStringList& words, QJsonValue* result, QString* problem)
{
    // Widgets need a QApplication; under a plain QCoreApplication, or with no application at all,
    // this cast gives null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *problem = QStringLiteral("the forms need a widget application");
        return false;
    }
    // -1 marks a word that was not given, and its control then keeps its value. The three flags
    // below differ: each is applied in every step, so leaving the word out switches back.
    int slider = -1, size = -1, position = -1, justify = -1;
    QString distance;
    bool scale = false, other = false, upright = false;
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        bool ok = true;
        if (w.startsWith(QLatin1String("slider=")))
            ok = IntValue(w, QStringLiteral("slider"), 0, 100, &slider, problem);
        else if (w.startsWith(QLatin1String("size=")))
            ok = IntValue(w, QStringLiteral("size"), 10, 100, &size, problem);
        else if (w.startsWith(QLatin1String("position="))) {
            ok = IntValue(w, QStringLiteral("position"), 0, 4, &position, problem);
            // The range test lets 0 to 4 through; this one takes out 1 and 3.
            if (ok && position % 2 != 0) {
                *problem = QStringLiteral("position is 0, 2 or 4: %1").arg(w);
                ok = false;
            }
        } else if (w.startsWith(QLatin1String("justify=")))
            ok = IntValue(w, QStringLiteral("justify"), 0, 2, &justify, problem);
        else if (w.startsWith(QLatin1String("distance=")))
            distance = w.mid(9); // typed as it stands: the form checks it
        else if (w == QLatin1String("scale"))
            scale = true;
        else if (w == QLatin1String("other"))
            other = true;
        else if (w == QLatin1String("upright"))
            upright = true;
        else {
            *problem = QStringLiteral("unknown word of wrap-text: %1").arg(w);
            ok = false;
        }
        if (!ok)
            return false;
    }
    if (!m_wrapForm) {
        // Opened as command 33134 opens it.
        m_wrapForm = std::make_unique<uiWrapTextDialog>(m_doc);
        // The callbacks capture the document pointer rather than this, so they do not depend on
        // the step object.
        KorvaneCadDoc* doc = m_doc;
        m_wrapForm->lastUndoStateId = [doc](UUID* id) { return doc->GetLastUndoStateId(id); };
        m_wrapForm->undoLast = [doc] { doc->OnEditUndo(); };
        if (!m_wrapForm->Create(uiWrapTextDialog::kTemplateId, nullptr)) {
            // Dropped at once, so that the next step tries to make the form again instead of using
            // a half-made one.
            m_wrapForm.reset();
            *problem = QStringLiteral("the text on a curve form cannot be made");
            return false;
        }
    }
    uiWrapTextDialog& form = *m_wrapForm;
    // Clicks the button so that its click handlers run; an id without a radio button is passed
    // over.
    auto choose = [&form](int id) {
        if (QRadioButton* r = form.Radio(id))
            r->click();
    };
    choose(scale ? 1002 : 1001);
    if (size >= 0)
        form.SizeSlider()->setValue(size);
    if (slider >= 0)
        form.SpacingSlider()->setValue(slider);
    if (position >= 0)
        choose(position == 0 ? 1470 : position == 2 ? 1471 : 1472);
    form.OtherSideBox()->setChecked(other);
    // "distance=" with nothing after it gives an empty text, not a null one, so it clears the
    // edit. Only a missing word leaves the edit alone.
    if (!distance.isNull())
        form.DistanceEdit()->setText(distance);
    // The ids do not follow the values (0, 1, 2 are 1479, 1023, 1022), so each is mapped by hand.
    if (justify >= 0)
        choose(justify == 0 ? 1479 : justify == 1 ? 1023 : 1022);
    choose(upright ? 1482 : 1480);
    // Brings the controls up to date before the button's state is read.
    form.UpdateControls();
    QJsonObject r;
    r[QStringLiteral("enabled")] = form.ApplyButton()->isEnabled();
    // Called whatever the button's state, so "enabled" tells how the form stood before and
    // "applied" what Apply answered. The factor and slider are read afterwards.
    r[QStringLiteral("applied")] = form.Apply();
    r[QStringLiteral("factor")] = form.Settings().spacingFactor;
    r[QStringLiteral("slider")] = form.SpacingSlider()->value();
    *result = r;
    return true;
}

// Adds to the entry of a text block and leaves the entries of other objects as they are.
void KorvaneDocScriptText::AddObjectFields(vcCadObject* object, QJsonObject& entry)
{
    auto* block = dynamic_cast<txtBlock*>(object);
    if (!block)
        return;
    QJsonArray lines;
    for (const txtLine* line : block->GetLines())
        lines.append(line->GetText());
    entry[QStringLiteral("lines")] = lines;
    // autoLayout has three outcomes: true or false from the stored layout data, and null when the
    // block has none or it cannot be loaded.
    if (!txtAutoLayoutData::Exists(block)) {
        entry[QStringLiteral("autoLayout")] = QJsonValue::Null;
        return;
    }
    txtAutoLayoutData data;
    QString text;
    entry[QStringLiteral("autoLayout")] =
        data.LoadFromObject(block, &text) ? QJsonValue(data.m_autoLayout) : QJsonValue(QJsonValue::Null);
}

// Reads the text file and the words first, then picks or makes the form, sets the controls,
// applies and reports. Checks that need the font lists come later, so an unknown font leaves the
// form open with its font kind already switched.
bool KorvaneDocScriptText::TextFormStep(const QStringList& words, QJsonValue* result, QString* problem)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *problem = QStringLiteral("the forms need a widget application");
        return false;
    }
    const bool area = words[1] == QLatin1String("area");
    if (words.size() < 3) {
        *problem = QStringLiteral("text %1 needs a text file").arg(words[1]);
        return false;
    }
    // Relative names are taken from m_folder; absolute ones stand as given.
    auto path = [this](const QString& name) {
        return QDir::isAbsolutePath(name) ? name : QDir(m_folder).filePath(name);
    };
    QFile file(path(words[2]));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("\"%1\" cannot be opened").arg(words[2]);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // Values typed into fields go in as they stand: the form checks them.
    QString ttf, yfont, height, width, anchorX, anchorY;
    bool bold = false, italic = false;
    int justify = -1, margin = -1, vertical = -1, horizontal = -1;
    for (int i = 3; i < words.size(); ++i) {
        const QString& w = words[i];
        bool ok = true;
        // areaOnly(true) accepts a word just for text area, areaOnly(false) just for text plain.
        // Anchor belongs to plain; width, margin, vertical and horizontal belong to area.
        auto areaOnly = [&](bool areaWord) {
            if (areaWord == area)
                return true;
            *problem = QStringLiteral("%1 is not a word of text %2").arg(w, words[1]);
            return false;
        };
        // A font name runs on over the words that are not words of the step ("yfont=Hershey Sans").
        auto fontName = [&](int skip) {
            // Advances the outer loop's i past the words it takes. "yfont=Hershey Sans height=5"
            // yields "Hershey Sans" and the loop goes on at "height=5". A misspelled word after a
            // font therefore joins the name instead of being refused.
            QString name = w.mid(skip);
            while (i + 1 < words.size() && !IsTextFormWord(words[i + 1]))
                name += QLatin1Char(' ') + words[++i];
            return name;
        };
        if (w.startsWith(QLatin1String("ttf=")))
            ttf = fontName(4);
        else if (w.startsWith(QLatin1String("yfont=")))
            yfont = fontName(6);
        else if (w == QLatin1String("bold"))
            bold = true;
        else if (w == QLatin1String("italic"))
            italic = true;
        else if (w.startsWith(QLatin1String("height=")))
            height = w.mid(7);
        else if (w.startsWith(QLatin1String("anchor="))) {
            const QStringList xy = w.mid(7).split(QLatin1Char(','));
            ok = areaOnly(false);
            if (ok && xy.size() != 2) {
                *problem = QStringLiteral("anchor is X,Y: %1").arg(w);
                ok = false;
            }
            if (ok) {
                anchorX = xy[0];
                anchorY = xy[1];
            }
        } else if (w.startsWith(QLatin1String("width=")))
            ok = areaOnly(true) && !(width = w.mid(6)).isNull();
        else if (w.startsWith(QLatin1String("justify=")))
            ok = IntValue(w, QStringLiteral("justify"), 0, 2, &justify, problem);
        else if (w.startsWith(QLatin1String("margin=")))
            ok = areaOnly(true) && IntValue(w, QStringLiteral("margin"), 0, 2, &margin, problem);
        else if (w.startsWith(QLatin1String("vertical=")))
            ok = areaOnly(true) && IntValue(w, QStringLiteral("vertical"), 0, 2, &vertical, problem);
        else if (w.startsWith(QLatin1String("horizontal=")))
            ok = areaOnly(true) && IntValue(w, QStringLiteral("horizontal"), 0, 3, &horizontal, problem);
        else {
            *problem = QStringLiteral("unknown word of text: %1").arg(w);
            ok = false;
        }
        if (!ok)
            return false;
    }
    // Tested after the loop, as the two words may come in either order with others between them.
    if (!ttf.isEmpty() && !yfont.isEmpty()) {
        *problem = QStringLiteral("text takes ttf= or yfont=, not both");
        return false;
    }
    // The single-line fonts, as the program loads them at start.
    txtKorvaneFontList& fonts = txtKorvaneFontList::Instance();
    // The font list is shared by the program, so it is filled only while empty. A Fonts folder in
    // m_folder goes before the one in the install folder.
    if (fonts.GetCount() == 0) {
        const QString beside = QDir(m_folder).filePath(QStringLiteral("Fonts"));
        fonts.ScanFolder(QDir(beside).exists() ? beside : GetInstallFolder() + QStringLiteral("Fonts"), false);
    }
    // One text form is kept at a time. A step of the same kind reuses it with its earlier values;
    // a step of the other kind starts with a fresh one.
    if (!m_textForm || m_textForm->IsAutoLayout() != area) {
        // Opened as its commands open it; a form of the other kind goes first.
        m_textForm.reset();
        m_textForm = std::make_unique<uiTextAutoLayoutForm>(m_doc, area);
        if (!m_textForm->Create(m_textForm->TemplateId(), nullptr)) {
            m_textForm.reset();
            *problem = QStringLiteral("the text form cannot be made");
            return false;
        }
    }
    uiTextAutoLayoutForm& form = *m_textForm;
    auto choose = [&form](int id) {
        if (QRadioButton* r = form.Radio(id))
            r->click();
    };
    if (!ttf.isEmpty()) {
        // A slash marks a font file, which is resolved as a path. A name without one is looked up
        // as a face in the list.
        const bool fontFile = ttf.contains(QLatin1Char('/'));
        const QString face = fontFile ? path(ttf) : ttf;
        choose(1035);
        uiFontPreviewCombo* list = form.TrueTypeList();
        // Looked up first, so a reused form does not list the same file twice.
        if (fontFile && list->findText(face) < 0)
            list->addItem(face, uiFontPreviewCombo::kTrueTypeFlag); // a font file joins the list
        // Searched again so that an entry just added is found too.
        const int index = list->findText(face);
        if (index < 0) {
            *problem = QStringLiteral("no TrueType face \"%1\"").arg(ttf);
            return false;
        }
        list->setCurrentIndex(index);
    } else if (!yfont.isEmpty()) {
        choose(1287);
        QComboBox* list = form.SingleLineList();
        const int index = list->findText(yfont);
        if (index < 0) {
            *problem = QStringLiteral("no single-line font \"%1\"").arg(yfont);
            return false;
        }
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so handlers waiting for a user's choice are
        // reached this way.
        emit list->activated(index);
    }
    // Set in both directions, so a step without the words unticks what an earlier one ticked.
    form.Check(1202)->setChecked(bold);
    form.Check(1203)->setChecked(italic);
    if (!height.isNull())
        form.Edit(1074)->setText(height);
    // Null means no width word; "width=" alone gives an empty text and clears the edit.
    if (!width.isNull())
        form.Edit(1073)->setText(width);
    // One test does for both, as X and Y are set together.
    if (!anchorX.isNull()) {
        form.Edit(1075)->setText(anchorX);
        form.Edit(1076)->setText(anchorY);
    }
    // The radio ids follow the value: justify=2 clicks 1023, and margin=2 below clicks 1006.
    if (justify >= 0)
        choose(1021 + justify);
    if (margin >= 0)
        choose(1004 + margin);
    if (vertical >= 0)
        form.List(1247)->setCurrentIndex(vertical);
    if (horizontal >= 0)
        form.List(1248)->setCurrentIndex(horizontal);
    form.TextEdit()->setPlainText(text);
    // Run after the text and options are in, so that the button's state read next reflects them.
    form.UpdateControls();
    QJsonObject r;
    r[QStringLiteral("enabled")] = form.Button(1)->isEnabled();
    using Result = uiTextAutoLayoutLogic::ApplyResult;
    static const std::pair<Result, const char*> kOutcomes[] = {
        {Result::kNoDocument, "no-document"}, {Result::kNoText, "no-text"},   {Result::kNotPlaced, "not-placed"},
        {Result::kFailed, "failed"},          {Result::kNoLayer, "no-layer"}, {Result::kCreated, "created"},
        {Result::kEdited, "edited"}};
    // Applied even if the button is disabled; the outcome then tells how the form took it.
    const Result outcome = form.OnApply();
    // An outcome that the table does not name leaves "outcome" out of the result.
    for (const auto& [value, name] : kOutcomes)
        if (value == outcome)
            r[QStringLiteral("outcome")] = QLatin1String(name);
    // Read after applying, so it is the font name the form's settings hold at the end of the step.
    r[QStringLiteral("font")] = form.Logic().settings.m_fontName;
    *result = r;
    return true;
}
