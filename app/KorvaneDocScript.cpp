#include "app/KorvaneDocScript.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScriptExchange.h"
#include "app/KorvaneDocScriptModels.h"
#include "app/KorvaneDocScriptMaterial.h"
#include "app/KorvaneDocScriptNest.h"
#include "app/KorvaneDocScriptPlate.h"
#include "app/KorvaneDocScriptTrace.h"
#include "app/KorvaneDocScriptText.h"
#include "app/KorvaneDocScriptTrace.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/veEntityGroup.h"
#include "forms/ui/JoinForm.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utUuid.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcTransformFormWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

KorvaneDocScriptError::KorvaneDocScriptError(int line, const QString& problem)
    : std::runtime_error(QStringLiteral("line %1: %2").arg(line).arg(problem).toStdString()), m_line(line),
      m_problem(problem)
{
}

namespace {

// UUID has no ordering of its own, and std::map needs a strict one to use it as a key.
struct UuidLess
{
    bool operator()(const UUID& a, const UUID& b) const { return utUuidCompare(&a, &b) < 0; }
};

// Records every message; the answers given by the script go to the questions only (a message box with more than
// an OK button), in order. A question without an answer gets OK, as a box without a user would.
class QuestionSink : public utRecordingMessageSink
{
public:
    int Show(const QString& text, unsigned flags, const QString& caption) override
    {
        messages.push_back({text, flags, caption, false});
        // The low four bits hold the button set, so an icon does not turn a plain message into a
        // question: 0x30 masks to 0, which is MB_OK, while 0x24 masks to 4, a yes/no box. Plain
        // messages leave the queued answers untouched.
        if ((flags & 0x0F) == MB_OK || questionAnswers.empty())
            return IDOK;
        const int answer = questionAnswers.front();
        questionAnswers.erase(questionAnswers.begin());
        return answer;
    }
    std::vector<int> questionAnswers;
};

// One run of a script with its own document. The helpers receive callbacks that capture `this`, so
// an object of this class must stay at one address for its whole life.
class ScriptRun
{
public:
    ScriptRun(const QString& folder, const KorvaneDocScriptOptions& options) : m_folder(folder), m_sink(&m_messages)
    {
        auto* block = new mcMaterialBlock;
        // The block takes a flag for millimetres while the options say inches, hence the negation.
        block->SetBlock(!options.inch, options.width, options.height, options.thickness, BLC, gePoint2(0.0, 0.0),
                        Z_TOP);
        // OnNewDocument below takes no argument, so the request has to exist before that call and
        // stay in scope through it. The view is added first as well, so the new job starts with
        // one.
        KorvaneNewDocumentRequest request(options.title, block);
        m_doc = std::make_unique<KorvaneCadDoc>(&m_frame);
        m_doc->AddView(&m_view);
        m_doc->OnNewDocument();
        m_text = std::make_unique<KorvaneDocScriptText>(m_doc.get());
        m_text->SetFolder(folder);
        m_models = std::make_unique<KorvaneDocScriptModels>(m_doc.get(), [this](const QString& n) { return Path(n); });
        // Objects that the fresh job already holds, if there are such, take the first numbers
        // before a script line can add others.
        NumberNewObjects();
        m_plate = std::make_unique<KorvaneDocScriptPlate>(m_doc.get(), [this](const QString& n) { return Path(n); });
        m_nest = std::make_unique<KorvaneDocScriptNest>(m_doc.get());
        m_trace = std::make_unique<KorvaneDocScriptTrace>(
            m_doc.get(), [this](const QString& problem) { Fail(problem); }, [this](const QString& n) { return Path(n); });
    }

    ~ScriptRun()
    {
        // The helpers and forms were given a bare pointer to the document, so they are reset
        // before it.
        m_trace.reset();
        m_plate.reset();
        m_nest.reset();
        // The forms let go of the job before it goes; the document leaves the toolpath manager empty; the view
        // goes with it.
        m_joinForm.reset();
        m_mirrorForm.reset();
        m_text.reset();
        m_models.reset();
        // The view is a member of this object and not the document's to delete, so it is taken off
        // the document while both still exist.
        m_doc->RemoveView(&m_view);
        m_doc.reset();
    }

    void Step(int line, const QString& text);
    QJsonObject Result() const;

private:
    // Always throws, which lets callers go on after it without a return value. The line number is
    // that of the step being run.
    [[noreturn]] void Fail(const QString& problem) const { throw KorvaneDocScriptError(m_line, problem); }
    QString Path(const QString& name) const;
    std::unique_ptr<vdContourGroup> ReadFixture(const QString& name) const;
    void ReadToolpath(const QString& name);
    const UUID& ObjectId(const QString& token) const;
    std::unique_ptr<veEntityGroup> Objects(const QString& list) const;
    const UUID& ToolpathId(const QString& token) const;
    vcCadLayer* Layer(const QString& name) const;
    QString ToolpathName(const UUID& id) const;
    void NumberNewObjects();
    QJsonObject State() const;
    QJsonValue GatherResult(vdContourGroup* contours, bool flag) const;
    double Number(const QString& word, const char* what) const;
    void AddText(const QStringList& words, const QString& text);
    void AddImage(const QStringList& words);
    QJsonValue JoinFormStep(const QStringList& words);
    // Fails the step where the process has no widget application (the forms cannot be made).
    void NeedWidgets() const;
    void MirrorStep(const QStringList& words);
    // The plate production steps (KorvaneDocScriptPlate.h); false for a step of another kind.
    bool PlateStep(const QStringList& words, QJsonValue& result);

