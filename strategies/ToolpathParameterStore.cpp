/*
 * Writes a form's parameter records into a toolpath and then tags the toolpath with the form and
 * the type. The three store functions share one order: the records come first and StoreFormKeys
 * runs after they succeed, so a false return means that call wrote no tags. The "EditingDialog"
 * tag is the name by which FindStrategyRecalculation picks the recalculation.
 */
#include "strategies/ToolpathParameterStore.h"

#include "machining/mcDrillParameterData.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcToolpath.h"
#include "util/utParameterList.h"
#include "util/utUnits.h"

#include <QString>

namespace {

void StoreFormKeys(mcToolpath* toolpath, const char* editingDialog, const QString& toolpathType)
{
    utParameterList& list = toolpath->GetParameterList();
    list.SetString(QStringLiteral("EditingDialog"), QString::fromLatin1(editingDialog));
    list.SetString(QStringLiteral("ToolpathType"), toolpathType);
}

} // namespace

bool StorePocketParameters(const QString& toolpathType, mcToolpath* toolpath, mcPocketParameterData& pocket)
{
    if (!toolpath || !pocket.WriteParameters(toolpath))
        return false;
    StoreFormKeys(toolpath, kPocketEditingDialog, toolpathType);
    toolpath->GetParameterList().SetDouble(QStringLiteral("_2dToolpathTolerance"), pocket.m_tolerance);
    return true;
}

bool StoreKerfixParameters(const QString& toolpathType, mcKerfixParameterData& carving, mcPocketParameterData& flat,
                           mcToolpath* toolpath)
{
    // The chain stops at the first failure: a null toolpath is never dereferenced, and the flat
    // record is not written when the carving record fails.
    if (!toolpath || !carving.WriteParameters(toolpath) || !flat.WriteParameters(toolpath))
        return false;
    StoreFormKeys(toolpath, kKerfixEditingDialog, toolpathType);
    toolpath->GetParameterList().SetBool(QStringLiteral("InMM"), InMM());
    return true;
}

bool StoreDrillingParameters(const QString& toolpathType, mcToolpath* toolpath, mcDrillParameterData& drilling)
{
    if (!toolpath || !drilling.WriteParameters(toolpath))
        return false;
    StoreFormKeys(toolpath, kDrillEditingDialog, toolpathType);
    return true;
}
