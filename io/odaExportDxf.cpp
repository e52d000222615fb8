/*
 * Exports the contours of a layer manager as DXF text and writes it to disk in one replacing step.
 * The export function gathers one contour group per layer, then a Writer collects the tables,
 * blocks, entities and objects in memory, numbering handles as it goes. The header is built last
 * in a second Writer, because it states the extents and the next free handle, and is then put in
 * front. The version code decides the form: AC1009 gets plain records without handles, while later
 * codes get handles, owners and subclass markers.
 */
#include "io/odaExportDxf.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/dwg/odaAci.h"
#include "util/utColour.h"
#include "util/utMessageSink.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTimeZone>

#include <cerrno>
#include <cfloat>
#include <cstring>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

// The Julian date of 1 January 1970, 00:00 UTC; the half is there because Julian days begin at
// noon.
constexpr double kJulianUnixEpoch = 2440587.5;

// Writes the shortest text that reads back as the same double, with a point whatever the locale. A
// whole number gets a decimal part, so 2 becomes "2.0"; text with an exponent, and "inf" or "nan"
// (caught by the n), is left alone.
std::string Number(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

// Milliseconds since 1970 become days: noon UTC on 1 January 1970 is 43200000 ms, or 0.5 day,
// giving 2440588.0.
double JulianDate(const QDateTime& t)
{
    return kJulianUnixEpoch + double(t.toMSecsSinceEpoch()) / 86400000.0;
}

// The Julian form of a wall-clock moment, as the header's local dates hold it.
double LocalJulian(const QDateTime& t)
{
    // The local clock reading is relabelled as UTC so that JulianDate applies no offset. At UTC+2,
    // 10:00 UTC is thus stored as 12:00.
    const QDateTime local = t.toLocalTime();
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return JulianDate(asUtc);
}

// One exported layer. Layers with the same name stay separate entries here and share a single
// record in the layer table.
struct LayerOut
{
    QString name;
    COLORREF colour = 0;
    std::unique_ptr<vdContourGroup> group;
};

// Collects group code and value pairs, each on its own line, and hands out the handles. The three
// flags are fixed by the version code at construction, so the body and header Writers must be
// given the same code.
class Writer
{
public:
    // The codes compare correctly as text because they all are "AC" with four digits: "AC1015" is
    // below "AC1018", so it gets no true colour, and "AC1021" turns on UTF-8.
    Writer(const QString& code) : m_code(code), m_modern(code != QLatin1String("AC1009")),
        m_trueColour(code >= QLatin1String("AC1018")), m_utf8(code >= QLatin1String("AC1021"))
    {
        // Below AC1021 the header declares ANSI_1252, so names have to be encoded to match.
        if (!m_utf8)
            m_encoder = QStringEncoder("windows-1252");
    }

    std::string out;

    void Pair(int code, const std::string& value)
    {
        out += std::to_string(code);
        out += '\n';
        out += value;
        out += '\n';
    }
    void Pair(int code, const char* value) { Pair(code, std::string(value)); }
    void Int(int code, long long v) { Pair(code, std::to_string(v)); }
    void Real(int code, double v) { Pair(code, Number(v)); }
    void Text(int code, const QString& s)
    {
        if (m_utf8) {
            Pair(code, s.toStdString());
            return;
        }
        QByteArray b = m_encoder.encode(s);
        Pair(code, b.toStdString());
    }
    // Each call uses up a number, so the order of calls decides the handles; the first is "20",
    // the hexadecimal form of the starting value.
    std::string Handle() { return QByteArray::number(qulonglong(m_nextHandle++), 16).toUpper().toStdString(); }
    // In the AC1009 form this writes nothing and uses up no number.
    void HandlePair(int code = 5)
    {
        if (m_modern)
            Pair(code, Handle());
    }
    bool Modern() const { return m_modern; }
    bool TrueColour() const { return m_trueColour; }
    unsigned long long NextHandle() const { return m_nextHandle; }

private:
    QString m_code;
    bool m_modern;
    bool m_trueColour;
    bool m_utf8;
    QStringEncoder m_encoder;
    unsigned long long m_nextHandle = 0x20;
};

// Black and white both map to index 7, which programs show as black or white depending on the
// background.
int AciOf(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if ((r == 0 && g == 0 && b == 0) || (r == 255 && g == 255 && b == 255))
        return 7;
    return odaRgbToAci(r, g, b);
}

// The caller must pass the number of records it will really write. tableHandle is set only in the
// modern form and is reused from table to table, so a table's records have to be written before
// the next head overwrites it.
void WriteTableHead(Writer& w, const char* name, int count, std::string& tableHandle)
{
    w.Pair(0, "TABLE");
    w.Pair(2, name);
    if (w.Modern()) {
        tableHandle = w.Handle();
        w.Pair(5, tableHandle);
        w.Pair(330, "0");
        w.Pair(100, "AcDbSymbolTable");
    }
    w.Int(70, count);
}

// The start of a table record: its type and, from 2000, its handle, owner and subclass markers.
void WriteRecordHead(Writer& w, const char* type, const std::string& table, const char* subclass)
{
    w.Pair(0, type);
    if (w.Modern()) {
        w.HandlePair();
        w.Pair(330, table);
        w.Pair(100, "AcDbSymbolTableRecord");
        w.Pair(100, subclass);
    }
}

void odaAddLinetype(Writer& w, const std::string& table, const char* name, const char* description)
{
    WriteRecordHead(w, "LTYPE", table, "AcDbLinetypeTableRecord");
    w.Pair(2, name);
    w.Int(70, 0);
    w.Pair(3, description);
    // No dash elements (73) and a pattern length of zero (40) describe an unbroken line.
    w.Int(72, 65);
    w.Int(73, 0);
    w.Real(40, 0.0);
}

void odaAddLayerRecord(Writer& w, const std::string& table, const QString& name, COLORREF colour)
{
    WriteRecordHead(w, "LAYER", table, "AcDbLayerTableRecord");
    w.Text(2, name);
    w.Int(70, 0);
    w.Int(62, AciOf(colour));
    // COLORREF keeps red in its low byte while DXF wants it in the high one, so the value is
    // rebuilt: red 255, green 128, blue 0 gives 16711680 + 32768 = 16744448. The index under 62 is
    // still written for readers that ignore 420.
    if (w.TrueColour())
        w.Int(420, (long long)(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour));
    w.Pair(6, "CONTINUOUS");
}

// One polyline per contour: a vertex at every span's start, arcs carrying their bulge.
int odaWriteContourGroup(Writer& w, const QString& layer, const vdContourGroup& group, const std::string& owner)
{
    int written = 0;
    for (POSITION gp = group.GetHeadPosition(); gp;) {
        const vdContour* contour = vdContourGroup::GetNext(gp);
        // Null, empty and single-point contours give no polyline and are not counted in the
        // result.
        if (!contour || contour->IsEmpty() || contour->IsSinglePoint())
            continue;
        struct V
        {
            double x, y, bulge;
        };
        std::vector<V> vertices;
        for (POSITION sp = contour->GetHeadPosition(); sp;) {
            const vdSpan* span = vdContour::GetNext(sp);
            // A DXF bulge belongs to the vertex where the arc starts and is the tangent of a
            // quarter of its angle: 1 for a half circle, 0 for a straight line.
            double bulge = 0.0;
            if (span->IsArcType())
                bulge = static_cast<const vdArcSpan*>(span)->Bulge();
            vertices.push_back({span->StartPoint3D().x, span->StartPoint3D().y, bulge});
        }
        const bool closed = contour->IsClosed();
        // No span starts at the end of an open contour, so that point is added by hand. A closed
        // one returns through flag 70 instead: a square has four vertices, and so has an open path
        // of three lines.
        if (!closed) {
            const gePoint2 end = contour->EndPoint2D();
            vertices.push_back({end.x, end.y, 0.0});
        }
        ++written;
        // The modern form holds all vertices in one entity, preceded by their count. The older
        // form needs a separate VERTEX for each one and a SEQEND to finish, announced by 66 = 1;
        // it has no use for the owner handle.
        if (w.Modern()) {
            w.Pair(0, "LWPOLYLINE");
            w.HandlePair();
            w.Pair(330, owner);
            w.Pair(100, "AcDbEntity");
            w.Text(8, layer);
            w.Pair(100, "AcDbPolyline");
            w.Int(90, (long long)vertices.size());
            w.Int(70, closed ? 1 : 0);
            for (const V& v : vertices) {
                w.Real(10, v.x);
                w.Real(20, v.y);
                // A missing 42 means a bulge of zero, so straight segments leave it out.
                if (v.bulge != 0.0)
                    w.Real(42, v.bulge);
            }
        } else {
            w.Pair(0, "POLYLINE");
            w.Text(8, layer);
            w.Int(66, 1);
            w.Real(10, 0.0);
            w.Real(20, 0.0);
            w.Real(30, 0.0);
            w.Int(70, closed ? 1 : 0);
            for (const V& v : vertices) {
                w.Pair(0, "VERTEX");
                w.Text(8, layer);
                w.Real(10, v.x);
                w.Real(20, v.y);
                w.Real(30, 0.0);
                if (v.bulge != 0.0)
                    w.Real(42, v.bulge);
            }
            w.Pair(0, "SEQEND");
            w.Text(8, layer);
        }
    }
    return written;
}

// The tables: viewport, linetypes (with "Continuous2"), layers, text style, views, coordinate systems,
// applications, dimension style and, from 2000, the block records. Returns the model space's record handle.
std::string WriteTables(Writer& w, const std::vector<LayerOut>& outputs)
{
    // Holds the handle of the table being written; it stays empty in the AC1009 form, where
    // WriteRecordHead does not use it.
    std::string table;
    WriteTableHead(w, "VPORT", 1, table);
    WriteRecordHead(w, "VPORT", table, "AcDbViewportTableRecord");
    w.Pair(2, "*ACTIVE");
    w.Int(70, 0);
    const std::pair<int, double> viewport[] = {{10, 0.0}, {20, 0.0}, {11, 1.0}, {21, 1.0}, {12, 0.0}, {22, 0.0},
                                               {13, 0.0}, {23, 0.0}, {14, 1.0}, {24, 1.0}, {15, 0.0}, {25, 0.0},
                                               {16, 0.0}, {26, 0.0}, {36, 1.0}, {17, 0.0}, {27, 0.0}, {37, 0.0},
                                               {40, 100.0}, {41, 1.5}, {42, 50.0}, {43, 0.0}, {44, 0.0},
                                               {50, 0.0}, {51, 0.0}};
    for (const auto& [groupCode, value] : viewport)
        w.Real(groupCode, value);
    for (const auto& [groupCode, value] : {std::pair{71, 0}, {72, 100}, {73, 1}, {74, 3}, {75, 0}, {76, 0},
                                           {77, 0}, {78, 0}})
        w.Int(groupCode, value);
    w.Pair(0, "ENDTAB");

    // The count has to follow the branch below: ByBlock and ByLayer are written only in the modern
    // form, which makes four records instead of two.
    WriteTableHead(w, "LTYPE", w.Modern() ? 4 : 2, table);
    if (w.Modern()) {
        odaAddLinetype(w, table, "ByBlock", "");
        odaAddLinetype(w, table, "ByLayer", "");
    }
    odaAddLinetype(w, table, "CONTINUOUS", "Solid line");
    odaAddLinetype(w, table, "Continuous2", "Solid Line");
    w.Pair(0, "ENDTAB");

    // The distinct names are gathered first because the head needs the count before any record.
    // Layer "0" is left out since it is always written separately: layers A, B, A and 0 leave A
    // and B, so the count is 3.
    QStringList names;
    for (const LayerOut& out : outputs)
        if (!names.contains(out.name) && out.name != QLatin1String("0"))
            names.append(out.name); // an existing record of the name is used unchanged
    WriteTableHead(w, "LAYER", int(names.size()) + 1, table);
    odaAddLayerRecord(w, table, QStringLiteral("0"), RGB(255, 255, 255));
    // removeOne succeeds only the first time a name comes up, so each name gets one record, with
    // the colour of the first layer that bears it.
    for (const LayerOut& out : outputs)
        if (names.removeOne(out.name))
            odaAddLayerRecord(w, table, out.name, out.colour);
    w.Pair(0, "ENDTAB");

    WriteTableHead(w, "STYLE", 1, table);
    WriteRecordHead(w, "STYLE", table, "AcDbTextStyleTableRecord");
    w.Pair(2, "STANDARD");
    w.Int(70, 0);
    w.Real(40, 0.0);
    w.Real(41, 1.0);
    w.Real(50, 0.0);
    w.Int(71, 0);
    w.Real(42, 2.5);
    w.Pair(3, "txt");
    w.Pair(4, "");
    w.Pair(0, "ENDTAB");

    for (const char* empty : {"VIEW", "UCS"}) {
        WriteTableHead(w, empty, 0, table);
        w.Pair(0, "ENDTAB");
    }

    WriteTableHead(w, "APPID", 1, table);
    WriteRecordHead(w, "APPID", table, "AcDbRegAppTableRecord");
    w.Pair(2, "ACAD");
    w.Int(70, 0);
    w.Pair(0, "ENDTAB");

    WriteTableHead(w, "DIMSTYLE", 1, table);
    if (w.Modern())
        w.Pair(100, "AcDbDimStyleTable");
    // Written by hand instead of through WriteRecordHead, which would put the handle under 5.
    w.Pair(0, "DIMSTYLE");
    if (w.Modern()) {
        w.HandlePair(105); // dimension styles carry their handle under 105
        w.Pair(330, table);
        w.Pair(100, "AcDbSymbolTableRecord");
        w.Pair(100, "AcDbDimStyleTableRecord");
    }
    w.Pair(2, "STANDARD");
    w.Int(70, 0);
    w.Pair(0, "ENDTAB");

    // Stays "0" in the AC1009 form, which has no block records and whose polylines write no owner.
    std::string modelRecord = "0";
    if (w.Modern()) {
        WriteTableHead(w, "BLOCK_RECORD", 2, table);
        // Model space must come first and nothing else may take a handle inside this loop:
        // WriteBlocks finds the paper space record by adding one to the model space handle.
        for (const char* name : {"*Model_Space", "*Paper_Space"}) {
            w.Pair(0, "BLOCK_RECORD");
            const std::string handle = w.Handle();
            if (modelRecord == "0")
                modelRecord = handle;
            w.Pair(5, handle);
            w.Pair(330, table);
            w.Pair(100, "AcDbSymbolTableRecord");
            w.Pair(100, "AcDbBlockTableRecord");
            w.Pair(2, name);
        }
        w.Pair(0, "ENDTAB");
    }
    return modelRecord;
}

// The definitions of model and paper space, whose block records follow the model space's.
void WriteBlocks(Writer& w, const std::string& modelRecord)
{
    w.Pair(0, "SECTION");
    w.Pair(2, "BLOCKS");
    // The handle is hexadecimal text, so it is parsed in base 16 before adding one. With a single
    // layer besides "0", model space has "33" and paper space "34".
    const unsigned long long model = std::stoull(modelRecord, nullptr, 16);
    for (const auto& [name, record] : {std::pair{"*Model_Space", model}, std::pair{"*Paper_Space", model + 1}}) {
        const std::string owner = QByteArray::number(record, 16).toUpper().toStdString();
        // The second character tells the two names apart, "*P" from "*M"; 67 = 1 then marks the
        // entity as lying in paper space.
        const bool paper = name[1] == 'P';
        // BLOCK and ENDBLK share this beginning, but each call takes a handle of its own, while
        // the owner stays the block record.
        auto head = [&](const char* type, const char* subclass) {
            w.Pair(0, type);
            w.HandlePair();
            w.Pair(330, owner);
            w.Pair(100, "AcDbEntity");
            if (paper)
                w.Int(67, 1);
            w.Pair(8, "0");
            w.Pair(100, subclass);
        };
        head("BLOCK", "AcDbBlockBegin");
        w.Pair(2, name);
        w.Int(70, 0);
        w.Real(10, 0.0);
        w.Real(20, 0.0);
        w.Real(30, 0.0);
        w.Pair(3, name);
        w.Pair(1, "");
        head("ENDBLK", "AcDbBlockEnd");
    }
    w.Pair(0, "ENDSEC");
}

// The root dictionary with its group dictionary.
void WriteObjects(Writer& w)
{
    w.Pair(0, "SECTION");
    w.Pair(2, "OBJECTS");
    // Both handles are taken before anything is written because the root dictionary refers to the
    // group dictionary that follows it.
    const std::string root = w.Handle(), groups = w.Handle();
    w.Pair(0, "DICTIONARY");
    w.Pair(5, root);
    w.Pair(330, "0");
    w.Pair(100, "AcDbDictionary");
    w.Int(281, 1);
    w.Pair(3, "ACAD_GROUP");
    w.Pair(350, groups);
    w.Pair(0, "DICTIONARY");
    w.Pair(5, groups);
    w.Pair(330, root);
    w.Pair(100, "AcDbDictionary");
    w.Int(281, 1);
    w.Pair(0, "ENDSEC");
}

// The creation date, 19 March 2009 at noon local time, with its universal time from 2000 on; the update date,
// now. (The "Continuous2" linetype that goes with them is in the linetype table.)
void odaSetDrawingDates(Writer& w)
{
    // Local noon gives 2454910.0 in every time zone, while the universal value shifts with the
    // zone: at UTC+1 it is about 2454909.9583.
    const QDateTime created(QDate(2009, 3, 19), QTime(12, 0), Qt::LocalTime);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    w.Pair(9, "$TDCREATE");
    w.Real(40, LocalJulian(created));
    if (w.Modern()) {
        w.Pair(9, "$TDUCREATE");
        w.Real(40, JulianDate(created.toUTC()));
    }
    w.Pair(9, "$TDUPDATE");
    w.Real(40, LocalJulian(now));
    if (w.Modern()) {
        w.Pair(9, "$TDUUPDATE");
        w.Real(40, JulianDate(now));
    }
}

// Takes no handle itself, so it can be written after the body with a separate Writer. handseed
// must lie above every handle used in the body.
void WriteHeader(Writer& w, const QString& code, bool inch, const geBox2& box, unsigned long long handseed)
{
    w.Pair(999, "File was created by Korvane Software");
    w.Pair(0, "SECTION");
    w.Pair(2, "HEADER");
    w.Pair(9, "$ACADVER");
    w.Pair(1, code.toStdString());
    // The same limit as the Writer's switch to UTF-8; the two must change together, or names would
    // be read in the wrong encoding.
    if (code < QLatin1String("AC1021")) {
        w.Pair(9, "$DWGCODEPAGE");
        w.Pair(3, "ANSI_1252");
    }
    if (w.Modern()) {
        w.Pair(9, "$HANDSEED");
        w.Pair(5, QByteArray::number(handseed, 16).toUpper().toStdString());
    }
    w.Pair(9, "$EXTMIN");
    w.Real(10, box.MinX());
    w.Real(20, box.MinY());
    w.Real(30, 0.0);
    w.Pair(9, "$EXTMAX");
    w.Real(10, box.MaxX());
    w.Real(20, box.MaxY());
    w.Real(30, 0.0);
    if (w.Modern()) {
        // 0 stands for inches and 1 for metric. It only labels the drawing; the coordinates are
        // written unscaled.
        w.Pair(9, "$MEASUREMENT");
        w.Int(70, inch ? 0 : 1);
    }
    odaSetDrawingDates(w);
    w.Pair(0, "ENDSEC");
}

} // namespace

