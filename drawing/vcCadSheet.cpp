/*
 * Works out where one sheet of a layout stands and stores the result. Layout derives the gap,
 * placement and label from the index and the sheet count, so it has to run again after either
 * changes.
 */
#include "drawing/vcCadSheet.h"

#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(vcCadSheet, fwObject, 1)

vcCadSheet::vcCadSheet() : m_placement(IdentityMatrix2D()) {}

vcCadSheet::vcCadSheet(int index) : m_index(index), m_placement(IdentityMatrix2D()) {}

void vcCadSheet::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_index;
        SerializeMatrix3(m_placement, ar);
        SerializePoint2(m_labelPosition, ar);
        ar << m_gap;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    // Read as unsigned, a negative version becomes a huge one and is refused as well.
    if (version > uint32_t(kVersion))
        throw fwTextException("vcCadSheet::Serialize - wrong version");
    ar >> m_index;
    SerializeMatrix3(m_placement, ar);
    SerializePoint2(m_labelPosition, ar);
    if (version > 1)
        ar >> m_gap;
}

void vcCadSheet::Layout(const gePoint2& origin, double w, double h, double ratio, int n)
{
    // Written as a negated test so that NaN is caught too; one bad side resets both to 1.
    if (!(w > 0.0) || !(h > 0.0))
        w = h = 1.0;
    if (n <= 0 || m_index >= n)
        n = 1;
    m_gap = std::max(w, h) * (ratio > 0.0 ? ratio : kDefaultGapRatio);
    if (m_index <= 0) {
        // The default sheet stands beside the material area.
        m_placement = TranslationMatrix2D(geVector2(w + m_gap, 0.0));
    } else {
        // The others in a grid above it, c columns wide.
        int c = int(std::sqrt(double(n - 1)) + 0.5);
        // Rounds the column count up, so the grid is never taller than wide. With n = 6 there are
        // 5 grid sheets: the root 2.24 rounds to 2, 4 is below 5, so c is 3. Sheet 5 then gets
        // column 1, row 1; at 100 x 50 with gap 5 that is a move by (105, 110).
        if (c * c < n - 1)
            ++c;
        c = std::max(c, 1);
        const int column = (m_index - 1) % c;
        const int row = (m_index - 1) / c;
        m_placement = TranslationMatrix2D(geVector2(column * (w + m_gap), (row + 1) * (h + m_gap)));
    }
    if (origin.IsInvalid())
        m_labelPosition.SetInvalid();
    else
        m_labelPosition = m_placement * (origin + geVector2(w / 2.0, -m_gap / 2.0));
}