    QString m_folder;
    KorvaneRecordingDocFrame m_frame;
    QuestionSink m_messages;
    // Declared after m_messages because it is constructed on it; members go in reverse order, so
    // the sink is removed before the recorder it points to.
    utScopedMessageSink m_sink;
    KorvaneDocStandInView m_view;
    std::unique_ptr<KorvaneCadDoc> m_doc;
    std::vector<UUID> m_objects; // #n is m_objects[n - 1]
    // The reverse of m_objects, from id to number. Entries are not removed when an object is
    // deleted, so numbers are not given out twice.
    std::map<UUID, int, UuidLess> m_objectNumbers;
    std::vector<UUID> m_toolpaths; // Tn is m_toolpaths[n - 1]
    QJsonArray m_steps;
    // Set at the start of each step, before the first call that could fail, so that Fail names the
    // right line.
    int m_line = 0;
    std::unique_ptr<JoinForm> m_joinForm;
    // Kept from one mirror step to the next, unlike the join form, which each of its steps makes
    // anew.
    std::unique_ptr<MirrorForm> m_mirrorForm;
    std::unique_ptr<KorvaneDocScriptTrace> m_trace; // the image and curve-fitting steps
    std::unique_ptr<KorvaneDocScriptNest> m_nest;   // the nesting steps
    std::unique_ptr<KorvaneDocScriptText> m_text;
    std::unique_ptr<KorvaneDocScriptPlate> m_plate;
    std::unique_ptr<KorvaneDocScriptModels> m_models;
};

// Relative names count from the script's folder and not from the process's current directory, so a
// script gives the same result wherever it is started.
QString ScriptRun::Path(const QString& name) const
{
    return QDir::isAbsolutePath(name) ? name : QDir(m_folder).filePath(name);
}

// Turns a fixture file into a contour group that the caller owns. Reading errors become script
// errors with the file's name in front; null entries are left out, and `release` hands each
// contour over to the group.
std::unique_ptr<vdContourGroup> ScriptRun::ReadFixture(const QString& name) const
{
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(Path(name));
    } catch (const vdContourFixtureError& e) {
        Fail(QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.what())));
    }
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& contour : contours)
        if (contour)
            group->AddTail(contour.release());
    return group;
}

// Loads a toolpath from an archive, registers it with the process-wide manager and gives it the
// next T number. The number is given last, so a refused or unreadable file uses none up.
void ScriptRun::ReadToolpath(const QString& name)
{
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("\"%1\" cannot be opened").arg(name));
    const QByteArray bytes = file.readAll();
    std::unique_ptr<mcToolpath> toolpath;
    try {
        // The memory file is laid over `bytes`, which therefore has to outlive the archive; the
        // whole object is read inside this block.
        fwMemFile memory(bytes.constData(), size_t(bytes.size()));
        fwArchive ar(&memory, fwArchive::load);
        toolpath.reset(ar.ReadObjectOf<mcToolpath>());
    } catch (const fwException& e) {
        Fail(QStringLiteral("%1: %2").arg(name, QString::fromStdString(e.what())));
    }
    if (!toolpath)
        Fail(QStringLiteral("%1 holds no toolpath").arg(name));
    mcToolpathManager& manager = mcGetToolpathManager();
    // The same archive read twice stands for two toolpaths: the second gets a UUID of its own.
    if (manager.FindToolpath(toolpath->GetUUID())) {
        UUID id{};
        utUuidCreate(&id);
        toolpath->SetUUID(id);
    }
    const UUID id = toolpath->GetUUID();
    if (!manager.AddToolpath(toolpath.get()))
        Fail(QStringLiteral("the toolpath manager refused %1").arg(name));
    // Until the manager has accepted the toolpath the local pointer owns it, so a refusal, which
    // throws, still frees it. Releasing it earlier would lose it.
    toolpath.release();
    m_toolpaths.push_back(id);
}

// "#3" becomes 3 and gives the entry at index 2; "#0", "#x" and a bare "3" fail. A number stays
// valid after its object was deleted. The result refers into the vector, so it must not be kept
// past the next numbering.
const UUID& ScriptRun::ObjectId(const QString& token) const
{
    bool ok = false;
    const int n = token.startsWith(QLatin1Char('#')) ? token.mid(1).toInt(&ok) : 0;
    if (!ok || n < 1 || n > int(m_objects.size()))
        Fail(QStringLiteral("no object %1").arg(token));
    return m_objects[size_t(n - 1)];
}

