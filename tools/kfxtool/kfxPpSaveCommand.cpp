// kfxtool pp-save --pp-dir DIR --index N --toolpath DESC --out FILE [--visible] [--to-device]
//                 [--device NAME --driver NAME]
//     Runs the save button of a save-toolpath form: the post-processor list is built from DIR (in place of
//     "PostP"), N is the stored "DefaultPP_Index", FILE the file chosen in the save dialog. DESC describes the
//     toolpaths as for pp-run ("units", "material", "setup", "document", "toolpaths"), each toolpath with its
//     "archive" (a toolpath file), "stream" (a raw move stream) or "moves" ([kind, x, y, z], kind rapid, feed,
//     plunge or retract), its "tool" ({"name", "number", "diameter", "feed", "plunge", "rateUnits", "spindle",
//     "inMM"}), "visible" (default true) and "current" (the manager's current toolpath). The settings live in a
//     folder of this run. Prints {"selected", "suggestedName", "result", "deviceFlag", "messages", "files",
//     "parameters"}.

#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/mcToolpathSaver.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "scripting/luaPostProcessorVariables.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Performs the save of a save-toolpath form without showing one. A JSON description fills the
// process-wide material block and toolpath manager, the stored settings are written as an earlier
// session would have left them, and a small saver subclass answers the questions that a dialog
// would ask. The order matters: the settings folder is redirected before any setting is written,
// and toolpaths, settings and the post-processor list are ready before the saver is initialised
// and told to save. The report is then collected from the saver, the recorded messages and the
// shared parameter list.
int RunPpSave(const QStringList& args);
const kfxCommand s_ppSave("pp-save",
                          "pp-save --pp-dir DIR --index N --toolpath DESC --out FILE [--visible] [--to-device] "
                          "[--device NAME --driver NAME]",
                          RunPpSave);

// Replaces the interactive parts of the saver with fixed answers. The caller fills the public
// fields before it starts the save; only the suggested name flows back.
class CommandSaver : public mcToolpathSaver
{
public:
    explicit CommandSaver(utParameterList* document) : mcToolpathSaver(document) {}
    bool CanSave() override { return true; }
    bool OutputVisibleToolpaths() override { return visible; }
    // Puts the rotary settings into the first two reserved slots of the header, diameter first,
    // and lets the save go on. Without a "wrap" in the description both are 0.
    bool PrepareWrappedOutput(bool, mcToolpathOutputHeader* header) override
    {
        header->m_reserved[0] = wrapDiameter;
        header->m_reserved[1] = wrapZOffset;
        return true;
    }
    // Acts like a user who accepts the dialog with the path from the command line. The name the
    // saver offered is kept for the report; it stays empty if the saver never asks.
    bool ChooseOutputFile(const QString&, const QString& name, const QString&, QString& path) override
    {
        suggested = name;
        path = chosen;
        return true;
    }
    bool visible = false;
    double wrapDiameter = 0.0, wrapZOffset = 0.0;
    QString chosen, suggested;
};

// A value that is not a JSON number counts as missing, so a number in quotes yields the default.
double Num(const QJsonObject& o, const char* key, double def)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : def;
}

// Changes only the gaps that the object gives, so a toolpath's own setup can be applied on top of
// the job's.
void ReadSetup(const QJsonObject& o, bool inMM, mcToolpathPosData& s)
{
    s.m_inMM = inMM;
    s.SetSafeZGap(Num(o, "safeZGap", s.GetSafeZGap()));
    s.SetStartZGap(Num(o, "startZGap", s.GetStartZGap()));
    const QJsonArray home = o.value(QLatin1String("home")).toArray();
    // A shorter array leaves the home position as it was; one of exactly three numbers sets the A
    // angle to 0.
    if (home.size() >= 3) {
        s.m_homeX = float(home[0].toDouble());
        s.m_homeY = float(home[1].toDouble());
        s.m_homeZ = float(home[2].toDouble());
        s.m_homeA = home.size() >= 4 ? float(home[3].toDouble()) : 0.0f;
    }
}

// An empty file is a success with no bytes; only a file that cannot be opened gives false and an
// error text.
bool ReadBytes(const QString& path, QByteArray& bytes, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return false;
    }
    bytes = f.readAll();
    return true;
}

