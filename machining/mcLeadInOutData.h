#pragma once
// How a cutter enters and leaves a closed contour: a straight or arc lead-in, an overcut past the start and a
// lead-out, stored into a toolpath's parameter list (so that it can be edited again) and into a form's settings
// section. It also builds the lead contours joined to each machined contour, keeping every lead clear of the
// other contours of the group and off the wrong side of its own contour.
//
// Lengths are in the job's units (the units at construction give the defaults), angles in degrees. Every contour
// made here has tag -1 and the tolerance of the contour it is built for; the caller owns what is returned.
//
// The side flag chooses the normal of a span: n = (t.y, -t.x), to the right of the direction of travel, negated
// (left) when the flag is set; the caller sets it so that n points to where the tool is.

#include <QString>

#include <cstdint>

class utParameterObject;
class vdContour;
class vdContourGroup;
class vdSpan;

enum mcLeadType : int32_t
{
    LINEAR_LEAD = 0,
    CIRCULAR_LEAD = 1,
};

class mcLeadInOutData
{
public:
    static constexpr int32_t kVersion = 1;

    // Parameter keys (the lead-in flag is stored under "_mcldDoRamping").
    static constexpr const char* kKeyVersion = "_mcldVersion";
    static constexpr const char* kKeyInMM = "_mcldInMM";
    static constexpr const char* kKeyDoLeadIn = "_mcldDoRamping";
    static constexpr const char* kKeyDoLeadOut = "_mcldDoLeadOut";
    static constexpr const char* kKeyLeadType = "_mcldLeadType";
    static constexpr const char* kKeyLeadLength = "_mcldLeadLength";
    static constexpr const char* kKeyLinearAngle = "_mcldLinearAngle";
    static constexpr const char* kKeyCircularRadius = "_mcldCircularRadius";
    static constexpr const char* kKeyOvercutDistance = "_mcldOvercutDistance";
    // Settings keys besides the parameter keys above (which the settings section uses too).
    static constexpr const char* kRegVersion = "leadsVersion";
    static constexpr const char* kRegInMM = "leadsInMM";

    // Samples taken along each lead span by the clearance check.
    static constexpr int kClearanceSamples = 10;
    // The longest spans of a contour tried as its start when its leads do not fit at its own start.
    static constexpr int kFreeStartTries = 16;

    // The defaults in the job's units: no leads, straight, length 25 mm (1 in), angle 90, arc radius 50 mm (2 in),
    // no overcut.
    mcLeadInOutData();

    // False for a null owner or one without the version key; else reads every key (adding the missing ones with
    // the current values) and converts the lengths from the stored units to the job's.
    bool ReadParameters(utParameterObject* owner);
    // The version and units first, then every field; false for a null owner.
    bool WriteParameters(utParameterObject* owner) const;
    static bool HasParameters(const utParameterObject* owner);

    // Nothing for an empty section name.
    void ReadFromRegistry(const QString& section);
    void WriteToRegistry(const QString& section) const;

    // A new group of every contour of the group with its leads, or a copy of the group when no lead is asked
    // for; null for a null or empty group, or when a contour fails. `changed` tells whether a lead was trimmed or
    // dropped.
    vdContourGroup* AddLeads(const vdContourGroup* group, bool side, bool& changed) const;
    // As above; with `freeStarts` a closed contour whose leads would be trimmed or dropped at its own start (a
    // corner, where the lead runs along the side before it) starts instead at the middle of one of its longest
    // spans where every lead fits whole. Without such a span it keeps its start and the trimmed leads.
    vdContourGroup* AddLeads(const vdContourGroup* group, bool side, bool& changed, bool freeStarts) const;
    // The contour with its lead-in, overcut and lead-out joined (a copy of an open contour); null on failure.
    // `own`, when given, is the member of the group that the contour stands for in the clearance check (the
    // contour itself otherwise): the same outline started elsewhere.
    vdContour* AddLeadsToContour(const vdContour* contour, const vdContourGroup* group, bool side, bool& changed,
                                 const vdContour* own = nullptr) const;
    // The contour with its leads started at the middle of one of its longest spans (the longest first) where no
    // lead is trimmed or dropped; null when no such span is found among the kFreeStartTries longest, or for an
    // open contour.
    vdContour* AddLeadsAtFreeStart(const vdContour* contour, const vdContourGroup* group, bool side) const;
    // The lead-in running from its free end into the contour's start, or null.
    vdContour* MakeLeadIn(const vdContour* contour, const vdContourGroup* group, bool side, bool& changed,
                          const vdContour* own = nullptr) const;
    // The lead-out from the end of the overcut (or of the contour without one), or null.
    vdContour* MakeLeadOut(const vdContour* contour, const vdContour* overcut, const vdContourGroup* group, bool side,
                           bool& changed, const vdContour* own = nullptr) const;
    // The first OvercutDistance of a closed contour (all of it when it is shorter), or null.
    vdContour* MakeOvercut(const vdContour* contour) const;
    // The lead itself, trimmed where it would cross a contour of the group, or null (deleted) when it lies on the
    // wrong side of its own contour. Takes ownership of `lead`.
    static vdContour* CheckLeadClearance(vdContour* lead, const vdContour* contour, const vdContourGroup* group,
                                         bool side, bool& changed, const vdContour* own = nullptr);
    // Spans 0 .. i - 1 of the lead and the part of span i up to parameter d; null when nothing is left. Takes
    // ownership of `lead` (deleted).
    static vdContour* TrimLead(vdContour* lead, int i, double d);

    bool DoLeadIn = false;
    bool DoLeadOut = false;
    mcLeadType LeadType = LINEAR_LEAD;
    double LeadLength = 25.0;
    double LinearLeadAngle = 90.0;
    double CircularLeadRadius = 50.0;
    double OvercutDistance = 0.0;

private:
    // The straight or arc lead at a point of the contour with the direction there; `in` chooses the lead-in
    // rules (start point, start direction), else the lead-out rules.
    vdContour* MakeLead(const vdContour* contour, const vdSpan* span, bool in, bool side) const;
    void ConvertLengths(bool storedInMM);
};
