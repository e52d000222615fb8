/*
 * Runs one nesting job through a library that reports back by callbacks. The constructor opens the
 * library and registers the callbacks, AddParts and AddSheet supply the material, and Nest starts
 * the order. While the order runs, the library asks for outlines by handle or name and announces
 * finished sheets, from which OnSheetResult builds the results that Nest returns. The callbacks
 * find their session through s_run, so one session can be live at a time, and m_failed, once set,
 * stays set and blocks further steps.
 */
#include "io/nestSession.h"

#include "geometry/vdContour.h"
#include "platform/nesting/nxNestLib.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utUnits.h"

#include <QDir>

#include <cmath>

namespace {

constexpr double kResolutionMM = 0.5;
constexpr double kResolutionInch = 0.01968503937;
constexpr double kOutlineToleranceMM = 0.05;
constexpr double kOutlineToleranceInch = 0.002;
constexpr double kSmallToleranceMM = 0.01;
constexpr double kSmallToleranceInch = 0.0004;
constexpr double kClosingDistance = 0.00001; // the last point lies on the start
constexpr int kSheetCount = 999;

nestSession* s_run = nullptr; // the only live run

} // namespace

nestParameters::nestParameters() : resolution(InMM() ? kResolutionMM : kResolutionInch) {}

// The handle is the key by which the callbacks find the part again. Number 3 with its contours at
// address 1F40 gives "3 1F40"; the number keeps handles apart even for equal addresses. The text
// does not follow later changes, so the contours must be set first.
void nestPartData::MakeHandle(int number)
{
    handle = QString::asprintf("%d %llX", number,
                               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(contours.get())));
}

// Needs x, y, angle and mirror to be filled in. The mirror changes the sign of x only, and the
// factors must keep their order because matrix products do not commute.
void nestNestedPart::ComputePlacement()
{
    geMatrix3 mirrored = IdentityMatrix2D();
    if (mirror)
        mirrored[0][0] = -1.0;
    placement = TranslationMatrix2D(geVector2(x, y)) * RotationMatrix2D(gePoint2(0.0, 0.0), angle) * mirrored;
}

double nestSession::OutlineTolerance()
{
    return InMM() ? kOutlineToleranceMM : kOutlineToleranceInch;
}

double nestSession::SmallTolerance()
{
    return InMM() ? kSmallToleranceMM : kSmallToleranceInch;
}

// Ten times the small tolerance: 0.1 in millimetres, 0.004 in inches.
double nestSession::MergeDistance()
{
    return 10.0 * SmallTolerance();
}

// The library's callbacks: each forwards to the live run and answers 0 when there is none.
struct nestCallbacks
{
    static int Message(int, int kind, int, const char* text) { return s_run ? s_run->OnMessage(kind, text) : 0; }
    static int Progress(int kind, const char* text) { return s_run ? s_run->OnProgress(kind, text) : 0; }
    static int PartGeometry(const char* handle) { return s_run ? s_run->OnPartGeometry(handle) : 0; }
    static int SheetGeometry(const char* name) { return s_run ? s_run->OnSheetGeometry(name) : 0; }
    static int SheetResult(int count) { return s_run ? s_run->OnSheetResult(count) : 0; }
    // Results are gathered sheet by sheet in OnSheetResult, so nothing is collected at the end of
    // the order.
    static int OrderResult() { return 0; }
};

nestSession::nestSession(const QString& progressTitle, utProgressBar* progress)
    : m_outlineTolerance(OutlineTolerance()), m_progressTitle(progressTitle), m_progress(progress)
{
    // A second session fails without becoming owner, so its destructor leaves the library open for
    // the first.
    if (s_run) {
        m_failed = true;
        return;
    }
    // Set before Open, so that a message sent while the library opens already finds its session.
    s_run = this;
    m_owner = true;
    Open();
}

nestSession::~nestSession()
{
    if (m_owner) {
        // Closed before s_run is cleared, so a callback during closing still reaches a live
        // object.
        NCloseNestLib();
        s_run = nullptr;
    }
}

void nestSession::Open()
{
    m_sheetCounter = 0;
    // Held in a named variable because the pointer given to the library is valid only while the
    // array lives.
    const QByteArray temp = QDir::tempPath().toLocal8Bit();
    // The chain stops at the first call that answers 0, and that alone marks the session as
    // failed.
    m_failed = !(
        NOpenNestLib(temp.constData(), 1, nestCallbacks::Message) && NStartSettingCallBacks() &&
        NSetProgressFunctionCB(nestCallbacks::Progress) && NSetNewPartGeomHandleCB(nestCallbacks::PartGeometry) &&
        NSetNewSheetGeomHandleCB(nestCallbacks::SheetGeometry) && NSetNestedSheetResultCB(nestCallbacks::SheetResult) &&
        NSetNestedOrderResultCB(nestCallbacks::OrderResult) && NEndSettingCallBacks());
}

