#pragma once
// One guide drag of a selection tool: a new guide pulled from a ruler, or an existing guide moved (or, with
// Ctrl, copied). The line follows the cursor in XOR with a tip of its position; the coordinate across the guide
// rounds with the zoom unless Shift is held. A move is a delete at the start and a create with the old
// identifier at the end; a drop outside the visible area creates nothing.

#include "geometry/gePoint2.h"
#include "platform/fw/fwGuid.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class vcCadViewFrame;
class vcGuideLine;
class vcViewDocument;

class vcGuideDrag
{
public:
    void BeginFromRuler(vcViewDocument* doc, const gePoint2& world, const QPoint& pixel, vcCadViewFrame* view,
                        bool vertical);
    void BeginMove(vcViewDocument* doc, vcGuideLine* guide, const QPoint& pixel, vcCadViewFrame* view, bool ctrl);
    // `shift` and `ctrl`: the keys held now.
    void Move(const gePoint2& world, const QPoint& pixel, vcCadViewFrame* view, bool shift, bool ctrl);
    void End(vcViewDocument* doc, const gePoint2& world, const QPoint& pixel, vcCadViewFrame* view);
    void Cancel(vcCadViewFrame* view);
    // At least 2 pixels across the guide from the press.
    bool HasMoved(const QPoint& pixel) const;
    void DrawLine(vcCadViewFrame* view);
    void DrawTip(vcCadViewFrame* view, int x, int y, bool relative);

    bool IsActive() const { return m_active; }
    bool IsCopy() const { return m_copy; }
    int GetOrientation() const { return m_orientation; }
    const gePoint2& GetPosition() const { return m_current; }
    const gePoint2& GetStart() const { return m_start; }
    // The text of the last tip drawn.
    const QString& GetTipText() const { return m_tipText; }
    void SetShowTip(bool on) { m_showTip = on; }

private:
    bool m_active = false;
    bool m_xor = false;
    bool m_copy = false;
    bool m_lineShown = false;
    gePoint2 m_start;
    double m_angle = 90.0;
    int m_orientation = 1;
    QPoint m_press;
    UUID m_id{};
    bool m_moving = false;
    gePoint2 m_current;
    bool m_showTip = true;
    QImage m_tipBackground;
    QRect m_tipBox;
    QString m_tipText;
};
