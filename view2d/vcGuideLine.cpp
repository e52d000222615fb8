/*
 * Holds the guide lines of a job and answers which of them a point hits or snaps to. SetAngle
 * sorts a guide into a kind, and HitTest and Draw go by that kind, so a guide that is neither
 * vertical nor horizontal takes no part in either. The manager owns its guides and puts each
 * search together from their HitTest results; the raw pointers it hands out end with the guide's
 * deletion. Both classes are stored with a version number first, and reading must follow the order
 * of writing exactly.
 */
#include "view2d/vcGuideLine.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utProfile.h"
#include "util/utUuid.h"
#include "view2d/vcCadViewFrame.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

FW_IMPLEMENT_SERIAL(vcGuideLine, fwObject, 1)
FW_IMPLEMENT_SERIAL(vcGuideLineManager, fwObject, 1)

QString vcGuidText(const UUID& id)
{
    return QLatin1Char('{') + utUuidToString(&id).toUpper() + QLatin1Char('}');
}

bool vcGuidFromText(const QString& text, UUID& id)
{
    QString t = text.trimmed();
    // Braces come off only as a pair. With just one of them the text keeps 37 characters and the
    // length test below refuses it; 36 is 32 digits and 4 hyphens.
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}')))
        t = t.mid(1, t.size() - 2);
    if (t.size() != 36)
        return false;
    const QByteArray bytes = t.toLatin1();
    return utUuidFromString(bytes.constData(), &id);
}

vcGuideLine::vcGuideLine()
{
    // A guide read from an archive starts with this new identifier too, and Serialize replaces it
    // when the stored version has one.
    utUuidCreate(&m_id);
}

vcGuideLine::vcGuideLine(double x, double y, double angle) : m_position(x, y)
{
    utUuidCreate(&m_id);
    SetAngle(angle);
}

vcGuideLine::~vcGuideLine() = default;

void vcGuideLine::SetAngle(double a)
{
    // One turn is added, not more: -90 becomes 270 and so vertical, while -400 becomes -40, which
    // the next test turns into 0.
    if (a < 0.0)
        a += 360.0;
    if (a < 0.0 || a > 360.0)
        a = 0.0;
    m_angle = a;
    if (a == 0.0 || a == 180.0) {
        m_kind = kHorizontal;
        m_direction = geVector2(1.0, 0.0);
    } else if (std::abs(a - 90.0) < 0.01 || std::abs(a - 270.0) < 0.01) {
        // An angle such as 89.995 counts as vertical and gets the exact direction (0, 1), but
        // m_angle keeps the value given. The horizontal test above has no such tolerance.
        m_kind = kVertical;
        m_direction = geVector2(0.0, 1.0);
    } else {
        m_kind = kOther;
        const double r = a * M_PI / 180.0;
        m_direction = geVector2(std::cos(r), std::sin(r));
    }
}

int vcGuideLine::HitTest(const gePoint2& p, double tol, gePoint2* snapped) const
{
    // The line has no ends, so only the distance across it counts, with tol itself still a hit;
    // the coordinate along the guide is passed through from p.
    if (m_kind == kVertical && std::abs(p.x - m_position.x) <= tol) {
        if (snapped)
            *snapped = gePoint2(m_position.x, p.y);
        return 1;
    }
    if (m_kind == kHorizontal && std::abs(p.y - m_position.y) <= tol) {
        if (snapped)
            *snapped = gePoint2(p.x, m_position.y);
        return 2;
    }
    return 0;
}

