#pragma once
// What a toolpath keeps of the form that made it, for editing and recalculation: the parameter records of the
// strategy under their own keys, then the keys every toolpath of a form carries: "EditingDialog" (the form that
// edits it), "ToolpathType" (which part of the calculation it is) and the strategy's own extras.

class mcDrillParameterData;
class mcKerfixParameterData;
class mcPocketParameterData;
class mcToolpath;
class QString;

// The "ToolpathType" values of the parts.
inline const char* const kPocketToolpathType = "Pocket";
inline const char* const kAreaClearToolpathType = "AreaClearToolpath";
inline const char* const kKerfixToolpathType = "KerfixToolpath";
inline const char* const kDrillToolpathType = "Drill";

// The "EditingDialog" values of the forms.
inline const char* const kPocketEditingDialog = "uiPocketMachineForm";
inline const char* const kKerfixEditingDialog = "KerfixFlatToolpathDialog";
inline const char* const kDrillEditingDialog = "uiDrillForm";

// The pocket record, "EditingDialog" "uiPocketMachineForm", the type and "_2dToolpathTolerance" (the pocket's
// tolerance). False for a null toolpath or when the record cannot be written.
bool StorePocketParameters(const QString& toolpathType, mcToolpath* toolpath, mcPocketParameterData& pocket);
// The carving record and the flat-area record, "EditingDialog" "KerfixFlatToolpathDialog", the type and "InMM"
// (the job's units).
bool StoreKerfixParameters(const QString& toolpathType, mcKerfixParameterData& carving, mcPocketParameterData& flat,
                           mcToolpath* toolpath);
// The drilling record, "EditingDialog" "uiDrillForm" and the type.
bool StoreDrillingParameters(const QString& toolpathType, mcToolpath* toolpath, mcDrillParameterData& drilling);
