// kfxtool text-build: a text block built from a font and a text file, then placed, fitted, attached to a
// curve, bent by its arc handles or kerned, as the text form and the 2D view's text tools do it.
//
//   text-build (--font FONT [--bold] [--italic] | --yfont NAME --fonts DIR) --text-file F [--height H]
//              [--place X Y H [--justify J]] [--fit X0 Y0 X1 Y1 [--modes V H] [--margins P] [--justify J]]
//              [--curve FIXTURE [--align A] [--gap G] [--fit-curve F] [--reverse]] [--handle K X Y [snap]]...
//              [--kern X Y decrease|increase STEP]... [--wrap FIXTURE [--position 0|2|4] [--distance D]
//              [--other-side] [--fill SHARE] [--curve-justify 0|1|2] [--upright] [--slider P]]
//              [--inch] [--contours OUT] [--out FILE]
//       Without --place or --fit the block is built at (0, 0) along (1, 0) with the font at H (default 1);
//       with them through the text auto-layout settings (font at size 10, then placed or fitted).
//       {"lines": [{"text", "spacing", "length", "height", "description", "chars": [{"code", "advance",
//       "extra", "centreOffset", "inkWidth", "at": [x, y]}]}], "box": [x0, y0, x1, y1],
//       "fields": [{"name", "start": [l, w, c], "end": [l, w, c]}], "parameters": [{"name", "type", "value"}]}
//       --wrap lays the built block along the fixture's first contour as the text on a curve form does: the
//       curve justification, upright characters, the spacing of slider position P (factor and advance factor k),
//       then above (0), on (2) or below (4) the curve at the distance, on the other side, scaled to fill the
//       share of the curve with --fill. Adds "wrap": {"ok", "factor", "k"}; a refusal leaves the block.

#include "drawing/txtArcText.h"
#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBlock.h"
#include "drawing/txtChar.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtKorvaneFont.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/txtLine.h"
#include "drawing/txtTtfFont.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/txtWord.h"
#include "drawing/vcCadContour.h"
#include "forms/uiWrapTextLogic.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "util/utUnits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

// Declared ahead of its body because the command record below needs the function, while the
// function itself hands that record to kfxUsageError.
int RunTextBuild(const QStringList& args);
const kfxCommand s_textBuild(
    "text-build",
    "text-build (--font FONT [--bold] [--italic] | --yfont NAME --fonts DIR) --text-file F [--height H] "
    "[--place X Y H [--justify J]] [--fit X0 Y0 X1 Y1 [--modes V H] [--margins P] [--justify J]] "
    "[--curve FIXTURE [--align A] [--gap G] [--fit-curve F] [--reverse]] [--handle K X Y [snap]]... "
    "[--kern X Y decrease|increase STEP]... [--wrap FIXTURE [--position 0|2|4] [--distance D] [--other-side] "
    "[--fill SHARE] [--curve-justify 0|1|2] [--upright] [--slider P]] [--inch] [--contours OUT] [--out FILE]",
    RunTextBuild);

// One --handle option. The kind is passed on unchecked by the parser; RunTextBuild finds out
// whether the block has such a handle when it asks for the handle's position.
struct HandleDrag
{
    int kind = 0;
    gePoint2 to;
    bool snap = false;
};

// One --kern option: the point picks the character spot by hit test, and the step is applied in
// the direction given by decrease.
struct KernEdit
{
    gePoint2 at;
    bool decrease = false;
    double step = 0.0;
};

// Everything the command line can set, with the values that hold when an option is absent. An
// empty string stands for "not given" in font, curve, wrap, contoursOut and out, so an option
// given with an empty path counts as left out. Options with numbers that have no such empty value
// carry a flag of their own, such as place, fit and fitCurve.
struct Options
{
    QString font;
    bool bold = false;
    bool italic = false;
    QString yfont;
    QString fonts;
    QString textFile;
    double height = 1.0;
    bool place = false;
    gePoint2 anchor;
    double placeHeight = 0.0;
    bool fit = false;
    geBox2 box;
    int verticalMode = 0;
    int horizontalMode = 0;
    int margins = 1;
    int justify = 0;
    QString curve;
    int align = 0;
    double gap = 0.0;
    bool fitCurve = false;
    double fraction = 1.0;
    bool reverse = false;
    // Handles and kerns pile up in command line order and are applied in that order; for the
    // single settings a repeated option overwrites the earlier one.
    std::vector<HandleDrag> handles;
    std::vector<KernEdit> kerns;
    QString wrap;
    uiWrapTextLogic wrapSettings;
    int slider = uiWrapTextLogic::kSliderNeutral;
    double fillShare = 1.0;
    bool wrapOption = false; // a wrap option given (needs --wrap)
    bool inch = false;
    QString contoursOut;
    QString out;
};

