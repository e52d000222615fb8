/*
 * Puts a C interface of small staged calls over the nesting engine. One static Library object
 * holds the whole session, and start and end calls raise and lower flags that decide which setters
 * are accepted. NNestOrder does the work: it asks the client for outlines, which arrive through
 * the NDwg calls by way of the receiving pointer, runs nxNest, groups equal sheets and reports
 * each group. During such a report the current pointer is set, and the NInq calls read from it.
 * The state has no lock, so calls must not overlap on different threads.
 */
#include "platform/nesting/nxNestLib.h"

#include "platform/nesting/nxEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int kMessageWarning = 1;
constexpr int kMessageFailure = 3;
constexpr int kProgressStart = 0;
constexpr int kProgressCopy = 1;
constexpr int kProgressDone = 3;

// The handle is unique within the list. The loops stay empty when the part is added and are filled
// by the geometry callback in NNestOrder.
struct PartInfo
{
    std::string handle;
    nxPart part;
};

struct SheetInfo
{
    std::string name;
    nxSheet sheet;
    // When false, the outline is asked for by name in NNestOrder.
    bool rectangle = true;
};

// One distinct sheet layout as the inquiry calls describe it.
struct Reported
{
    int firstSheet = 0; // from 0
    int repeats = 1;
    // Parallel to copies: copies[t] holds the placements of part types[t].
    std::vector<int> types;                       // part indices on it, in order of first copy
    std::vector<std::vector<nxPlacement>> copies; // per type
};

// NOpenNestLib and NCloseNestLib assign a fresh Library, so the initial values here are the
// defaults of a new session, and callbacks and parameters do not outlive a close.
struct Library
{
    bool open = false;
    bool settingCallbacks = false;
    NMessageCallback message = nullptr;
    NProgressCallback progress = nullptr;
    NGeometryCallback partGeometry = nullptr;
    NGeometryCallback sheetGeometry = nullptr;
    NSheetResultCallback sheetResult = nullptr;
    NOrderResultCallback orderResult = nullptr;
    bool inPartList = false;
    std::vector<PartInfo> parts;
    bool inParams = false;
    double resolution = 0.5;
    double radius = 0.0;
    double clearance = 0.0;
    bool partInPart = true;
    bool inOrder = false;
    std::vector<SheetInfo> sheets;
    bool nesting = false;

    // Geometry being received.
    std::vector<nxLoop>* receiving = nullptr;
    // The two flags nest: a loop can be started only while the profiles are open, and the profiles
    // cannot be ended while a loop is open.
    bool inProfiles = false;
    bool inLoop = false;
    nxLoop loop;

    // Results.
    nxLayout layout;
    // Points into a vector local to NNestOrder, so it is set only around the sheet result
    // callbacks and is null otherwise.
    const Reported* current = nullptr;
    int placedCount = 0;
    int wantedCount = 0;
};

Library& Lib()
{
    static Library lib;
    return lib;
}

// The search times and the trace hook live outside Library, so opening or closing a session leaves
// them as they are.
double g_seconds = 10.0;
double g_quietSeconds = 2.0;
nxTraceHook g_trace = nullptr;
void* g_traceUser = nullptr;

// Turns the arguments into trace values by type: strings are copied, floating-point numbers become
// double, and the rest become long long, so a direction of 'X' is recorded as 88. Without a hook
// it returns before building anything.
template <typename... A> void Trace(const char* call, A... args)
{
    if (!g_trace)
        return;
    std::vector<nxTraceValue> values;
    // A call without arguments expands the fold below to nothing and leaves this lambda unused.
    [[maybe_unused]] auto add = [&values](auto v) {
        using T = decltype(v);
        // A null string is recorded as an empty one, because std::string cannot be built from
        // null.
        if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
            values.emplace_back(std::string(v ? v : ""));
        else if constexpr (std::is_floating_point_v<T>)
            values.emplace_back(double(v));
        else
            values.emplace_back((long long)(v));
    };
    (add(args), ...);
    g_trace(g_traceUser, call, values);
}

void Message(int kind, const std::string& text)
{
    if (Lib().message)
        Lib().message(0, kind, 0, text.c_str());
}