bool nestSession::AddParts(std::vector<std::unique_ptr<nestPartData>> parts)
{
    if (m_failed || parts.empty())
        return false;
    if (!NStartNewPartList()) {
        m_failed = true;
        return false;
    }
    for (auto& part : parts) {
        const QByteArray handle = part->handle.toLatin1();
        if (!NAddPartInfo(handle.constData(), part->quantity, part->quantity2, part->flag, part->width, part->height,
                          part->rotationStep, part->kindCode, part->one, part->two, 0, part->mirror ? 1 : 0)) {
            m_failed = true;
            break;
        }
        // The sum of the quantities is the full scale of the progress bar; a part of 5 and one of
        // 7 make 12.
        m_total += part->quantity;
        m_parts.push_back(std::move(part));
    }
    if (!m_failed && !NEndNewPartList())
        m_failed = true;
    return !m_failed;
}

bool nestSession::AddSheet(std::unique_ptr<nestSheetData> sheet)
{
    if (m_failed || !sheet)
        return false;
    // Only stored here; the library hears of the sheet inside the order that Nest starts.
    m_sheets.push_back(std::move(sheet));
    return true;
}

const std::vector<std::unique_ptr<nestNestedPart>>* nestSession::Nest(const nestParameters& p)
{
    // A session nests once: with results present a further call returns null, yet the earlier
    // results remain valid.
    if (m_failed || m_sheets.empty() || !m_results.empty())
        return nullptr;
    NStartSetParams();
    NSetResolution(p.resolution);
    NSetPartDistType(0);
    NSetCutterDiameter(p.toolDiameter / 2.0);
    NSetClearance(p.clearance);
    NSetFitPartInPart(p.partInPart ? 1 : 0, p.partInPartOfCopies ? 1 : 0);
    NEndSetParam();
    NStartNestOrder();
    for (const auto& s : m_sheets) {
        const QByteArray name = s->name.toLatin1();
        // The name lets OnSheetGeometry find the sheet again, and it answers only for sheets with
        // an outline, those that pass 0 in the fourth argument.
        NAddSheetInfo(name.constData(), s->count, 1, s->outline ? 0 : 1, s->width, s->height, 0, 0.0, 0.0, 0.0, 0.0,
                      s->corner, s->direction, s->kindCode, 1, s->borderGap, 0, 0);
    }
    // The callbacks have filled m_results and may have set m_failed by the time the order returns,
    // so both are tested after it. The returned list belongs to the session.
    if (NNestOrder() && !m_failed && !m_results.empty())
        return &m_results;
    m_failed = true;
    return nullptr;
}

std::vector<std::vector<gePoint2>> nestSession::SentOutlines(const vdContourGroup& group)
{
    struct Walk
    {
        std::vector<gePoint2> points;
        double merge;
    };
    std::vector<std::vector<gePoint2>> out;
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        if (!contour || contour->IsEmpty() || contour->IsOpen())
            continue;
        // Beginning with the start point means the callback always has a last point to compare
        // with.
        Walk walk{{contour->StartPoint2D()}, MergeDistance()};
        contour->Polygonize(
            [](const gePoint3& point, int, const vdSpan*, int, void* user) {
                // The lambda captures nothing, so its state arrives through the user pointer.
                auto* w = static_cast<Walk*>(user);
                const gePoint2 p = point.XY();
                const gePoint2& last = w->points.back();
                // Measured from the last kept point, not the last one seen, so short steps add up.
                // With a merge distance of 0.1, points at 0, 0.06 and 0.12 keep 0 and 0.12.
                if (std::hypot(p.x - last.x, p.y - last.y) > w->merge)
                    w->points.push_back(p);
                return true;
            },
            &walk, false, OutlineTolerance());
        const gePoint2& start = walk.points.front();
        const gePoint2& last = walk.points.back();
        // A last point on the start closes the outline by itself.
        if (walk.points.size() > 1 && std::hypot(last.x - start.x, last.y - start.y) <= kClosingDistance)
            walk.points.pop_back();
        out.push_back(std::move(walk.points));
    }
    return out;
}

