// kfxtool nest and nest-esicup: nesting runs from the command line.
//
//   nest JOB.json [--seconds S] [--trace]
//       JOB {"units": "mm"|"inch", "parts": [{"fixture", "copies", "rotationStep", "mirror"}],
//            "sheet": {"width", "height"} | {"outline": FIXTURE}, "gap", "corner": 0-3, "direction": 0|1,
//            "toolDiameter", "clearance", "partInPart", "resolution"}; missing values are the nesting form's
//       defaults, fixtures are contour fixture files beside the job. A nestSession runs as the form runs it
//       (search time S, default 10) and prints
//       {"placed": [{"part", "sheet", "x", "y", "angle", "mirror", "matrix": [a, b, c, d, e, f]}], "sheets",
//        "valid", "density", "usedLength", "ms", "messages", "calls" (with --trace)}: placements in the
//       sheet's frame (x' = a x + b y + c, y' = d x + e y + f on the part as given), part from 0, sheet from 1;
//       "valid" is the overlap check of the placements on the outlines as sent, "density" the parts' area
//       over the sheets' area up to the used length of the last, "usedLength" that length. Without a result:
//       "placed": [] and the messages.
//   nest-esicup FILE.json [--seconds S]
//       an ESICUP strip instance on one sheet of the strip's height and ample width along X (resolution:
//       height / 4000), searched for the whole time given -> {"density", "length", "valid", "ms"}.

#include "geometry/vdContourFixture.h"
#include "io/nestSession.h"
#include "platform/nesting/nxEngine.h"
#include "platform/nesting/nxEsicup.h"
#include "platform/nesting/nxNestLib.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// Both functions are declared ahead because the command objects below take their addresses as
// initializers, while the bodies need the helpers that follow.
int RunNest(const QStringList& args);
int RunNestEsicup(const QStringList& args);
const kfxCommand s_nest("nest", "nest JOB.json [--seconds S] [--trace]", RunNest);
const kfxCommand s_nestEsicup("nest-esicup", "nest-esicup FILE.json [--seconds S]", RunNestEsicup);

// Upper limit of --seconds, one hour; ParseOptions also puts it into the error text.
constexpr double kMaxSeconds = 3600.0;

// The command line of either nesting command. The initial values hold when an option is left out,
// and an empty file name means that none has been read yet.
struct Options
{
    QString file;
    double seconds = 10.0;
    bool trace = false;
};

// Takes options and the file name in any order. The first word without a leading "--" becomes the
// file and a second one is an error. With a repeated --seconds the last value counts. On false,
// *error holds the text for the user.
bool ParseOptions(const QStringList& args, bool traceAllowed, Options* o, QString* error)
{
    for (int i = 0; i < args.size(); ++i) {
        // A --seconds at the very end has no value to read, so it fails this test, cannot be a
        // file name because of its dashes, and ends up as an unknown argument.
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            bool ok = false;
            o->seconds = args[++i].toDouble(&ok);
            if (!ok || !std::isfinite(o->seconds) || o->seconds < 0.0 || o->seconds > kMaxSeconds) {
                *error = QStringLiteral("--seconds takes a number 0 to %1").arg(kMaxSeconds);
                return false;
            }
        } else if (traceAllowed && args[i] == QLatin1String("--trace")) {
            o->trace = true;
        } else if (o->file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            o->file = args[i];
        } else {
            *error = QStringLiteral("unknown argument \"%1\"").arg(args[i]);
            return false;
        }
    }
    if (o->file.isEmpty())
        *error = QStringLiteral("no file given");
    return !o->file.isEmpty();
}

// Callback for nxSetCallTrace. The user pointer must be the QJsonArray that RunNest registers;
// each call adds one inner array with the call's name first and its arguments after it.
void RecordCall(void* user, const char* call, const std::vector<nxTraceValue>& arguments)
{
    QJsonArray entry{QString::fromLatin1(call)};
    for (const nxTraceValue& v : arguments) {
        // Integers are stored as doubles, which is exact up to 2^53. What is neither integer nor
        // double is read as a string.
        if (const auto* i = std::get_if<long long>(&v))
            entry.append(double(*i));
        else if (const auto* d = std::get_if<double>(&v))
            entry.append(*d);
        else
            entry.append(QString::fromLatin1(std::get<std::string>(v).c_str()));
    }
    static_cast<QJsonArray*>(user)->append(entry);
}