std::unique_ptr<veEntityGroup> ScriptRun::Objects(const QString& list) const
{
    auto group = std::make_unique<veEntityGroup>();
    // Takes a list such as "#1,#3". Empty parts are skipped, so a trailing comma does no harm, but
    // a list of nothing but commas fails below.
    for (const QString& token : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        group->AddId(ObjectId(token.trimmed()));
    if (group->GetCount() == 0)
        Fail(QStringLiteral("no objects named"));
    return group;
}

// "T1" is the first toolpath the script read. The number still gives an id after the toolpath was
// deleted, so a caller that needs the toolpath itself has to look it up and test for null, as the
// outline step does.
const UUID& ScriptRun::ToolpathId(const QString& token) const
{
    bool ok = false;
    const int n = token.startsWith(QLatin1Char('T')) ? token.mid(1).toInt(&ok) : 0;
    if (!ok || n < 1 || n > int(m_toolpaths.size()))
        Fail(QStringLiteral("no toolpath %1").arg(token));
    return m_toolpaths[size_t(n - 1)];
}

vcCadLayer* ScriptRun::Layer(const QString& name) const
{
    vcCadLayer* layer = m_doc->GetLayerManager()->FindLayerWithName(name);
    if (!layer)
        Fail(QStringLiteral("no layer \"%1\"").arg(name));
    return layer;
}

QString ScriptRun::ToolpathName(const UUID& id) const
{
    for (size_t i = 0; i < m_toolpaths.size(); ++i)
        if (m_toolpaths[i] == id)
            return QStringLiteral("T%1").arg(i + 1);
    // A toolpath the script did not read has no T number, so its UUID stands in for the name.
    return utUuidToString(&id);
}

// Walks the layers in order and gives a number to each object not seen before. With #1 and #2
// taken, a new object becomes #3. An id seen once keeps its number, also when its object goes and
// later returns with the same id.
void ScriptRun::NumberNewObjects()
{
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            vcCadObject* obj = vcCadObjectList::GetNext(o);
            // Toolpath previews get no number; the script names them by their toolpath instead.
            if (dynamic_cast<vcCadToolpathPreview*>(obj) || m_objectNumbers.count(obj->GetId()))
                continue;
            m_objects.push_back(obj->GetId());
            // The size is read after the push, so the first object gets 1 and the number matches
            // the position plus one.
            m_objectNumbers[obj->GetId()] = int(m_objects.size());
        }
    }
}

// Takes ownership of the contours and frees them on return. The "null" field tells a missing group
// from an empty one, since both write the same empty contour list.
QJsonValue ScriptRun::GatherResult(vdContourGroup* contours, bool flag) const
{
    std::unique_ptr<vdContourGroup> owned(contours);
    QJsonObject result;
    result[QStringLiteral("null")] = !owned;
    std::vector<const vdContour*> list;
    if (owned)
        for (POSITION pos = owned->GetHeadPosition(); pos;)
            list.push_back(vdContourGroup::GetNext(pos));
    result[QStringLiteral("contours")] = QString::fromStdString(vdContourFixture::Write(list));
    result[QStringLiteral("allHaveFlag20")] = flag;
    return result;
}

double ScriptRun::Number(const QString& word, const char* what) const
{
    bool ok = false;
    const double value = word.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        Fail(QStringLiteral("%1 is not a number: %2").arg(QString::fromLatin1(what), word));
    return value;
}

void ScriptRun::AddText(const QStringList& words, const QString& text)
{
    const double height = Number(words[2], "the height");
    const double x = Number(words[3], "x");
    const double y = Number(words[4], "y");
    if (!(height > 0.0))
        Fail(QStringLiteral("the height must be above 0"));
    txtLogFont logFont;
    // The face name is given as a file path, so the step uses the named font file and does not
    // depend on the fonts installed.
    logFont.lfFaceName = Path(words[1]);
    logFont.lfWeight = 400;
    txtTtfFont font(logFont);
    if (font.IsInvalid() || !font.SetHeight(height))
        Fail(QStringLiteral("the font cannot be used: %1").arg(words[1]));
    QString lines = text;
    // A script step is one line, so a bar stands for a line break: "A|B" gives two lines of text.
    lines.replace(QLatin1Char('|'), QLatin1Char('\n'));
    auto block = std::make_unique<txtBlock>(lines, &font, x, y, geVector2(1.0, 0.0), false);
    // The box is worked out before the layer receives the block, so the object is complete when
    // the layer first sees it.
    block->CalculateBoundingBox();
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    vcCadLayer* layer = layers->GetActiveLayer();
    if (!layer)
        Fail(QStringLiteral("no active layer"));
    // The layer takes the block over here; until then a failure frees it.
    layer->AddObject(block.release(), true);
}

