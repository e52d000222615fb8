#pragma once
// The data every component node carries: identity, name, how its heights are combined with what lies below it,
// its height scale and offset, tilt and fade, colour, script parameters and its placement in its parent group.
// The node classes (cmObjectNode and the classes derived from it) add their own data; the undo states copy groups
// of these fields between nodes (CopyPropertiesTo, AssignProperties).

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePlane.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwGuid.h"
#include "util/utColour.h"

#include <QString>

#include <cstdint>
#include <memory>

class cmGroupNode;
class utParameterList;

// The unset height of a component model's cell and of a query that found nothing.
inline constexpr float kComponentUnsetHeight = 9999999.0f;

class cmObjectNodeProperties
{
public:
    // The colour that stands for no colour, and the colour of a new node.
    static constexpr COLORREF kNoColour = 0xFEFFFFFF;
    static constexpr COLORREF kDefaultColour = RGB(127, 127, 127);

    // Combine modes (the arithmetic is in cmObjectNode::CombineHeight).
    enum CombineMode
    {
        combineAdd = 0,
        combineSubtract = 1,
        combineMergeHigh = 2,
        combineMergeLow = 3,
        combineMultiply = 4,
    };
    // Colour modes.
    enum ColourMode
    {
        colourBelow = 0,    // keep the colour below
        colourOwn = 1,      // the node's own colour
        colourTexture = 2,  // the texture of the model
        colourChildren = 3, // the colours of a group's children
    };
    // The groups of fields CopyPropertiesTo and AssignProperties copy.
    enum PropertyFlags : uint32_t
    {
        copyId = 0x1,
        copyName = 0x2,
        copyCombineMode = 0x4,
        copyColour = 0x8,
        copyHeightScale = 0x10,
        copyTilt = 0x20,
        copyFade = 0x40,
        copyParameters = 0x80,
        copyPlacement = 0x100,
        copyParent = 0x200,
    };

    static constexpr double kMaxTiltAngle = 80.0;

    cmObjectNodeProperties();
    cmObjectNodeProperties(const cmObjectNodeProperties& other);
    cmObjectNodeProperties& operator=(const cmObjectNodeProperties& other);
    virtual ~cmObjectNodeProperties();

    // --- the overridable operations, in their order ---
    virtual void SetVisible(bool on);
    virtual bool IsVisible() const;
    // The tilt counts only with its plane built.
    virtual bool IsTiltActive() const;
    virtual void SetTiltEnabled(bool on);
    virtual bool IsFadeActive() const;
    virtual void SetFadeEnabled(bool on);
    // A group passes the flag to its whole subtree.
    virtual void SetSelected(bool on);

    // Copies the groups of fields named by `flags` (PropertyFlags) from this object to `dst`, or from `src` to
    // this object. Planes and parameters are copied deeply.
    void CopyPropertiesTo(cmObjectNodeProperties& dst, uint32_t flags) const;
    void AssignProperties(const cmObjectNodeProperties& src, uint32_t flags);

    UUID id{};
    QString name;
    int32_t combineMode = combineMergeHigh;
    bool placeholder = false;
    bool visible = true;
    bool selected = false;
    float zScale = 1.0f;
    float baseHeight = 0.0f; // stored divided by scaleFactor
    float scaleFactor = 1.0f;
    int32_t colourMode = colourBelow;
    COLORREF colour = kDefaultColour;
    bool tiltEnabled = false;
    double tiltAngle = 0.0; // degrees, -80..80
    gePoint2 tiltStart;     // own coordinates; unset until a tilt is set
    gePoint2 tiltEnd;
    std::unique_ptr<gePlane> tiltPlane;
    bool fadeEnabled = false;
    double fadeAmount = 0.5; // 0..1
    gePoint2 fadeStart;
    gePoint2 fadeEnd;
    std::unique_ptr<gePlane> fadePlane;
    std::unique_ptr<utParameterList> parameters; // null until the first parameter is set
    geMatrix3 transform;                         // own coordinates to the parent's
    geMatrix3 inverse;
    geBox2 localBox;               // own coordinates
    geBox2 box;                    // the parent's coordinates
    cmGroupNode* parent = nullptr; // not owned
    UUID parentId{};
};