// The stream of a move list: start at home, the moves, end at home.
bool MovesStream(const QJsonArray& moves, const mcMovePoint& home, QByteArray& out, QString& error)
{
    try {
        // The callback returns the offset behind the last record. It starts from home on every
        // call and keeps nothing in between, so a repeated call writes the same records.
        mcBuiltMoveStream built = mcMoveStreamBuild([&](uint8_t* buffer, int offset) {
            mcMovePoint current = home;
            offset += WritePointRecord(MT_START, home, buffer, offset);
            for (const QJsonValue& v : moves) {
                const QJsonArray m = v.toArray();
                const QString kind = m.isEmpty() ? QString() : m[0].toString();
                // The value -1 stands for every other kind, arcs included, and also for an entry
                // that is empty or no array. Together with the length test below, all of these end
                // in the same message.
                const int type = kind == QLatin1String("rapid")     ? int(MT_RAPID)
                                 : kind == QLatin1String("feed")    ? int(MT_FEED)
                                 : kind == QLatin1String("plunge")  ? int(MT_PLUNGE)
                                 : kind == QLatin1String("retract") ? int(MT_RETRACT)
                                                                    : -1;
                if (type < 0 || m.size() != 4)
                    throw std::invalid_argument("a move is [rapid|feed|plunge|retract, x, y, z]");
                const mcMovePoint end(float(m[1].toDouble()), float(m[2].toDouble()), float(m[3].toDouble()));
                offset += WriteMoveRecord(type, current, end, buffer, offset);
                current = end;
            }
            return offset + WritePointRecord(MT_END, home, buffer, offset);
        });
        // A copy is needed because the built stream is released when this block ends.
        out = QByteArray(reinterpret_cast<const char*>(built.data.get()), qsizetype(built.size));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Returns a toolpath that the caller owns, or null with the reason in the error text. Moves come
// from "archive" first, then "stream", then "moves".
std::unique_ptr<mcToolpath> MakeToolpath(const QJsonObject& t, const QJsonObject& root, const QString& folder,
                                         bool inMM, QString& error)
{
    // An archived toolpath brings its own name, notes, setup and tool, so those keys of the
    // description are not read for it.
    if (t.contains(QLatin1String("archive"))) {
        QByteArray data;
        if (!ReadBytes(QFileInfo(QDir(folder), t.value(QLatin1String("archive")).toString()).filePath(), data, error))
            return nullptr;
        try {
            fwMemFile file(std::vector<uint8_t>(data.begin(), data.end()));
            fwArchive ar(&file, fwArchive::load);
            std::unique_ptr<mcToolpath> toolpath(ar.ReadObjectOf<mcToolpath>());
            // The toolpath needs a move stream of its own here; one without falls through to the
            // message below and is deleted.
            if (toolpath && toolpath->GetMoves())
                return toolpath;
            error = QStringLiteral("the archive holds no toolpath with moves");
        } catch (const fwException& e) {
            error = QString::fromStdString(e.what());
        }
        return nullptr;
    }
    mcToolpathPosData setup;
    // The job's setup goes in first, then the toolpath's own values over it. The home position
    // used for a move list further down is the result of both.
    ReadSetup(root.value(QLatin1String("setup")).toObject(), inMM, setup);
    if (t.contains(QLatin1String("setup")))
        ReadSetup(t.value(QLatin1String("setup")).toObject(), inMM, setup);
    const QJsonObject o = t.value(QLatin1String("tool")).toObject();
    mcToolData d;
    d.m_inMM = o.value(QLatin1String("inMM")).toBool(inMM);
    d.m_diameter = Num(o, "diameter", 6);
    // The cutting steps are not part of the description and are derived from the diameter: a tool
    // of 6 gets a stepdown of 3 and both stepovers of 2.
    d.m_stepdown = d.m_diameter / 2;
    d.m_stepover = d.m_clearStepover = d.m_diameter / 3;
    d.m_feedRate = Num(o, "feed", 1000);
    d.m_plungeRate = Num(o, "plunge", 300);
    d.m_rateUnits = mcFeedRateUnits(int(Num(o, "rateUnits", MM_MIN)));
    d.m_spindleSpeed = int(Num(o, "spindle", 18000));
    d.m_toolNumber = int(Num(o, "number", 1));
    d.SetName(o.value(QLatin1String("name")).toString(QStringLiteral("Tool")).toUtf8().constData());
    // The tool is an end mill for every described toolpath; the description has no key for another
    // kind.
    auto toolpath = std::make_unique<mcToolpath>(t.value(QLatin1String("name")).toString(QStringLiteral("Toolpath")),
                                                 new mcEndMillTool(d, 0.0, false), setup, nullptr);
    toolpath->SetNotes(t.value(QLatin1String("notes")).toString());
    QByteArray stream;
    if (t.contains(QLatin1String("stream"))) {
        if (!ReadBytes(QFileInfo(QDir(folder), t.value(QLatin1String("stream")).toString()).filePath(), stream, error))
            return nullptr;
        // A byte array promises no alignment for the records in it, so the check works on a copy
        // in 8-byte words. The size is rounded up and one word added: 20 bytes take 4 words, and
        // an empty file still has 1, so there is always a buffer to point to.
        std::vector<uint64_t> aligned((size_t(stream.size()) + 7) / 8 + 1, 0);
        std::memcpy(aligned.data(), stream.constData(), size_t(stream.size()));
        std::string fault;
        // Bytes from a file may hold anything, so they are checked before the toolpath gets them.
        // A list built by MovesStream skips this step.
        if (!mcValidateMoveStream(reinterpret_cast<const uint8_t*>(aligned.data()), stream.size(), &fault)) {
            error = QStringLiteral("invalid move stream: %1").arg(QString::fromStdString(fault));
            return nullptr;
        }
    } else if (!MovesStream(t.value(QLatin1String("moves")).toArray(),
                            mcMovePoint(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA), stream, error)) {
        return nullptr;
    }
    // The bytes get a heap block of their own because the local array ends with this function.
    // Nothing here frees the block after it is passed to SetMoves.
    uint8_t* buffer = new uint8_t[size_t(stream.size())];
    std::memcpy(buffer, stream.constData(), size_t(stream.size()));
    toolpath->SetMoves(buffer, int32_t(stream.size()));
    return toolpath;
}

// Bad input ends in a failure before the save. A save that returns false is not treated that way:
// it is printed as "result" with the rest of the report.
int RunPpSave(const QStringList& args)
{
    QString dir, descPath, out, device, driver;
    int index = 0;
    bool visible = false, toDevice = false, haveIndex = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The two flags are tested before the check for a following word, because they take no
        // value and may stand last.
        if (a == QLatin1String("--visible"))
            visible = true;
        else if (a == QLatin1String("--to-device"))
            toDevice = true;
        else if (i + 1 >= args.size())
            return kfxUsageError(s_ppSave);
        else if (a == QLatin1String("--pp-dir"))
            dir = args[++i];
        else if (a == QLatin1String("--index")) {
            // The conversion sets haveIndex to false for text that is no number, which ends in the
            // usage error. The flag is needed because 0 is itself a usable index.
            index = args[++i].toInt(&haveIndex);
        } else if (a == QLatin1String("--toolpath"))
            descPath = args[++i];
        else if (a == QLatin1String("--out"))
            out = args[++i];
        else if (a == QLatin1String("--device"))
            device = args[++i];
        else if (a == QLatin1String("--driver"))
            driver = args[++i];
        else
            return kfxUsageError(s_ppSave);
    }
    if (dir.isEmpty() || descPath.isEmpty() || out.isEmpty() || !haveIndex)
        return kfxUsageError(s_ppSave);
    // The folder is deleted when the function returns, so choices written below do not last beyond
    // the run. The path affects only QSettings objects created after this call, so it must come
    // before the first profile access.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    QByteArray descBytes;
    QString error;
    if (!ReadBytes(descPath, descBytes, error))
        return kfxFail(error);
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(descBytes, &pe);
    if (!doc.isObject())
        return kfxFail(QStringLiteral("%1: %2").arg(descPath, pe.errorString()));
    const QJsonObject root = doc.object();
    const bool inMM = root.value(QLatin1String("units")).toString(QStringLiteral("MM")) != QLatin1String("INCHES");
    const QJsonObject mat = root.value(QLatin1String("material")).toObject();
    if (!mcGetMaterialBlock().SetBlock(inMM, Num(mat, "width", 100), Num(mat, "height", 100), Num(mat, "thickness", 10),
                                       mcMBXYOrigin(int(Num(mat, "xyOrigin", 0))),
                                       gePoint2(Num(mat, "originX", 0), Num(mat, "originY", 0)),
                                       mcMBZOrigin(int(Num(mat, "zOrigin", 0)))))
        return kfxFail(QStringLiteral("invalid material block"));
    const QString folder = QFileInfo(descPath).absolutePath();
    mcToolpathManager& manager = mcGetToolpathManager();
    int current = 0;
    const QJsonArray toolpaths = root.value(QLatin1String("toolpaths")).toArray();
    for (const QJsonValue& v : toolpaths) {
        const QJsonObject t = v.toObject();
        std::unique_ptr<mcToolpath> toolpath = MakeToolpath(t, root, folder, inMM, error);
        if (!toolpath)
            return kfxFail(error);
        toolpath->SetVisible(t.value(QLatin1String("visible")).toBool(true));
        // The count before adding is the position the new toolpath will take: with two already
        // added, a third one marked "current" gives 2. Without a mark the first is used, and of
        // several marks the last one counts.
        if (t.value(QLatin1String("current")).toBool(false))
            current = manager.GetCount();
        if (!manager.AddToolpath(toolpath.release()))
            return kfxFail(QStringLiteral("a toolpath cannot be added"));
    }
    manager.SetCurrentToolpath(current, false);

    // These are the stored choices the form starts from, so they have to be written before
    // OnInitDialog runs.
    utWriteProfileInt(QStringLiteral("Toolpaths"), QStringLiteral("DefaultPP_Index"), index);
    utWriteProfileBool(QStringLiteral("Toolpaths"), QStringLiteral("OutputToDevice"), toDevice);
    utWriteProfileString(QStringLiteral("Toolpaths"), QStringLiteral("OutputDeviceName"), device);
    utWriteProfileString(QStringLiteral("Toolpaths"), QStringLiteral("OutputDeviceDriver"), driver);
    // In scope before the list is loaded, so messages about definitions that fail to load are
    // reported as well.
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    mcToolpathSaver::LoadPostProcessorList(QFileInfo(dir).absoluteFilePath(), {});
    utParameterList document;
    const QJsonObject texts = root.value(QLatin1String("document")).toObject();
    // Every text of the description is passed on except the path, which the saver takes through
    // SetDocumentPath instead.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (it.key() != QLatin1String("FilePath"))
            document.SetString(it.key(), it.value().toString());
    // The saver is given the address of the document list, which is declared first and so outlives
    // it.
    CommandSaver saver(&document);
    saver.SetDocumentPath(texts.value(QLatin1String("FilePath")).toString());
    const QJsonObject wrap = root.value(QLatin1String("wrap")).toObject();
    saver.wrapDiameter = Num(wrap, "diameter", 0);
    saver.wrapZOffset = Num(wrap, "zOffset", 0);
    saver.visible = visible;
    saver.chosen = out;
    // All fields must be filled by now, and initialisation has to come before the save, as when a
    // form is opened and its button is then pressed.
    saver.OnInitDialog();
    const bool result = saver.OnSaveToolpaths();

    QJsonObject rootOut;
    rootOut.insert(QStringLiteral("selected"), mcToolpathSaver::GetSelectedIndex());
    rootOut.insert(QStringLiteral("suggestedName"), saver.suggested);
    rootOut.insert(QStringLiteral("result"), result);
    rootOut.insert(QStringLiteral("deviceFlag"), mcToolpathSaver::GetOutputToDevice());
    QJsonArray messages;
    for (const auto& m : sink.messages)
        messages.append(m.text);
    rootOut.insert(QStringLiteral("messages"), messages);
    QJsonArray files;
    // Lists the chosen file if it exists after the save, and otherwise nothing. Further files
    // written beside it are not listed here.
    if (QFileInfo::exists(out))
        files.append(out);
    rootOut.insert(QStringLiteral("files"), files);
    QJsonObject parameters;
    // Unlike pp-run, this reports entries under every name, not just those beginning with "pp".
    // Types other than these four are skipped.
    for (const utParameter* p : luaPostProcessorParameters()) {
        if (p->GetType() == UTP_STRING)
            parameters.insert(p->GetName(), p->GetStringValue());
        else if (p->GetType() == UTP_INT)
            parameters.insert(p->GetName(), p->GetInt());
        else if (p->GetType() == UTP_BOOL)
            parameters.insert(p->GetName(), p->GetBool());
        else if (p->GetType() == UTP_DOUBLE)
            parameters.insert(p->GetName(), p->GetDouble());
    }
    rootOut.insert(QStringLiteral("parameters"), parameters);
    // The manager is shared by the whole process, so the toolpaths added above are removed again
    // once the report no longer needs them.
    manager.DeleteAllToolpaths();
    return kfxPrintJson(QJsonDocument(rootOut));
}

} // namespace