// A number of the job: its value, the default when missing; false for anything else or outside [lo, hi].
bool Number(const QJsonObject& o, const char* key, double fallback, double lo, double hi, double* out, QString* error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Null counts as missing. The fallback is not held against [lo, hi], so a caller can pass one
    // outside the range to recognise a missing key, as the sheet's width and height do with -1.
    if (v.isUndefined() || v.isNull()) {
        *out = fallback;
        return true;
    }
    // Only real JSON numbers pass: "5" in quotes is an error, not 5. *out keeps its old value on
    // failure.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < lo || v.toDouble() > hi) {
        *error = QStringLiteral("\"%1\" must be a number from %2 to %3").arg(QLatin1String(key)).arg(lo).arg(hi);
        return false;
    }
    *out = v.toDouble();
    return true;
}

// The boolean counterpart of Number: missing or null gives the fallback, and anything but true or
// false, such as 1 or "true", is an error.
bool Flag(const QJsonObject& o, const char* key, bool fallback, bool* out, QString* error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) {
        *out = fallback;
        return true;
    }
    if (!v.isBool()) {
        *error = QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key));
        return false;
    }
    *out = v.toBool();
    return true;
}

// Loads a fixture as one contour group, for a part or for a sheet outline. Returns null with
// *error set when the fixture reader throws or when nothing closed is left.
std::unique_ptr<vdContourGroup> ReadGroup(const QString& path, QString* error)
{
    try {
        vdContourFixture::ContourList contours = vdContourFixture::ReadFile(path);
        auto group = std::make_unique<vdContourGroup>(true);
        // Nesting needs areas, so only closed contours go into the group, which receives them by
        // release(). Open ones stay in the list and go away with it.
        for (auto& c : contours)
            if (c && c->IsClosed())
                group->AddTail(c.release());
        if (group->IsEmpty()) {
            *error = QStringLiteral("%1 holds no closed contour").arg(path);
            return nullptr;
        }
        return group;
    } catch (const vdContourFixtureError& e) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return nullptr;
    }
}

// Turns a group into the loops the layout check works on. The points come from
// nestSession::SentOutlines rather than from the contours directly, so that the check judges the
// same outlines the session sends.
std::vector<nxLoop> Loops(const vdContourGroup& group)
{
    std::vector<nxLoop> loops;
    for (const std::vector<gePoint2>& outline : nestSession::SentOutlines(group)) {
        nxLoop loop;
        for (const gePoint2& p : outline)
            loop.push_back(nxPoint{p.x, p.y});
        loops.push_back(std::move(loop));
    }
    return loops;
}

// Keeps the program-wide unit setting over a run. The member initializer reads the setting when
// the object is created, and the destructor puts it back on every return path, so it must be
// created before utSetInMM is called.
struct UnitsScope
{
    bool kept = InMM();
    ~UnitsScope() { utSetInMM(kept); }
};