// Reads the value after position i and leaves i on that value, so the loop's own ++i then lands on
// the next option. With no argument left it returns false and changes neither i nor the value;
// with a word that is no number i has moved and the value is 0. Qt also accepts "inf" and "nan"
// here, so a caller that needs a finite number has to test for it.
bool Number(const QStringList& args, int& i, double* value)
{
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    *value = args[++i].toDouble(&ok);
    return ok;
}

// The whole-number twin of Number: a value such as "1.5" is refused instead of being rounded.
bool Integer(const QStringList& args, int& i, int* value)
{
    if (i + 1 >= args.size())
        return false;
    bool ok = false;
    *value = args[++i].toInt(&ok);
    return ok;
}

// Takes the next argument whatever it is, even one that starts with dashes, so "--font --bold"
// reads "--bold" as the font name.
bool Text(const QStringList& args, int& i, QString* value)
{
    if (i + 1 >= args.size())
        return false;
    *value = args[++i];
    return true;
}

// Fills the options in one pass and returns false at the first unknown option or bad value, which
// the caller turns into the usage text. Rules that involve several options wait until after the
// loop, so the order of options on the command line does not affect them.
bool ParseOptions(const QStringList& args, Options& o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        bool ok = true;
        double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
        if (a == QLatin1String("--font")) {
            ok = Text(args, i, &o.font);
        } else if (a == QLatin1String("--bold")) {
            o.bold = true;
        } else if (a == QLatin1String("--italic")) {
            o.italic = true;
        } else if (a == QLatin1String("--yfont")) {
            ok = Text(args, i, &o.yfont);
        } else if (a == QLatin1String("--fonts")) {
            ok = Text(args, i, &o.fonts);
        } else if (a == QLatin1String("--text-file")) {
            ok = Text(args, i, &o.textFile);
        } else if (a == QLatin1String("--height")) {
            ok = Number(args, i, &o.height);
        } else if (a == QLatin1String("--place")) {
            // The && chain reads strictly left to right, each successful call moving i by one, so
            // three values are consumed in the order X, Y, height. A failure stops the chain; the
            // fields set below are then of no matter because the parse ends.
            ok = Number(args, i, &x) && Number(args, i, &y) && Number(args, i, &o.placeHeight);
            o.place = true;
            o.anchor = gePoint2(x, y);
        } else if (a == QLatin1String("--fit")) {
            ok = Number(args, i, &x) && Number(args, i, &y) && Number(args, i, &z) && Number(args, i, &w);
            o.fit = true;
            o.box = geBox2(gePoint2(x, y), gePoint2(z, w));
        } else if (a == QLatin1String("--modes")) {
            ok = Integer(args, i, &o.verticalMode) && Integer(args, i, &o.horizontalMode);
        } else if (a == QLatin1String("--margins")) {
            ok = Integer(args, i, &o.margins);
        } else if (a == QLatin1String("--justify")) {
            ok = Integer(args, i, &o.justify);
        } else if (a == QLatin1String("--curve")) {
            ok = Text(args, i, &o.curve);
        } else if (a == QLatin1String("--align")) {
            ok = Integer(args, i, &o.align);
        } else if (a == QLatin1String("--gap")) {
            ok = Number(args, i, &o.gap);
        } else if (a == QLatin1String("--fit-curve")) {
            ok = Number(args, i, &o.fraction);
            o.fitCurve = true;
        } else if (a == QLatin1String("--reverse")) {
            o.reverse = true;
        } else if (a == QLatin1String("--handle")) {
            HandleDrag drag;
            ok = Integer(args, i, &drag.kind) && Number(args, i, &x) && Number(args, i, &y);
            drag.to = gePoint2(x, y);
            // The word is optional, so it is only looked at first and consumed on an exact match.
            // In "--handle 1 5 0 --reverse" the index stays on the 0 and the loop goes on to read
            // --reverse as an option.
            if (ok && i + 1 < args.size() && args[i + 1] == QLatin1String("snap")) {
                drag.snap = true;
                ++i;
            }
            o.handles.push_back(drag);
        } else if (a == QLatin1String("--kern")) {
            KernEdit kern;
            QString way;
            ok = Number(args, i, &x) && Number(args, i, &y) && Text(args, i, &way) && Number(args, i, &kern.step);
            // Both spellings are checked here because the flag below only compares with
            // "decrease"; without the check a misspelt word would silently count as an increase.
            ok = ok && (way == QLatin1String("decrease") || way == QLatin1String("increase"));
            kern.at = gePoint2(x, y);
            kern.decrease = way == QLatin1String("decrease");
            o.kerns.push_back(kern);
        } else if (a == QLatin1String("--wrap")) {
            ok = Text(args, i, &o.wrap);
        } else if (a == QLatin1String("--position")) {
            ok = Integer(args, i, &o.wrapSettings.position);
            o.wrapOption = true;
        } else if (a == QLatin1String("--distance")) {
            ok = Number(args, i, &o.wrapSettings.distance);
            o.wrapOption = true;
        } else if (a == QLatin1String("--other-side")) {
            o.wrapSettings.otherSide = true;
            o.wrapOption = true;
        } else if (a == QLatin1String("--fill")) {
            // The share has to lie between 0.1 and 1, both included. Giving the option at all
            // switches keepSize off, so "--fill 1" is not the same as leaving it out.
            ok = Number(args, i, &o.fillShare) && std::isfinite(o.fillShare) && o.fillShare >= 0.1 &&
                 o.fillShare <= 1.0;
            o.wrapSettings.keepSize = false;
            o.wrapOption = true;
        } else if (a == QLatin1String("--curve-justify")) {
            ok = Integer(args, i, &o.wrapSettings.justification);
            o.wrapOption = true;
        } else if (a == QLatin1String("--upright")) {
            o.wrapSettings.align = false;
            o.wrapOption = true;
        } else if (a == QLatin1String("--slider")) {
            // The slider position is only range checked here; its conversion to a spacing factor
            // follows once after the loop, which also covers the neutral position used when the
            // option is absent.
            ok = Integer(args, i, &o.slider) && o.slider >= uiWrapTextLogic::kSliderMin &&
                 o.slider <= uiWrapTextLogic::kSliderMax;
            o.wrapOption = true;
        } else if (a == QLatin1String("--inch")) {
            o.inch = true;
        } else if (a == QLatin1String("--contours")) {
            ok = Text(args, i, &o.contoursOut);
        } else if (a == QLatin1String("--out")) {
            ok = Text(args, i, &o.out);
        } else {
            ok = false;
        }
        if (!ok)
            return false;
    }
    // A wrap setting without a curve to wrap along would have no effect, so it is refused. The
    // flag is needed because a setting given with its default value could not be told from one
    // that was not given.
    if (o.wrapOption && o.wrap.isEmpty())
        return false;
    // The factor has to be in place before IsValid looks at the settings, and those are only
    // checked when a wrap was asked for.
    o.wrapSettings.spacingFactor = uiWrapTextLogic::FactorFromSlider(o.slider);
    if (!o.wrap.isEmpty() && !o.wrapSettings.IsValid())
        return false;
    // Exactly one complete font choice passes. With --font alone the test is false != true; with
    // --yfont and --fonts it is true != false. With neither choice, with --yfont lacking its
    // folder, or with all three given, both sides are equal and the parse fails.
    return !o.textFile.isEmpty() && (o.font.isEmpty() != (o.yfont.isEmpty() || o.fonts.isEmpty()));
}