void vcGuideLine::Draw(vcCadView* cadView) const
{
    // The visible box and the pixel drawing belong to vcCadViewFrame, so any other kind of view
    // gets no guides.
    auto* view = dynamic_cast<vcCadViewFrame*>(cadView);
    if (!view)
        return;
    const geBox2& vis = view->GetVisibleBox();
    if (vis.IsInvalid())
        return;
    gePoint2 a;
    gePoint2 b;
    if (m_kind == kVertical && vis.MinX() <= m_position.x && m_position.x <= vis.MaxX()) {
        a = gePoint2(m_position.x, vis.MinY());
        b = gePoint2(m_position.x, vis.MaxY());
    } else if (m_kind == kHorizontal && vis.MinY() <= m_position.y && m_position.y <= vis.MaxY()) {
        a = gePoint2(vis.MinX(), m_position.y);
        b = gePoint2(vis.MaxX(), m_position.y);
    } else {
        // Reached for a guide beyond the visible box as well as for one of kind kOther.
        return;
    }
    const QPoint pts[2] = {view->WorldToScreen(a), view->WorldToScreen(b)};
    view->DrawPixelPolyline(pts, 2, false);
}

void vcGuideLine::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        // This order is the stored format: the reading branch below has to match it, and a new
        // field needs a higher kVersion and a version test when read.
        ar << kVersion << m_position.x << m_position.y << m_direction.x << m_direction.y << m_angle
           << int32_t(m_kind);
        ar << uint8_t(m_locked ? 1 : 0);
        ar << m_id;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > kVersion || version < 0)
        throw fwTextException("vcGuideLine::Serialize - wrong version");
    int32_t kind = 0;
    ar >> m_position.x >> m_position.y >> m_direction.x >> m_direction.y >> m_angle >> kind;
    // Kind, direction and angle are taken as stored; SetAngle is not run again to derive them.
    m_kind = kind;
    // Version 1 data ends with the kind, so such a guide keeps the lock state and the identifier
    // it was constructed with.
    if (version >= 2) {
        uint8_t locked = 0;
        ar >> locked;
        m_locked = locked != 0;
        ar >> m_id;
    }
}

void vcGuideLine::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("x"), m_position.x);
    out.insert(QStringLiteral("y"), m_position.y);
    out.insert(QStringLiteral("dx"), m_direction.x);
    out.insert(QStringLiteral("dy"), m_direction.y);
    out.insert(QStringLiteral("angle"), m_angle);
    out.insert(QStringLiteral("kind"), m_kind);
    out.insert(QStringLiteral("locked"), m_locked);
    out.insert(QStringLiteral("id"), vcGuidText(m_id));
}

vcGuideLineManager::vcGuideLineManager()
{
    LoadSettings();
}

vcGuideLineManager::~vcGuideLineManager() = default;

void vcGuideLineManager::LoadSettings()
{
    const QString section = QLatin1String(kSection);
    // Without a stored setting the guides are shown.
    m_shown = utGetProfileBool(section, QStringLiteral("vcGLM_GuidesVisible"), true);
    (void)utGetProfileInt(section, QStringLiteral("vcGLM_Version"), 1);
}

void vcGuideLineManager::SaveSettings() const
{
    const QString section = QLatin1String(kSection);
    utWriteProfileInt(section, QStringLiteral("vcGLM_Version"), 1);
    utWriteProfileBool(section, QStringLiteral("vcGLM_GuidesVisible"), m_shown);
}

vcGuideLine* vcGuideLineManager::AddGuide(vcGuideLine* guide)
{
    // The guide must come from new and belong to nobody else, as the list deletes it. Null is not
    // stored and is simply returned.
    if (guide)
        m_guides.emplace_back(guide);
    return guide;
}

bool vcGuideLineManager::DeleteGuide(vcGuideLine* guide)
{
    for (auto it = m_guides.begin(); it != m_guides.end(); ++it) {
        if (it->get() == guide) {
            // Erasing destroys the guide, so the caller's pointer is dead after a true result. A
            // guide that is not in this list is left alone.
            m_guides.erase(it);
            return true;
        }
    }
    return false;
}

void vcGuideLineManager::DeleteAllGuides()
{
    m_guides.clear();
}

vcGuideLine* vcGuideLineManager::FindById(const UUID& id) const
{
    for (const auto& g : m_guides)
        if (g->GetId() == id)
            return g.get();
    return nullptr;
}