// Runs in four stages: read and check the job, build the session's data together with a parallel
// description for the checker, nest, then measure and print the result. Everything that can be
// wrong with the job is reported before the search settings are touched.
int RunNest(const QStringList& args)
{
    Options options;
    QString error;
    if (!ParseOptions(args, true, &options, &error))
        return kfxFail(error);
    QFile file(options.file);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("%1 cannot be read").arg(options.file));
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (!doc.isObject())
        return kfxFail(QStringLiteral("%1 is not a JSON object: %2").arg(options.file, parse.errorString()));
    const QJsonObject job = doc.object();
    const QString folder = QFileInfo(options.file).absolutePath();
    // Relative fixture names are resolved against the job file's folder, not the working
    // directory, so a job runs the same from anywhere.
    auto fixturePath = [&folder](const QString& name) {
        return QFileInfo(name).isAbsolute() ? name : folder + QLatin1Char('/') + name;
    };

    // Must come before the unit is switched below, and the unit must be set before any fixture or
    // session is handled.
    UnitsScope units;
    const QString unitName = job.value(QStringLiteral("units")).toString(QStringLiteral("mm"));
    if (unitName != QLatin1String("mm") && unitName != QLatin1String("inch"))
        return kfxFail(QStringLiteral("\"units\" is \"mm\" or \"inch\""));
    utSetInMM(unitName == QLatin1String("mm"));

    // The form's defaults: no tool, no clearance, part in part, rotation by 45 degrees, no mirroring, corner 0
    // along X, no border gap.
    nestParameters parameters;
    const double big = 1e9;
    double gap = 0, corner = 0, direction = 0;
    // The chain stops at the first bad value, so error names that one. The resolution falls back
    // to the value nestParameters starts with, and its lower limit of 1e-9 keeps out zero.
    if (!Number(job, "gap", 0.0, 0.0, big, &gap, &error) || !Number(job, "corner", 0, 0, 3, &corner, &error) ||
        !Number(job, "direction", 0, 0, 1, &direction, &error) ||
        !Number(job, "toolDiameter", 0.0, 0.0, big, &parameters.toolDiameter, &error) ||
        !Number(job, "clearance", 0.0, 0.0, big, &parameters.clearance, &error) ||
        !Number(job, "resolution", parameters.resolution, 1e-9, big, &parameters.resolution, &error) ||
        !Flag(job, "partInPart", true, &parameters.partInPart, &error))
        return kfxFail(error);
    // JSON has no integer type, so 1.5 passes the range test for "corner" and has to be stopped
    // here, before the casts further down would cut it to 1.
    if (corner != std::floor(corner) || direction != std::floor(direction))
        return kfxFail(QStringLiteral("\"corner\" and \"direction\" are whole numbers"));

    const QJsonArray partList = job.value(QStringLiteral("parts")).toArray();
    if (partList.isEmpty())
        return kfxFail(QStringLiteral("\"parts\" must list at least one part"));
    std::vector<std::unique_ptr<nestPartData>> parts;
    // The same parts in the checker's form. Entry i must belong to parts[i], since one index is
    // later used for the session's parts, this list and the "part" value printed.
    std::vector<nxPart> checked;
    for (int i = 0; i < partList.size(); ++i) {
        const QJsonObject p = partList[i].toObject();
        auto part = std::make_unique<nestPartData>();
        part->contours = ReadGroup(fixturePath(p.value(QStringLiteral("fixture")).toString()), &error);
        if (!part->contours)
            return kfxFail(error);
        double copies = 1, step = 0;
        // Defaults for rotation and mirroring come from the shared parameters; each part may
        // override them for itself.
        if (!Number(p, "copies", 1, 1, 10000, &copies, &error) ||
            !Number(p, "rotationStep", parameters.rotationStep, 0, 360, &step, &error) ||
            !Flag(p, "mirror", parameters.canMirror, &part->mirror, &error))
            return kfxFail(error);
        if (copies != std::floor(copies))
            return kfxFail(QStringLiteral("\"copies\" is a whole number"));
        part->kind = nestPartKind::kNewContours;
        part->quantity = part->quantity2 = int(copies);
        // A step of 0 would not advance the angle, so it becomes a full turn, which leads back to
        // the starting angle: 45 stays 45, 0 becomes 360.
        part->rotationStep = step > 0.0 ? step : 360.0;
        const geBox2 box = part->contours->BoundingBox2D();
        // An invalid box has no usable limits; width and height then keep their initial values.
        if (!box.IsInvalid()) {
            part->width = box.MaxX() - box.MinX();
            part->height = box.MaxY() - box.MinY();
        }
        // Handles are numbered from 1, while the printed part index starts at 0.
        part->MakeHandle(i + 1);
        nxPart n;
        // Taken now, while this function still owns the contours; the part is moved away just
        // below.
        n.loops = Loops(*part->contours);
        checked.push_back(std::move(n));
        parts.push_back(std::move(part));
    }

    const QJsonObject sheetJson = job.value(QStringLiteral("sheet")).toObject();
    auto sheet = std::make_unique<nestSheetData>();
    nxSheet checkSheet;
    // An outline takes precedence: when the key is present, "width" and "height" are not read, and
    // the size is that of the outline's bounding box.
    if (sheetJson.contains(QStringLiteral("outline"))) {
        sheet->name = QStringLiteral("Sheet - Vectors");
        sheet->outline = ReadGroup(fixturePath(sheetJson.value(QStringLiteral("outline")).toString()), &error);
        if (!sheet->outline)
            return kfxFail(error);
        const geBox2 box = sheet->outline->BoundingBox2D();
        sheet->width = box.MaxX() - box.MinX();
        sheet->height = box.MaxY() - box.MinY();
        checkSheet.outline = Loops(*sheet->outline);
    } else {
        sheet->name = QStringLiteral("Sheet");
        // A missing size comes back as the fallback -1 and is caught by the tests for values below
        // 0. One message covers missing and out-of-range sizes alike.
        if (!Number(sheetJson, "width", -1, 1e-9, big, &sheet->width, &error) ||
            !Number(sheetJson, "height", -1, 1e-9, big, &sheet->height, &error) || sheet->width < 0 ||
            sheet->height < 0)
            return kfxFail(QStringLiteral("\"sheet\" needs a width and a height above 0, or an outline"));
    }
    sheet->count = 999;
    sheet->borderGap = gap;
    // The job counts corners from 0 and the session from 1, so 0 to 3 become 1 to 4. The checker
    // gets the shifted number as well.
    sheet->corner = int(corner) + 1;
    sheet->direction = direction == 1 ? 'Y' : 'X';
    // The checker's sheet has to be filled in before the session takes ownership of the sheet.
    // Size, gap, corner and direction must agree with it, or the check would judge a different
    // sheet from the one nested on.
    checkSheet.width = sheet->width;
    checkSheet.height = sheet->height;
    checkSheet.gap = gap;
    checkSheet.corner = sheet->corner;
    checkSheet.alongY = direction == 1;

    QJsonArray calls;
    // The trace keeps a pointer to this local array, so it has to be unregistered before the
    // function ends. No return lies between here and that call.
    if (options.trace)
        nxSetCallTrace(RecordCall, &calls);
    nxSetSearchTime(options.seconds, 2.0);
    utRecordingMessageSink messages;
    QJsonObject out;
    QElapsedTimer timer;
    timer.start();
    {
        // Messages raised while this block runs go to the recorder, which is declared outside so
        // that its texts can still be read after the sink and the session are gone.
        utScopedMessageSink sink(&messages);
        nestSession session(QStringLiteral("Optimização:"), nullptr);
        // The session owns the parts from here on and the local vector is given up; later lookups
        // go through session.Parts().
        session.AddParts(std::move(parts));
        session.AddSheet(std::move(sheet));
        const auto* results = session.Nest(parameters);
        // Read straight after the nesting, so that neither the check nor the density adds to the
        // time. Setting up the session is included.
        out.insert(QStringLiteral("ms"), double(timer.elapsed()));
        QJsonArray placed;
        nxLayout layout;
        if (results) {
            for (const auto& r : *results) {
                int index = 0;
                // Finds the part's index by address. The loop has no end test: it relies on every
                // result pointing to a part this session holds.
                while (session.Parts()[size_t(index)].get() != r->part)
                    ++index;
                const geMatrix3& m = r->placement;
                QJsonObject entry;
                entry.insert(QStringLiteral("part"), index);
                entry.insert(QStringLiteral("sheet"), r->sheet);
                entry.insert(QStringLiteral("x"), r->x);
                entry.insert(QStringLiteral("y"), r->y);
                entry.insert(QStringLiteral("angle"), r->angle);
                entry.insert(QStringLiteral("mirror"), r->mirror != 0);
                entry.insert(QStringLiteral("matrix"),
                             QJsonArray{m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2]});
                placed.append(entry);
                nxPlacement p;
                p.part = index;
                // Results count sheets from 1, the checker from 0. The printed "sheet" keeps the
                // session's number.
                p.sheet = r->sheet - 1;
                p.x = r->x;
                p.y = r->y;
                p.angle = r->angle;
                p.mirror = r->mirror != 0;
                layout.placed.push_back(p);
            }
            // One entry per sheet used, each 0, because the check below receives a list with a
            // single sheet description.
            layout.sheetSpec.assign(size_t(session.SheetsUsed()), 0);
        }
        out.insert(QStringLiteral("placed"), placed);
        out.insert(QStringLiteral("sheets"), results ? session.SheetsUsed() : 0);
        std::string problem;
        // The distance demanded between parts: a tool of 6 with a clearance of 2 asks for 8.
        const double spacing = parameters.toolDiameter + parameters.clearance;
        // Without results the check is skipped and "valid" is false. The text left in problem is
        // not printed.
        const bool valid =
            results && nxCheckLayout(checked, {checkSheet}, layout, spacing, parameters.resolution, &problem);
        out.insert(QStringLiteral("valid"), valid);
        double used = 0.0, density = 0.0;
        if (results && layout.SheetCount() > 0) {
            // Only the last sheet is measured; the sheets before it count in full for the density.
            used = nxUsedLength(checked, checkSheet, layout, layout.SheetCount() - 1);
            double area = 0.0;
            for (const nxPlacement& p : layout.placed)
                area += nxPartArea(checked[size_t(p.part)]);
            // The sheet's extent across the fill direction: its height when filling along X, its
            // width along Y.
            const double across = checkSheet.alongY ? checkSheet.width : checkSheet.height;
            const double full = checkSheet.width * checkSheet.height;
            // Three sheets of 1000 x 500 filled along X, the last used up to 400, give 2 * 500000
            // + 400 * 500 = 1200000. Parts of 900000 in total then have a density of 0.75. For an
            // outline sheet, the bounding box counts as its area.
            const double sheetsArea = (layout.SheetCount() - 1) * full + used * across;
            density = sheetsArea > 0.0 ? area / sheetsArea : 0.0;
        }
        out.insert(QStringLiteral("density"), density);
        out.insert(QStringLiteral("usedLength"), used);
    }
    // Drops the pointer to the local calls array before it goes out of scope. The search time is
    // then set to the default of 10 seconds, so this run's value does not stay in force.
    nxSetCallTrace(nullptr, nullptr);
    nxSetSearchTime(10.0, 2.0);
    QJsonArray texts;
    for (const auto& m : messages.messages)
        texts.append(m.text);
    out.insert(QStringLiteral("messages"), texts);
    if (options.trace)
        out.insert(QStringLiteral("calls"), calls);
    return kfxPrintJson(QJsonDocument(out));
}

