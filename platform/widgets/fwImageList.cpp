/*
 * Keeps the variants sorted by width, so that Add can find its slot and GetImage its answer by one
 * walk from the front.
 */
#include "platform/widgets/fwImageList.h"

#include <QPainter>

void fwImageList::Add(const QPixmap& picture)
{
    if (picture.isNull())
        return;
    auto it = m_variants.begin();
    while (it != m_variants.end() && it->width() < picture.width())
        ++it;
    if (it != m_variants.end() && it->width() == picture.width())
        *it = picture;
    else
        m_variants.insert(it, picture);
}

QPixmap fwImageList::GetImage(int width) const
{
    if (m_variants.empty())
        return QPixmap();
    const QPixmap* best = &m_variants.front();
    // With widths 16, 24 and 32, a request for 30 ends on 24 and one for 10 keeps the 16.
    for (const QPixmap& p : m_variants)
        if (p.width() <= width)
            best = &p;
    return *best;
}

void fwImageList::Draw(QPainter& painter, const QPoint& at, int width) const
{
    if (m_variants.empty())
        return;
    painter.drawPixmap(at, GetImage(width));
}
