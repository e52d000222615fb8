/*
 * Holds a node's shared state and copies chosen groups of it between nodes. CopyPropertiesTo does
 * the field-by-field work, and the copy constructor, assignment and AssignProperties all go
 * through it, so a field outside its groups has to be copied by hand, as placeholder, visible and
 * selected are. Tilt and fade each count as active only when their switch is on and their plane
 * exists.
 */
#include "view3d/cmObjectNodeProperties.h"

#include "geometry/geFunctions.h"
#include "util/utParameterList.h"

namespace {

// A null plane stays null; otherwise the copy is a separate object, so two nodes never own the
// same plane.
std::unique_ptr<gePlane> CopyPlane(const std::unique_ptr<gePlane>& plane)
{
    return plane ? std::make_unique<gePlane>(*plane) : nullptr;
}

std::unique_ptr<utParameterList> CopyParameters(const std::unique_ptr<utParameterList>& list)
{
    return list ? std::make_unique<utParameterList>(*list) : nullptr;
}

} // namespace

cmObjectNodeProperties::cmObjectNodeProperties() : transform(IdentityMatrix2D()), inverse(IdentityMatrix2D()) {}

cmObjectNodeProperties::cmObjectNodeProperties(const cmObjectNodeProperties& other)
{
    // With all bits set every group is taken, the id and the parent pointer included. The three
    // flags that follow belong to no group.
    other.CopyPropertiesTo(*this, ~0u);
    placeholder = other.placeholder;
    visible = other.visible;
    selected = other.selected;
}

cmObjectNodeProperties& cmObjectNodeProperties::operator=(const cmObjectNodeProperties& other)
{
    if (this != &other) {
        other.CopyPropertiesTo(*this, ~0u);
        placeholder = other.placeholder;
        visible = other.visible;
        selected = other.selected;
    }
    return *this;
}

cmObjectNodeProperties::~cmObjectNodeProperties() = default;

void cmObjectNodeProperties::SetVisible(bool on)
{
    visible = on;
}

bool cmObjectNodeProperties::IsVisible() const
{
    return visible;
}

bool cmObjectNodeProperties::IsTiltActive() const
{
    return tiltEnabled && tiltPlane;
}

void cmObjectNodeProperties::SetTiltEnabled(bool on)
{
    tiltEnabled = on;
}

bool cmObjectNodeProperties::IsFadeActive() const
{
    return fadeEnabled && fadePlane;
}

void cmObjectNodeProperties::SetFadeEnabled(bool on)
{
    fadeEnabled = on;
}

void cmObjectNodeProperties::SetSelected(bool on)
{
    selected = on;
}

// Groups not named in the flags keep their values in dst: copyTilt | copyFade, 0x60, replaces the
// tilt and fade fields and nothing else.
void cmObjectNodeProperties::CopyPropertiesTo(cmObjectNodeProperties& dst, uint32_t flags) const
{
    if (&dst == this)
        return;
    if (flags & copyId)
        dst.id = id;
    if (flags & copyName)
        dst.name = name;
    if (flags & copyCombineMode)
        dst.combineMode = combineMode;
    if (flags & copyColour) {
        dst.colourMode = colourMode;
        dst.colour = colour;
    }
    if (flags & copyHeightScale) {
        dst.zScale = zScale;
        dst.baseHeight = baseHeight;
        dst.scaleFactor = scaleFactor;
    }
    // The plane travels with its switch and angle: a null plane here also clears the one in dst,
    // so no old plane stays behind.
    if (flags & copyTilt) {
        dst.tiltEnabled = tiltEnabled;
        dst.tiltAngle = tiltAngle;
        dst.tiltStart = tiltStart;
        dst.tiltEnd = tiltEnd;
        dst.tiltPlane = CopyPlane(tiltPlane);
    }
    if (flags & copyFade) {
        dst.fadeEnabled = fadeEnabled;
        dst.fadeAmount = fadeAmount;
        dst.fadeStart = fadeStart;
        dst.fadeEnd = fadeEnd;
        dst.fadePlane = CopyPlane(fadePlane);
    }
    if (flags & copyParameters)
        dst.parameters = CopyParameters(parameters);
    if (flags & copyPlacement) {
        dst.transform = transform;
        dst.inverse = inverse;
        dst.localBox = localBox;
        dst.box = box;
    }
    // Only the link is copied; the parent group itself is not told of a new child.
    if (flags & copyParent) {
        dst.parent = parent;
        dst.parentId = parentId;
    }
}

void cmObjectNodeProperties::AssignProperties(const cmObjectNodeProperties& src, uint32_t flags)
{
    src.CopyPropertiesTo(*this, flags);
}