vcGuideLine* vcGuideLineManager::FindNearestGuide(const gePoint2& p, double tol) const
{
    vcGuideLine* best = nullptr;
    double bestDist = 0.0;
    for (const auto& g : m_guides) {
        gePoint2 s;
        if (!g->HitTest(p, tol, &s))
            continue;
        const double d = std::hypot(s.x - p.x, s.y - p.y);
        // The strict comparison keeps the earlier guide on a tie; bestDist means nothing until
        // best is set.
        if (!best || d < bestDist) {
            best = g.get();
            bestDist = d;
        }
    }
    return best;
}

int vcGuideLineManager::SnapToGuides(const gePoint2& p, double tol, gePoint2* snapped) const
{
    const vcGuideLine* vertical = nullptr;
    const vcGuideLine* horizontal = nullptr;
    double dv = 0.0;
    double dh = 0.0;
    gePoint2 sv;
    gePoint2 sh;
    for (const auto& g : m_guides) {
        gePoint2 s;
        const int hit = g->HitTest(p, tol, &s);
        if (!hit)
            continue;
        const double d = std::hypot(s.x - p.x, s.y - p.y);
        // The nearest guide of each kind is kept separately, because the two together can fix both
        // coordinates of the point.
        if (hit == 1 && (!vertical || d < dv)) {
            vertical = g.get();
            dv = d;
            sv = s;
        } else if (hit == 2 && (!horizontal || d < dh)) {
            horizontal = g.get();
            dh = d;
            sh = s;
        }
    }
    if (vertical && horizontal) {
        // With guides at x = 10 and y = 20, a tolerance of 0.5 and p at (10.3, 19.8), both are hit
        // and the result is (10, 20).
        if (snapped)
            *snapped = gePoint2(sv.x, sh.y);
        return 4;
    }
    if (horizontal) {
        if (snapped)
            *snapped = sh;
        return 2;
    }
    if (vertical) {
        if (snapped)
            *snapped = sv;
        return 1;
    }
    return 0;
}

bool vcGuideLineManager::DrawGuides(vcCadView* view) const
{
    // Returns before the pen is touched, so the restoring step below is needed only after drawing.
    if (!view || !m_shown || m_guides.empty())
        return false;
    const COLORREF colour = view->GetPenColour();
    const bool dotted = view->IsPenDotted();
    view->SetPen(RGB(0x77, 0x77, 0x77), true, false);
    for (const auto& g : m_guides)
        g->Draw(view);
    view->SetPen(colour, dotted, false);
    return true;
}

void vcGuideLineManager::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << uint8_t(m_shown ? 1 : 0) << int32_t(m_guides.size());
        for (const auto& g : m_guides)
            ar.WriteObject(g.get());
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > kVersion || version < 0)
        throw fwTextException("vcGuideLineManager::Serialize - wrong version");
    uint8_t shown = 0;
    ar >> shown;
    // The flag stored with the job replaces the one LoadSettings took from the registry.
    m_shown = shown != 0;
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwTextException("vcGuideLineManager::Serialize - bad guide count");
    // The guides read are added behind those already held; the list is not emptied first.
    for (int32_t i = 0; i < count; ++i) {
        fwObject* raw = ar.ReadObject(vcGuideLine::ThisClass());
        // A back-reference belongs to the guide read earlier: one guide cannot stand twice in the list.
        if (!raw || !ar.LastObjectWasNew())
            throw fwTextException("vcGuideLineManager::Serialize - not a guide");
        // Ownership starts only after the back-reference test, as an object met before already has
        // an owner and would be deleted twice. From here a failed cast frees the new object.
        std::unique_ptr<fwObject> obj(raw);
        auto* guide = fwDynamicCast<vcGuideLine>(obj.get());
        if (!guide)
            throw fwTextException("vcGuideLineManager::Serialize - not a guide");
        obj.release();
        m_guides.emplace_back(guide);
    }
}

void vcGuideLineManager::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("shown"), m_shown);
    QJsonArray guides;
    for (const auto& g : m_guides) {
        QJsonObject o;
        g->Dump(o);
        guides.append(o);
    }
    out.insert(QStringLiteral("guides"), guides);
}
