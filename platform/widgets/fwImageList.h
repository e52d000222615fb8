#pragma once
// A picture in several sizes, as the task panel's image manager keeps it: one variant per width; drawing for a
// width takes the variant of that width, else the widest narrower one, else the narrowest.

#include <QPixmap>
#include <QPoint>

#include <vector>

class QPainter;

class fwImageList
{
public:
    // Adds a variant; a null picture is ignored, a second one of the same width replaces the first.
    void Add(const QPixmap& picture);
    bool IsEmpty() const { return m_variants.empty(); }
    int GetCount() const { return static_cast<int>(m_variants.size()); }
    // The variant drawn for `width`, or a null picture when the list is empty.
    QPixmap GetImage(int width) const;
    // Draws the variant for `width` with its top-left corner at `at`; nothing when the list is empty.
    void Draw(QPainter& painter, const QPoint& at, int width) const;
    void Clear() { m_variants.clear(); }

private:
    std::vector<QPixmap> m_variants; // by growing width
};
