#include "platform/dwg/odaDxfReader.h"

#include "platform/dwg/odaAci.h"
#include "platform/dwg/odaMemoryPool.h"
#include "platform/dwg/odaMultileader.h"
#include "platform/dwg/odaNurbs.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory_resource>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// What a value that is not a finite number is read as (see odaDrawing's range check).
constexpr const char* kOutOfRange = "1e308";
// The longest value line handed to dxflib, which reads lines of at most DL_DXF_MAXLINE - 1 characters.
constexpr size_t kLongestValue = 1000;

// A count read as a number, within 0..most (a value out of a long's range, or not a number, is no count).
long CountWithin(double value, long most)
{
    if (!(value > 0.0))
        return 0;
    return value >= double(most) ? most : long(value);
}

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

// Kinds of entity that dxflib reads for us.
bool IsDxflibEntity(std::string_view k)
{
    static constexpr std::string_view kinds[] = {"LINE",   "ARC",    "CIRCLE", "ELLIPSE", "POLYLINE", "LWPOLYLINE",
                                                 "SPLINE", "INSERT", "TEXT",   "MTEXT",   "3DFACE",   "DIMENSION"};
    return std::find(std::begin(kinds), std::end(kinds), k) != std::end(kinds);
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
        m_info = &Classify(m_kind);
    }

    std::vector<std::string> dimensionBlocks; // code 2 of each DIMENSION of the entities section, in file order
    std::vector<std::string> ignored;         // kinds of entity left out by design, once each
    std::vector<std::string> unmapped;        // kinds of entity the reader has no mapping for, once each
    const std::map<std::string, int>* layerTrueColours = nullptr;

    // Every group-code pair, before dxflib reads it: the sections, the record being read and its kind, its
    // paper-space flag and, for the kinds dxflib does not read, its pairs. A record ends where the next begins,
    // before dxflib hands the finished entity over, so that records of ours keep their place among its entities.
    void Pair(unsigned int code, std::string_view value)
    {
        if (code == 0) {
            FinishRecord();
            if (m_kind != value) {
                m_kind = value;
                m_info = &Classify(m_kind);
            }
            m_paper = false;
            m_flags = 0;
            m_handle.clear();
            m_pairs.clear();
            m_capture = (m_section == Section::Entities || m_section == Section::Blocks) && m_info->own;
            if (value == "SECTION")
                m_section = Section::Starting;
            else if (value == "ENDSEC")
                m_section = Section::Other;
            return;
        }
        if (m_section == Section::Starting && code == 2) {
            m_section = value == "ENTITIES" ? Section::Entities : value == "BLOCKS" ? Section::Blocks : Section::Other;
            return;
        }
        if (code == 67)
            m_paper = std::atoi(std::string(value).c_str()) == 1;
        else if (code == 70)
            m_flags = std::atoi(std::string(value).c_str());
        else if (code == 5)
            m_handle = value;
        else if (code == 2 && (m_info->blockRecord || m_info->block))
            m_blockName = value;
        if (m_capture)
            m_pairs.emplace_back(int(code), value);
    }

    // Ends the last record (called once dxflib has read the whole text).
    void Finish()
    {
        FinishRecord();
        m_kind.clear();
        m_info = &Classify(m_kind);
    }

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
        if (d.flags & (16 | 64)) { // polygon and polyface meshes are not taken (counted with the record)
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

    enum class Section
    {
        Other,
        Starting, // "0 SECTION" read, its name next
        Entities,
        Blocks,
    };
    Section m_section = Section::Other;
    std::string m_kind;      // the record being read

    // What the reader makes of a kind of record, worked out once for each kind the drawing has.
    struct KindInfo
    {
        bool entity = false;      // a record of its own (not a vertex, an attribute, a block or section mark)
        bool dxflib = false;      // dxflib reads it
        bool own = false;         // its pairs are read here
        bool ignored = false;     // left out by design
        bool block = false;       // "BLOCK"
        bool blockRecord = false; // "BLOCK_RECORD"
        bool attrib = false;      // "ATTRIB"
        bool polyline = false;    // "POLYLINE"
        long* count = nullptr;    // its model-space count in the drawing, once there is one
    };
    std::unordered_map<std::string, KindInfo> m_kinds;
    KindInfo* m_info = nullptr; // that of m_kind
    bool m_paperBlock = false;  // m_blockOfRecord is a paper-space block

    KindInfo& Classify(const std::string& kind)
    {
        auto [it, made] = m_kinds.try_emplace(kind);
        KindInfo& info = it->second;
        if (made) {
            info.entity = IsEntity(kind);
            info.dxflib = IsDxflibKind(kind);
            info.own = IsOwnKind(kind);
            info.ignored = IsIgnoredKind(kind);
            info.block = kind == "BLOCK";
            info.blockRecord = kind == "BLOCK_RECORD";
            info.attrib = kind == "ATTRIB";
            info.polyline = kind == "POLYLINE";
        }
        return info;
    }
    bool m_paper = false;    // its code 67
    int m_flags = 0;         // its code 70
    std::string m_handle;    // its code 5
    std::string m_blockName; // code 2 of the last block record or block
    bool m_capture = false;  // its pairs are kept in m_pairs
    std::vector<std::pair<int, std::string>> m_pairs;
    std::map<std::string, std::string> m_blockRecords; // block record handle -> block name
    std::string m_blockOfRecord;                       // name of the block being read (BLOCKS section)

    // Kinds that dxflib reads for us, and kinds whose pairs we read ourselves.
    static bool IsDxflibKind(const std::string& k) { return IsDxflibEntity(k); }
    static bool IsOwnKind(const std::string& k)
    {
        return k == "HATCH" || k == "HELIX" || k == "ACAD_TABLE" || k == "MULTILEADER" || k == "MLEADER";
    }
    // Kinds that are left out by design: filled areas, images, construction lines, points, viewports and
    // attribute definitions.
    static bool IsIgnoredKind(const std::string& k)
    {
        static const char* const kinds[] = {"SOLID", "TRACE", "IMAGE",    "WIPEOUT", "XLINE",
                                            "RAY",   "POINT", "VIEWPORT", "ATTDEF"};
        return std::find(std::begin(kinds), std::end(kinds), k) != std::end(kinds);
    }
    // Records that belong to the entity before them (POLYLINE's vertices, INSERT's attributes) or are none.
    static bool IsEntity(const std::string& k)
    {
        return !k.empty() && k != "VERTEX" && k != "SEQEND" && k != "ATTRIB" && k != "BLOCK" && k != "ENDBLK" &&
               k != "SECTION" && k != "ENDSEC" && k != "EOF";
    }

    static bool IsPaperSpaceBlock(const std::string& name)
    {
        std::string upper = name.substr(0, 12);
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return upper == "*PAPER_SPACE";
    }

    void FinishRecord()
    {
        const KindInfo& info = *m_info;
        if (info.blockRecord && !m_handle.empty())
            m_blockRecords[m_handle] = m_blockName;
        if (info.block) {
            m_blockOfRecord = m_blockName;
            m_paperBlock = IsPaperSpaceBlock(m_blockOfRecord);
        }
        if (m_section != Section::Entities && m_section != Section::Blocks)
            return;
        const bool model = m_section == Section::Entities && !m_paper;
        if (m_section == Section::Entities && m_paper)
            return; // paper space is read and dropped
        if (m_section == Section::Blocks && m_paperBlock)
            return;
        if (info.attrib) {
            // the attribute texts of an insert belong to it (not counted on their own) and are not taken
            if (std::find(unmapped.begin(), unmapped.end(), m_kind) == unmapped.end())
                unmapped.push_back(m_kind);
            return;
        }
        if (!info.entity)
            return;
        if (model) {
            if (!m_info->count)
                m_info->count = &m_drawing.entityCounts[m_kind];
            ++*m_info->count;
        }
        bool taken = info.dxflib;
        if (info.polyline && (m_flags & (16 | 64)))
            taken = false; // polygon and polyface meshes
        if (m_capture)
            taken = TakeOwnRecord();
        m_capture = false;
        if (taken)
            return;
        if (model)
            ++m_drawing.notImportedCounts[m_kind];
        const std::string kind = m_kind == "POLYLINE" ? std::string("POLYLINE mesh") : m_kind;
        if (info.ignored)
            Ignored(kind.c_str());
        else if (std::find(unmapped.begin(), unmapped.end(), kind) == unmapped.end())
            unmapped.push_back(kind);
    }

    // A new entity of ours in the record's place; its layer and extrusion from the record's pairs.
    odaEntity& NewOwn(odaEntityKind kind)
    {
        m_current = nullptr;
        std::vector<odaEntity>& list = m_block ? m_block->entities : m_drawing.model;
        list.emplace_back(m_resource);
        odaEntity& e = list.back();
        e.kind = kind;
        e.layer = Name(Value(8, "0"));
        e.normal = {Real(210, 0.0), Real(220, 0.0), Real(230, 1.0)};
        return e;
    }

    std::string Value(int code, const char* fallback) const
    {
        for (const auto& [c, v] : m_pairs)
            if (c == code)
                return v;
        return fallback;
    }
    double Real(int code, double fallback) const
    {
        for (const auto& [c, v] : m_pairs)
            if (c == code)
                return ToReal(v);
        return fallback;
    }
    static double ToReal(const std::string& v)
    {
        double d = 0.0;
        const char* begin = v.data();
        if (!v.empty() && v.front() == '+')
            ++begin;
        const auto r = std::from_chars(begin, v.data() + v.size(), d);
        return r.ec == std::errc() ? d : std::strtod(kOutOfRange, nullptr);
    }
    // The index of the first pair of `code` at or after `from` (the pairs' size when there is none).
    size_t Find(int code, size_t from) const
    {
        while (from < m_pairs.size() && m_pairs[from].first != code)
            ++from;
        return from;
    }
    size_t FindMarker(const char* subclass) const
    {
        for (size_t i = 0; i < m_pairs.size(); ++i)
            if (m_pairs[i].first == 100 && m_pairs[i].second == subclass)
                return i;
        return m_pairs.size();
    }

    bool TakeOwnRecord()
    {
        if (m_kind == "HATCH")
            return Hatch();
        if (m_kind == "HELIX")
            return Helix();
        if (m_kind == "ACAD_TABLE")
            return Table();
        return Multileader();
    }

    // Reads the values of `codes` in their order from `at` on: each the next pair of its code; false when one
    // is missing.
    bool Read(size_t& at, std::initializer_list<int> codes, double* out) const
    {
        for (int code : codes) {
            at = Find(code, at);
            if (at >= m_pairs.size())
                return false;
            *out++ = ToReal(m_pairs[at++].second);
        }
        return true;
    }

    // Each boundary path a closed loop; the pattern lines are not read. A path that cannot be read ends the
    // hatch with what came before it.
    bool Hatch()
    {
        size_t at = Find(91, 0);
        if (at >= m_pairs.size())
            return false;
        const long paths = std::clamp(std::strtol(m_pairs[at].second.c_str(), nullptr, 10), 0L, long(m_pairs.size()));
        ++at;
        int made = 0;
        for (long p = 0; p < paths; ++p) {
            double flag = 0.0;
            if (!Read(at, {92}, &flag))
                break;
            odaEntity loop(m_resource);
            if (int(flag) & 2) { // a polyline path
                double head[3];
                if (!Read(at, {72, 73, 93}, head))
                    break;
                const long count = CountWithin(head[2], long(m_pairs.size()));
                loop.kind = odaEntityKind::Polyline;
                loop.closed = true;
                bool ok = true;
                for (long k = 0; k < count && ok; ++k) {
                    double xy[2];
                    ok = Read(at, {10, 20}, xy);
                    double bulge = 0.0;
                    if (ok && head[0] != 0.0 && at < m_pairs.size() && m_pairs[at].first == 42)
                        bulge = ToReal(m_pairs[at++].second);
                    loop.vertices.push_back({xy[0], xy[1], bulge});
                }
                if (!ok)
                    break;
            } else {
                double edges = 0.0;
                if (!Read(at, {93}, &edges))
                    break;
                loop.kind = odaEntityKind::Boundary;
                bool ok = true;
                for (long k = 0; k < CountWithin(edges, long(m_pairs.size())) && ok; ++k)
                    ok = Edge(at, loop.values);
                if (!ok)
                    break;
            }
            odaEntity& e = NewOwn(loop.kind);
            e.closed = loop.closed;
            e.values = std::move(loop.values);
            e.vertices = std::move(loop.vertices);
            ++made;
        }
        if (made > 0 && std::find(ignored.begin(), ignored.end(), "HATCH pattern") == ignored.end())
            ignored.emplace_back("HATCH pattern");
        return made > 0;
    }

    bool Edge(size_t& at, std::pmr::vector<double>& out) const
    {
        double type = 0.0;
        if (!Read(at, {72}, &type))
            return false;
        double v[9];
        // Kinds 1 to 4; any other value (also one beyond int, or not a number) is no edge.
        switch (type >= 1.0 && type <= 4.0 ? int(type) : 0) {
        case 1:
            if (!Read(at, {10, 20, 11, 21}, v))
                return false;
            out.insert(out.end(), {1.0, v[0], v[1], v[2], v[3]});
            return true;
        case 2:
            if (!Read(at, {10, 20, 40, 50, 51, 73}, v))
                return false;
            out.insert(out.end(), {2.0, v[0], v[1], v[2], v[3], v[4], v[5]});
            return true;
        case 3:
            if (!Read(at, {10, 20, 11, 21, 40, 50, 51, 73}, v))
                return false;
            out.insert(out.end(), {3.0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
            return true;
        case 4: {
            double head[5]; // degree, rational, periodic, knots, control points
            if (!Read(at, {94, 73, 74, 95, 96}, head))
                return false;
            const size_t knots = size_t(std::clamp(head[3], 0.0, double(m_pairs.size())));
            const size_t points = size_t(std::clamp(head[4], 0.0, double(m_pairs.size())));
            out.insert(out.end(), {4.0, head[0], double(knots), double(points)});
            for (size_t k = 0; k < knots; ++k) {
                double knot = 0.0;
                if (!Read(at, {40}, &knot))
                    return false;
                out.push_back(knot);
            }
            for (size_t k = 0; k < points; ++k) {
                double xy[2];
                if (!Read(at, {10, 20}, xy))
                    return false;
                double w = 1.0;
                if (at < m_pairs.size() && m_pairs[at].first == 42)
                    w = ToReal(m_pairs[at++].second);
                out.insert(out.end(), {xy[0], xy[1], w});
            }
            return true;
        }
        default:
            return false;
        }
    }

    // A helix is a spline through its turns (its AcDbSpline part), projected onto the plane.
    bool Helix()
    {
        const size_t end = FindMarker("AcDbHelix");
        odaEntity& e = NewOwn(odaEntityKind::Spline);
        e.normal = {};
        for (size_t i = 0; i < end; ++i) {
            const auto& [code, value] = m_pairs[i];
            if (code == 71)
                e.degree = std::clamp(std::atoi(value.c_str()), 1, 64);
            else if (code == 40)
                e.knots.push_back(ToReal(value));
            else if (code == 10)
                e.vertices.push_back({ToReal(value), 0.0, 1.0});
            else if (code == 20 && !e.vertices.empty())
                e.vertices.back().y = ToReal(value);
            else if (code == 41 && !e.vertices.empty())
                e.vertices.back().bulge = ToReal(value);
            else if (code == 11)
                e.fitPoints.push_back({ToReal(value), 0.0});
            else if (code == 21 && !e.fitPoints.empty())
                e.fitPoints.back().y = ToReal(value);
        }
        if (!e.vertices.empty())
            e.fitPoints.clear();
        return true;
    }

    // A table is a reference of its block (code 2) at its insertion point.
    bool Table()
    {
        const size_t from = FindMarker("AcDbBlockReference");
        const size_t name = Find(2, from < m_pairs.size() ? from : 0);
        if (name >= m_pairs.size())
            return false;
        size_t at = name;
        double xy[2] = {0.0, 0.0};
        if (!Read(at, {10, 20}, xy))
            at = name;
        odaEntity& e = NewOwn(odaEntityKind::Insert);
        e.name = Name(m_pairs[name].second);
        e.values.assign({xy[0], xy[1], 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0});
        return true;
    }

    // The first pair of `code` in [from, to), `to` when there is none.
    size_t FindIn(int code, size_t from, size_t to) const
    {
        while (from < to && m_pairs[from].first != code)
            ++from;
        return from;
    }
    double RealIn(int code, size_t from, size_t to, double fallback) const
    {
        const size_t at = FindIn(code, from, to);
        return at < to ? ToReal(m_pairs[at].second) : fallback;
    }
    int IntIn(int code, size_t from, size_t to, int fallback) const
    {
        const size_t at = FindIn(code, from, to);
        return at < to ? std::atoi(m_pairs[at].second.c_str()) : fallback;
    }
    // The point of codes `code` and `code` + 10 at `at` (the x pair).
    odaPoint2 PointAt(size_t at, size_t to) const
    {
        const int code = m_pairs[at].first;
        odaPoint2 p{ToReal(m_pairs[at].second), 0.0};
        if (at + 1 < to && m_pairs[at + 1].first == code + 10)
            p.y = ToReal(m_pairs[at + 1].second);
        return p;
    }
    std::string BlockOfRecord(const std::string& handle) const
    {
        auto it = m_blockRecords.find(handle);
        return it != m_blockRecords.end() ? it->second : std::string();
    }

    // A multileader: its content (from the context data: a block reference or a text) and its leaders (the
    // context's leader sections, each with its lines), drawn as its leader type and landing say.
    bool Multileader()
    {
        const size_t size = m_pairs.size();
        const size_t context = FindIn(300, 0, size);
        if (context >= size)
            return false;
        size_t contextEnd = context + 1;
        while (contextEnd < size && !(m_pairs[contextEnd].first == 301 && m_pairs[contextEnd].second == "}"))
            ++contextEnd;
        const size_t head = FindIn(302, context, contextEnd); // the content, before the first leader
        odaMultileader m;
        m.arrowSize = RealIn(140, context, head, RealIn(42, contextEnd, size, 0.0));
        const size_t text = FindIn(290, context, head);
        if (text < head && std::atoi(m_pairs[text].second.c_str()) == 1) {
            const size_t content = FindIn(304, text, head);
            if (content < head) {
                m.hasText = true;
                m.text = Unescaped(Name(m_pairs[content].second));
                m.textHeight = RealIn(41, context, head, 0.0);
                const size_t at = FindIn(12, content, head), direction = FindIn(13, content, head);
                if (at < head)
                    m.textAt = PointAt(at, head);
                m.textAngle = RealIn(42, content, head, 0.0);
                if (direction < head) {
                    const odaPoint2 d = PointAt(direction, head);
                    if (d.x != 0.0 || d.y != 0.0)
                        m.textAngle = std::atan2(d.y, d.x);
                }
                m.lineSpacing = RealIn(45, content, head, 1.0);
                m.attachmentPoint = IntIn(171, content, head, 1);
            }
        }
        const size_t block = FindIn(296, context, head);
        if (block < head && std::atoi(m_pairs[block].second.c_str()) == 1) {
            const size_t record = FindIn(341, block, head);
            if (record < head) {
                m.block = BlockOfRecord(m_pairs[record].second);
                m.hasBlock = !m.block.empty();
                const size_t at = FindIn(15, record, head), scale = FindIn(16, record, head);
                if (at < head)
                    m.blockAt = PointAt(at, head);
                if (scale < head) {
                    const odaPoint2 s = PointAt(scale, head);
                    m.blockScaleX = s.x, m.blockScaleY = s.y;
                }
                m.blockRotation = RealIn(46, record, head, 0.0);
            }
        }
        ReadLeaders(head, contextEnd, m.leaders);
        m.leaderType = IntIn(170, contextEnd, size, 1);
        m.dogleg = IntIn(291, contextEnd, size, 1) != 0;
        m.attachment = IntIn(271, contextEnd, size, 0);
        const size_t arrow = FindIn(342, contextEnd, size);
        if (arrow < size)
            m.arrowBlock = BlockOfRecord(m_pairs[arrow].second);

        bool filled = false;
        std::vector<odaEntity> drawn = odaMultileaderEntities(m, Name(Value(8, "0")), m_resource, filled);
        if (drawn.empty())
            return false;
        m_current = nullptr;
        std::vector<odaEntity>& list = m_block ? m_block->entities : m_drawing.model;
        for (odaEntity& e : drawn)
            list.push_back(std::move(e));
        if (filled)
            Ignored("MULTILEADER arrowhead");
        return true;
    }

    // The leader sections ("302 LEADER{" to "303 }") of [from, to), each with its lines ("304 LEADER_LINE{" to
    // "305 }").
    void ReadLeaders(size_t from, size_t to, std::vector<odaMultileader::Leader>& leaders) const
    {
        odaMultileader::Leader* leader = nullptr;
        std::vector<odaPoint2>* line = nullptr;
        for (size_t i = from; i < to; ++i) {
            const auto& [code, value] = m_pairs[i];
            if (code == 302) {
                leader = &leaders.emplace_back();
                line = nullptr;
            } else if (!leader) {
                continue;
            } else if (code == 303) {
                leader = nullptr, line = nullptr;
            } else if (code == 304) {
                line = &leader->lines.emplace_back();
            } else if (code == 305) {
                line = nullptr;
            } else if (line) {
                if (code == 10)
                    line->push_back(PointAt(i, to));
            } else if (code == 10) {
                leader->lastPoint = PointAt(i, to);
                leader->hasLastPoint = true;
            } else if (code == 11) {
                leader->doglegVector = PointAt(i, to);
            } else if (code == 40) {
                leader->doglegLength = ToReal(value);
            } else if (code == 271) {
                leader->attachment = std::atoi(value.c_str());
            }
        }
    }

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
    // Values to replace before the parser sees them: real values that are not finite numbers, and lines longer
    // than the parser's line (it stops reading at such a line without ever reaching the end of the text).
    struct Edit
    {
        size_t offset = 0;
        size_t length = 0;
        bool cut = false; // cut to kLongestValue characters; else replaced by kOutOfRange
    };
    std::vector<Edit> edits;
    int longLines = 0;
    size_t modelEntities = 0; // records of the entities section that dxflib reads (at most the entities made)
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

} // namespace

bool odaDxfIsFiniteNumberSlow(std::string_view v)
{
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    if (v.empty())
        return false;
    double d = 0.0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    return r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(d);
}

bool odaDxfIsFiniteNumber(std::string_view v)
{
    // the common form, an optional sign, digits and at most one point and no exponent, is a finite number when
    // it has a digit and is short enough not to reach beyond the largest double; anything else is converted
    size_t i = !v.empty() && (v.front() == '+' || v.front() == '-') ? 1 : 0;
    if (v.size() > 300 || i == v.size())
        return odaDxfIsFiniteNumberSlow(v);
    bool digit = false, point = false;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return odaDxfIsFiniteNumberSlow(v);
    }
    return digit || odaDxfIsFiniteNumberSlow(v);
}

namespace {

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

// The offset of the first line break at or after `from` (npos when there is none): the short lines of group codes
// and values are walked byte by byte, a long line is searched for as a whole.
size_t LineEnd(std::string_view text, size_t from)
{
    const size_t shortEnd = std::min(text.size(), from + 32);
    for (size_t i = from; i < shortEnd; ++i)
        if (text[i] == '\n')
            return i;
    return shortEnd < text.size() ? text.find('\n', shortEnd) : std::string_view::npos;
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
        const size_t eol = LineEnd(text, pos);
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
        if (IsRealCode(code) && !odaDxfIsFiniteNumber(value)) {
            scan.edits.push_back({size_t(valueLine.data() - text.data()), valueLine.size(), false});
        } else if (valueLine.size() > kLongestValue) {
            scan.edits.push_back({size_t(valueLine.data() - text.data()), valueLine.size(), true});
            ++scan.longLines;
        }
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
            if (inEntities && IsDxflibEntity(value))
                ++scan.modelEntities;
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

// The text as a stream without a copy.
class TextBuffer : public std::streambuf
{
public:
    explicit TextBuffer(std::string_view text)
    {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

// dxflib reads the text pair by pair; the collector sees each pair just before dxflib does (the value without its
// line end, as dxflib takes it), both walking the same lines in step.
void FeedPairs(std::string_view text, DL_Dxf& dxf, Collector& collector)
{
    TextBuffer buffer(text);
    std::istream stream(&buffer);
    size_t pos = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= text.size())
            return false;
        size_t eol = LineEnd(text, pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        line = text.substr(pos, eol - pos);
        pos = eol + 1;
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    };
    std::string_view codeLine, valueLine;
    for (;;) {
        int code = 0;
        if (nextLine(codeLine) && nextLine(valueLine) && ParseCode(codeLine, code) && code >= 0) {
            collector.Pair(unsigned(code), valueLine.substr(0, DL_DXF_MAXLINE - 1));
        }
        if (!dxf.readDxfGroups(stream, &collector))
            break;
    }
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
    // which the drawing reports and skips with its entity. Lines longer than dxflib's are cut (and reported).
    std::string marked;
    if (!scan.edits.empty()) {
        marked.reserve(text.size() + scan.edits.size() * 8);
        size_t from = 0;
        const size_t kept = repaired.empty() ? text.size() : scan.lastEntityStart;
        for (const Scan::Edit& edit : scan.edits) {
            if (edit.offset + edit.length > kept)
                break;
            marked.append(text.substr(from, edit.offset - from));
            if (edit.cut)
                marked.append(text.substr(edit.offset, kLongestValue));
            else
                marked.append(kOutOfRange);
            from = edit.offset + edit.length;
        }
        marked.append(text.substr(from));
        text = marked;
    }
    if (scan.longLines > 0)
        host.AddReport(1, "Lines too long", std::to_string(scan.longLines) + " lines",
                       "cut to " + std::to_string(kLongestValue) + " characters", "");
    const bool decode = !scan.version.empty() && scan.version < "AC1021";
    Collector collector(drawing, resource,
                        decode ? CodecOf(scan.codePage.empty() ? "ANSI_1252" : scan.codePage) : QByteArray());
    collector.dimensionBlocks = scan.dimensionBlocks;
    drawing.model.reserve(drawing.model.size() + scan.modelEntities);
    collector.layerTrueColours = &scan.layerTrueColours;
    try {
        DL_Dxf dxf;
        std::istringstream none;
        dxf.in(none, &collector); // resets the parser for a new drawing
        FeedPairs(text, dxf, collector);
        collector.Finish();
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(std::string("unreadable: ") + e.what());
    }
    for (const std::string& kind : collector.ignored)
        host.AddReport(0, kind + " ignored", {}, {}, {});
    for (const std::string& kind : collector.unmapped)
        host.AddReport(1, "Entity not imported", kind, "no mapping for this kind", "skipped");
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
