#include "platform/dwg/odaDxfReader.h"

#include "platform/dwg/odaAci.h"
#include "platform/dwg/odaMemoryPool.h"
#include "platform/dwg/odaNurbs.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QByteArray>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory_resource>
#include <sstream>
#include <vector>

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// What a value that is not a finite number is read as (see odaDrawing's range check).
constexpr const char* kOutOfRange = "1e308";

// Texts with their "\\U+XXXX" escapes as UTF-8.
std::string Unescaped(const std::string& text)
{
    if (text.find("\\U+") == std::string::npos)
        return text;
    QString out;
    const QString in = QString::fromStdString(text);
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u'\\' && i + 6 < in.size() && in.mid(i + 1, 2) == QLatin1String("U+")) {
            bool ok = false;
            const uint code = in.mid(i + 3, 4).toUInt(&ok, 16);
            if (ok) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                i += 6;
                continue;
            }
        }
        out += in[i];
    }
    return out.toStdString();
}

// Fills the drawing from dxflib's callbacks: model space to the drawing's entities, blocks to their
// definitions; paper space is read and dropped.
class Collector : public DL_CreationAdapter
{
public:
    Collector(odaDrawing& drawing, std::pmr::memory_resource* r, const QByteArray& codec)
        : m_drawing(drawing), m_resource(r)
    {
        if (!codec.isEmpty()) {
            m_decoder = QStringDecoder(codec.constData());
            m_decode = m_decoder.isValid();
        }
    }

    std::vector<std::string> dimensionBlocks; // code 2 of each DIMENSION of the entities section, in file order
    std::vector<std::string> ignored;         // kinds of entity that are not taken, once each
    const std::map<std::string, int>* layerTrueColours = nullptr;

    void addLayer(const DL_LayerData& data) override
    {
        odaLayerRecord record;
        record.name = Name(data.name);
        const odaRgb rgb = odaAciToRgb(attributes.getColor());
        record.red = rgb.red, record.green = rgb.green, record.blue = rgb.blue;
        int trueColour = attributes.getColor24();
        if (layerTrueColours) {
            auto it = layerTrueColours->find(data.name);
            if (it != layerTrueColours->end())
                trueColour = it->second;
        }
        if (trueColour >= 0)
            record.red = (trueColour >> 16) & 0xFF, record.green = (trueColour >> 8) & 0xFF,
            record.blue = trueColour & 0xFF;
        m_drawing.AddLayer(record);
    }

    void addBlock(const DL_BlockData& data) override
    {
        m_block = &m_drawing.blocks[Name(data.name)];
        m_block->baseX = data.bpx, m_block->baseY = data.bpy;
    }
    void endBlock() override { m_block = nullptr; }