// Calls the nesting engine directly, without a nestSession, so the limits travel in nxSettings and
// no program-wide search time or unit setting is changed.
int RunNestEsicup(const QStringList& args)
{
    Options options;
    QString error;
    if (!ParseOptions(args, false, &options, &error))
        return kfxFail(error);
    QFile file(options.file);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("%1 cannot be read").arg(options.file));
    nxEsicupInstance instance;
    if (!instance.Read(file.readAll(), &error))
        return kfxFail(QStringLiteral("%1: %2").arg(options.file, error));
    const nxSheet sheet = instance.StripSheet();
    nxSettings settings;
    // Ties the resolution to the size of the instance, whose units vary: a strip height of 200
    // gives 0.05.
    settings.resolution = instance.stripHeight / 4000.0;
    // A benchmark instance is searched for the whole time given, without the form's early end when a while
    // brings no better layout.
    settings.seconds = options.seconds;
    settings.quietSeconds = options.seconds;
    QElapsedTimer timer;
    timer.start();
    const nxRunResult run = nxNest(instance.parts, {sheet}, settings, nullptr);
    const double ms = double(timer.elapsed());
    // A run that did not finish has no layout to measure, so it ends in an error instead of a
    // density of 0.
    if (run.status != nxRunResult::Status::kDone)
        return kfxFail(QStringLiteral("the nesting failed: %1").arg(QString::fromStdString(run.problem)));
    std::string problem;
    // Parts may touch, hence the spacing of 0. A layout is valid only if it also places every part
    // and stays on one sheet; otherwise the length of sheet 0 would not stand for the whole
    // instance.
    const bool valid = nxCheckLayout(instance.parts, {sheet}, run.layout, 0.0, settings.resolution, &problem) &&
                       run.layout.leftOut.empty() && run.layout.SheetCount() == 1;
    const double length = nxUsedLength(instance.parts, sheet, run.layout, 0);
    QJsonObject out;
    // Parts of 9000 in a strip 100 high and used up to 120 give 9000 / 12000 = 0.75. A length of 0
    // gives 0 instead of a division by zero.
    out.insert(QStringLiteral("density"), length > 0.0 ? instance.PartsArea() / (length * instance.stripHeight) : 0.0);
    out.insert(QStringLiteral("length"), length);
    out.insert(QStringLiteral("valid"), valid);
    out.insert(QStringLiteral("ms"), ms);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
