/*
 * Turns the state of a vcMeasureTool into the texts, visibility and pictures of a readout panel.
 * The constructor fills the fields from a fixed table, and afterwards they are addressed by id or
 * by group. PointMode and ContourMode blank the panel and choose which groups are enabled;
 * MeasureChanged then writes the values for the tool's current state. One unit flag, m_inMM,
 * selects the number format and unit words throughout and converts nothing, so the values must
 * already be in that unit.
 */
#include "view2d/vcMeasureReadout.h"

#include "geometry/vdArcSpan.h"
#include "geometry/vdSpan.h"
#include "util/utFormat.h"
#include "view2d/vcMeasureTool.h"

#include <cmath>
#include <numbers>

namespace {

struct FieldRow
{
    int id;
    const char* name;
    int group;
};

// The ids are repeated as literals in ShowLine and MeasureChanged. Set ignores an id it cannot
// find, so changing one only here leaves that field blank without any error.
constexpr FieldRow kRows[] = {
    {1304, "Distância", vcMeasureReadout::kPointGroup},
    {1305, "Ângulo", vcMeasureReadout::kPointGroup},
    {1306, "Distância X", vcMeasureReadout::kPointGroup},
    {1307, "Distância Y", vcMeasureReadout::kPointGroup},
    {1297, "Primeiro Ponto X", vcMeasureReadout::kPointGroup},
    {1298, "Primeiro Ponto Y", vcMeasureReadout::kPointGroup},
    {1302, "Posição do Cursor X", vcMeasureReadout::kPointGroup},
    {1303, "Posição do Cursor Y", vcMeasureReadout::kPointGroup},
    {1309, "Tipo", vcMeasureReadout::kSpanGroup},
    {1333, "Comprimento", vcMeasureReadout::kSpanGroup},
    {1312, "Ponto de Início X", vcMeasureReadout::kSpanGroup},
    {1313, "Ponto de Início Y", vcMeasureReadout::kSpanGroup},
    {1318, "Extremidade X", vcMeasureReadout::kSpanGroup},
    {1319, "Extremidade Y", vcMeasureReadout::kSpanGroup},
    {1324, "Ponto Central X", vcMeasureReadout::kCentreGroup},
    {1325, "Ponto Central Y", vcMeasureReadout::kCentreGroup},
    {1320, "Raio", vcMeasureReadout::kRadiusGroup},
    {1328, "Área", vcMeasureReadout::kVectorGroup},
    {1330, "Perímetro", vcMeasureReadout::kVectorGroup},
    {1332, "Nr. de Pontos", vcMeasureReadout::kVectorGroup},
};

} // namespace

vcMeasureReadout::vcMeasureReadout(bool inMM) : m_inMM(inMM)
{
    for (const FieldRow& r : kRows)
        m_fields.push_back(Field{r.id, QString::fromUtf8(r.name), r.group, QString()});
    for (int id : {kLinePicture, kBezierPicture, kArcPicture, kVectorPicture})
        m_pictures.push_back(Picture{id});
    // Comes last because Init walks the fields and pictures added above.
    Init();
}