    void addLine(const DL_LineData& d) override { New(odaEntityKind::Line).values.assign({d.x1, d.y1, d.x2, d.y2}); }
    void addArc(const DL_ArcData& d) override
    {
        New(odaEntityKind::Arc).values.assign({d.cx, d.cy, d.radius, d.angle1, d.angle2});
    }
    void addCircle(const DL_CircleData& d) override { New(odaEntityKind::Circle).values.assign({d.cx, d.cy, d.radius}); }
    void addEllipse(const DL_EllipseData& d) override
    {
        New(odaEntityKind::Ellipse).values.assign({d.cx, d.cy, d.mx, d.my, d.ratio, d.angle1, d.angle2});
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        if (d.flags & (16 | 64)) { // polygon and polyface meshes are not taken
            Ignored("POLYLINE mesh");
            m_current = nullptr;
            return;
        }
        odaEntity& e = New((d.flags & 8) ? odaEntityKind::Polyline3D : odaEntityKind::Polyline);
        e.closed = (d.flags & 1) != 0;
        m_current = &e;
    }
    void addVertex(const DL_VertexData& d) override
    {
        if (m_current && (m_current->kind == odaEntityKind::Polyline || m_current->kind == odaEntityKind::Polyline3D))
            m_current->vertices.push_back({d.x, d.y, d.bulge});
    }
    void addSpline(const DL_SplineData& d) override
    {
        odaEntity& e = New(odaEntityKind::Spline);
        e.degree = int(std::min(d.degree, 64u));
        e.closed = (d.flags & 1) != 0;
        m_current = &e;
    }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        if (m_current && m_current->kind == odaEntityKind::Spline)
            m_current->vertices.push_back({d.x, d.y, d.w});
    }
    void addFitPoint(const DL_FitPointData& d) override
    {
        if (m_current && m_current->kind == odaEntityKind::Spline)
            m_current->fitPoints.push_back({d.x, d.y});
    }
    void addKnot(const DL_KnotData& d) override
    {
        if (m_current && m_current->kind == odaEntityKind::Spline)
            m_current->knots.push_back(d.k);
    }
    void addInsert(const DL_InsertData& d) override
    {
        odaEntity& e = New(odaEntityKind::Insert);
        e.name = Name(d.name);
        e.values.assign({d.ipx, d.ipy, d.sx, d.sy, d.angle, double(std::max(d.cols, 1)), double(std::max(d.rows, 1)),
                         d.colSp, d.rowSp});
    }
    void addText(const DL_TextData& d) override
    {
        odaEntity& e = New(odaEntityKind::Text);
        e.name = "TEXT";
        e.text = Unescaped(Name(d.text));
        const bool aligned = d.hJustification != 0 || d.vJustification != 0;
        const int vertical = std::clamp(d.vJustification, 0, 3), horizontal = std::clamp(d.hJustification, 0, 5);
        e.values.assign({aligned ? d.apx : d.ipx, aligned ? d.apy : d.ipy, d.height, d.angle * kDegrees,
                         d.xScaleFactor, double(horizontal * 10 + vertical), 1.0});
    }
    void addMTextChunk(const std::string& chunk) override { m_mtextChunks += chunk; }
    void addMText(const DL_MTextData& d) override
    {
        odaEntity& e = New(odaEntityKind::Text);
        e.name = "MTEXT";
        e.text = odaPlainMText(Unescaped(Name(m_mtextChunks + d.text)));
        m_mtextChunks.clear();
        // the direction vector, when given, holds the rotation
        const double angle = (d.dirx != 0.0 || d.diry != 0.0) ? std::atan2(d.diry, d.dirx) : d.angle;
        e.values.assign({d.ipx, d.ipy, d.height, angle * kDegrees, 1.0,
                         double(100 + std::clamp(d.attachmentPoint, 1, 9)), d.lineSpacingFactor});
    }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { Dimension(); }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { Dimension(); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { Dimension(); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { Dimension(); }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { Dimension(); }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { Dimension(); }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { Dimension(); }
    void add3dFace(const DL_3dFaceData& d) override
    {
        New(odaEntityKind::Face).values.assign({d.x[0], d.y[0], d.x[1], d.y[1], d.x[2], d.y[2], d.x[3], d.y[3]});
    }
    void addHatch(const DL_HatchData&) override { Ignored("HATCH"); }
    void addSolid(const DL_SolidData&) override { Ignored("SOLID"); }
    void addTrace(const DL_TraceData&) override { Ignored("TRACE"); }
    void addImage(const DL_ImageData&) override { Ignored("IMAGE"); }
    void addXLine(const DL_XLineData&) override { Ignored("XLINE"); }
    void addRay(const DL_RayData&) override { Ignored("RAY"); }
    void endEntity() override { m_current = nullptr; }

private:
    odaDrawing& m_drawing;
    std::pmr::memory_resource* m_resource;
    QStringDecoder m_decoder;
    bool m_decode = false;
    odaBlock* m_block = nullptr;
    odaEntity* m_current = nullptr;
    odaEntity m_dropped; // paper-space entities are read into this and forgotten
    std::string m_mtextChunks;
    size_t m_dimensionCount = 0;

    std::string Name(const std::string& raw)
    {
        if (!m_decode)
            return raw;
        return QString(m_decoder.decode(QByteArray::fromStdString(raw))).toStdString();
    }

    void Ignored(const char* kind)
    {
        if (std::find(ignored.begin(), ignored.end(), kind) == ignored.end())
            ignored.emplace_back(kind);
    }

    odaEntity& New(odaEntityKind kind)
    {
        m_current = nullptr;
        if (!m_block && attributes.isInPaperSpace()) {
            m_dropped = odaEntity(m_resource);
            m_dropped.kind = kind;
            return m_dropped;
        }
        std::vector<odaEntity>& list = m_block ? m_block->entities : m_drawing.model;
        list.emplace_back(m_resource);
        odaEntity& e = list.back();
        e.kind = kind;
        e.layer = Name(attributes.getLayer());
        if (const DL_Extrusion* ex = getExtrusion()) {
            const double* dir = ex->getDirection();
            e.normal = {dir[0], dir[1], dir[2]};
        }
        return e;
    }

    void Dimension()
    {
        odaEntity& e = New(odaEntityKind::Dimension);
        if (!m_block && m_dimensionCount < dimensionBlocks.size())
            e.name = Name(dimensionBlocks[m_dimensionCount]);
        if (!m_block)
            ++m_dimensionCount;
    }
};

// What a first pass over the group-code pairs of a DXF text finds.
struct Scan
{
    bool dxf = false;           // at least one group-code pair
    bool hasEof = false;        // "0 / EOF" reached
    size_t damageOffset = std::string_view::npos; // where the pairs stop making sense
    size_t lastEntityStart = 0; // offset of the last "0" group before the damage
    size_t end = 0;             // where the text ends for the parser: after the "EOF" pair
    int damageLine = 0;
    std::string version;  // $ACADVER
    std::string codePage; // $DWGCODEPAGE
    std::vector<std::string> dimensionBlocks;
    std::map<std::string, int> layerTrueColours; // code 420 of LAYER records, by raw name
    std::vector<std::pair<size_t, size_t>> badReals; // offset and length of real values that are not finite numbers
};

// Codes whose values are real numbers.
bool IsRealCode(int code)
{
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// The group codes whose value dxflib takes as the size of an array to allocate.
bool IsCountCode(std::string_view entity, int code)
{
    return (code == 90 && entity == "LWPOLYLINE") ||
           ((code == 72 || code == 73 || code == 74) && entity == "SPLINE") || (code == 76 && entity == "LEADER") ||
           (code == 73 && entity == "LTYPE");
}

bool IsFiniteNumber(std::string_view v)
{
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty())
        return false;
    double d = 0.0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    return r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(d);
}

bool ParseCode(std::string_view line, int& code)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    size_t j = line.size();
    while (j > i && (line[j - 1] == ' ' || line[j - 1] == '\t' || line[j - 1] == '\r'))
        --j;
    if (i == j)
        return false;
    bool negative = false;
    if (line[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == j || j - i > 6)
        return false;
    int value = 0;
    for (size_t k = i; k < j; ++k) {
        if (line[k] < '0' || line[k] > '9')
            return false;
        value = value * 10 + (line[k] - '0');
    }
    code = negative ? -value : value;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

Scan ScanPairs(std::string_view text)
{
    Scan scan;
    size_t pos = 0;
    int lineNo = 0;
    long pairs = 0;
    bool sectionName = false; // the next code 2 names a section
    bool inEntities = false, inDimension = false, inLayer = false;
    std::string layerName, variable;
    std::string_view entity; // the type of the record being read // the header variable whose value comes next
    // the next line of the text; false at its end (a last line without a line break is still a line)
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size())
            return false;
        const size_t eol = text.find('\n', pos);
        const size_t stop = eol == std::string_view::npos ? text.size() : eol;
        line = text.substr(pos, stop - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        return true;
    };
    while (pos < text.size()) {
        const size_t pairStart = pos;
        std::string_view codeLine, valueLine;
        if (!nextLine(codeLine))
            break;
        int code = 0;
        if (!ParseCode(codeLine, code) || code < 0 || code > 1071) {
            if (Trim(codeLine).empty() && pos >= text.size())
                break; // trailing blank line
            scan.damageOffset = pairStart, scan.damageLine = lineNo;
            break;
        }
        if (!nextLine(valueLine)) {
            scan.damageOffset = pairStart, scan.damageLine = lineNo;
            break;
        }
        ++pairs;
        const std::string_view value = Trim(valueLine);
        if (IsRealCode(code) && !IsFiniteNumber(value))
            scan.badReals.emplace_back(size_t(valueLine.data() - text.data()), valueLine.size());
        // counts that dxflib allocates by: more than the rest of the text can hold, or negative, is damage
        if (IsCountCode(entity, code)) {
            long long count = -1;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), count);
            if (r.ec != std::errc() || count < 0 || count > (long long)((text.size() - pos) / 4 + 1)) {
                scan.damageOffset = pairStart, scan.damageLine = lineNo;
                break;
            }
        }
        if (inLayer && code == 2)
            layerName = std::string(value);
        else if (inLayer && code == 420 && !layerName.empty())
            scan.layerTrueColours[layerName] = std::atoi(std::string(value).c_str());
        if (code == 0) {
            entity = value;
            inLayer = value == "LAYER";
            layerName.clear();
            scan.lastEntityStart = pairStart;
            variable.clear();
            if (value == "EOF") {
                scan.hasEof = true;
                scan.end = pos;
                break;
            }
            sectionName = value == "SECTION";
            if (value == "ENDSEC")
                inEntities = false;
            inDimension = inEntities && value == "DIMENSION";
        } else if (code == 2 && sectionName) {
            inEntities = value == "ENTITIES";
            sectionName = false;
        } else if (code == 2 && inDimension) {
            scan.dimensionBlocks.emplace_back(value);
        } else if (code == 9) {
            variable = std::string(value);
            entity = value; // the parser takes the record type from code 9 as from code 0
        } else if (!variable.empty()) {
            if (variable == "$ACADVER" && code == 1)
                scan.version = std::string(value);
            else if (variable == "$DWGCODEPAGE" && code == 3)
                scan.codePage = std::string(value);
            variable.clear();
        }
    }
    scan.dxf = pairs > 0;
    return scan;
}