bool nestSession::SendGeometry(const vdContourGroup& group) const
{
    NDwgGeomStart();
    NDwgProfsStart(0);
    for (const std::vector<gePoint2>& outline : SentOutlines(group)) {
        NDwgClosedProfStart(-1);
        for (size_t i = 0; i < outline.size(); ++i) {
            const gePoint2& a = outline[i];
            const gePoint2& b = outline[(i + 1) % outline.size()];
            if (outline.size() > 1)
                NDwgAddLine(a.x, a.y, b.x, b.y);
        }
        NDwgClosedProfEnd();
    }
    NDwgProfsEnd();
    NDwgGeomEnd();
    return true;
}

int nestSession::OnMessage(int kind, const char* text)
{
    utMessageBox(QString::fromUtf8(text ? text : ""));
    // Kind 3 fails the session, which Nest notices after the order returns.
    if (kind == 3)
        m_failed = true;
    return 1;
}

int nestSession::OnProgress(int kind, const char* text)
{
    if (kind == 1) {
        ++m_placed;
        if (m_progress && m_total > 0) {
            if (!m_titleShown) {
                m_progress->SetText(m_progressTitle, true);
                m_titleShown = true;
            }
            // With 3 of 12 copies placed the bar shows 25. A false answer from the bar goes back
            // to the library as 0.
            if (!m_progress->SetProgress(int(double(m_placed) / m_total * 100.0)))
                return 0;
        }
        return 1;
    }
    if (kind == 0 || kind == 3)
        return 1;
    bool ok = false;
    const double n = QString::fromUtf8(text ? text : "").toDouble(&ok);
    // Before the first placement the bar follows the number in the text, measured against the
    // count of parts; once the title is shown only placements move it, so the two scales do not
    // mix.
    if (!m_titleShown && m_progress && m_total > 0 && ok && n > 0.0 && !m_parts.empty()) {
        if (!m_progress->SetProgress(int(n / double(m_parts.size()) * 100.0)))
            return 0;
    }
    return 1;
}

int nestSession::OnPartGeometry(const char* handle)
{
    const QString name = QString::fromLatin1(handle ? handle : "");
    const nestPartData* found = nullptr;
    for (const auto& p : m_parts)
        if (p->handle == name)
            found = p.get();
    if (m_failed || !found || !found->contours || found->contours->IsEmpty()) {
        m_failed = true;
        return 0;
    }
    SendGeometry(*found->contours);
    return 1;
}

int nestSession::OnSheetGeometry(const char* name)
{
    const QString wanted = QString::fromLatin1(name ? name : "");
    for (const auto& s : m_sheets)
        if (s->name == wanted && s->outline) {
            SendGeometry(*s->outline);
            return 1;
        }
    // A sheet without an outline gets 0 here, but unlike an unknown part this does not fail the
    // session.
    return 0;
}

int nestSession::OnSheetResult(int count)
{
    // One call stands for `count` equal sheets. With the counter at 4 and a count of 3, s is 5,
    // the copies go to sheets 5, 6 and 7, and the counter ends at 7.
    const int s = ++m_sheetCounter;
    int sheets = 0, placed = 0, wanted = 0;
    double used = 0.0, density = 0.0;
    NInqNestedParameters(&sheets, &placed, &wanted, &used, &density);
    char name[NNameBufferSize];
    double w = 0.0, h = 0.0, area = 0.0;
    int first = 0, repeats = 0, types = 0, copies = 0, corner = 0;
    NInqNestedSheet(name, &w, &h, &used, &area, &density, &first, &repeats, &types, &copies, &corner);
    // The library numbers part types and instances from 1.
    for (int i = 1; i <= types; ++i) {
        int m = 0;
        if (!NInqNestedPartType(i, name, &m)) {
            m_failed = true;
            return 0;
        }
        const QString handle = QString::fromLatin1(name);
        nestPartData* part = nullptr;
        for (const auto& p : m_parts)
            if (p->handle == handle)
                part = p.get();
        if (!part) {
            m_failed = true;
            return 0;
        }
        for (int j = 1; j <= m; ++j)
            for (int k = 0; k < count; ++k) {
                auto copy = std::make_unique<nestNestedPart>();
                // Points into m_parts, so the results must not outlive the session.
                copy->part = part;
                if (!NInqNestedInstance(i, j, &copy->box[0], &copy->box[1], &copy->x, &copy->y, &copy->box[2],
                                        &copy->box[3], &copy->angle, &copy->mirror, &copy->orientation)) {
                    m_failed = true;
                    return 0;
                }
                copy->sheet = s + k;
                // Comes after the inquiry, which supplies the position, angle and mirror it uses.
                copy->ComputePlacement();
                m_results.push_back(std::move(copy));
            }
    }
    m_sheetCounter += count - 1;
    return 1;
}