void ScriptRun::AddImage(const QStringList& words)
{
    const double px = Number(words[1], "the width in pixels");
    const double py = Number(words[2], "the height in pixels");
    const gePoint2 p0(Number(words[3], "x0"), Number(words[4], "y0"));
    const gePoint2 p1(Number(words[5], "x1"), Number(words[6], "y1"));
    // The sizes are read as floating-point numbers, so fractions have to be refused separately:
    // 3.5 differs from its floor 3. The limit also keeps the conversion to int in range.
    if (px < 1 || py < 1 || px > 4096 || py > 4096 || px != std::floor(px) || py != std::floor(py))
        Fail(QStringLiteral("a picture is 1 to 4096 whole pixels each way"));
    if (!(p1.x > p0.x) || !(p1.y > p0.y))
        Fail(QStringLiteral("the box of a picture needs x1 > x0 and y1 > y0"));
    QImage pixels(int(px), int(py), QImage::Format_Indexed8);
    pixels.setColorCount(256);
    // Palette entry i is the grey level i, so the fill with index 128 below makes an even mid-grey
    // picture.
    for (int i = 0; i < 256; ++i)
        pixels.setColor(i, qRgb(i, i, i));
    pixels.fill(128);
    auto* bitmap = new vcCadBitmap(new vcCadBitmapImage(pixels), p0, p1.x - p0.x, p1.y - p0.y, QString());
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    vcCadLayer* layer = layers->GetActiveLayer();
    if (!layer)
        Fail(QStringLiteral("no active layer"));
    layer->AddObject(bitmap, true);
}

void ScriptRun::NeedWidgets() const
{
    // A plain core or GUI application also has an instance, but widgets need a QApplication; the
    // cast tells them apart and gives null when there is no application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        Fail(QStringLiteral("the forms need a widget application"));
}

// Opens the join form, fills in the tolerance, presses its button if asked and reads the form
// back, so the result shows what a user would see.
QJsonValue ScriptRun::JoinFormStep(const QStringList& words)
{
    NeedWidgets();
    // Opened as command 32994 opens it: a new form on the job, the old one gone.
    m_joinForm.reset();
    m_joinForm = std::make_unique<JoinForm>(m_doc.get());
    if (!m_joinForm->Create(JoinForm::kTemplateId, nullptr))
        Fail(QStringLiteral("the join form cannot be made"));
    bool press = false;
    // A tolerance is accepted as the first word only, while "unir" may stand anywhere: "join-form
    // 0.5 unir" works and "join-form unir 0.5" fails on its last word.
    for (int i = 1; i < words.size(); ++i) {
        if (words[i] == QLatin1String("unir"))
            press = true;
        else if (i == 1)
            m_joinForm->ToleranceEdit()->setText(words[i]);
        else
            Fail(QStringLiteral("unknown word \"%1\"").arg(words[i]));
    }
    // Pressed after the words are read, so the tolerance is already in its field. A disabled
    // button ignores click(), and the step then just reports the form as it stands.
    if (press)
        m_joinForm->JoinButton()->click();
    QJsonObject result;
    result[QStringLiteral("tolerance")] = m_joinForm->ToleranceEdit()->text();
    QJsonArray readouts;
    for (int i = 0; i < 4; ++i)
        readouts.append(m_joinForm->Readout(i)->text());
    result[QStringLiteral("readouts")] = readouts;
    result[QStringLiteral("unir")] = m_joinForm->JoinButton()->isEnabled();
    return result;
}

void ScriptRun::MirrorStep(const QStringList& words)
{
    NeedWidgets();
    bool ok = false;
    const int kind = words[1].toInt(&ok);
    if (!ok || kind < 0 || kind > 3)
        Fail(QStringLiteral("a mirror kind is 0 to 3"));
    // The form's buttons by the kind they mirror to: left, right, top, bottom.
    static const int kButtons[] = {1110, 1111, 1109, 1112};
    if (!m_mirrorForm) {
        m_mirrorForm = std::make_unique<MirrorForm>(m_doc.get());
        if (!m_mirrorForm->Create(233, nullptr))
            Fail(QStringLiteral("the mirror form cannot be made"));
    }
    // The form outlives the step that made it, and the selection may have changed since. Without
    // the refresh a button could still be disabled from an earlier state and ignore the click.
    m_mirrorForm->UpdateControls();
    // Set in both directions at each step, so a "copy" from an earlier mirror does not linger. The
    // caller has allowed no third word but "copy", so counting the words is enough.
    if (auto* copy = qobject_cast<QCheckBox*>(m_mirrorForm->GetDlgItem(1113)))
        copy->setChecked(words.size() > 2);
    if (auto* button = qobject_cast<QPushButton*>(m_mirrorForm->GetDlgItem(kButtons[kind])))
        button->click();
}

// The helper gives two answers: its return value is false for a step that failed, which throws
// here, and `handled` is false for a step that is not its own, which lets Step try the next
// helper.
bool ScriptRun::PlateStep(const QStringList& words, QJsonValue& result)
{
    bool handled = false;
    QString problem;
    if (!m_plate->Step(words, &result, &problem, &handled))
        Fail(problem);
    return handled;
}