QJsonArray PositionJson(const txtPosition& p)
{
    return QJsonArray{p.line, p.word, p.character};
}

QJsonObject LineJson(const txtLine* line)
{
    QJsonObject out;
    out.insert(QStringLiteral("text"), line->GetText());
    out.insert(QStringLiteral("spacing"), line->GetSpacing());
    out.insert(QStringLiteral("length"), line->GetLength());
    out.insert(QStringLiteral("height"), line->GetTextHeight());
    out.insert(QStringLiteral("description"), line->GetDescription());
    QJsonArray chars;
    // The walk supplies each character with the matrix that places it, so the position printed is
    // the character's own origin carried through that matrix, not an ink corner or a centre.
    line->Walk([&chars](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) {
        const gePoint2 at = m * gePoint2(0.0, 0.0);
        QJsonObject ch;
        ch.insert(QStringLiteral("code"), c->GetCode());
        ch.insert(QStringLiteral("advance"), c->GetAdvance());
        ch.insert(QStringLiteral("extra"), c->GetExtraSpacing());
        ch.insert(QStringLiteral("centreOffset"), c->GetCentreOffset());
        ch.insert(QStringLiteral("inkWidth"), c->GetInkWidth());
        ch.insert(QStringLiteral("at"), QJsonArray{at.x, at.y});
        chars.append(ch);
        return true;
    });
    out.insert(QStringLiteral("chars"), chars);
    return out;
}

