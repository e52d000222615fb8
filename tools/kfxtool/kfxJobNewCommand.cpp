// kfxtool job-new OUT [--inch] [--size W,H,T] [--xy-origin 0-4] [--z-origin 0-2] [--origin X,Y] [--title T]
//                     [--notes TEXT] [--fixture FILE]... [--toolpath FILE]... [--bitmap IMAGE,X0,Y0,X1,Y1]...
// A new job as a script's File New makes it (a new-document request with the block of these values; defaults
// 1000,1000,20, XY origin 0, Z origin 0, origin 0,0, title "Novo"; the material setup from "Material"), each
// fixture's contours as vectors on the active layer (plain, no undo), each picture as an image object on the
// bitmap layer over its box, each toolpath archive (as toolpath-make
// writes it) in the toolpath manager, the "Notes" set, written with WriteDocumentFile. Prints {"written",
// "layers": [{"name", "objects"}], "toolpaths", "messages", "error"}; exits 1 when the write failed.

#include "app/KorvaneDocScriptTrace.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "app/KorvaneProgramIdentity.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/ToolpathPosSetup.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "util/utUuid.h"
#include "util/utValueCheck.h"

#include <QFile>

#include <cmath>

namespace {

// Declared ahead because the two depend on each other: s_jobNew stores the pointer to RunJobNew,
// and RunJobNew passes s_jobNew to kfxUsageError.
int RunJobNew(const QStringList& args);
const kfxCommand s_jobNew("job-new",
                          "job-new OUT [--inch] [--size W,H,T] [--xy-origin 0-4] [--z-origin 0-2] [--origin X,Y] "
                          "[--title T] [--notes TEXT] [--fixture FILE]... [--toolpath FILE]... [--bitmap IMAGE,X0,Y0,X1,Y1]...",
                          RunJobNew);

// Wants exactly `count` comma-separated fields, so "600,400" fails for a size of three. Values are
// stored as they are read, so a failure at a later field leaves the earlier ones overwritten; the
// callers here give up at once in that case.
bool ParseNumbers(const QString& text, int count, double* values)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return false;
    for (int k = 0; k < count; ++k) {
        bool ok = false;
        values[k] = parts[k].toDouble(&ok);
        if (!ok || !std::isfinite(values[k]))
            return false;
    }
    return true;
}

// Accepts whole numbers from 0 to `last`, both included. `value` is written before the range test,
// so after a false return it holds the rejected number, or 0 when the text was no number.
bool ParseChoice(const QString& text, int last, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value >= 0 && value <= last;
}