// Carries out one script line and appends its record. The text must not be blank, since the first
// word is read without a test; KorvaneRunDocScript skips blank lines. When a step fails the
// exception leaves before the append, so no half-made record is kept.
void ScriptRun::Step(int line, const QString& text)
{
    m_line = line;
    // Messages pile up over the whole run; this mark lets the step report those that arrived after
    // it.
    const size_t firstMessage = m_messages.messages.size();
    const QString trimmed = text.trimmed();
    const QStringList words = trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString& command = words[0];
    // The rest of the line after the first `skip` words, for names that may hold blanks.
    auto restAfter = [&](int skip) {
        QString rest = trimmed;
        for (int i = 0; i < skip; ++i) {
            // The rest is trimmed after each cut, so the next word stands at its start and the
            // search finds that one first. Blanks inside the remainder survive: "layer  Top  side"
            // gives "Top  side".
            rest = rest.mid(rest.indexOf(words[i]) + words[i].size()).trimmed();
        }
        return rest;
    };
    // The counts include the command word itself, so a step with one argument expects 2.
    auto expectWords = [&](int min, int max) {
        if (words.size() < min || words.size() > max)
            Fail(QStringLiteral("wrong number of words for \"%1\"").arg(command));
    };
    auto hasOption = [&](int from, const char* option) {
        for (int i = from; i < words.size(); ++i)
            if (words[i] == QLatin1String(option))
                return true;
        return false;
    };
    // Refuses words that are not in the list, so a misspelt option stops the script and is not
    // silently ignored.
    auto onlyOptions = [&](int from, std::initializer_list<const char*> allowed) {
        for (int i = from; i < words.size(); ++i) {
            bool known = false;
            for (const char* option : allowed)
                known = known || words[i] == QLatin1String(option);
            if (!known)
                Fail(QStringLiteral("unknown word \"%1\"").arg(words[i]));
        }
    };

    vcCadLayerManager* layers = m_doc->GetLayerManager();
    QJsonValue result = QJsonValue::Null;
    // The first branch that matches wins, so order decides where two could claim a line. Towards
    // the end of the chain some branches have empty bodies: their condition has already run the
    // step and tells whether the line was theirs. A helper placed there must leave the job alone
    // when it answers false.
    if (KorvaneDocScriptModels::IsStep(words)) {
        QString problem;
        if (!m_models->Step(words, restAfter(1), &result, &problem))
            Fail(problem);
    } else if (command == QLatin1String("layer")) {
        const QString name = restAfter(1);
        if (name.isEmpty())
            Fail(QStringLiteral("a layer needs a name"));
        vcCadLayer* layer = layers->FindLayerWithName(name);
        // An existing layer is reused and just made active, so a script may return to a layer by
        // repeating the step.
        if (!layer) {
            layer = new vcCadLayer(name);
            layers->AddLayer(layer, -1);
        }
        layers->SetActiveLayer(layer);
    } else if (command == QLatin1String("hide") || command == QLatin1String("show")) {
        Layer(restAfter(1))->SetVisible(command == QLatin1String("show"));
    } else if (command == QLatin1String("lock")) {
        Layer(restAfter(1))->SetLocked(true);
    } else if (command == QLatin1String("add")) {
        expectWords(2, 5);
        onlyOptions(2, {"grouped", "outline", "undo"});
        std::unique_ptr<vdContourGroup> contours = ReadFixture(words[1]);
        // The document takes the contours over. The options may come in any order, since each is
        // looked for by name.
        m_doc->AddContours(contours.release(), hasOption(2, "grouped"), hasOption(2, "undo"), 0,
                           hasOption(2, "outline"), nullptr, -1);
    } else if (command == QLatin1String("select")) {
        expectWords(2, 2);
        // The temporary group lives until the end of this statement, so it must not be needed
        // after the call returns.
        m_doc->SelectEntityGroup(Objects(words[1]).get());
    } else if (command == QLatin1String("delete")) {
        expectWords(1, 1);
        geBox2 box;
        m_doc->DeleteSelection(box);
    } else if (command == QLatin1String("gather")) {
        expectWords(2, 3);
        onlyOptions(2, {"quiet"});
        bool flag = false;
        std::unique_ptr<veEntityGroup> group = Objects(words[1]);
        // The flag is passed by address and reported next to the contours. "quiet" turns the last
        // argument off.
        vdContourGroup* contours = m_doc->GetEntityGroupContours(group.get(), &flag, !hasOption(2, "quiet"));
        result = GatherResult(contours, flag);
    } else if (command == QLatin1String("gather-selected")) {
        expectWords(1, 1);
        bool flag = false;
        vdContourGroup* contours = m_doc->GetSelectedContours(&flag);
        result = GatherResult(contours, flag);
    } else if (command == QLatin1String("toolpath")) {
        expectWords(2, 2);
        ReadToolpath(words[1]);
    } else if (command == QLatin1String("delete-toolpath")) {
        expectWords(2, 2);
        mcGetToolpathManager().DeleteToolpath(ToolpathId(words[1]));
    } else if (command == QLatin1String("preview")) {
        expectWords(5, 6);
        onlyOptions(5, {"marker"});
        // Copied because the call below needs an address, and the copy does not depend on the list
        // of toolpaths staying in place.
        const UUID id = ToolpathId(words[1]);
        bool okKind = false;
        bool okWidth = false;
        const int kind = words[3].toInt(&okKind);
        const double width = words[4].toDouble(&okWidth);
        if (!okKind || !okWidth)
            Fail(QStringLiteral("a preview needs a kind and a width"));
        // Read after the numbers were checked; from here the paths are owned, and the document
        // takes them over in the next call.
        std::unique_ptr<vdContourGroup> paths = ReadFixture(words[2]);
        m_doc->SetToolpathPreview(paths.release(), &id, kind, width, mcGetMaterialBlock().IsInMM(),
                                  hasOption(5, "marker"));
    } else if (command == QLatin1String("find-preview")) {
        expectWords(2, 2);
        // The step reports whether a preview exists, as true or false, and not the preview itself.
        result = m_doc->FindToolpathPreview(ToolpathId(words[1])) != nullptr;
    } else if (command == QLatin1String("remove-preview")) {
        expectWords(2, 2);
        result = m_doc->RemoveToolpathPreview(ToolpathId(words[1]), true);
    } else if (command == QLatin1String("move-preview")) {
        if (words.size() < 3)
            Fail(QStringLiteral("move-preview needs a toolpath and a layer"));
        const UUID id = ToolpathId(words[1]);
        const QString name = restAfter(2);
        vcCadLayer* from = nullptr;
        UUID previewId{};
        // Looks for the toolpath's first preview in layer order. The outer loop stops through its
        // `!from` test, as the break leaves just the inner one.
        for (POSITION pos = layers->GetHeadPosition(); pos && !from;) {
            vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
            for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
                auto* preview = dynamic_cast<vcCadToolpathPreview*>(vcCadObjectList::GetNext(o));
                if (preview && preview->GetToolpathId() == id) {
                    from = layer;
                    previewId = preview->GetId();
                    break;
                }
            }
        }
        if (!from)
            Fail(QStringLiteral("no preview of %1").arg(words[1]));
        vcCadLayer* to = layers->FindLayerWithName(name);
        // The target is made when missing but not made active here, so later steps still draw on
        // the layer chosen before.
        if (!to) {
            to = new vcCadLayer(name);
            layers->AddLayer(to, -1);
        }
        from->MoveObjectTo(previewId, to);
    } else if (command == QLatin1String("outline")) {
        expectWords(2, 2);
        mcToolpath* toolpath = mcGetToolpathManager().FindToolpath(ToolpathId(words[1]));
        // The T number outlives a deleted toolpath, so the manager may no longer know it.
        if (!toolpath)
            Fail(QStringLiteral("%1 is not in the toolpath manager").arg(words[1]));
        m_doc->AddToolpathOutline(toolpath, nullptr, nullptr, 0.0, 0.0);
    } else if (command == QLatin1String("command")) {
        expectWords(2, 5);
        // file=PATH answers the command's save dialog.
        QStringList keyWords = words;
        m_frame.saveAnswers.clear();
        // Goes from the end to the front because takeAt moves the later words down; going forwards
        // would skip the word after each one taken. What remains can be checked as plain key
        // names.
        for (int i = int(keyWords.size()) - 1; i >= 2; --i)
            if (keyWords[i].startsWith(QLatin1String("file=")))
                m_frame.saveAnswers.push_back(Path(keyWords.takeAt(i).mid(5)));
        for (int i = 2; i < keyWords.size(); ++i)
            if (keyWords[i] != QLatin1String("shift") && keyWords[i] != QLatin1String("ctrl"))
                Fail(QStringLiteral("unknown word \"%1\"").arg(keyWords[i]));
        bool ok = false;
        const unsigned id = words[1].toUInt(&ok);
        // A command counts as known when it has an entry in the tables or is listed as unbuilt, so
        // the script can ask for the state of either kind.
        if (!ok || (!KorvaneFindDocCommand(id) && !KorvaneIsUnbuiltCommand(id)))
            Fail(QStringLiteral("%1 is not a command of the job").arg(words[1]));
        KorvaneCommandKeys keys;
        keys.shift = hasOption(2, "shift");
        keys.ctrl = hasOption(2, "ctrl");
        const KorvaneCommandState state = KorvaneExecuteDocCommand(*m_doc, id, keys, nullptr);
        // An answer the command did not use is dropped, so it cannot reply to a dialog of a later
        // step.
        m_frame.saveAnswers.clear();
        QJsonObject r;
        r[QStringLiteral("enabled")] = state.enabled;
        r[QStringLiteral("checked")] = state.checked;
        result = r;
    } else if (command == QLatin1String("answer")) {
        expectWords(2, 2);
        if (words[1] != QLatin1String("yes") && words[1] != QLatin1String("no"))
            Fail(QStringLiteral("an answer is yes or no"));
        // Answers wait in a queue for the next questions, so they are given before the step that
        // asks, and several may be lined up.
        m_messages.questionAnswers.push_back(words[1] == QLatin1String("yes") ? IDYES : IDNO);
    } else if (command == QLatin1String("tool")) {
        expectWords(2, 2);
        // Checked here so that a wrong name stops the script instead of leaving the choice to the
        // document.
        if (!m_doc->GetToolManager()->FindTool(words[1]))
            Fail(QStringLiteral("no tool \"%1\"").arg(words[1]));
        m_doc->SetCurrentTool(words[1]);
    } else if (KorvaneDocScriptText::IsFormTextStep(words)) {
        QString problem;
        if (!m_text->Step(words, &result, &problem))
            Fail(problem);
    } else if (command == QLatin1String("text")) {
        if (words.size() < 6)
            Fail(QStringLiteral("text needs a font, a height, a point and the text"));
        // The text is taken from the line itself and not from the words, so runs of blanks in it
        // are kept.
        AddText(words, restAfter(5));
    } else if (command == QLatin1String("image")) {
        expectWords(7, 7);
        AddImage(words);
    } else if (command == QLatin1String("join-form")) {
        expectWords(1, 3);
        result = JoinFormStep(words);
    } else if (command == QLatin1String("mirror")) {
        expectWords(2, 3);
        onlyOptions(2, {"copy"});
        MirrorStep(words);
    } else if (command == QLatin1String("undo")) {
        expectWords(1, 1);
        m_doc->OnEditUndo();
    } else if (command == QLatin1String("redo")) {
        expectWords(1, 1);
        m_doc->OnEditRedo();
    } else if (KorvaneRunDocScriptExchangeStep({m_doc.get(), words, restAfter(1),
                                                [this](const QString& name) { return Path(name); },
                                                [this](const QString& problem) { Fail(problem); }},
                                               result)) {
    } else if (m_nest->Step({m_doc.get(), words, restAfter(1), [this](const QString& name) { return Path(name); },
                             [this](const QString& problem) { Fail(problem); }},
                            result)) {
    } else if (KorvaneRunDocScriptMaterialStep({m_doc.get(), words, restAfter(1), {},
                                                [this](const QString& problem) { Fail(problem); }},
                                               result)) {
    } else if (m_trace->Step(words, result)) {
    } else if (PlateStep(words, result)) {
    } else if (KorvaneDocScriptText::IsStep(command)) {
        QString problem;
        if (!m_text->Step(words, &result, &problem))
            Fail(problem);
    } else {
        Fail(QStringLiteral("unknown step \"%1\"").arg(command));
    }
    // Numbered before the state is taken, because State reports the selection by number; an object
    // made and selected in this step would otherwise appear as null. The next line can then name
    // it too.
    NumberNewObjects();

    QJsonObject step;
    step[QStringLiteral("line")] = line;
    step[QStringLiteral("result")] = result;
    QJsonArray messages;
    // Copies the messages from the step's mark onwards, so a step without messages gets an empty
    // list.
    for (size_t i = firstMessage; i < m_messages.messages.size(); ++i) {
        QJsonObject m;
        m[QStringLiteral("text")] = m_messages.messages[i].text;
        m[QStringLiteral("flags")] = int(m_messages.messages[i].flags);
        messages.append(m);
    }
    step[QStringLiteral("messages")] = messages;
    step[QStringLiteral("state")] = State();
    m_steps.append(step);
}

