/*
 * Holds a machine table's size, colour, display flags and origin offset, and turns them into a box
 * in the job's units for drawing. The stored values stay in the machine's own units; GetTableBox
 * converts a copy, so a change of the job's units needs no update here. Serialize stores and
 * restores the same fields that Dump lists.
 */
#include "machining/mcMachineProperties.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"

#include <QJsonObject>

FW_IMPLEMENT_SERIAL(mcMachineProperties, fwObject, 1)

mcMachineProperties::mcMachineProperties() : m_name(QStringLiteral("Default")) {}

mcMachineProperties::mcMachineProperties(const QString& name, double width, double height, bool inMM, int32_t colour)
    : m_name(name), m_inMM(inMM), m_tableWidth(width), m_tableHeight(height), m_colour(colour)
{
}

mcMachineProperties::~mcMachineProperties() = default;

std::unique_ptr<mcMachineProperties> mcMachineProperties::CreateDefaultMachine()
{
    auto machine =
        std::make_unique<mcMachineProperties>(QStringLiteral("Router 4x8"), 2500.0, 1200.0, true, kDefaultColour);
    // The constructor turns the flag on, so it has to be cleared here.
    machine->m_tableShown = false;
    return machine;
}

geBox2 mcMachineProperties::GetTableBox() const
{
    // The job's zero lies at the offset from the table's corner: with an X offset of 100 and a
    // width of 2500, the box runs from -100 to 2400.
    double x0 = -m_originOffsetX;
    double y0 = -m_originOffsetY;
    double x1 = m_tableWidth - m_originOffsetX;
    double y1 = m_tableHeight - m_originOffsetY;
    const bool jobInMM = InMM();
    // The factor applies only when the units differ: a 2400 mm edge becomes about 94.49 in an inch
    // job. Offsets and sizes share the machine's units, so converting the finished corners covers
    // both.
    if (m_inMM != jobInMM) {
        const double factor = m_inMM ? 0.03937007874 : 25.4;
        x0 *= factor;
        y0 *= factor;
        x1 *= factor;
        y1 *= factor;
    }
    return geBox2(gePoint2(x0, y0), gePoint2(x1, y1));
}

void mcMachineProperties::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_name << m_inMM << m_tableWidth << m_tableHeight << m_colour << m_tableShown
           << m_secondDrawingOption << m_originOffsetX << m_originOffsetY;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("mcMachineProperties::Serialize - wrong version");
    // Read into locals so that a truncated record changes nothing.
    QString name;
    bool inMM = false, shown = false, second = false;
    double width = 0, height = 0, offsetX = 0, offsetY = 0;
    int32_t colour = 0;
    // The order must match the storing branch above; a new field needs a place in both and a new
    // version, since any other version is refused.
    ar >> name >> inMM >> width >> height >> colour >> shown >> second >> offsetX >> offsetY;
    m_name = name;
    m_inMM = inMM;
    m_tableWidth = width;
    m_tableHeight = height;
    m_colour = colour;
    m_tableShown = shown;
    m_secondDrawingOption = second;
    m_originOffsetX = offsetX;
    m_originOffsetY = offsetY;
}

void mcMachineProperties::Dump(QJsonObject& out) const
{
    out[QStringLiteral("name")] = m_name;
    out[QStringLiteral("inMM")] = m_inMM;
    out[QStringLiteral("tableWidth")] = m_tableWidth;
    out[QStringLiteral("tableHeight")] = m_tableHeight;
    out[QStringLiteral("colour")] = m_colour;
    out[QStringLiteral("tableShown")] = m_tableShown;
    out[QStringLiteral("secondDrawingOption")] = m_secondDrawingOption;
    out[QStringLiteral("originOffsetX")] = m_originOffsetX;
    out[QStringLiteral("originOffsetY")] = m_originOffsetY;
}
