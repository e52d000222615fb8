#pragma once
// The process-wide owning list of the job's toolpaths in list order (the order of the toolpath list, of output and
// of simulate all), the current index, the monitors that forms and the document register, and the table of
// simulation texture slots (each toolpath holds a slot from 1 to 255, unique among the job's toolpaths; 0 only
// when all are taken). Forms, calculators, the document, the output and scripts change toolpaths only through it.
//
// Indexes are 0-based; an index outside the list is ignored (the operation does nothing and answers null, -1 or
// false). Every change marks the job modified through the application (mcToolpathHost).

#include "machining/mcToolpathHost.h"
#include "platform/fw/fwGuid.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class cmMeshModel;
class fwArchive;
class mcToolpath;
class mcToolpathMonitor;
class utProgressBar;
class y3dGraphicsView;
class QJsonObject;

class mcToolpathManager
{
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int kTextureSlotCount = 256;
    // A list position: the index of a toolpath, or kNoPosition for "none" (insert at the head).
    static constexpr int kNoPosition = -1;

    mcToolpathManager();
    // Detaches every monitor, then deletes every toolpath.
    virtual ~mcToolpathManager();
    mcToolpathManager(const mcToolpathManager&) = delete;
    mcToolpathManager& operator=(const mcToolpathManager&) = delete;

    virtual void Serialize(fwArchive& ar);
    void Dump(QJsonObject& out) const;

    // --- lookup ---------------------------------------------------------------------------------------------
    int GetCount() const { return int(m_toolpaths.size()); }
    int GetCurrentIndex() const { return m_currentIndex; }
    mcToolpath* GetToolpath(int index) const;
    mcToolpath* GetCurrentToolpath() const { return GetToolpath(m_currentIndex); }
    mcToolpath* FindToolpath(const UUID& id) const;
    int FindToolpathIndex(const UUID& id) const;
    int IndexOf(const mcToolpath* toolpath) const;
    int CountAssociatedToolpaths(const UUID& associationId) const;
    mcToolpath* GetAssociatedToolpath(const UUID& associationId, int n) const;
    // The position of the first / last toolpath with that association UUID; the last position of the list when
    // there is none (kNoPosition for an empty list).
    int FindFirstAssociated(const UUID& associationId) const;
    int FindLastAssociated(const UUID& associationId) const;
    // A toolpath's name equals it ignoring case.
    bool NameExists(const QString& name) const;
    int GetNumVisibleToolpaths() const;
    const std::array<uint8_t, kTextureSlotCount>& GetTextureSlotTable() const { return m_textureSlots; }

    // --- changing the list ----------------------------------------------------------------------------------
    bool AddToolpath(mcToolpath* toolpath);
    // False for null or a UUID already listed (the caller keeps the toolpath). Else: a texture slot, inserted
    // after the position (at the head for kNoPosition), made current, added to the 3D view, OnToolpathAdded,
    // NotifyToolpathListChanged, modified; the manager owns it.
    bool AddToolpathAfter(mcToolpath* toolpath, int position);
    // A recalculated toolpath takes the place of the listed one with its UUID (the old one is deleted), or is
    // added when none is listed.
    bool ReplaceToolpath(mcToolpath* toolpath, bool keepAssociates);
    // False when the UUID is not listed, else the result of CheckTextureSlots (the deletion happened either way).
    bool DeleteToolpath(const UUID& id);
    void DeleteToolpathAt(int index);
    bool DeleteAssociatedToolpaths(const UUID& associationId, mcToolpath* kept, bool copyColours);
    void DeleteAllToolpaths();
    bool MoveCurrentToolpathUp();
    bool MoveCurrentToolpathDown();
    void RenameToolpath(const UUID& id, const QString& name);
    void MakeUniqueName(mcToolpath* toolpath);
    mcToolpath* CopyToolpath(const UUID& id, bool atEnd, bool uniqueName);
    mcToolpath* CopyToolpathAt(int index);
    // A copy through a memory archive, or null when that fails.
    mcToolpath* CloneToolpath(const mcToolpath* toolpath) const;

    // --- current toolpath, visibility and drawing ----------------------------------------------------------
    void SetCurrentToolpath(int index, bool selectVectors);
    void SetCurrentToolpathByPointer(mcToolpath* toolpath, bool selectVectors);
    void SetToolpathVisible(int index, bool visible, bool redraw);
    void SetToolpathVisibleByUUID(const UUID& id, bool visible, bool redraw);
    bool SetAllToolpathsVisible(bool visible, bool redraw);
    // Hides every visible toolpath, then processes the window messages already waiting: a command may run
    // inside, so callers must not hold list positions across the call.
    void HideAllToolpaths();
    void InvalidateToolpathExtents();

    // --- editing, recalculating, simulating ----------------------------------------------------------------
    void EditToolpath(int index);
    bool RecalculateToolpath(mcToolpath* toolpath, utProgressBar* progress);
    bool RecalculateAllToolpaths(QString& succeeded, QString& failed);
    void CheckToolpathDepths(bool materialChanged);
    bool SimulateToolpath(int index, cmMeshModel* model, y3dGraphicsView* view, bool flag);

    // --- texture slots --------------------------------------------------------------------------------------
    // Marks and returns the lowest free slot from 1 to 255, or 0.
    uint8_t AllocateTextureSlot();
    void FreeTextureSlot(uint8_t slot);
    // False (after reassigning) when the table does not match the slots the toolpaths hold.
    bool CheckTextureSlots();
    void ReassignTextureSlots();

    // --- monitors -------------------------------------------------------------------------------------------
    void AddMonitor(mcToolpathMonitor* monitor);
    void RemoveMonitor(mcToolpathMonitor* monitor);
    int GetMonitorCount() const { return int(m_monitors.size()); }
    void NotifyToolpathAdded(mcToolpath* toolpath);
    // Frees the toolpath's slot, tells the monitors, sets its slot to 0.
    void NotifyToolpathRemoved(mcToolpath* toolpath);
    void NotifyToolpathChanged(mcToolpath* toolpath);
    void NotifyCurrentToolpathChanged(mcToolpath* toolpath);
    // Tells the monitors, then CheckTextureSlots.
    void NotifyToolpathListChanged();

    // The "EditingDialog" names and their forms' dialog template, caption string and icon; false for a name
    // without a form of its own (including "Machine2dDialog", which is rewritten first).
    static bool GetFormIds(const QString& editingDialog, mcToolpathFormIds* ids);

private:
    // The form name of a toolpath, "Machine2dDialog" rewritten by "OperationType".
    static QString ResolveEditingDialog(mcToolpath* toolpath);
    void NotifyListOnly();

    std::vector<mcToolpath*> m_toolpaths;
    int32_t m_currentIndex = 0;
    std::vector<mcToolpathMonitor*> m_monitors;
    std::array<uint8_t, kTextureSlotCount> m_textureSlots{};
    // Records of a loaded file skipped for a UUID listed already. The archive that read them may still hand them
    // out by back-reference, so they are kept (not listed) until the next load or the manager's end.
    std::vector<std::unique_ptr<mcToolpath>> m_skipped;
};

// The process-wide manager.
mcToolpathManager& mcGetToolpathManager();