// The names are matched exactly, including case; any other text falls back to AC1009, the oldest
// form written here.
QString odaDxfVersionCode(const QString& v)
{
    if (v == QLatin1String("ACAD13"))
        return QStringLiteral("AC1012");
    if (v == QLatin1String("ACAD14"))
        return QStringLiteral("AC1014");
    if (v == QLatin1String("ACAD2000"))
        return QStringLiteral("AC1015");
    if (v == QLatin1String("ACAD2004"))
        return QStringLiteral("AC1018");
    if (v == QLatin1String("ACAD2007"))
        return QStringLiteral("AC1021");
    return QStringLiteral("AC1009");
}

// Returns true only once the file has been replaced. Unusable arguments return false with no
// message, while a DWG request or a file error also fills message, if given, and shows the text.
// The summary is filled on success alone.
bool odaExportDxf(const QString& path, double tolerance, const QString& versionText, bool writeDwg, bool selectedOnly,
                  const vcCadLayerManager* layers, bool inchUnits, odaExportSummary* summary, QString* message)
{
    // The negated comparison also refuses a tolerance that is not a number, which "tolerance <=
    // 0.0" would let through.
    if (path.isEmpty() || versionText.isEmpty() || !(tolerance > 0.0) || !layers)
        return false;
    if (writeDwg) {
        const QString text = QStringLiteral("Writing DWG files is not supported; export as DXF instead.");
        if (message)
            *message = text;
        utPlainMessageBox(text);
        return false;
    }
    const QString code = odaDxfVersionCode(versionText);
    // In the modern form the writer structure of 2000 is used under the codes of 13 and 14.
    const QString written = code;

    std::vector<LayerOut> outputs;
    geBox2 box;
    box.SetInvalid();
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        if (!layer)
            continue;
        // Hidden and locked layers are left out only when exporting the selection; a full export
        // includes them.
        if (selectedOnly && (!layer->IsVisible() || layer->IsLocked()))
            continue;
        std::vector<vcCadObject*> objects;
        const vcCadObjectList& list = layer->GetObjects();
        for (POSITION op = list.GetHeadPosition(); op;) {
            vcCadObject* obj = vcCadObjectList::GetNext(op);
            if (obj && (!selectedOnly || obj->IsSelected()))
                objects.push_back(obj);
        }
        // A layer with nothing to export gets neither an entry nor a record in the layer table.
        if (objects.empty())
            continue;
        LayerOut out;
        out.name = layer->GetName();
        out.colour = layer->GetColour();
        out.group = std::make_unique<vdContourGroup>(true);
        for (vcCadObject* obj : objects)
            obj->AddContourCopy(out.group.get(), tolerance, nullptr);
        out.group->Smash(tolerance, true);
        // Merged after Smash, so that the extents in the header are taken from the group in the
        // state in which it is written.
        out.group->MergeBoundingBox(box);
        outputs.push_back(std::move(out));
    }

    // the body first, so that the header can give the next free handle
    Writer w(written);
    w.Pair(0, "SECTION");
    w.Pair(2, "TABLES");
    const std::string modelRecord = WriteTables(w, outputs);
    w.Pair(0, "ENDSEC");
    if (w.Modern())
        WriteBlocks(w, modelRecord);
    w.Pair(0, "SECTION");
    w.Pair(2, "ENTITIES");
    int polylines = 0;
    QStringList recordNames;
    // Uses the same outputs as WriteTables, so every polyline names a layer that has a record.
    // recordNames keeps each name once for the summary, and lists "0" only if such a layer was
    // exported.
    for (const LayerOut& out : outputs) {
        polylines += odaWriteContourGroup(w, out.name, *out.group, modelRecord);
        if (!recordNames.contains(out.name))
            recordNames.append(out.name);
    }
    w.Pair(0, "ENDSEC");
    if (w.Modern())
        WriteObjects(w);
    w.Pair(0, "EOF");
    // NextHandle is read only now, after WriteObjects has taken the last handles; read earlier, it
    // could give a number already in use.
    Writer head(written);
    WriteHeader(head, code, inchUnits, box, w.NextHandle());
    w.out.insert(0, head.out);

    // written beside the target and renamed over it only when complete: a failure leaves the old file
    QSaveFile file(path);
    QString failure;
    // the system's reason where Qt has none to give ("File too large", "No space left on device")
    auto reason = [&file] {
        const int code = errno;
        return code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file.errorString();
    };
    // Cleared so that an error number left by some earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    // A short write counts as a failure, and the flush pushes buffered data out so that a full
    // disk can show up before the commit.
    if (!file.open(QIODevice::WriteOnly)) {
        failure = file.errorString();
    } else if (file.write(w.out.data(), qint64(w.out.size())) != qint64(w.out.size()) || !file.flush()) {
        // The reason is fetched before cancelWriting, whose own system calls could change errno.
        failure = reason();
        file.cancelWriting();
    } else if (!file.commit()) {
        failure = reason();
    }
    // failure stays null as long as each step succeeds, so it serves as the error flag as well as
    // the text.
    if (!failure.isNull()) {
        const QString text = QStringLiteral("\n\nError: %1 (%2)").arg(failure, path);
        if (message)
            *message = text;
        utPlainMessageBox(text);
        return false;
    }
    if (summary) {
        summary->versionCode = code;
        summary->layers = recordNames;
        summary->polylines = polylines;
        summary->extMin[0] = box.MinX();
        summary->extMin[1] = box.MinY();
        summary->extMax[0] = box.MaxX();
        summary->extMax[1] = box.MaxY();
    }
    return true;
}
