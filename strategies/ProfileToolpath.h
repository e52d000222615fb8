#pragma once
// The profile calculator: the selected vectors of the job cut along their outside, their inside or on the line,
// in depth passes, with holding tabs, leads, ramps, square outer corners or V-bit corner sharpening, and the three
// inlay variants (male plug, stepped male plug, female opening) that differ in how the tool-centre path is offset
// and, for the stepped plug, in a second toolpath joined with the first into a composite. The moves themselves are
// built by mcProfileToolpath; this calculator chooses the contours, depths and records it is given, publishes the
// result in the toolpath manager and stores what the profile form needs to edit and recalculate it.
//
// The records are the caller's and are only read (the profile record also gets the toolpath's identity while it
// is edited). All lengths are in the job's units. Messages follow the calculator flow: shown for interactive
// calls only, except the tab and fluting warnings (351, 350, 724, 686), which are shown in every call.

#include <QString>

#include <memory>

class mcLeadInOutData;
class mcProfileParameterData;
class mcProfileToolpath;
class mcRampingData;
class mcTabFormData;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class utParameterObject;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// "EditingDialog" of every profile toolpath (also of the inlay modes and the stepped composite).
inline const char* const kProfileEditingDialog = "uiProfileMachineForm";
// "ToolpathType" by the side cut (the inlay modes give the value of the side they force).
inline const char* const kProfileOutsideType = "Profile Outside";
inline const char* const kProfileInsideType = "Profile Inside";
inline const char* const kProfileOnType = "Profile On";

// Square outer corners are extended by at most this many times the offset distance.
constexpr double kProfileSquareCornerLimit = 5.0;
// Message 359 names the depth at which a sharpening V-bit reaches this share of its radius.
constexpr double kProfileSharpenDepthShare = 0.99;
// Stepped inlay: one step pass more when the remainder exceeds this share of the tool's stepover.
constexpr double kProfileInlayStepRounding = 0.2;

// The profile toolpath of the job's selection, published in the toolpath manager (in place of the edited one
// when the record carries a toolpath identifier), or null. makePreview gives the toolpath its 2D preview in the
// drawing; progress (may be null) is used by the projection onto the job's 3D model only. A builder failure
// while editing deletes the edited toolpath (also when not interactive); a cut too deep for a sharpening V-bit
// (message 359) or a Cancel in the material-thickness question (127) changes nothing.
mcToolpath* CalculateProfileToolpath(bool interactive, mcProfileParameterData& params, const mcTabFormData& tabs,
                                     const mcRampingData& ramping, const mcLeadInOutData& leads,
                                     const mcToolpathPosData& position, const mcTool* tool, vdProgress* progress,
                                     bool makePreview);

// One profile toolpath, not yet published, over the gathered contours (taken over); null when no toolpath with
// moves could be made (no job, the sharpening V-bit too shallow, failed offsets or ordering). leadsClipped
// reports a lead that was shortened or removed; previewOut, when given, receives the final tool-centre contours;
// toolpathType receives the "ToolpathType" value. The parameters are stored into the toolpath.
std::unique_ptr<mcProfileToolpath> BuildProfileToolpath(std::unique_ptr<vdContourGroup> contours,
                                                        const veEntityGroup& sources, bool sourceFlag,
                                                        const mcTool* tool, const mcProfileParameterData& params,
                                                        const mcTabFormData& tabs, const mcRampingData& ramping,
                                                        const mcLeadInOutData& leads,
                                                        const mcToolpathPosData& position, bool* leadsClipped,
                                                        std::unique_ptr<vdContourGroup>* previewOut,
                                                        QString* toolpathType, bool interactive);

// The tool-centre contours of the vectors for the side and mode of the record (not for "Profile On"), or null.
// offsetDistance receives the distance from the vectors (or from the allowance offset, see below) to the path
// that holding tabs are transferred over; orientForDirection whether the toolpath sets the contour directions
// from side and cut direction (false for the ordered step passes of the stepped inlay). sharpen3d offsets with
// the V-shaped tool's depth (corner sharpening). The vectors keep their geometry; offsetting with links to them
// marks their contours (which is why the group is not const).
std::unique_ptr<vdContourGroup> OffsetProfileContours(vdContourGroup& contours, const mcProfileParameterData& params,
                                                      bool sharpen3d, const mcTool* tool, double* offsetDistance,
                                                      bool interactive, bool* orientForDirection);

// The female inlay's tool-centre path: every shape with its islands offset on its own (out by the radius and back
// in by twice the radius less |allowance|, which fills the inner corners the tool cannot reach); null when the
// tree cannot be built or any shape gives nothing. gapWarning is raised when an offset cannot be linked to its
// vector (vectors closer than the tool allows).
std::unique_ptr<vdContourGroup> OffsetFemaleInlayContours(vdContourGroup& contours, double radius, double allowance,
                                                          bool* gapWarning);
// The same for one shape (a group of an outer contour and its islands).
std::unique_ptr<vdContourGroup> OffsetFemaleInlayRegion(vdContourGroup& contours, double radius, double allowance,
                                                        bool* gapWarning);

// A tool is given, is V-shaped (V-bit, engraving, radiused engraving, radiused flat engraving), the side is not
// "Profile On" and the cut depth is above 0 (the corner-sharpening option is not looked at).
bool IsCornerSharpeningTool(const mcTool* tool, const mcProfileParameterData& params);

// The number of equal step passes of the stepped male inlay over the distance (|allowance| + step width) for the
// tool's stepover: the distance over the stepover truncated, one more when the remainder exceeds 0.2 of the
// stepover, at least 1.
int ProfileInlayStepCount(double distance, double stepover);

// Writes, in this order: the profile set ("_ppd", version 6), the ramping set ("_mcrd"), the lead set ("_mcld"),
// "EditingDialog" "uiProfileMachineForm", "ToolpathType", "_2dToolpathTolerance" (the record's tolerance) and the
// tab set ("tabs"). False for a null toolpath.
bool StoreProfileParameters(const QString& toolpathType, mcToolpath* toolpath, mcProfileParameterData& params,
                            const mcTabFormData& tabs, const mcRampingData& ramping, const mcLeadInOutData& leads);

// Editing and recalculation: the record's name (trimmed) and toolpath identifier, the toolpath's sources made the
// selection of the job, a copy of its tool in `tool` (null when false is returned), and the parameter list read.
// False for a null toolpath, without a job, or when the toolpath has no tool or one that cannot be copied.
bool ReadProfileParameters(mcToolpath* toolpath, mcProfileParameterData& params, mcTabFormData& tabs,
                           mcRampingData& ramping, mcLeadInOutData& leads, std::unique_ptr<mcTool>& tool);
// The parameter half of the above: the profile set by its keys, or without its version key the plain keys of
// older files ("StartDepth", "CutDepth", "Allowance", "Tolerance", "KeepStartPoints", "SquareCorners",
// "CornerSharpen", "UseTabs", "TabLength", "TabThickness", "3dTabs", with "InMM" giving the units of the lengths
// read, then "CutDirection" and "ProfileType"; each key missing keeps the caller's value as it is); then the tab
// set, and the ramping and lead sets when the list holds them. The owner's list gains the keys the sets add when
// read.
void ReadProfileParameterList(utParameterObject& owner, mcProfileParameterData& params, mcTabFormData& tabs,
                              mcRampingData& ramping, mcLeadInOutData& leads);