QByteArray CodecOf(const std::string& codePage)
{
    std::string cp = codePage;
    for (char& c : cp)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (cp.rfind("ANSI_", 0) == 0) {
        const std::string number = cp.substr(5);
        if (number == "932")
            return "Shift_JIS";
        if (number == "936")
            return "GBK";
        if (number == "949")
            return "EUC-KR";
        if (number == "950")
            return "Big5";
        return QByteArray("windows-") + QByteArray::fromStdString(number);
    }
    if (cp.rfind("ISO8859-", 0) == 0)
        return QByteArray("ISO-8859-") + QByteArray::fromStdString(cp.substr(8));
    if (cp.rfind("DOS", 0) == 0)
        return QByteArray("IBM") + QByteArray::fromStdString(cp.substr(3));
    return "windows-1252";
}

} // namespace

odaDxfReader::odaDxfReader(double chordDeviation) : m_deviation(chordDeviation > 0.0 ? chordDeviation : 0.001) {}

bool odaDxfReader::LooksLikeDxf(std::string_view bytes)
{
    if (bytes.rfind("AutoCAD Binary DXF", 0) == 0)
        return false;
    const std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 4096));
    if (head.find('\0') != std::string_view::npos)
        return false;
    std::string_view first = head.substr(0, head.find('\n'));
    int code = 0;
    return ParseCode(first, code) && code >= 0 && code <= 1071;
}