QJsonValue ParameterValue(const utParameter* p)
{
    // Types other than these four print as null, while ParameterType still names them, so the
    // reader of the JSON sees that the parameter exists.
    switch (p->GetType()) {
    case UTP_DOUBLE:
        return p->GetDouble();
    case UTP_INT:
        return p->GetInt();
    case UTP_BOOL:
        return p->GetBool();
    case UTP_STRING:
        return p->GetStringValue();
    default:
        return QJsonValue();
    }
}

QString ParameterType(int32_t type)
{
    switch (type) {
    case UTP_DOUBLE:
        return QStringLiteral("double");
    case UTP_INT:
        return QStringLiteral("int");
    case UTP_BOOL:
        return QStringLiteral("bool");
    case UTP_STRING:
        return QStringLiteral("string");
    default:
        return QStringLiteral("uuid");
    }
}

// Takes the block by non-const reference because the box is recalculated on it before being read.
QJsonObject BlockJson(txtBlock& block)
{
    QJsonObject out;
    QJsonArray lines;
    for (const txtLine* line : block.GetLines())
        lines.append(LineJson(line));
    out.insert(QStringLiteral("lines"), lines);
    // Handle drags, kerning and a wrap may have changed the block since it was built, so the box
    // is worked out afresh here.
    block.CalculateBoundingBox();
    const geBox2& box = block.GetBoundingBox();
    // A block without a valid box prints null in place of four meaningless numbers.
    out.insert(QStringLiteral("box"), box.IsInvalid() ? QJsonValue() : QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()});
    QJsonArray fields;
    txtVariableList variables(true);
    block.CollectVariables(&variables);
    for (int i = 0; i < variables.GetCount(); ++i) {
        const txtVariable* v = variables.GetAt(i);
        fields.append(QJsonObject{{QStringLiteral("name"), v->GetName()},
                                  {QStringLiteral("start"), PositionJson(v->GetStart())},
                                  {QStringLiteral("end"), PositionJson(v->GetEnd())}});
    }
    out.insert(QStringLiteral("fields"), fields);
    QJsonArray parameters;
    // A block may have no parameter list at all; the array is then printed empty, so the key is
    // present either way.
    if (const utParameterList* list = block.GetParameterList()) {
        for (const utParameter* p : *list)
            parameters.append(QJsonObject{{QStringLiteral("name"), p->GetName()},
                                          {QStringLiteral("type"), ParameterType(p->GetType())},
                                          {QStringLiteral("value"), ParameterValue(p)}});
    }
    out.insert(QStringLiteral("parameters"), parameters);
    return out;
}

// The two kinds come back in different states: the stroke font is created at the wanted height,
// while the TrueType font still needs SetHeight from the caller. The result can be null or
// invalid, and the caller has to test for both.
std::unique_ptr<txtFont> MakeFont(const Options& o)
{
    if (!o.font.isEmpty()) {
        txtLogFont logFont;
        logFont.lfFaceName = o.font;
        logFont.lfWeight = o.bold ? 700 : 400;
        logFont.lfItalic = o.italic ? 1 : 0;
        return std::make_unique<txtTtfFont>(logFont);
    }
    return std::unique_ptr<txtFont>(txtKorvaneFontList::Instance().CreateFont(o.yfont, o.height));
}