int RunJobNew(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_jobNew);
    bool inMM = true;
    double size[3] = {1000.0, 1000.0, 20.0};
    double origin[2] = {0.0, 0.0};
    int xyOrigin = 0;
    int zOrigin = 0;
    QString title = GetNewDocumentTitle();
    QString notes;
    // Tells an empty `--notes ""` from no option at all: the first still sets "Notes", the second
    // leaves the document's string alone.
    bool hasNotes = false;
    QStringList fixtures;
    QStringList toolpaths;
    QStringList bitmaps;
    // Starts at 1 because args[0] is the OUT path and is not examined as an option.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but stands last matches no branch and ends in the usage
        // error. The value itself is taken as it stands, so `--title --inch` gives the title
        // "--inch" and leaves the job in millimetres.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--inch")) {
            inMM = false;
        } else if (a == QLatin1String("--size") && hasValue) {
            if (!ParseNumbers(args[++i], 3, size))
                return kfxFail(QStringLiteral("not a size W,H,T: %1").arg(args[i]));
            // The job setup form's checks of its size fields.
            static const char* const kSizeNames[3] = {"width", "height", "thickness"};
            // Stops at the first faulty field, so the message names width before height and height
            // before thickness.
            for (int k = 0; k < 3; ++k)
                if (const utValueFault fault = utCheckValue(size[k], utValueRules::kJobSize, utValueLimits{});
                    fault != utValueFault::None)
                    return kfxFail(utValueFaultMessage(fault, QString::fromLatin1(kSizeNames[k]),
                                                       utValueRules::kJobSize, utValueLimits{}));
        } else if (a == QLatin1String("--xy-origin") && hasValue) {
            if (!ParseChoice(args[++i], 4, xyOrigin))
                return kfxFail(QStringLiteral("not an XY origin 0-4: %1").arg(args[i]));
        } else if (a == QLatin1String("--z-origin") && hasValue) {
            if (!ParseChoice(args[++i], 2, zOrigin))
                return kfxFail(QStringLiteral("not a Z origin 0-2: %1").arg(args[i]));
        } else if (a == QLatin1String("--origin") && hasValue) {
            if (!ParseNumbers(args[++i], 2, origin))
                return kfxFail(QStringLiteral("not a point X,Y: %1").arg(args[i]));
            // Both coordinates share the one name "origin" in the message, and are held to a
            // default rule rather than to the job size rule.
            for (double v : origin)
                if (const utValueFault fault = utCheckValue(v, utValueRule{}, utValueLimits{});
                    fault != utValueFault::None)
                    return kfxFail(utValueFaultMessage(fault, QStringLiteral("origin"), utValueRule{}, utValueLimits{}));
        } else if (a == QLatin1String("--title") && hasValue) {
            title = args[++i];
        } else if (a == QLatin1String("--notes") && hasValue) {
            notes = args[++i];
            hasNotes = true;
        } else if (a == QLatin1String("--fixture") && hasValue) {
            fixtures << args[++i];
        } else if (a == QLatin1String("--toolpath") && hasValue) {
            toolpaths << args[++i];
        } else if (a == QLatin1String("--bitmap") && hasValue) {
            bitmaps << args[++i];
        } else {
            return kfxUsageError(s_jobNew);
        }
    }

    // Made only after the whole command line has been read, so a bad option ends the command
    // before any document exists. The fixture, picture and toolpath files are opened later, and a
    // fault in one of them returns before OUT is written.
    kfxJobSession session;
    KorvaneCadDoc& doc = session.Doc();
    {
        auto* block = new mcMaterialBlock;
        block->SetBlock(inMM, size[0], size[1], size[2], mcMBXYOrigin(xyOrigin), gePoint2(origin[0], origin[1]),
                        mcMBZOrigin(zOrigin));
        // OnNewDocument takes no arguments, so the request has to be constructed before the call
        // and stay alive until it returns; the braces end its life right after.
        KorvaneNewDocumentRequest request(title, block);
        doc.OnNewDocument();
    }
    ToolpathPosDataRecord().ReadFromRegistry(QStringLiteral("Material"));

    for (const QString& path : fixtures) {
        vdContourFixture::ContourList contours;
        try {
            contours = vdContourFixture::ReadFile(path);
        } catch (const vdContourFixtureError& e) {
            return kfxFail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
        }
        auto* group = new vdContourGroup(true);
        // Null entries are skipped. release() takes each contour out of its unique_ptr, so the
        // list no longer deletes what the group now points to.
        for (auto& contour : contours)
            if (contour)
                group->AddTail(contour.release());
        doc.AddContours(group, false, false, 0, false, nullptr, -1);
    }
    for (const QString& picture : bitmaps) {
        // the file name may hold commas: the box is the last four fields
        const QStringList parts = picture.split(QLatin1Char(','));
        double box[4] = {0.0, 0.0, 0.0, 0.0};
        // "a,b.png,0,0,50,20" splits into six parts: the last four are the box, and the first two
        // are joined again to "a,b.png". Fewer than five parts cannot hold a name and a box, and
        // the size test comes first so that mid() is not given a negative start.
        if (parts.size() < 5 || !ParseNumbers(parts.mid(parts.size() - 4).join(QLatin1Char(',')), 4, box))
            return kfxFail(QStringLiteral("not a picture IMAGE,X0,Y0,X1,Y1: %1").arg(picture));
        QString reason;
        if (!KorvaneAddBitmapObject(doc, parts.mid(0, parts.size() - 4).join(QLatin1Char(',')), box[0], box[1],
                                    box[2], box[3], &reason))
            return kfxFail(reason);
    }
    for (const QString& path : toolpaths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(path));
        const QByteArray bytes = file.readAll();
        std::unique_ptr<mcToolpath> toolpath;
        try {
            // The archive reads from memory over `bytes`, which is declared outside the try block
            // and so outlives both the memory file and the archive.
            fwMemFile memory(bytes.constData(), size_t(bytes.size()));
            fwArchive ar(&memory, fwArchive::load);
            toolpath.reset(ar.ReadObjectOf<mcToolpath>());
        } catch (const fwException& e) {
            return kfxFail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
        }
        // An archive can be read without an exception and still give a null object, which must be
        // caught before GetUUID is called on it.
        if (!toolpath)
            return kfxFail(QStringLiteral("%1 holds no toolpath").arg(path));
        mcToolpathManager& manager = mcGetToolpathManager();
        // The same archive given twice stands for two toolpaths: the second gets a UUID of its own.
        if (manager.FindToolpath(toolpath->GetUUID())) {
            UUID id{};
            utUuidCreate(&id);
            toolpath->SetUUID(id);
        }
        // The unique_ptr keeps ownership until the manager has accepted the toolpath. On a refusal
        // the return deletes it; releasing before the call would leak it then.
        if (!manager.AddToolpath(toolpath.get()))
            return kfxFail(QStringLiteral("the toolpath manager refused %1").arg(path));
        toolpath.release();
    }
    if (hasNotes)
        doc.SetString(QStringLiteral("Notes"), notes);

    // Comes after all content is in place, since later changes would not reach the file. A failed
    // write does not return early: the JSON is still printed, with the messages and the error, and
    // only the exit code differs.
    const bool written = session.Job().WriteDocumentFile(args[0]);
    QJsonObject root;
    root[QStringLiteral("written")] = written;
    root[QStringLiteral("layers")] = session.Layers();
    root[QStringLiteral("toolpaths")] = mcGetToolpathManager().GetCount();
    root[QStringLiteral("messages")] = session.Messages();
    root[QStringLiteral("error")] = session.Error();
    kfxPrintJson(QJsonDocument(root));
    return written ? 0 : 1;
}

} // namespace
