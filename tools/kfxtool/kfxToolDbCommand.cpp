// kfxtool tooldb-dump FILE: the tools of a tool database file as JSON.
// kfxtool tooldb-default FILE: writes the default tool database that the installation ships.

#include "machining/mcBallNoseTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcEngravingTool.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/mcVBitTool.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

// Declared ahead because the command object below needs the function's address, while the
// function's body names that object for its usage error.
int RunToolDbDump(const QStringList& args);
const kfxCommand s_toolDbDump("tooldb-dump", "tooldb-dump FILE", RunToolDbDump);

int RunToolDbDump(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_toolDbDump);
    const QString& path = args.front();
    std::vector<std::unique_ptr<mcTool>> tools;
    QString message;
    const mcToolDatabaseFile::LoadResult result = mcToolDatabaseFile::Load(path, tools, &message);
    // Only this result and the later-version one stop the command before any JSON is printed; a
    // damaged file goes on to the listing.
    if (result == mcToolDatabaseFile::LOAD_NOT_OPENED)
        return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(path));
    if (result == mcToolDatabaseFile::LOAD_LATER_VERSION)
        return kfxFail(message);
    QJsonArray list;
    for (const std::unique_ptr<mcTool>& tool : tools) {
        QJsonObject entry;
        entry.insert(QStringLiteral("class"), QString::fromLatin1(tool->GetRuntimeClass()->m_name));
        entry.insert(QStringLiteral("name"), tool->GetName());
        // Dump adds the tool's own keys to the same object. It has to run before the append, since
        // the array stores the entry as it is at that moment.
        tool->Dump(entry);
        list.append(entry);
    }
    QJsonObject root;
    // The cast picks the int form of a JSON value; a size_t would not convert without ambiguity.
    root.insert(QStringLiteral("count"), int(tools.size()));
    root.insert(QStringLiteral("tools"), list);
    if (result == mcToolDatabaseFile::LOAD_DAMAGED) {
        // What could be read is listed; the damage is the command's error.
        root.insert(QStringLiteral("error"), message);
        // The listing is printed first and its return value dropped, so that the exit status comes
        // from the failure below.
        kfxPrintJson(QJsonDocument(root));
        // Line breaks in the message become spaces, which keeps the error on a single line.
        return kfxFail(message.split(u'\n').join(u' '));
    }
    return kfxPrintJson(QJsonDocument(root));
}

// The cutting data of a default tool. Lengths are in the tool's units, rates in mm/min or inches/min.
void Fill(mcToolData& d, bool inMM, double diameter, double stepdown, double stepover, double feed, double plunge,
          int spindle, int number)
{
    d.m_inMM = inMM;
    d.m_diameter = diameter;
    d.m_stepdown = stepdown;
    d.m_stepover = stepover;
    d.m_clearStepover = stepover;
    d.m_feedRate = feed;
    d.m_plungeRate = plunge;
    // The rates are stored as given, so the caller must already have scaled feed and plunge to the
    // unit chosen here.
    d.m_rateUnits = inMM ? MM_MIN : INCHES_MIN;
    d.m_spindleSpeed = spindle;
    d.m_toolNumber = number;
}

// Each pass of the outer loop adds nine tools: two end mills, two ball noses, three V-bits, one
// engraving tool and one drill. The result holds 18, metric ones first.
std::vector<std::unique_ptr<mcTool>> DefaultTools()
{
    std::vector<std::unique_ptr<mcTool>> tools;
    // Not reset between the passes, so the metric tools get numbers 1 to 9 and the inch tools 10
    // to 18.
    int number = 1;
    for (const bool inMM : {true, false}) {
        // Factor for lengths written in millimetres: the V-bit's stepdown of 2.0 becomes 2 / 25.4,
        // about 0.079 in.
        const double u = inMM ? 1.0 : 1.0 / 25.4; // sizes below are given in millimetres for metric tools
        // Same factor for the rates: 1200 mm/min becomes about 47.2 inches/min.
        const double feedScale = inMM ? 1.0 : 1.0 / 25.4;
        struct Round
        {
            double diameter; // metric diameter; inch tools use the inch sizes below
            double inchDiameter;
        };
        const Round sizes[] = {{3.0, 0.125}, {6.0, 0.25}};
        for (const Round& s : sizes) {
            const double dia = inMM ? s.diameter : s.inchDiameter;
            mcToolData end;
            // Stepdown is half the diameter and stepover 40% of it, so the 6 mm mill gets 3 and
            // 2.4, the 0.25 in mill 0.125 and 0.1.
            Fill(end, inMM, dia, dia / 2, dia * 0.4, 1200 * feedScale, 400 * feedScale, 18000, number++);
            tools.push_back(std::make_unique<mcEndMillTool>(end, 0.0, false));
        }
        for (const Round& s : sizes) {
            const double dia = inMM ? s.diameter : s.inchDiameter;
            mcToolData ball;
            // The stepover is only a tenth of the diameter here, 0.6 mm for the 6 mm tool.
            Fill(ball, inMM, dia, dia / 2, dia * 0.1, 1500 * feedScale, 500 * feedScale, 18000, number++);
            tools.push_back(std::make_unique<mcBallNoseTool>(ball));
        }
        for (const double angle : {60.0, 90.0, 120.0}) {
            const double dia = inMM ? 12.0 : 0.5;
            mcToolData vbit;
            // The stepdown is a fixed length, but the stepover follows the diameter: 1.2 mm, or
            // 0.05 in for the half-inch bit.
            Fill(vbit, inMM, dia, 2.0 * u, dia * 0.1, 1000 * feedScale, 300 * feedScale, 16000, number++);
            tools.push_back(std::make_unique<mcVBitTool>(angle, vbit));
        }
        {
            const double dia = inMM ? 3.175 : 0.125;
            mcToolData engrave;
            // Stepdown and stepover are both fixed lengths here, independent of the diameter.
            Fill(engrave, inMM, dia, 0.5 * u, 0.2 * u, 800 * feedScale, 250 * feedScale, 20000, number++);
            tools.push_back(std::make_unique<mcEngravingTool>(30.0, inMM ? 0.3 : 0.012, engrave));
        }
        {
            const double dia = inMM ? 5.0 : 0.1875;
            mcToolData drill;
            // A drill has no stepover, and its stepdown is one full diameter.
            Fill(drill, inMM, dia, dia, 0.0, 500 * feedScale, 300 * feedScale, 12000, number++);
            tools.push_back(std::make_unique<mcDrillTool>(drill, 118.0));
        }
    }
    return tools;
}

int RunToolDbDefault(const QStringList& args);
const kfxCommand s_toolDbDefault("tooldb-default", "tooldb-default FILE", RunToolDbDefault);

int RunToolDbDefault(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_toolDbDefault);
    // Owns the tools whose bare pointers go into the list below, so it has to stay alive until
    // Save returns.
    const std::vector<std::unique_ptr<mcTool>> tools = DefaultTools();
    std::vector<const mcTool*> list;
    for (const std::unique_ptr<mcTool>& tool : tools)
        list.push_back(tool.get());
    QString message;
    if (!mcToolDatabaseFile::Save(args.front(), list, &message))
        return kfxFail(message.split(u'\n').join(u' '));
    QJsonObject root;
    root.insert(QStringLiteral("file"), args.front());
    root.insert(QStringLiteral("count"), int(list.size()));
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
