/*
 * Holds what all component nodes share: placement, tilt and fade, colour mode, parameters and the
 * archive record. `transform` leads from own to parent coordinates and `inverse` is kept beside
 * it. Tilt and fade points are passed in parent coordinates but stored in own ones, so
 * SetTransform and reading map the stored points out and let SetTilt and SetFade bring them back
 * and rebuild the planes. Several virtual operations have neutral defaults here for derived
 * classes to replace.
 */
#include "view3d/cmObjectNode.h"

#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utParameterList.h"
#include "util/utUuid.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmModelTree.h"
#include "view3d/cmNodeLoadScope.h"

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(cmObjectNode, fwObject, 1)

namespace {

// The probe whose mapped length is a transform's XY scale (0.7071, not the exact root of one half).
constexpr double kScaleProbe = 0.7071;
constexpr double kDegreesPerRadian = 57.29577951308232;
// Two tilt or fade points closer than this are one point.
constexpr double kPointTolerance = 0.00001;

// An unset point passes through unmapped, so that GetTilt and GetFade still hand back a point that
// tests as invalid.
gePoint2 MapSet(const geMatrix3& m, const gePoint2& p)
{
    return p.IsInvalid() ? p : m * p;
}

} // namespace

// All four corners are needed once m rotates. A unit box turned by 45 degrees has corners at (0,
// 0), (0.707, 0.707), (0, 1.414) and (-0.707, 0.707); its minimum and maximum corners alone would
// give a box of no width.
geBox2 cmObjectNode::PlaceBox(const geMatrix3& m, const geBox2& local)
{
    geBox2 out;
    if (local.IsInvalid())
        return out;
    out.Merge(m * gePoint2(local.MinX(), local.MinY()));
    out.Merge(m * gePoint2(local.MaxX(), local.MinY()));
    out.Merge(m * gePoint2(local.MaxX(), local.MaxY()));
    out.Merge(m * gePoint2(local.MinX(), local.MaxY()));
    return out;
}

cmObjectNode::cmObjectNode() : cmObjectNode(combineMergeHigh, QString()) {}

cmObjectNode::cmObjectNode(int mode, const QString& nodeName)
{
    utUuidCreate(&id);
    name = nodeName.isEmpty() ? utUuidToString(&id) : nodeName;
    combineMode = mode;
    cmNodeLoadScope::NoteCreated(this);
}

cmObjectNode::~cmObjectNode()
{
    cmNodeLoadScope::NoteDestroyed(this);
}

void cmObjectNode::Serialize(fwArchive& ar)
{
    // When another read is already running this scope is passive and the Commit below does
    // nothing; the outer read then decides which nodes stay.
    cmNodeLoadScope scope(ar, this);
    try {
        SerializeNode(ar);
    } catch (...) {
        parent = nullptr;
        throw;
    }
    scope.Commit({this}, "cmObjectNode::Serialize - damaged node");
}