vcMeasureReadout::Field* vcMeasureReadout::Get(int id)
{
    for (Field& f : m_fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

const vcMeasureReadout::Field* vcMeasureReadout::Find(int id) const
{
    // The const_cast is harmless: Get only searches, and the result goes out as a pointer to
    // const.
    return const_cast<vcMeasureReadout*>(this)->Get(id);
}

const vcMeasureReadout::Field* vcMeasureReadout::Find(const QString& name) const
{
    for (const Field& f : m_fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

void vcMeasureReadout::Set(int id, const QString& text)
{
    if (Field* f = Get(id))
        f->text = text;
}

void vcMeasureReadout::EmptyGroup(int group)
{
    for (Field& f : m_fields)
        if (f.group == group)
            f.text.clear();
}

void vcMeasureReadout::EmptyContourFields()
{
    for (Field& f : m_fields)
        if (f.group != kPointGroup)
            f.text.clear();
}

void vcMeasureReadout::ShowGroup(int group, bool shown)
{
    for (Field& f : m_fields)
        if (f.group == group)
            f.shown = shown;
}

void vcMeasureReadout::EnableGroups(bool points, bool enabled)
{
    // The comparison picks the point group when points is true and every other group when it is
    // false: for kRadiusGroup and points false, false == false holds, so the field changes.
    for (Field& f : m_fields)
        if ((f.group == kPointGroup) == points)
            f.enabled = enabled;
}

void vcMeasureReadout::ShowPicture(int id, bool shown)
{
    for (Picture& p : m_pictures)
        if (p.id == id)
            p.shown = shown;
}

void vcMeasureReadout::HidePictures()
{
    for (Picture& p : m_pictures)
        p.shown = false;
}

void vcMeasureReadout::Init()
{
    HidePictures();
    EmptyGroup(kPointGroup);
    for (int g : {kSpanGroup, kCentreGroup, kRadiusGroup, kVectorGroup})
        ShowGroup(g, false);
}

// Contour fields are blanked and disabled here but not hidden, whereas ContourMode also hides them
// until a span is found.
void vcMeasureReadout::PointMode()
{
    HidePictures();
    EmptyContourFields();
    EnableGroups(/*points=*/false, false);
    EmptyGroup(kPointGroup);
    EnableGroups(/*points=*/true, true);
}

void vcMeasureReadout::ContourMode()
{
    EmptyGroup(kPointGroup);
    EnableGroups(/*points=*/true, false);
    HidePictures();
    EmptyContourFields();
    EnableGroups(/*points=*/false, true);
    for (int g : {kSpanGroup, kCentreGroup, kRadiusGroup, kVectorGroup})
        ShowGroup(g, false);
}

QString vcMeasureReadout::NumberText(double v) const
{
    return utFormatDouble(v, 1, m_inMM ? 3 : 4, 1);
}

QString vcMeasureReadout::LengthText(double v) const
{
    return NumberText(v) + u' ' + (m_inMM ? QStringLiteral("mm") : QStringLiteral("polegadas"));
}

QString vcMeasureReadout::AngleText(double dx, double dy) const
{
    // atan2 covers all four quadrants and accepts dx = dy = 0, giving 0 for coincident points.
    double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    // A leftward line whose dy is negative zero yields -180; adding 360 shows it as 180, so one
    // direction has one reading.
    if (degrees <= -180.0)
        degrees += 360.0;
    return utFormatDouble(degrees, 1, 1, 1) + QStringLiteral(" graus");
}

// An open contour gets a fixed text and its area argument is ignored.
QString vcMeasureReadout::AreaText(bool open, double area) const
{
    if (open)
        return QStringLiteral("- Vector Aberto -");
    return utFormatDouble(area, 1, m_inMM ? 1 : 2, 1) +
           (m_inMM ? QString::fromUtf8(" mm²") : QString::fromUtf8(" polegadas²"));
}

QString vcMeasureReadout::PerimeterText(double v) const
{
    return utFormatDouble(v, 1, m_inMM ? 2 : 3, 1) + u' ' +
           (m_inMM ? QStringLiteral("mm") : QStringLiteral("polegadas"));
}

// The X and Y distances are unsigned while the angle keeps the direction: from (10, 20) to (7,
// 24), dx = -3 and dy = 4 give distance 5, X 3, Y 4 and an angle of about 126.9.
void vcMeasureReadout::ShowLine(const gePoint2& first, const gePoint2& second)
{
    const double dx = second.x - first.x;
    const double dy = second.y - first.y;
    Set(1304, LengthText(std::hypot(dx, dy)));
    Set(1305, AngleText(dx, dy));
    Set(1306, NumberText(std::abs(dx)));
    Set(1307, NumberText(std::abs(dy)));
    Set(1297, NumberText(first.x));
    Set(1298, NumberText(first.y));
}

void vcMeasureReadout::MeasureChanged(const vcMeasureTool& tool)
{
    if (tool.GetState() == vcMeasureTool::kContour) {
        // Everything is hidden first, so a missing span leaves no contour group showing, and the
        // centre and radius of an earlier arc vanish when the next span is a line.
        HidePictures();
        for (int g : {kSpanGroup, kCentreGroup, kRadiusGroup, kVectorGroup})
            ShowGroup(g, false);
        const vdSpan* span = tool.GetSpan();
        if (!span)
            return;
        const bool arc = span->IsArcType();
        const bool bezier = span->IsBezierType();
        ShowPicture(arc ? kArcPicture : bezier ? kBezierPicture : kLinePicture, true);
        ShowPicture(kVectorPicture, true);
        ShowGroup(kSpanGroup, true);
        ShowGroup(kVectorGroup, true);
        if (arc) {
            ShowGroup(kCentreGroup, true);
            ShowGroup(kRadiusGroup, true);
            gePoint3 centre;
            // The cast relies on IsArcType having answered true for this span.
            const double radius = static_cast<const vdArcSpan*>(span)->RadiusAndCentre(&centre);
            Set(1324, NumberText(centre.x));
            Set(1325, NumberText(centre.y));
            Set(1320, LengthText(radius));
        }
        Set(1309, arc ? QStringLiteral("Arco") : bezier ? QStringLiteral("Bezier") : QStringLiteral("Recta"));
        Set(1312, NumberText(span->StartPoint3D().x));
        Set(1313, NumberText(span->StartPoint3D().y));
        Set(1318, NumberText(span->EndPoint3D().x));
        Set(1319, NumberText(span->EndPoint3D().y));
        // Since 0.001 / 25.4 is about 0.0000394, both units pass nearly the same physical size to
        // SpanLength.
        Set(1333, LengthText(vcMeasureTool::SpanLength(span, m_inMM ? 0.001 : 0.00004)));
        if (tool.HasContourData()) {
            Set(1328, AreaText(tool.IsContourOpen(), tool.GetContourArea()));
            Set(1330, PerimeterText(tool.GetContourLength()));
            Set(1332, QString::number(tool.GetSpanCount()));
        } else {
            // The vector group stays visible without contour data, so its old texts must be
            // blanked.
            for (int id : {1328, 1330, 1332})
                Set(id, QString());
        }
        return;
    }
    const gePoint2& first = tool.GetFirstPoint();
    const gePoint2& second = tool.GetSecondPoint();
    if (tool.GetState() == vcMeasureTool::kFirstPlaced) {
        // While the second point is being placed it also serves as the cursor position; when
        // unset, the whole point group is emptied.
        if (second.IsInvalid()) {
            EmptyGroup(kPointGroup);
            return;
        }
        Set(1302, NumberText(second.x));
        Set(1303, NumberText(second.y));
        ShowLine(first, second);
        return;
    }
    // With a first point but no second, neither branch runs and the earlier texts remain.
    if (first.IsInvalid())
        EmptyGroup(kPointGroup);
    else if (!second.IsInvalid())
        ShowLine(first, second); // the finished measurement stays shown
    // Follows the emptying above, so the cursor position still appears when no first point is set.
    const gePoint2& cursor = tool.GetCursorPoint();
    if (!cursor.IsInvalid()) {
        Set(1302, NumberText(cursor.x));
        Set(1303, NumberText(cursor.y));
    }
}
