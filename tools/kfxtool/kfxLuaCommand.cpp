// kfxtool lua SCRIPT [--job JOB.krf | --no-job] [--inch] [--size W,H,T] [--z-origin 0|1|2] [--fixture FILE]...
//                    [--select] [--answers N,...] [--out-job FILE] [--out-manager FILE]
//
// Runs SCRIPT as a gadget runs: a fresh engine bound to the program's script interface, RunScriptFile, "main"
// receiving the script's folder. The job is read from --job, left out with --no-job, or made as job-new makes it
// (--inch; --size W,H,T, default 1000,1000,20; the block's corner at 0,0; Z origin from --z-origin, default 0);
// each fixture's contours (vdContourFixture's text form) become vectors of the active layer, and --select selects
// every vector. Messages are recorded and answered from --answers (button ids, in order), else with the default
// button; the lines of Lua's print are collected. No window is shown: HTML_Dialog's ShowDialog gives false and
// ToolDatabase's SelectTool nil.
//
// Prints {"status", "printed": [text], "messages": [{"text", "flags", "plain"}], "layers": [{"name", "objects",
// "visible", "locked", "colour"}], "selected": N, "toolpaths": [{"name", "uuid", "type", "editingDialog"}]};
// --out-job writes the job as the script left it, --out-manager the toolpath manager's archive. Exits 0 also when
// the script fails, 2 for bad arguments.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneStrategyHost.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "luabindings/luaBindingSupport.h"
#include "luabindings/luaNewDocument.h"
#include "machining/mcToolpathManager.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobRun.h"
#include "tools/kfxtool/kfxJobSession.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <lua.hpp>

#include <cmath>

namespace {

int RunLua(const QStringList& args);
const kfxCommand s_lua("lua",
                       "lua SCRIPT [--job JOB.krf | --no-job] [--inch] [--size W,H,T] [--z-origin 0|1|2] "
                       "[--fixture FILE]... [--select] [--answers N,...] [--out-job FILE] [--out-manager FILE]",
                       RunLua);

KorvaneCadDoc* g_document = nullptr;
kfxJobSession* g_session = nullptr;
KorvaneStrategyHost* g_host = nullptr;

// A script's CreateNewDocument while no job is open: the session's job made new with the pending request.
bool MakeNewDocument()
{
    if (!g_session || g_document)
        return false;
    g_session->Doc().OnNewDocument();
    g_document = &g_session->Doc();
    if (g_host)
        g_host->SetCadDoc(g_document);
    return true;
}

KorvaneCadDoc* OpenDocument()
{
    return g_document;
}

// The lines of Lua's print, joined by tabs as the standard print joins them.
QJsonArray* g_printed = nullptr;

int CollectPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    QByteArray line;
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (!text)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            line += '\t';
        line += QByteArray(text, qsizetype(length));
        lua_pop(L, 1);
    }
    if (g_printed)
        g_printed->append(QString::fromUtf8(line));
    return 0;
}

struct LuaOptions
{
    QString script;
    QString jobPath;
    bool noJob = false;
    bool inMM = true;
    double size[3] = {1000.0, 1000.0, 20.0};
    int zOrigin = 0;
    QStringList fixtures;
    bool select = false;
    std::vector<int> answers;
    QString outJob;
    QString outManager;
};

bool ParseSize(const QString& text, double* size)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        size[k] = parts[k].toDouble(&ok);
        if (!ok || !std::isfinite(size[k]) || size[k] <= 0.0)
            return false;
    }
    return true;
}

bool ParseOptions(const QStringList& args, LuaOptions& o, int& status)
{
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--"))) {
        status = kfxUsageError(s_lua);
        return false;
    }
    // "main" receives the script's folder, also for a path relative to the working folder.
    o.script = QFileInfo(args[0]).absoluteFilePath();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--no-job")) {
            o.noJob = true;
        } else if (a == QLatin1String("--inch")) {
            o.inMM = false;
        } else if (a == QLatin1String("--select")) {
            o.select = true;
        } else if (!hasValue) {
            status = kfxUsageError(s_lua);
            return false;
        } else if (a == QLatin1String("--job")) {
            o.jobPath = args[++i];
        } else if (a == QLatin1String("--size")) {
            if (!ParseSize(args[++i], o.size)) {
                status = kfxFail(QStringLiteral("not a size W,H,T: %1").arg(args[i]));
                return false;
            }
        } else if (a == QLatin1String("--z-origin")) {
            bool ok = false;
            o.zOrigin = args[++i].toInt(&ok);
            if (!ok || o.zOrigin < 0 || o.zOrigin > 2) {
                status = kfxFail(QStringLiteral("not a Z origin 0-2: %1").arg(args[i]));
                return false;
            }
        } else if (a == QLatin1String("--fixture")) {
            o.fixtures << args[++i];
        } else if (a == QLatin1String("--answers")) {
            QString error;
            if (!kfxParseAnswers(args[++i], o.answers, error)) {
                status = kfxFail(error);
                return false;
            }
        } else if (a == QLatin1String("--out-job")) {
            o.outJob = args[++i];
        } else if (a == QLatin1String("--out-manager")) {
            o.outManager = args[++i];
        } else {
            status = kfxUsageError(s_lua);
            return false;
        }
    }
    if (o.noJob && (!o.jobPath.isEmpty() || !o.fixtures.isEmpty() || o.select || !o.outJob.isEmpty())) {
        status = kfxFail(QStringLiteral("--no-job takes no --job, --fixture, --select or --out-job"));
        return false;
    }
    return true;
}