// Takes a snapshot of the job after a step: undo and redo texts, the modified flag, object counts
// by layer, previews, selection and current tool. It reads without changing, so it can follow any
// step.
QJsonObject ScriptRun::State() const
{
    QJsonObject state;
    QString undoText;
    QString redoText;
    m_doc->GetUndoMenuItem(&undoText);
    m_doc->GetRedoMenuItem(&redoText);
    state[QStringLiteral("undoText")] = undoText;
    state[QStringLiteral("redoText")] = redoText;
    state[QStringLiteral("modified")] = m_doc->IsModified();
    QJsonObject counts;
    QJsonArray previews;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        counts[layer->GetName()] = layer->GetCount();
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;)
            if (auto* preview = dynamic_cast<vcCadToolpathPreview*>(vcCadObjectList::GetNext(o))) {
                QJsonObject p;
                // Previews are listed by toolpath name and layer, since they have no object
                // number.
                p[QStringLiteral("preview")] = ToolpathName(preview->GetToolpathId());
                p[QStringLiteral("layer")] = layer->GetName();
                previews.append(p);
            }
    }
    state[QStringLiteral("counts")] = counts;
    state[QStringLiteral("previews")] = previews;
    QJsonArray selection;
    vcSelectionList* selected = m_doc->GetSelection();
    for (POSITION pos = selected->GetHeadPosition(); pos;) {
        // Selected objects without a number, such as previews, are listed as null, so the length
        // of the list still matches the selection.
        const auto number = m_objectNumbers.find(vcCadObjectList::GetNext(pos)->GetId());
        selection.append(number == m_objectNumbers.end() ? QJsonValue(QJsonValue::Null) : QJsonValue(number->second));
    }
    state[QStringLiteral("selection")] = selection;
    vcCadTool* tool = m_doc->GetCurrentTool();
    state[QStringLiteral("tool")] = tool ? QJsonValue(tool->GetName()) : QJsonValue(QJsonValue::Null);
    // The helpers add their own fields to the same object, so their names must differ from those
    // above or they would replace them.
    KorvaneDocScriptNest::AddStateFields(m_doc.get(), state);
    KorvaneAddMaterialStateFields(m_doc.get(), state);
    return state;
}