// Builds the block by one of two routes and returns null with the error filled in when that fails.
// With --place or --fit the layout settings choose the font and size themselves, so --height plays
// no part; otherwise the font is made here and the block starts at the origin.
std::unique_ptr<txtBlock> BuildBlock(const Options& o, const QString& text, QString* error)
{
    if (o.place || o.fit) {
        txtAutoLayoutData data;
        data.m_useTrueType = !o.font.isEmpty();
        data.m_fontName = o.font.isEmpty() ? o.yfont : o.font;
        data.m_bold = o.bold;
        data.m_italic = o.italic;
        data.m_justification = o.justify;
        // When both --fit and --place are given the fit wins: the box is filled in and the anchor
        // and place height are left unused.
        data.m_autoLayout = o.fit;
        if (o.fit) {
            data.m_box = o.box;
            data.m_marginSpacing = o.margins;
            data.m_verticalConstraint = o.verticalMode;
            data.m_horizontalConstraint = o.horizontalMode;
        } else {
            data.m_anchor = o.anchor;
            data.m_height = o.placeHeight;
        }
        std::unique_ptr<txtBlock> block(data.CreateTextBlock(text));
        if (!block)
            *error = QStringLiteral("the settings build no text block");
        return block;
    }
    std::unique_ptr<txtFont> font = MakeFont(o);
    if (!font || font->IsInvalid()) {
        *error = QStringLiteral("the font cannot be used: %1").arg(o.font.isEmpty() ? o.yfont : o.font);
        return nullptr;
    }
    // Only the TrueType font is sized here, as the other one received its height when it was
    // created.
    if (!o.font.isEmpty() && !font->SetHeight(o.height)) {
        *error = QStringLiteral("bad height");
        return nullptr;
    }
    // A vertical font runs its text down the page, so the direction becomes (0, -1) and the block
    // is told so through its last argument.
    const bool vertical = font->IsVerticalFont();
    auto block = std::make_unique<txtBlock>(text, font.get(), 0.0, 0.0,
                                            vertical ? geVector2(0.0, -1.0) : geVector2(1.0, 0.0), vertical);
    block->CalculateBoundingBox();
    return block;
}

// The first contour of the fixture as a drawing object; null with the error when there is none.
std::unique_ptr<vcCadContour> FirstContour(const QString& fixture, QString* error)
{
    // The list owns the contours that were read. Only the first is released from it and handed to
    // the drawing object; the others go away with the list on return.
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(fixture);
    } catch (const vdContourFixtureError& e) {
        *error = QString::fromStdString(e.what());
        return nullptr;
    }
    if (contours.empty()) {
        *error = QStringLiteral("the fixture holds no contour");
        return nullptr;
    }
    return std::make_unique<vcCadContour>(contours.front().release());
}