bool odaDxfReader::Parse(std::string_view bytes, odaDrawing& drawing, odaReaderHost& host, bool audited,
                         std::pmr::memory_resource* resource, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (bytes.rfind("AutoCAD Binary DXF", 0) == 0 || bytes.find('\0') != std::string_view::npos)
        return fail("binary file, not an ASCII DXF");
    const Scan scan = ScanPairs(bytes);
    if (!scan.dxf)
        return fail("no group-code pairs");
    std::string repaired;
    // nothing after the end of file reaches the parser, which would read on past it
    std::string_view text = scan.hasEof ? bytes.substr(0, scan.end) : bytes;
    if (scan.damageOffset != std::string_view::npos || !scan.hasEof) {
        const bool damaged = scan.damageOffset != std::string_view::npos;
        if (!audited)
            return fail(damaged ? "damaged group codes at line " + std::to_string(scan.damageLine)
                                : "no end of file");
        // keep every complete entity before the damage: cut at the last "0" group and close the section
        repaired.assign(bytes.substr(0, scan.lastEntityStart));
        repaired += "  0\nENDSEC\n  0\nEOF\n";
        text = repaired;
        host.AddReport(1, "File damaged", damaged ? "line " + std::to_string(scan.damageLine) : "end of file missing",
                       "entities after the damage dropped", "");
    }
    // dxflib reads a value that is not a number as 0; such values become a number out of every drawing's range,
    // which the drawing reports and skips with its entity
    std::string marked;
    if (!scan.badReals.empty()) {
        marked.reserve(text.size() + scan.badReals.size() * 8);
        size_t from = 0;
        const size_t kept = repaired.empty() ? text.size() : scan.lastEntityStart;
        for (const auto& [offset, length] : scan.badReals) {
            if (offset + length > kept)
                break;
            marked.append(text.substr(from, offset - from));
            marked.append(kOutOfRange);
            from = offset + length;
        }
        marked.append(text.substr(from));
        text = marked;
    }
    const bool decode = !scan.version.empty() && scan.version < "AC1021";
    Collector collector(drawing, resource,
                        decode ? CodecOf(scan.codePage.empty() ? "ANSI_1252" : scan.codePage) : QByteArray());
    collector.dimensionBlocks = scan.dimensionBlocks;
    collector.layerTrueColours = &scan.layerTrueColours;
    try {
        std::istringstream stream{std::string(text)};
        DL_Dxf dxf;
        if (!dxf.in(stream, &collector))
            return fail("unreadable");
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(std::string("unreadable: ") + e.what());
    }
    for (const std::string& kind : collector.ignored)
        host.AddReport(0, kind + " ignored", {}, {}, {});
    return true;
}

bool odaDxfReader::Read(std::string_view bytes, odaReaderHost& host, odaGeometrySink& sink, bool audited,
                        std::string* error) const
{
    // the drawing's many small vectors come from the kit's pool, released as one when the read ends
    std::pmr::unsynchronized_pool_resource arena(odaPoolResource::Instance());
    odaDrawing drawing;
    if (!Parse(bytes, drawing, host, audited, &arena, error))
        return false;
    host.ImportLayers(drawing.layers);
    odaDrawDrawing(drawing, host, sink, m_deviation);
    return true;
}