QString KindOf(vcCadObject* obj)
{
    // The order of the tests decides for an object that passes more than one: an outline that is
    // also a group is reported as "outline". The class name is used when none of the three fits.
    if (dynamic_cast<vcCadToolpathOutline*>(obj))
        return QStringLiteral("outline");
    if (dynamic_cast<vcCadObjectGroup*>(obj))
        return QStringLiteral("group");
    if (dynamic_cast<vcCadToolpathPreview*>(obj))
        return QStringLiteral("preview");
    QString name = QString::fromLatin1(obj->GetRuntimeClass()->m_name);
    if (name == QLatin1String("vcCadContour"))
        return QStringLiteral("vector");
    // Other kinds by their class name without the drawing prefix: "polyline", "bitmap", "marker", ...
    if (name.startsWith(QLatin1String("vcCad")))
        name = name.mid(5);
    return name.toLower();
}

// Describes the finished run: title, posted commands, the step records and each layer with its
// objects. Taken once after the last line, so it shows the end state, while the step records show
// the way there.
QJsonObject ScriptRun::Result() const
{
    QJsonObject root;
    root[QStringLiteral("title")] = m_doc->GetTitle();
    QJsonArray posted;
    for (unsigned id : m_frame.posted)
        posted.append(int(id));
    root[QStringLiteral("posted")] = posted;
    root[QStringLiteral("steps")] = m_steps;
    QJsonArray layerList;
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        QJsonObject l;
        l[QStringLiteral("name")] = layer->GetName();
        l[QStringLiteral("visible")] = layer->IsVisible();
        l[QStringLiteral("locked")] = layer->IsLocked();
        QJsonArray objects;
        for (POSITION o = layer->GetObjects().GetHeadPosition(); o;) {
            vcCadObject* obj = vcCadObjectList::GetNext(o);
            QJsonObject entry;
            const auto number = m_objectNumbers.find(obj->GetId());
            // Objects that were never numbered, which are the previews, get null here but are
            // still listed.
            entry[QStringLiteral("n")] =
                number == m_objectNumbers.end() ? QJsonValue(QJsonValue::Null) : QJsonValue(number->second);
            entry[QStringLiteral("kind")] = KindOf(obj);
            auto* group = dynamic_cast<vcCadObjectGroup*>(obj);
            // Zero for anything that is not a group, so the field is present for each object.
            entry[QStringLiteral("members")] = group ? group->GetCount() : 0;
            entry[QStringLiteral("id")] = utUuidToString(&obj->GetId());
            entry[QStringLiteral("box")] = KorvaneObjectBoxJson(obj);
            entry[QStringLiteral("contour")] = KorvaneObjectContourJson(obj);
            KorvaneDocScriptText::AddObjectFields(obj, entry);
            KorvaneDocScriptNest::AddObjectFields(obj, entry);
            objects.append(entry);
        }
        l[QStringLiteral("objects")] = objects;
        layerList.append(l);
    }
    root[QStringLiteral("layers")] = layerList;
    return root;
}

} // namespace