// Carries out the stages in a fixed order whatever the order of the options: build, attach to the
// curve, drag handles, kern, wrap, write the contours, write the archive, print. Each stage works
// on the block the previous one left, and a failing stage ends the command before the later ones
// run. A wrap that is refused is the exception: it is reported in the JSON and the command goes
// on.
int RunTextBuild(const QStringList& args)
{
    Options o;
    if (!ParseOptions(args, o))
        return kfxUsageError(s_textBuild);
    // Set before anything is built, so that code which asks for the unit during the build already
    // gets the chosen one; without --inch it is millimetres.
    utSetInMM(!o.inch);
    QFile textFile(o.textFile);
    if (!textFile.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("\"%1\" cannot be read").arg(o.textFile));
    // The file is opened without Qt's text flag, so its bytes are decoded as UTF-8 with line ends
    // untouched, and a line break at the end of the file is part of the text.
    const QString text = QString::fromUtf8(textFile.readAll());
    // The folder has to be scanned before the block is built, since the font is then looked up by
    // name in this shared list.
    if (!o.yfont.isEmpty())
        txtKorvaneFontList::Instance().ScanFolder(o.fonts, false);

    QString error;
    std::unique_ptr<txtBlock> block = BuildBlock(o, text, &error);
    if (!block)
        return kfxFail(error);

    if (!o.curve.isEmpty()) {
        std::unique_ptr<vcCadContour> object = FirstContour(o.curve, &error);
        if (!object)
            return kfxFail(error);
        if (!block->AttachToContour(object.get(), o.fitCurve, o.fraction, o.reverse, o.align, o.gap))
            return kfxFail(QStringLiteral("the text cannot follow the contour"));
    }
    for (const HandleDrag& drag : o.handles) {
        // Asked for on every drag and not tied to --curve, so handles can be dragged on a block
        // that was never attached to a contour.
        if (!block->CreateArcText())
            return kfxFail(QStringLiteral("the block takes no arc text"));
        txtArcText* arc = block->GetArcText();
        // Read again for each drag because an earlier one may have moved this handle; the position
        // also serves as the starting point of the drag. An invalid point means the arc text has
        // no handle of this kind at present.
        const gePoint2 start = arc->GetHandlePosition(drag.kind);
        if (start.IsInvalid())
            return kfxFail(QStringLiteral("handle %1 is absent").arg(drag.kind));
        arc->DragHandle(drag.kind, drag.to, drag.snap, start);
    }
    for (const KernEdit& kern : o.kerns) {
        txtTextHit hit;
        // The hit test runs on the block as the earlier kerns left it, so a later point has to be
        // chosen with the shifted characters in mind. A point that hits no text ends the command
        // before any output file is opened.
        if (!block->HitTestText(kern.at, &hit) || !block->AdjustSpacing(&hit, kern.decrease, kern.step, kern.step))
            return kfxFail(QStringLiteral("nothing to kern at %1 %2").arg(kern.at.x).arg(kern.at.y));
    }

    QJsonObject wrap;
    if (!o.wrap.isEmpty()) {
        std::unique_ptr<vcCadContour> curve = FirstContour(o.wrap, &error);
        if (!curve)
            return kfxFail(error);
        // The change is made on a copy, which replaces the block only when the wrap is taken.
        std::unique_ptr<txtBlock> copy(static_cast<txtBlock*>(block->Clone()));
        uiWrapTextLogic settings = o.wrapSettings;
        // Rounded to the nearest percent, since a plain cast would cut off: 0.29 * 100 comes out
        // just below 29 in a double and would turn into 28.
        settings.sizePercent = int(std::lround(o.fillShare * 100.0));
        // A clone that could not be made counts as a refusal too, because the test stops before
        // the settings are applied.
        const bool ok = copy && settings.ApplyToBlock(*copy, *curve);
        if (ok)
            block = std::move(copy);
        wrap.insert(QStringLiteral("ok"), ok);
        // Taken from the settings object that was applied, after the call, and printed even when
        // the wrap was refused.
        wrap.insert(QStringLiteral("factor"), settings.spacingFactor);
        wrap.insert(QStringLiteral("k"), uiWrapTextLogic::AdvanceFactor(settings.spacingFactor));
    }

    if (!o.contoursOut.isEmpty()) {
        vdContourGroup group(true);
        bool flag = true;
        if (!block->AddContourCopy(&group, 0.001, &flag))
            return kfxFail(QStringLiteral("the contours cannot be copied"));
        // These pointers are borrowed from the group, which has to stay alive until the text has
        // been written.
        std::vector<const vdContour*> contours;
        // GetNext returns the contour at the position and moves the position on; it becomes null
        // after the last one, which ends the loop.
        for (POSITION pos = group.GetHeadPosition(); pos;)
            contours.push_back(vdContourGroup::GetNext(pos));
        std::ofstream file(o.contoursOut.toStdString());
        file << vdContourFixture::Write(contours);
        // A failed open leaves the stream in its failed state and the output above then does
        // nothing, so this one test covers both opening and writing.
        if (!file)
            return kfxFail(QStringLiteral("\"%1\" cannot be written").arg(o.contoursOut));
    }
    if (!o.out.isEmpty()) {
        fwDiskFile file;
        if (!file.Open(o.out.toStdString(), fwDiskFile::modeCreate))
            return kfxFail(QStringLiteral("\"%1\" cannot be written").arg(o.out));
        try {
            fwArchive ar(&file, fwArchive::store);
            ar.WriteObject(block.get());
            // The archive is closed while its file is still open, and inside the try block, so an
            // error raised on closing is reported like one from writing the object.
            ar.Close();
        } catch (const std::exception& e) {
            return kfxFail(QString::fromUtf8(e.what()));
        }
        file.Close();
    }
    QJsonObject out = BlockJson(*block);
    // The key appears only when a wrap was asked for, which lets a reader tell "not asked" from
    // "refused".
    if (!o.wrap.isEmpty())
        out.insert(QStringLiteral("wrap"), wrap);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