// Cuts the name to 255 bytes and always ends it with a zero, so a non-null buffer must have room
// for NNameBufferSize bytes in the worst case.
void CopyName(char* buffer, const std::string& name)
{
    if (!buffer)
        return;
    const size_t n = std::min(name.size(), size_t(NNameBufferSize - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
}

// Compares placements position by position with exact coordinates, so the same copies listed in
// another order count as a different layout.
bool SameLayout(const std::vector<nxPlacement>& a, const std::vector<nxPlacement>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].part != b[i].part || a[i].x != b[i].x || a[i].y != b[i].y || a[i].orientation != b[i].orientation)
            return false;
    return true;
}

// The sheets of the layout, consecutive identical ones together.
std::vector<Reported> Group(const nxLayout& layout)
{
    std::vector<std::vector<nxPlacement>> perSheet(size_t(layout.SheetCount()));
    for (const nxPlacement& p : layout.placed)
        perSheet[size_t(p.sheet)].push_back(p);
    std::vector<Reported> out;
    for (int s = 0; s < layout.SheetCount(); ++s) {
        // Only the latest group is compared, which keeps the sheets of a group consecutive:
        // layouts A, A, B, A give three groups with repeats 2, 1, 1. The sheet specification must
        // match too, since equal placements can lie on different sheets.
        if (!out.empty() && layout.sheetSpec[size_t(s)] == layout.sheetSpec[size_t(out.back().firstSheet)] &&
            SameLayout(perSheet[size_t(s)], perSheet[size_t(out.back().firstSheet)])) {
            ++out.back().repeats;
            continue;
        }
        Reported r;
        r.firstSheet = s;
        for (const nxPlacement& p : perSheet[size_t(s)]) {
            // Placements of parts 2, 0, 2 give types {2, 0} with two copies and one copy.
            auto it = std::find(r.types.begin(), r.types.end(), p.part);
            if (it == r.types.end()) {
                r.types.push_back(p.part);
                r.copies.emplace_back();
                // push_back may have moved the vector's storage, so the iterator is taken afresh
                // before its index is used.
                it = r.types.end() - 1;
            }
            r.copies[size_t(it - r.types.begin())].push_back(p);
        }
        out.push_back(std::move(r));
    }
    return out;
}

bool Requested(bool inside)
{
    return Lib().open && inside;
}

} // namespace

// The values are read when NNestOrder builds its settings, so a change made during a search has no
// effect on that search.
void nxSetSearchTime(double seconds, double quietSeconds)
{
    g_seconds = seconds;
    g_quietSeconds = quietSeconds;
}

void nxSetCallTrace(nxTraceHook hook, void* user)
{
    g_trace = hook;
    g_traceUser = user;
}

