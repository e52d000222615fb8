// kfxtool pp-list DIR
//     Builds the post-processor list of the save-toolpath forms from the "*.pp" files of DIR (in place of the
//     installation's "PostP") and prints it in list order:
//     [{"description", "extension", "base", "path", "features", "directText", "runAfterText"}].
//     Definitions that fail to load are left out; their messages go to standard error.

#include "machining/mcToolpathSaver.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunPpList(const QStringList& args);
const kfxCommand s_ppList("pp-list", "pp-list DIR", RunPpList);

int RunPpList(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_ppList);
    if (!QFileInfo(args[0]).isDir())
        return kfxFail(QStringLiteral("\"%1\" is no folder").arg(args[0]));
    mcToolpathSaver::ClearPostProcessorList();
    mcToolpathSaver::LoadPostProcessorList(QFileInfo(args[0]).absoluteFilePath(), {});
    QJsonArray list;
    for (const mcPostPInfo& e : mcToolpathSaver::GetPostProcessorList()) {
        QJsonObject o;
        o.insert(QStringLiteral("description"), e.m_description);
        o.insert(QStringLiteral("extension"), e.m_extension);
        o.insert(QStringLiteral("base"), e.m_baseName);
        o.insert(QStringLiteral("path"), e.m_path);
        QJsonArray features;
        const std::pair<bool, const char*> flags[] = {
            {e.m_supportsToolChange, "TOOLCHANGE"}, {e.m_supportsArcs, "ARCS"},
            {e.m_printsDirect, "PRINT_DIRECT"},     {e.m_wrapsX, "ROTARY_WRAP_X"},
            {e.m_wrapsY, "ROTARY_WRAP_Y"},          {e.m_hasDirectOutput, "DIRECT_OUTPUT"},
            {e.m_hasRunExeAfter, "RUN_EXE_AFTER"}};
        for (const auto& [on, name] : flags)
            if (on)
                features.append(QString::fromLatin1(name));
        o.insert(QStringLiteral("features"), features);
        o.insert(QStringLiteral("directText"), e.m_directOutputText);
        o.insert(QStringLiteral("runAfterText"), e.m_runExeAfterText);
        list.append(o);
    }
    return kfxPrintJson(QJsonDocument(list));
}

} // namespace
