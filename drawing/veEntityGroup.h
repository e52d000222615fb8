#pragma once
// An ordered set of drawing-object identifiers: UUIDs (the current form) or the numeric ids of the older file
// format. Toolpaths keep one naming their source vectors, undo states name the objects they touch, editing
// operations hand the selected vectors to calculators with one.
//
// Only the array of the current mode counts (count, ids handed out, archive). A new set is empty and in numeric
// mode; adding a UUID switches it to UUID mode for good. A set does not follow the objects: the id of a deleted
// object is simply not found.

#include "geometry/vdEntityIdSink.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <cstdint>
#include <vector>

class vcCadDocument;
class vdContourGroup;

class veEntityGroup : public fwObject, public vdEntityIdSink
{
    FW_DECLARE_SERIAL(veEntityGroup)

public:
    static constexpr int32_t kVersion = 2;
    // Up to this many ids and objects the objects are looked up one by one; above it through a sorted table.
    static constexpr int kLinearLookupLimit = 100;

    // Empty, numeric mode.
    veEntityGroup();
    // UUID mode: the ids of the document's selected objects in selection order, bitmaps and component previews
    // left out with skipBitmaps. Empty for a null document or an empty selection.
    veEntityGroup(vcCadDocument* document, bool skipBitmaps);
    ~veEntityGroup() override = default;
    veEntityGroup(const veEntityGroup&) = delete;
    veEntityGroup& operator=(const veEntityGroup&) = delete;

    // Version 2: version, numeric-mode byte (2), count, the ids of the mode. Reading accepts up to 2; a version 1
    // set is numeric.
    void Serialize(fwArchive& ar) override;

    bool IsNumericMode() const { return m_numericMode; }
    // The number of ids of the current mode.
    int GetCount() const;
    // The index-th UUID in UUID mode; the nil UUID for an index out of range and in numeric mode.
    UUID GetIdAt(int index) const;
    // Switches to UUID mode and appends the UUID (repeats are kept). Always true.
    bool AddId(const UUID& id) override;
    // Appends a numeric id (the older format's); the mode is not changed.
    void AddNumericId(uint32_t id);
    // Byte-wise; false in numeric mode.
    bool ContainsId(const UUID& id) const;
    // False in UUID mode.
    bool ContainsNumericId(uint32_t id) const;
    // The numeric id at the index (0 out of range), whatever the mode.
    uint32_t GetNumericIdAt(int index) const;

    // Selects (or deselects) the named objects, each change telling the selection's monitors at once; the number
    // whose selection changed. Numeric sets and small ones (at most 100 ids and 100 objects) look up linearly,
    // the others through a sorted vcCadObjectIdTable.
    int SelectInDocument(vcCadDocument* document, bool select);
    // AddContourCopy of each named top-level object in order (ids without an object skipped). False when the
    // document, the group or the flag pointer is null.
    bool AddContours(vcCadDocument* document, vdContourGroup* group, double tolerance, bool* flag);
    // A new set in the same mode: numeric ids without repeats, UUIDs as they are.
    veEntityGroup* Clone() const;

    const std::vector<UUID>& GetIds() const { return m_ids; }
    const std::vector<uint32_t>& GetNumericIds() const { return m_numericIds; }

private:
    bool m_numericMode = true;
    std::vector<uint32_t> m_numericIds;
    std::vector<UUID> m_ids;
};