void cmObjectNode::SerializeNode(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(kArchiveVersion);
        ar << id << placeholder << combineMode;
        SerializeMatrix3(transform, ar);
        SerializeMatrix3(inverse, ar);
        ar.WriteObject(parent);
        SerializeBox2(localBox, ar);
        SerializeBox2(box, ar);
        ar << zScale << baseHeight;
        ar.WriteObject(parameters.get());
        // The second colour fills a slot that reading skips from version 3 on, so the two branches
        // must keep the same field order.
        ar << int32_t(colour) << int32_t(colour) << scaleFactor;
        ar << tiltEnabled << tiltAngle;
        SerializePoint2(tiltStart, ar);
        SerializePoint2(tiltEnd, ar);
        ar << fadeEnabled << fadeAmount;
        SerializePoint2(fadeStart, ar);
        SerializePoint2(fadeEnd, ar);
        ar << name << visible << colourMode;
        return;
    }
    // Versions 0 to 9 are accepted. A field that an older version lacks keeps the value the node
    // had before, except for the name and colour mode, which are derived below.
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kArchiveVersion)
        throw fwTextException("cmObjectNode::Serialize - wrong version");
    ar >> id >> placeholder >> combineMode;
    SerializeMatrix3(transform, ar);
    SerializeMatrix3(inverse, ar);
    parent = ar.ReadObjectOf<cmGroupNode>();
    parentId = parent ? parent->id : UUID{};
    SerializeBox2(localBox, ar);
    SerializeBox2(box, ar);
    ar >> zScale >> baseHeight;
    parameters.reset();
    utParameterList* list = ar.ReadObjectOf<utParameterList>();
    // A list the archive has handed out before already has an owner; taking it here as well would
    // delete it twice.
    if (list && !ar.LastObjectWasNew())
        throw fwTextException("cmObjectNode::Serialize - damaged node");
    parameters.reset(list);
    if (version >= 2)
        colour = COLORREF(ar.ReadInt32());
    if (version >= 3)
        (void)ar.ReadInt32();
    if (version >= 4)
        ar >> scaleFactor;
    if (version >= 5) {
        ar >> tiltEnabled >> tiltAngle;
        SerializePoint2(tiltStart, ar);
        SerializePoint2(tiltEnd, ar);
        ar >> fadeEnabled >> fadeAmount;
        SerializePoint2(fadeStart, ar);
        SerializePoint2(fadeEnd, ar);
    }
    if (version >= 6)
        ar >> name;
    else
        name = utUuidToString(&id);
    if (version >= 7)
        ar >> visible;
    if (version >= 8) {
        ar >> colourMode;
    } else if (colour == kNoColour) {
        // Before version 8 the mode was implied by the colour: none meant the colour below,
        // anything else the node's own. The default replaces the marker, so that a later change to
        // colourOwn finds a colour.
        colourMode = colourBelow;
        colour = kDefaultColour;
    } else {
        colourMode = colourOwn;
    }
    tiltPlane.reset();
    fadePlane.reset();
    if (tiltEnabled && !tiltStart.IsInvalid() && !tiltEnd.IsInvalid() && tiltAngle != 0.0) {
        double angle = tiltAngle;
        if (version < 9) {
            // Older files kept the angle of the placed tilt; the present one is the angle in own coordinates.
            geVector2 d = tiltEnd - tiltStart;
            d.Normalize();
            // BuildTiltPlane multiplies the sine by k, so the old angle's sine is divided by k
            // here. With k = 2, 30 degrees becomes asin(0.5 / 2), about 14.5 degrees. A k below 1
            // can push the quotient past 1, where asin has no result, hence the clamp.
            const double k = InverseScaleAlong(d);
            const double s = std::clamp(std::sin(angle / kDegreesPerRadian) / k, -1.0, 1.0);
            angle = std::asin(s) * kDegreesPerRadian;
        }
        // SetTilt expects parent coordinates and applies `inverse` itself, so the stored points go
        // out through `transform` first. Both matrices must therefore have been read by now.
        SetTilt(transform * tiltStart, transform * tiltEnd, angle);
    }
    if (fadeEnabled && !fadeStart.IsInvalid() && !fadeEnd.IsInvalid() && fadeAmount != 0.0)
        SetFade(transform * fadeStart, transform * fadeEnd, fadeAmount);
}

void cmObjectNode::UpdateBoundingBox()
{
    box.SetInvalid();
    geBox2 out;
    ComputeBoundingBox(out);
}

void cmObjectNode::SetTransform(const geMatrix3& m, bool updateTree)
{
    transform = m;
    m.Invert(inverse);
    const float oldFactor = scaleFactor;
    // Subtracting the mapped origin cancels the translation. A uniform scale of 2 maps the probe
    // to (1.4142, 1.4142), whose length is about 2.
    const geVector2 probe = m * gePoint2(kScaleProbe, kScaleProbe) - m * gePoint2(0.0, 0.0);
    const float newFactor = float(probe.Length());
    // A matrix that collapses the probe keeps the old factor, so that scaleFactor does not become
    // zero through it.
    if (newFactor > 0.0f)
        scaleFactor = newFactor;
    if (oldFactor != 0.0f)
        tiltAngle *= double(scaleFactor) / double(oldFactor);
    const bool tiltSet = !tiltStart.IsInvalid() && !tiltEnd.IsInvalid();
    const bool fadeSet = !fadeStart.IsInvalid() && !fadeEnd.IsInvalid();
    // The own points stay fixed and only their place in the parent moves. `inverse` is already the
    // new one, so SetTilt and SetFade arrive at the same own points again.
    const gePoint2 ts = tiltSet ? m * tiltStart : tiltStart;
    const gePoint2 te = tiltSet ? m * tiltEnd : tiltEnd;
    const gePoint2 fs = fadeSet ? m * fadeStart : fadeStart;
    const gePoint2 fe = fadeSet ? m * fadeEnd : fadeEnd;
    if (tiltPlane)
        SetTilt(ts, te, tiltAngle);
    if (fadePlane)
        SetFade(fs, fe, fadeAmount);
    if (!updateTree)
        return;
    // The boxes of the groups above depend on this node, so the update starts at the top. The step
    // limit ends the walk if the parent chain runs in a circle; the new transform then stays in
    // force, but the boxes are not recomputed.
    cmObjectNode* top = this;
    for (int steps = 0; top->parent; ++steps) {
        if (steps >= kMaxTreeDepth) {
            utMessageBox(QStringLiteral("ObjectNode::SetTransform - Internal Tree Error"));
            return;
        }
        top = top->parent;
    }
    top->UpdateBoundingBox();
}

