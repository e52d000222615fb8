/*
 * Owns the sheets of a job and keeps them laid out from one origin, size and gap ratio. Layout and
 * SetSheetCount push these values into every sheet, while Serialize restores the placements as
 * they were stored without laying out again. The box and hit queries carry the material rectangle
 * through each sheet's placement, so they depend on the origin being set.
 */
#include "drawing/vcCadSheetManager.h"

#include "drawing/vcCadSheet.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <memory>
#include <utility>

FW_IMPLEMENT_SERIAL(vcCadSheetManager, fwObject, 1)

vcCadSheetManager::vcCadSheetManager() : m_origin(0.0, 0.0), m_matrix(IdentityMatrix2D()) {}

vcCadSheetManager::vcCadSheetManager(bool embedded) : vcCadSheetManager()
{
    if (!embedded)
        return;
    // With no origin the sheet gets a placement but no label position: at size 10 x 10 and ratio 0
    // the gap is 0.5 and the sheet stands at (10.5, 0).
    m_origin.SetInvalid();
    SetSheetCount(1);
}

vcCadSheetManager::~vcCadSheetManager()
{
    DeleteSheets();
}

void vcCadSheetManager::DeleteSheets()
{
    for (vcCadSheet* sheet : m_sheets)
        delete sheet;
    m_sheets.clear();
}

void vcCadSheetManager::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        SerializePoint2(m_origin, ar);
        ar << m_width << m_height << m_gapRatio;
        SerializeMatrix3(m_matrix, ar);
        ar << int32_t(m_sheets.size());
        for (const vcCadSheet* sheet : m_sheets)
            ar.WriteObject(sheet);
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version != kVersion)
        throw fwTextException("vcCadSheetManager::Serialize - wrong version");
    // Everything is read into locals first, so an exception part way leaves the manager with its
    // old values and sheets.
    gePoint2 origin;
    double width = 0.0, height = 0.0, ratio = 0.0;
    geMatrix3 matrix;
    SerializePoint2(origin, ar);
    ar >> width >> height >> ratio;
    SerializeMatrix3(matrix, ar);
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw fwArchiveException(fwArchiveException::badIndex, "vcCadSheetManager::Serialize - negative sheet count");
    // Every reference takes at least two bytes.
    ar.CheckAvailable(uint64_t(count) * 2);
    std::vector<std::unique_ptr<vcCadSheet>> sheets;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<vcCadSheet> sheet(vcReadOwnedObject<vcCadSheet>(ar, "vcCadSheetManager::Serialize"));
        // A null reference is dropped, so fewer sheets than the stored count may result and later
        // ones move down in the array.
        if (sheet)
            sheets.push_back(std::move(sheet));
    }
    m_origin = origin;
    m_width = width;
    m_height = height;
    m_gapRatio = ratio;
    m_matrix = matrix;
    DeleteSheets();
    // With the room reserved, push_back cannot throw between release and storing the pointer,
    // which would lose the sheet.
    m_sheets.reserve(sheets.size());
    for (auto& sheet : sheets)
        m_sheets.push_back(sheet.release());
}

void vcCadSheetManager::Swap(vcCadSheetManager& other)
{
    std::swap(m_origin, other.m_origin);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_gapRatio, other.m_gapRatio);
    std::swap(m_matrix, other.m_matrix);
    // Only the pointers change hands: a sheet obtained earlier stays valid but now belongs to the
    // other manager.
    std::swap(m_sheets, other.m_sheets);
}

bool vcCadSheetManager::Layout(const gePoint2& origin, double width, double height, double ratio)
{
    if (!origin.IsInvalid())
        m_origin = origin;
    if (width > 0.0)
        m_width = width;
    if (height > 0.0)
        m_height = height;
    // A ratio of 0 or less is kept as given; each sheet replaces it with the default ratio in its
    // own Layout.
    m_gapRatio = ratio;
    const int n = GetSheetCount();
    for (vcCadSheet* sheet : m_sheets)
        sheet->Layout(m_origin, m_width, m_height, m_gapRatio, n);
    return true;
}

bool vcCadSheetManager::SetSheetCount(int count)
{
    if (count <= 0)
        return false;
    std::vector<vcCadSheet*> sheets;
    sheets.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        sheets.push_back(new vcCadSheet(i));
    // Pointers obtained from GetSheet before this call are dangling from here on.
    DeleteSheets();
    m_sheets = std::move(sheets);
    for (vcCadSheet* sheet : m_sheets)
        sheet->Layout(m_origin, m_width, m_height, m_gapRatio, count);
    return true;
}

vcCadSheet* vcCadSheetManager::GetSheet(int index) const
{
    if (index < 0 || index >= GetSheetCount())
        return nullptr;
    return m_sheets[size_t(index)];
}

void vcCadSheetManager::GetBoundingBox(geBox2& box) const
{
    if (m_origin.IsInvalid())
        return;
    const gePoint2 far = m_origin + geVector2(m_width, m_height);
    for (const vcCadSheet* sheet : m_sheets) {
        // Two opposite corners are enough for placements that only move, as Layout makes them. The
        // box is added to, not reset, and the material area itself is not merged.
        box.Merge(sheet->GetPlacement() * m_origin);
        box.Merge(sheet->GetPlacement() * far);
    }
}

int vcCadSheetManager::SheetAt(const gePoint2& p, bool includeDefault) const
{
    if (p.IsInvalid() || m_origin.IsInvalid())
        return -1;
    const gePoint2 far = m_origin + geVector2(m_width, m_height);
    // The result is a position in the array, so 0 is a valid hit and only -1 means none.
    for (int i = includeDefault ? 0 : 1; i < GetSheetCount(); ++i) {
        const geMatrix3& m = m_sheets[size_t(i)]->GetPlacement();
        if (geBox2(m * m_origin, m * far).IsInside(p, 0.0))
            return i;
    }
    return -1;
}