QJsonValue KorvaneObjectBoxJson(vcCadObject* obj)
{
    const geBox2& box = obj->GetBoundingBox();
    // An object without a valid extent gives null, which keeps meaningless coordinates out of the
    // result.
    if (box.IsInvalid())
        return QJsonValue::Null;
    return QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()};
}

// Writes an object's outline as fixture text: a contour gives one entry and a group one for each
// direct member that is a contour. Groups inside a group are not opened. Other kinds, and groups
// without such members, give null.
QJsonValue KorvaneObjectContourJson(vcCadObject* obj)
{
    std::vector<const vdContour*> list;
    auto vectorOf = [](vcCadObject* o) -> const vdContour* {
        auto* contour = fwDynamicCast<vcCadContour>(o);
        // A contour object may hold no vector; it then counts as having none and is left out.
        return contour ? contour->GetContourConst() : nullptr;
    };
    if (const vdContour* c = vectorOf(obj)) {
        list.push_back(c);
    } else if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj)) {
        for (vcCadObject* member : group->GetChildren())
            if (const vdContour* c = vectorOf(member))
                list.push_back(c);
        if (list.empty())
            return QJsonValue::Null;
    } else {
        return QJsonValue::Null;
    }
    return QString::fromStdString(vdContourFixture::Write(list));
}

// Runs the lines in order and returns the report. The first failing step throws
// KorvaneDocScriptError out of here, without a partial result, and the destructor of `run` still
// takes the job down in its proper order.
QJsonObject KorvaneRunDocScript(const QString& script, const QString& folder, const KorvaneDocScriptOptions& options)
{
    ScriptRun run(folder, options);
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // A leading # marks a comment line. Object names such as #1 do not clash with it, since a
        // step begins with its command word. The trim above also removes the carriage return of a
        // line that ends in CR LF.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Lines count from 1, with blank and comment lines included, so the number in an error
        // matches what an editor shows.
        run.Step(i + 1, line);
    }
    return run.Result();
}