void cmObjectNode::SetParent(cmGroupNode* group)
{
    parent = group;
    parentId = group ? group->id : UUID{};
}

bool cmObjectNode::ReferencesNode(const UUID&) const
{
    return false;
}

std::unique_ptr<cmObjectNode> cmObjectNode::Clone() const
{
    return nullptr;
}

// Identity, parent, parameters, visibility and boxes remain the target's own.
void cmObjectNode::CopyFrom(const cmObjectNode* src)
{
    if (!src || src == this)
        return;
    colour = src->colour;
    if (src->zScale != 0.0f)
        zScale = src->zScale;
    const float offset = src->baseHeight * src->scaleFactor;
    baseHeight = scaleFactor != 0.0f ? offset / scaleFactor : offset;
    // This may rescale the tilt angle and rebuild both planes from the target's old points, so the
    // tilt and fade fields must be copied after it.
    SetTransform(src->transform, false);
    // Goes through the check rather than a plain assignment: a target without texture falls back
    // to colourBelow.
    SetColourMode(src->colourMode);
    tiltEnabled = src->tiltEnabled;
    tiltStart = src->tiltStart;
    tiltEnd = src->tiltEnd;
    tiltAngle = src->tiltAngle;
    // The planes are in own coordinates and can be copied as they are, but each node owns its
    // plane, hence the new object.
    tiltPlane = src->tiltPlane ? std::make_unique<gePlane>(*src->tiltPlane) : nullptr;
    fadeEnabled = src->fadeEnabled;
    fadeStart = src->fadeStart;
    fadeEnd = src->fadeEnd;
    fadeAmount = src->fadeAmount;
    fadePlane = src->fadePlane ? std::make_unique<gePlane>(*src->fadePlane) : nullptr;
    combineMode = src->combineMode;
    name = src->name;
}

int cmObjectNode::GetMemorySize() const
{
    return int(sizeof(cmObjectNode));
}

bool cmObjectNode::SetColourMode(int mode)
{
    switch (mode) {
    case colourBelow:
    case colourOwn:
        colourMode = mode;
        return true;
    case colourTexture:
        colourMode = HasTexture() ? colourTexture : colourBelow;
        return colourMode == colourTexture;
    case colourChildren:
        colourMode = IsKindOf(cmGroupNode::ThisClass()) ? colourChildren : colourBelow;
        return colourMode == colourChildren;
    default:
        return false;
    }
}

bool cmObjectNode::HasModel() const
{
    return false;
}

bool cmObjectNode::IsTextureActive() const
{
    return false;
}

bool cmObjectNode::HasTexture() const
{
    return false;
}

bool cmObjectNode::SetTexture(const QString&, const QString&)
{
    return false;
}

void cmObjectNode::RemoveTexture() {}

void cmObjectNode::GetTexturePath(QString& path) const
{
    path.clear();
}

void cmObjectNode::GetTextureName(QString& textureName) const
{
    textureName.clear();
}

void cmObjectNode::ComputeBoundingBox(geBox2&) {}

void cmObjectNode::ResolveInstances() {}

void cmObjectNode::ReleaseInstances() {}

double cmObjectNode::InverseScaleAlong(const geVector2& d) const
{
    // The difference cancels the translation. For a placement that enlarges evenly by 2, `inverse`
    // shortens d to 0.5 and the result is 2; a direction collapsed to nothing counts as unscaled.
    const double length = (inverse * gePoint2(d.x, d.y) - inverse * gePoint2(0.0, 0.0)).Length();
    return length != 0.0 ? 1.0 / length : 1.0;
}

