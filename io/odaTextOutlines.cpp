/*
 * Turns a line of UTF-8 text into polygon loops and a total advance. The face is opened once and
 * its capital H measured once; both results, failures included, are kept for the calls that
 * follow. The contours of each glyph are then flattened with the given deviation and shifted to
 * the pen position, so the loops of the whole line share one origin.
 */
#include "io/odaTextOutlines.h"

#include "drawing/txtChar.h"
#include "drawing/txtTtfFont.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <QList>

odaTrueTypeOutliner::odaTrueTypeOutliner(const QString& faceName) : m_faceName(faceName) {}

odaTrueTypeOutliner::~odaTrueTypeOutliner() = default;

bool odaTrueTypeOutliner::Outline(const std::string& utf8, double height, double deviation,
                                  std::vector<std::vector<odaPoint2>>& loops, double& advance)
{
    loops.clear();
    advance = 0.0;
    if (!m_opened) {
        // Set before the attempt, so that a face that fails is not looked up again for every text.
        m_opened = true;
        txtLogFont logFont;
        logFont.lfFaceName = m_faceName;
        m_font = std::make_unique<txtTtfFont>(logFont);
    }
    if (!m_font || m_font->IsInvalid() || !(height > 0.0))
        return false;
    // a drawing's text height is the height of its capitals: the face's "H" sets the scale
    if (m_capitalRatio == 0.0) {
        // The -1 marks a failed measurement and stops later calls from repeating it. An H 0.8 high
        // at font height 1 gives a ratio of 1.25, so a text of height 10 is set at font height
        // 12.5 and its H comes out 10 high.
        m_capitalRatio = -1.0;
        std::unique_ptr<txtChar> h(m_font->SetHeight(1.0) ? m_font->GetChar('H', nullptr) : nullptr);
        if (h && h->GetOutline() && !h->GetOutline()->IsEmpty()) {
            const geBox2 box = h->GetOutline()->BoundingBox2D();
            if (box.MaxY() - box.MinY() > 0.0)
                m_capitalRatio = 1.0 / (box.MaxY() - box.MinY());
        }
    }
    if (!(m_capitalRatio > 0.0) || !m_font->SetHeight(height * m_capitalRatio))
        return false;
    // UCS-4 gives one code per character, also for those that take two UTF-16 units.
    const QList<uint> codes = QString::fromStdString(utf8).toUcs4();
    std::unique_ptr<txtChar> previous;
    double x = 0.0;
    std::vector<gePoint2> points;
    for (uint code : codes) {
        std::unique_ptr<txtChar> character(m_font->GetChar(int(code), previous.get()));
        // x is the pen position: advances of 6 and 5 with an extra spacing of -0.5 after the first
        // put the second glyph at 5.5 and the end of the line at 10.5.
        if (previous)
            x += previous->GetAdvance() + previous->GetExtraSpacing();
        if (!character)
            continue; // a character the face lacks leaves no gap
        if (const vdContourGroup* outline = character->GetOutline()) {
            for (POSITION pos = outline->GetHeadPosition(); pos;) {
                const vdContour* contour = vdContourGroup::GetNext(pos);
                points.clear();
                if (contour->GetPolygonPoints(points, deviation) < 2)
                    continue;
                std::vector<odaPoint2> loop;
                loop.reserve(points.size());
                // outlines are kept centred on their ink box
                const double shift = x + character->GetCentreOffset();
                for (const gePoint2& p : points)
                    loop.push_back({p.x + shift, p.y});
                loops.push_back(std::move(loop));
            }
        }
        previous = std::move(character);
    }
    if (previous)
        advance = x + previous->GetAdvance();
    return !loops.empty();
}