QJsonArray LayerList(KorvaneCadDoc* doc)
{
    QJsonArray layers;
    if (!doc)
        return layers;
    vcCadLayerManager* manager = doc->GetLayerManager();
    for (POSITION pos = manager->GetHeadPosition(); pos;) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        QJsonObject item;
        item[QStringLiteral("name")] = layer->GetName();
        item[QStringLiteral("objects")] = layer->GetCount();
        item[QStringLiteral("visible")] = layer->IsVisible();
        item[QStringLiteral("locked")] = layer->IsLocked();
        item[QStringLiteral("colour")] = qint64(layer->GetColour());
        layers.append(item);
    }
    return layers;
}

int RunLua(const QStringList& args)
{
    LuaOptions o;
    int status = 0;
    if (!ParseOptions(args, o, status))
        return status;

    std::vector<vdContourFixture::ContourList> fixtures;
    for (const QString& path : o.fixtures) {
        try {
            fixtures.push_back(vdContourFixture::ReadFile(path));
        } catch (const vdContourFixtureError& e) {
            return kfxFail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
        }
    }

    kfxJobSession session;
    kfxAnsweringSink messages;
    messages.answers = o.answers;
    utScopedMessageSink sink(&messages);
    KorvaneCadDoc& doc = session.Doc();
    if (!o.noJob && !kfxOpenOrMakeJob(session, o.jobPath, o.inMM, o.size, o.zOrigin))
        return kfxFail(QStringLiteral("the job %1 cannot be read").arg(o.jobPath));
    for (vdContourFixture::ContourList& contours : fixtures) {
        auto* group = new vdContourGroup(true);
        for (auto& contour : contours)
            if (contour)
                group->AddTail(contour.release());
        doc.AddContours(group, false, false, 0, false, nullptr, -1);
    }
    if (o.select)
        kfxSelectEveryVector(doc);

    KorvaneCadDoc* const open = o.noJob ? nullptr : &doc;
    g_document = open;
    luaSetDocumentSource(&OpenDocument);
    g_session = &session;
    luaSetNewDocumentRunner(&MakeNewDocument);
    QJsonArray printed;
    g_printed = &printed;
    QString result;
    // The calculators a script calls see the job as in the program.
    KorvaneStrategyHost host;
    host.SetCadDoc(open);
    StrategyHost* const previousHost = &GetStrategyHost();
    SetStrategyHost(&host);
    g_host = &host;
    {
        KorvaneScriptInterface application;
        luaScriptEngine engine;
        if (engine.BindApplication(&application) && engine.GetLuaState())
            lua_register(engine.GetLuaState(), "print", &CollectPrint);
        engine.RunScriptFile(result, o.script);
    }
    g_host = nullptr;
    SetStrategyHost(previousHost == &host ? nullptr : previousHost);
    g_printed = nullptr;
    luaSetNewDocumentRunner(nullptr);
    g_session = nullptr;
    luaSetDocumentSource(nullptr);
    // The job the script leaves: the one it ran on, or the one its CreateNewDocument made.
    KorvaneCadDoc* const left = g_document;
    g_document = nullptr;

    QString error;
    if (!o.outManager.isEmpty() &&
        !kfxWriteArchiveFile(
            o.outManager, [](fwArchive& ar) { mcGetToolpathManager().Serialize(ar); }, error))
        return kfxFail(error);
    if (!o.outJob.isEmpty() && !session.Job().WriteDocumentFile(o.outJob))
        return kfxFail(QStringLiteral("the job %1 cannot be written").arg(o.outJob));

    QJsonObject root;
    root[QStringLiteral("status")] = result;
    root[QStringLiteral("printed")] = printed;
    root[QStringLiteral("messages")] = kfxMessageList(messages, true);
    root[QStringLiteral("layers")] = LayerList(left);
    root[QStringLiteral("selected")] = left ? left->GetSelection()->GetCount() : 0;
    root[QStringLiteral("toolpaths")] = kfxToolpathList(false);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