extern "C" {

int NOpenNestLib(const char* tempFolder, int version, NMessageCallback message)
{
    Trace("NOpenNestLib", tempFolder, version);
    Library& lib = Lib();
    // A second open is refused and leaves the running session untouched.
    if (lib.open)
        return 0;
    lib = Library{};
    lib.open = true;
    lib.message = message;
    return 1;
}

int NStartSettingCallBacks(void)
{
    Trace("NStartSettingCallBacks");
    if (!Lib().open)
        return 0;
    Lib().settingCallbacks = true;
    return 1;
}

int NSetProgressFunctionCB(NProgressCallback callback)
{
    Trace("NSetProgressFunctionCB");
    if (!Requested(Lib().settingCallbacks))
        return 0;
    // Null is accepted and means no progress reports, and then no way to cancel a run. The part
    // geometry and sheet result callbacks differ: NNestOrder answers 0 when it needs one of them
    // and it is null.
    Lib().progress = callback;
    return 1;
}

int NSetNewPartGeomHandleCB(NGeometryCallback callback)
{
    Trace("NSetNewPartGeomHandleCB");
    if (!Requested(Lib().settingCallbacks))
        return 0;
    Lib().partGeometry = callback;
    return 1;
}

int NSetNewSheetGeomHandleCB(NGeometryCallback callback)
{
    Trace("NSetNewSheetGeomHandleCB");
    if (!Requested(Lib().settingCallbacks))
        return 0;
    Lib().sheetGeometry = callback;
    return 1;
}

int NSetNestedSheetResultCB(NSheetResultCallback callback)
{
    Trace("NSetNestedSheetResultCB");
    if (!Requested(Lib().settingCallbacks))
        return 0;
    Lib().sheetResult = callback;
    return 1;
}

int NSetNestedOrderResultCB(NOrderResultCallback callback)
{
    Trace("NSetNestedOrderResultCB");
    if (!Requested(Lib().settingCallbacks))
        return 0;
    Lib().orderResult = callback;
    return 1;
}

int NEndSettingCallBacks(void)
{
    Trace("NEndSettingCallBacks");
    if (!Requested(Lib().settingCallbacks))
        return 0;
    Lib().settingCallbacks = false;
    return 1;
}

int NStartNewPartList(void)
{
    Trace("NStartNewPartList");
    // Refused during a run because NNestOrder is walking this list and the receiving pointer
    // refers into it; clearing it from a callback would leave both dangling.
    if (!Lib().open || Lib().nesting)
        return 0;
    Lib().parts.clear();
    Lib().inPartList = true;
    return 1;
}

int NAddPartInfo(const char* handle, int quantity, int quantity2, int flag, double width, double height,
                 double rotationStep, int kind, int one, int two, int zero, int mirror)
{
    Trace("NAddPartInfo", handle, quantity, quantity2, flag, width, height, rotationStep, kind, one, two, zero, mirror);
    Library& lib = Lib();
    // A quantity of 0 is accepted. The second quantity, the width and height and the remaining
    // fixed arguments are only traced; the shape comes from the outline sent later.
    if (!Requested(lib.inPartList) || !handle || quantity < 0 || !std::isfinite(rotationStep))
        return 0;
    for (const PartInfo& p : lib.parts)
        if (p.handle == handle)
            return 0; // handles name the parts in the callbacks
    PartInfo p;
    p.handle = handle;
    p.part.quantity = quantity;
    p.part.rotationStep = rotationStep;
    p.part.mirror = mirror != 0;
    lib.parts.push_back(std::move(p));
    return 1;
}

int NEndNewPartList(void)
{
    Trace("NEndNewPartList");
    if (!Requested(Lib().inPartList))
        return 0;
    Lib().inPartList = false;
    return 1;
}

int NStartSetParams(void)
{
    Trace("NStartSetParams");
    // Starting a block resets no values: a parameter that is not set again keeps its earlier
    // value, or the default of the session.
    if (!Lib().open || Lib().nesting)
        return 0;
    Lib().inParams = true;
    return 1;
}

int NSetResolution(double resolution)
{
    Trace("NSetResolution", resolution);
    if (!Requested(Lib().inParams) || !std::isfinite(resolution) || resolution <= 0.0)
        return 0;
    Lib().resolution = resolution;
    return 1;
}

int NSetPartDistType(int type)
{
    Trace("NSetPartDistType", type);
    return Requested(Lib().inParams) && type == 0 ? 1 : 0;
}

// Despite the call's name the value is a radius; NNestOrder doubles it when it works out the
// spacing.
int NSetCutterDiameter(double radius)
{
    Trace("NSetCutterDiameter", radius);
    if (!Requested(Lib().inParams) || !std::isfinite(radius) || radius < 0.0)
        return 0;
    Lib().radius = radius;
    return 1;
}

int NSetClearance(double clearance)
{
    Trace("NSetClearance", clearance);
    if (!Requested(Lib().inParams) || !std::isfinite(clearance) || clearance < 0.0)
        return 0;
    Lib().clearance = clearance;
    return 1;
}

int NSetFitPartInPart(int partInPart, int partInPartOfCopies)
{
    Trace("NSetFitPartInPart", partInPart, partInPartOfCopies);
    if (!Requested(Lib().inParams))
        return 0;
    // Only the first flag reaches the engine; the one for copies is just traced.
    Lib().partInPart = partInPart != 0;
    return 1;
}

int NEndSetParam(void)
{
    Trace("NEndSetParam");
    if (!Requested(Lib().inParams))
        return 0;
    Lib().inParams = false;
    return 1;
}

int NStartNestOrder(void)
{
    Trace("NStartNestOrder");
    // The running order reads the sheet list and may be receiving an outline into it, so the list
    // cannot be cleared from a callback.
    if (!Lib().open || Lib().nesting)
        return 0;
    Lib().sheets.clear();
    Lib().inOrder = true;
    return 1;
}

int NAddSheetInfo(const char* name, int count, int one, int rectangle, double width, double height, int zero, double z1,
                  double z2, double z3, double z4, int corner, int direction, int kind, int one2, double borderGap,
                  int zero2, int zero3)
{
    Trace("NAddSheetInfo", name, count, one, rectangle, width, height, zero, z1, z2, z3, z4, corner, direction, kind,
          one2, borderGap, zero2, zero3);
    // Corner and direction are checked here because they are passed on as plain numbers. Width and
    // height need only be finite at this point.
    if (!Requested(Lib().inOrder) || !name || count < 1 || corner < 1 || corner > 4 ||
        (direction != 'X' && direction != 'Y') || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(borderGap) || borderGap < 0.0)
        return 0;
    SheetInfo s;
    s.name = name;
    s.rectangle = rectangle != 0;
    s.sheet.width = width;
    s.sheet.height = height;
    s.sheet.count = count;
    s.sheet.gap = borderGap;
    s.sheet.corner = corner;
    s.sheet.alongY = direction == 'Y';
    Lib().sheets.push_back(std::move(s));
    return 1;
}

int NDwgGeomStart(void)
{
    Trace("NDwgGeomStart");
    // Changes nothing; it tells the client whether an outline is being asked for at this moment.
    return Lib().receiving ? 1 : 0;
}

int NDwgProfsStart(int flag)
{
    Trace("NDwgProfsStart", flag);
    if (!Lib().receiving || Lib().inProfiles)
        return 0;
    Lib().inProfiles = true;
    return 1;
}

int NDwgClosedProfStart(int flag)
{
    Trace("NDwgClosedProfStart", flag);
    if (!Requested(Lib().inProfiles) || Lib().inLoop)
        return 0;
    Lib().inLoop = true;
    Lib().loop.clear();
    return 1;
}

int NDwgAddLine(double x1, double y1, double x2, double y2)
{
    Trace("NDwgAddLine", x1, y1, x2, y2);
    Library& lib = Lib();
    // The end point is checked but not stored. Edges (0,0)-(4,0), (4,0)-(0,3), (0,3)-(0,0) leave
    // the points (0,0), (4,0), (0,3), so edges must be sent in order around the outline.
    if (!Requested(lib.inLoop) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return 0;
    // The outline is the chain of line starts; the closing edge is implied.
    lib.loop.push_back(nxPoint{x1, y1});
    return 1;
}

int NDwgClosedProfEnd(void)
{
    Trace("NDwgClosedProfEnd");
    Library& lib = Lib();
    if (!Requested(lib.inLoop))
        return 0;
    lib.inLoop = false;
    // A loop of fewer than three points encloses nothing and is dropped, yet the call still
    // answers 1.
    if (lib.loop.size() >= 3)
        lib.receiving->push_back(lib.loop);
    lib.loop.clear();
    return 1;
}

int NDwgProfsEnd(void)
{
    Trace("NDwgProfsEnd");
    if (!Requested(Lib().inProfiles) || Lib().inLoop)
        return 0;
    Lib().inProfiles = false;
    return 1;
}

int NDwgGeomEnd(void)
{
    Trace("NDwgGeomEnd");
    // Answers 0 while the profiles are still open. The target stays set, since NNestOrder itself
    // moves it on after the callback returns.
    return Lib().receiving && !Lib().inProfiles ? 1 : 0;
}

int NNestOrder(void)
{
    Trace("NNestOrder");
    Library& lib = Lib();
    // The part list and parameter blocks must be closed first, so that the data cannot be changed
    // by their setters from inside a callback.
    if (!Requested(lib.inOrder) || lib.nesting || lib.inPartList || lib.inParams)
        return 0;
    // The order is used up even if the run fails; another run needs a new NStartNestOrder.
    lib.inOrder = false;
    lib.nesting = true;
    // The destructor runs on each return below, so no early exit leaves the library marked as
    // nesting or leaves a pointer to data of the finished run.
    struct Done
    {
        ~Done()
        {
            Lib().nesting = false;
            Lib().receiving = nullptr;
            Lib().current = nullptr;
        }
    } done;

    // Geometry of the parts and of the outline sheets.
    for (PartInfo& p : lib.parts) {
        lib.receiving = &p.part.loops;
        // Each outline request starts with both flags down, so a sequence the client left
        // unfinished does not block the next one.
        lib.inProfiles = lib.inLoop = false;
        if (!lib.partGeometry || !lib.partGeometry(p.handle.c_str()))
            return 0;
    }
    std::vector<nxSheet> sheets;
    // Skipped sheets shift the engine's numbering: with three entries and the middle one skipped
    // this is {0, 2}, so engine sheet 1 is entry 2.
    std::vector<int> sheetOf; // engine sheet -> NAddSheetInfo entry
    for (size_t i = 0; i < lib.sheets.size(); ++i) {
        SheetInfo& s = lib.sheets[i];
        if (!s.rectangle) {
            lib.receiving = &s.sheet.outline;
            lib.inProfiles = lib.inLoop = false;
            if (!lib.sheetGeometry || !lib.sheetGeometry(s.name.c_str()) || s.sheet.outline.empty())
                continue; // an outline sheet without its outline takes no part
        }
        sheets.push_back(s.sheet);
        sheetOf.push_back(int(i));
    }
    lib.receiving = nullptr;
    if (sheets.empty()) {
        Message(kMessageFailure, "Não há nenhuma folha onde optimizar as peças");
        return 0;
    }

    std::vector<nxPart> parts;
    lib.wantedCount = 0;
    for (const PartInfo& p : lib.parts) {
        parts.push_back(p.part);
        // Includes copies that may later turn out to fit nowhere, so the wanted count can exceed
        // the placed count.
        lib.wantedCount += p.part.quantity;
    }
    nxSettings settings;
    settings.resolution = lib.resolution;
    // Half the tool's path lies on either side of its centre, hence the doubling: radius 3 and
    // clearance 1.5 give 7.5.
    settings.spacing = 2.0 * lib.radius + lib.clearance;
    settings.partInPart = lib.partInPart;
    settings.seconds = g_seconds;
    settings.quietSeconds = g_quietSeconds;
    if (lib.progress)
        lib.progress(kProgressStart, "0");
    // The lambda's result tells the engine whether to go on; an answer of 0 from the client
    // becomes false. The answers to the start and done reports are ignored.
    const nxRunResult run = nxNest(parts, sheets, settings, [&lib](int placed) {
        const std::string text = std::to_string(placed);
        return !lib.progress || lib.progress(kProgressCopy, text.c_str()) != 0;
    });
    // Sent before the status is looked at, so cancelled and failed runs get it as well.
    if (lib.progress)
        lib.progress(kProgressDone, "");
    if (run.status == nxRunResult::Status::kCancelled)
        return 0;
    // The engine's part indices match lib.parts because the vector was built in that order. The
    // warnings come before the next checks, so they also reach the client when nothing fits.
    for (int part : run.layout.leftOut)
        Message(kMessageWarning,
                "A peça \"" + lib.parts[size_t(part)].handle + "\" não cabe em nenhuma folha e não foi optimizada");
    if (run.status == nxRunResult::Status::kNothingFits)
        return 1; // nothing placed: no sheet results
    if (run.status != nxRunResult::Status::kDone) {
        Message(kMessageFailure, "A optimização falhou: " + run.problem);
        return 0;
    }

    // The stored copy is renumbered to NAddSheetInfo entries for the inquiry calls. Grouping can
    // still use run.layout, since the renumbering keeps different sheets different and the
    // positions of the sheets do not change.
    lib.layout = run.layout;
    for (int& sheetKind : lib.layout.sheetSpec)
        sheetKind = sheetOf[size_t(sheetKind)];
    lib.placedCount = int(lib.layout.placed.size());
    const std::vector<Reported> reported = Group(run.layout);
    for (const Reported& r : reported) {
        lib.current = &r;
        // A refusal, or a missing callback, ends the run here without the order result.
        if (!lib.sheetResult || !lib.sheetResult(r.repeats))
            return 0;
    }
    // From here on the NInq calls answer 0, including inside the order result callback.
    lib.current = nullptr;
    if (lib.orderResult)
        lib.orderResult();
    return 1;
}

int NInqNestedParameters(int* sheetsUsed, int* placed, int* wanted, double* usedLength, double* density)
{
    Trace("NInqNestedParameters");
    const Library& lib = Lib();
    if (!lib.current)
        return 0;
    const int sheet = lib.current->firstSheet;
    const SheetInfo& info = lib.sheets[size_t(lib.layout.sheetSpec[size_t(sheet)])];
    std::vector<nxPart> parts;
    for (const PartInfo& p : lib.parts)
        parts.push_back(p.part);
    // Used length and density describe the current layout's sheet, while the three counts cover
    // the whole run.
    const double used = nxUsedLength(parts, info.sheet, lib.layout, sheet);
    double area = 0.0;
    for (const nxPlacement& p : lib.layout.placed)
        if (p.sheet == sheet)
            area += nxPartArea(parts[size_t(p.part)]);
    // The side at right angles to the nesting direction: the height when nesting along X, the
    // width along Y.
    const double across = info.sheet.alongY ? info.sheet.width : info.sheet.height;
    if (sheetsUsed)
        *sheetsUsed = lib.layout.SheetCount();
    if (placed)
        *placed = lib.placedCount;
    if (wanted)
        *wanted = lib.wantedCount;
    if (usedLength)
        *usedLength = used;
    // Parts of area 600 on a used length of 40 across a side of 20 give 600 / 800 = 0.75. The test
    // avoids a division by zero.
    if (density)
        *density = used > 0.0 && across > 0.0 ? area / (used * across) : 0.0;
    return 1;
}

int NInqNestedSheet(char* name, double* width, double* height, double* usedLength, double* partsArea, double* density,
                    int* firstSheet, int* repeats, int* partTypes, int* copies, int* corner)
{
    Trace("NInqNestedSheet");
    const Library& lib = Lib();
    if (!lib.current)
        return 0;
    const Reported& r = *lib.current;
    const SheetInfo& info = lib.sheets[size_t(lib.layout.sheetSpec[size_t(r.firstSheet)])];
    CopyName(name, info.name);
    int n = 0;
    // Copies on one sheet of the group, not multiplied by its repeats.
    for (const auto& c : r.copies)
        n += int(c.size());
    double used = 0.0, dens = 0.0;
    // Sharing the calculation keeps both inquiries in agreement; with a trace hook set, this inner
    // call is recorded too.
    NInqNestedParameters(nullptr, nullptr, nullptr, &used, &dens);
    if (width)
        *width = info.sheet.width;
    if (height)
        *height = info.sheet.height;
    if (usedLength)
        *usedLength = used;
    if (partsArea) {
        double area = 0.0;
        for (size_t t = 0; t < r.types.size(); ++t)
            area += double(r.copies[t].size()) * nxPartArea(lib.parts[size_t(r.types[t])].part);
        *partsArea = area;
    }
    if (density)
        *density = dens;
    if (firstSheet)
        *firstSheet = r.firstSheet + 1;
    if (repeats)
        *repeats = r.repeats;
    if (partTypes)
        *partTypes = int(r.types.size());
    if (copies)
        *copies = n;
    if (corner)
        *corner = info.sheet.corner;
    return 1;
}

int NInqNestedPartType(int type, char* name, int* count)
{
    Trace("NInqNestedPartType", type);
    const Library& lib = Lib();
    // Types count from 1 for the client, so the range is checked before 1 is taken off for the
    // index.
    if (!lib.current || type < 1 || type > int(lib.current->types.size()))
        return 0;
    CopyName(name, lib.parts[size_t(lib.current->types[size_t(type - 1)])].handle);
    if (count)
        *count = int(lib.current->copies[size_t(type - 1)].size());
    return 1;
}

int NInqNestedInstance(int type, int instance, double* boxX0, double* boxY0, double* x, double* y, double* boxX1,
                       double* boxY1, double* angle, int* mirror, int* orientation)
{
    Trace("NInqNestedInstance", type, instance);
    const Library& lib = Lib();
    if (!lib.current || type < 1 || type > int(lib.current->types.size()))
        return 0;
    const auto& copies = lib.current->copies[size_t(type - 1)];
    if (instance < 1 || instance > int(copies.size()))
        return 0;
    const nxPlacement& p = copies[size_t(instance - 1)];
    const nxMatrix m = nxPlacementMatrix(p);
    // The box is taken from the transformed points, not by turning the part's own box. A 4 x 2
    // rectangle with its corner at the origin, turned 90 degrees and moved by (10, 5), gets the
    // box (8, 5) to (10, 9), so x and y need not be a corner of it.
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const nxLoop& loop : lib.parts[size_t(p.part)].part.loops)
        for (const nxPoint& q : loop) {
            const double px = m.a * q.x + m.b * q.y + m.c, py = m.d * q.x + m.e * q.y + m.f;
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px);
            y1 = std::max(y1, py);
        }
    if (boxX0)
        *boxX0 = x0;
    if (boxY0)
        *boxY0 = y0;
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
    if (boxX1)
        *boxX1 = x1;
    if (boxY1)
        *boxY1 = y1;
    if (angle)
        *angle = p.angle;
    if (mirror)
        *mirror = p.mirror ? 1 : 0;
    if (orientation)
        *orientation = p.orientation;
    return 1;
}

int NCloseNestLib(void)
{
    Trace("NCloseNestLib");
    Library& lib = Lib();
    // Refused during a run, since resetting the state from a callback would destroy the lists
    // NNestOrder is still using.
    if (!lib.open || lib.nesting)
        return 0;
    lib = Library{};
    return 1;
}
}
