/*
 * Turns the four margins of a text box into lengths and streams them together with the fitting
 * modes. A margin stays a fixed length or a fraction until a getter is given a box, so one set of
 * constraints serves boxes of different sizes. Storing and loading share the Serialize functions,
 * and both directions pass the fields in the same order.
 */
#include "drawing/txtConstraints.h"

#include "geometry/geBox2.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

FW_IMPLEMENT_SERIAL(txtConstraints, fwObject, 1)

void txtConstraintValue::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << value << absolute;
        return;
    }
    uint8_t version = 0;
    ar >> version;
    // Only the exact version is accepted, and the check comes before the members are touched.
    if (version != kVersion)
        throw fwTextException("txtConstraintValue::Serialize - wrong version");
    ar >> value >> absolute;
}

txtConstraints::txtConstraints(int preset, int verticalMode, int horizontalMode, int justification)
    : m_verticalMode(verticalMode), m_horizontalMode(horizontalMode), m_justification(justification)
{
    ApplyPreset(preset);
}

void txtConstraints::ApplyPreset(int preset)
{
    // A negative value marks a preset without margins of its own; 0.0 has to remain a real
    // setting.
    double value = -1.0;
    if (preset == 0)
        value = 0.0;
    else if (preset == 1)
        value = 0.1;
    else if (preset == 2)
        value = 0.2;
    if (value >= 0.0)
        m_left = m_right = m_top = m_bottom = txtConstraintValue(value, false);
    m_preset = preset;
}

double txtConstraints::GetLeftMargin(const geBox2& box) const
{
    // With a fraction of 0.1, a box 200 wide gives 20. An invalid box gives 0 even for an absolute
    // margin.
    return box.IsInvalid() ? 0.0 : m_left.Evaluate(box.XLength());
}

double txtConstraints::GetRightMargin(const geBox2& box) const
{
    return box.IsInvalid() ? 0.0 : m_right.Evaluate(box.XLength());
}

double txtConstraints::GetTopMargin(const geBox2& box) const
{
    return box.IsInvalid() ? 0.0 : m_top.Evaluate(box.YLength());
}

double txtConstraints::GetBottomMargin(const geBox2& box) const
{
    return box.IsInvalid() ? 0.0 : m_bottom.Evaluate(box.YLength());
}

void txtConstraints::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_verticalMode << m_horizontalMode << m_justification << m_preset;
    } else {
        int32_t version = 0;
        ar >> version;
        if (version != kVersion)
            throw fwTextException("txtConstraints::Serialize - wrong version");
        ar >> m_verticalMode >> m_horizontalMode >> m_justification >> m_preset;
    }
    // Each margin carries its own version byte; swapping these calls would exchange margins in
    // stored data.
    m_left.Serialize(ar);
    m_right.Serialize(ar);
    m_top.Serialize(ar);
    m_bottom.Serialize(ar);
}