void cmObjectNode::BuildTiltPlane(const gePoint2& p, const gePoint2& q)
{
    geVector2 d = q - p;
    d.Normalize();
    const geVector2 n = d.NormalTo();
    const double k = InverseScaleAlong(d);
    // The plane has height 0 at p and rises by k times the sine of the angle per own unit towards
    // q. With k = 1, d = (1, 0) and 30 degrees, a point 4 units along lies at height 2. Whichever
    // side n points to, the heights are the same.
    const geVector3 along(d.x, d.y, k * std::sin(tiltAngle / kDegreesPerRadian));
    geVector3 normal = along.Cross(geVector3(n.x, n.y, 0.0));
    normal.Normalize();
    tiltPlane = std::make_unique<gePlane>(normal, gePoint3(p.x, p.y, 0.0));
}

bool cmObjectNode::SetTilt(const gePoint2& start, const gePoint2& end, double angle)
{
    // Tested before anything is written, so a refused call leaves the earlier tilt in force.
    if (start.IsInvalid() || end.IsInvalid() || start.IsCoincident(end, kPointTolerance))
        return false;
    const gePoint2 p = inverse * start;
    const gePoint2 q = inverse * end;
    tiltAngle = std::clamp(angle, -kMaxTiltAngle, kMaxTiltAngle);
    tiltStart = p;
    tiltEnd = q;
    tiltPlane.reset();
    BuildTiltPlane(p, q);
    return true;
}

bool cmObjectNode::SetFade(const gePoint2& start, const gePoint2& end, double amount)
{
    if (start.IsInvalid() || end.IsInvalid() || start.IsCoincident(end, kPointTolerance))
        return false;
    const gePoint2 p = inverse * start;
    const gePoint2 q = inverse * end;
    fadeAmount = std::clamp(amount, 0.0, 1.0);
    fadeStart = p;
    fadeEnd = q;
    fadePlane.reset();
    const geVector2 e = q - p;
    geVector2 d = e;
    d.Normalize();
    const geVector2 n = d.NormalTo();
    // The plane has height 1 at p and drops by fadeAmount over the whole way to q, which is why e
    // is not normalised here. For e = (10, 0) and an amount of 0.6 the factor is 0.7 halfway and
    // 0.4 at q. It goes on falling beyond q and exceeds 1 before p; ApplyTiltAndFade clamps both.
    const geVector3 normal = geVector3(e.x, e.y, -fadeAmount).Cross(geVector3(n.x, n.y, 0.0));
    fadePlane = std::make_unique<gePlane>(normal, gePoint3(p.x, p.y, 1.0));
    return true;
}

void cmObjectNode::GetTilt(gePoint2& start, gePoint2& end, double* angle) const
{
    start = MapSet(transform, tiltStart);
    end = MapSet(transform, tiltEnd);
    if (angle)
        *angle = tiltAngle;
}

void cmObjectNode::GetFade(gePoint2& start, gePoint2& end, double* amount) const
{
    start = MapSet(transform, fadeStart);
    end = MapSet(transform, fadeEnd);
    if (amount)
        *amount = fadeAmount;
}

void cmObjectNode::SetBaseHeight(float h)
{
    // Stored without the scale, so that GetBaseHeight gives h back: 6 at a factor of 2 is kept as
    // 3. A later change of scale then changes the effective offset with it.
    baseHeight = scaleFactor != 0.0f ? h / scaleFactor : h;
}

void cmObjectNode::ResetPlacement()
{
    transform = IdentityMatrix2D();
    inverse = IdentityMatrix2D();
    localBox.SetInvalid();
    box.SetInvalid();
}

void cmObjectNode::SetUUIDParameter(const QString& parameterName, const UUID& value)
{
    if (!parameters)
        parameters = std::make_unique<utParameterList>();
    parameters->SetUUID(parameterName, value);
}

UUID cmObjectNode::GetUUIDParameter(const QString& parameterName, const UUID& def) const
{
    if (!parameters)
        return def;
    const utParameter* p = parameters->FindParameter(parameterName, UTP_UUID);
    return p ? *p->GetUUID() : def;
}

cmModelTree* cmObjectNode::GetModelTree() const
{
    int steps = 0;
    // Starts at the parent, so a node without one, such as the root itself, yields null. The step
    // limit makes a circular chain end in null too.
    for (const cmGroupNode* group = parent; group && steps <= kMaxTreeDepth; group = group->parent, ++steps)
        if (group->GetTree())
            return group->GetTree();
    return nullptr;
}
