/*
 * Owns the ordered list of toolpaths as raw pointers: removing, replacing and clearing delete the
 * objects, so pointers held outside go stale, and the recalculation of the whole list works with
 * UUIDs instead. Changes to the list keep three things in step: the current index, the table of
 * used simulation texture slots against the slots the toolpaths hold, and the registered monitors.
 * Editing and recalculation choose a form by the toolpath's "EditingDialog" parameter and hand the
 * work to the application through the mcHost functions. Cloning and saving both go through the
 * archive.
 */
#include "machining/mcToolpathManager.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathMonitor.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "util/utAppServices.h"
#include "util/utFormat.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "util/utPumpMessages.h"
#include "util/utUuid.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// These names are looked up in each toolpath's own parameter list, so changing a text here cuts
// off toolpaths that already carry the old one.
const QString kEditingDialogKey = QStringLiteral("EditingDialog");
const QString kOperationTypeKey = QStringLiteral("OperationType");
const QString kImportedToolpathKey = QStringLiteral("ImportedToolpath");
const QString kSimulationMinZKey = QStringLiteral("_SimulationMinZ");
const QString kMachine2dDialog = QStringLiteral("Machine2dDialog");
const QString kImportedForm = QStringLiteral("uiImportedToolpathForm");

constexpr unsigned kCalculatingTitleId = 116;
constexpr unsigned kMaterialChangedId = 237;
constexpr unsigned kCutsThroughHeadingId = 238;
constexpr unsigned kCutsThroughLineId = 239;
constexpr unsigned kCutsThroughFooterId = 240;
constexpr unsigned kImportedNoRecalcId = 670;
// Slack below the bottom of the block, in the units of the box coordinates: with a bottom at -18,
// a lowest Z of -18.0005 passes and -18.002 is reported.
constexpr double kDepthCheckMargin = 0.001;

// One row of the form table; GetFormIds copies the three numbers unchanged into mcToolpathFormIds.
struct FormEntry
{
    const char* name;
    int dialogTemplate;
    int captionString;
    int icon;
};

// The forms that edit toolpaths, by "EditingDialog" name. -1: the form's own (chosen by its mode).
constexpr FormEntry kForms[] = {
    {"KerfixFlatToolpathDialog", 250, 117, 250},
    {"TextureForm", 274, 333, 274},
    {"uiProfileMachineForm", -1, -1, -1},
    {"uiPocketMachineForm", 277, -1, -1},
    {"uiQuickEngraveDialog", 427, 497, 277},
    {"uiDrillForm", 278, 355, 278},
    {"uiImportedToolpathForm", 345, 379, 345},
    {"uiFinishMachineForm", 530, 572, 530},
    {"uiRoughMachineForm", 531, 575, 531},
    {"uiBevelCarveForm", 564, 703, 564},
    {"uiFlutingForm", 565, 707, 565},
};

// The forms whose parameter reader and calculator recalculate their toolpaths.
constexpr const char* kCalculatorForms[] = {
    "KerfixFlatToolpathDialog",
    "uiProfileMachineForm",
    "uiPocketMachineForm",
    "uiQuickEngraveDialog",
    "uiDrillForm",
    "TextureForm",
    "uiFinishMachineForm",
    "uiRoughMachineForm",
    "uiBevelCarveForm",
    "uiFlutingForm",
};

// Each "%s" of the text replaced by the next argument, in order.
QString FormatPercentS(const QString& format, const QStringList& args)
{
    // Inserted arguments are not scanned again, so a toolpath named "a%s" cannot take up the
    // argument meant for a later place.
    QString out;
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            // A "%s" beyond the last argument is dropped: "%s of %s" with the single argument "3"
            // gives "3 of ".
            if (next < args.size())
                out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

QString UnitsName()
{
    return GetJobUnitsName();
}

} // namespace

mcToolpathManager::mcToolpathManager() = default;

mcToolpathManager::~mcToolpathManager()
{
    // The loop ends only when each Detach has taken its monitor out of m_monitors. Detaching comes
    // before the deletion, so no monitor is told about toolpaths removed during destruction.
    while (!m_monitors.empty())
        m_monitors.front()->Detach();
    DeleteAllToolpaths();
}

mcToolpathManager& mcGetToolpathManager()
{
    // Built on first use and destroyed at program exit. Its destructor still calls the host
    // through DeleteAllToolpaths, so a host that is gone by then must have been uninstalled.
    static mcToolpathManager manager;
    return manager;
}

// --- lookup ---------------------------------------------------------------------------------------------------

mcToolpath* mcToolpathManager::GetToolpath(int index) const
{
    // Out-of-range indices give null, which lets callers pass on the -1 of a failed search
    // unchecked, as FindToolpath does.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_toolpaths[size_t(index)];
}

mcToolpath* mcToolpathManager::FindToolpath(const UUID& id) const
{
    return GetToolpath(FindToolpathIndex(id));
}

int mcToolpathManager::FindToolpathIndex(const UUID& id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (utUuidEqual(&m_toolpaths[size_t(i)]->GetUUID(), &id))
            return i;
    return -1;
}

// Compares addresses, not UUIDs: a different object with the same UUID is not found here.
int mcToolpathManager::IndexOf(const mcToolpath* toolpath) const
{
    if (!toolpath)
        return -1;
    const auto it = std::find(m_toolpaths.begin(), m_toolpaths.end(), toolpath);
    return it == m_toolpaths.end() ? -1 : int(it - m_toolpaths.begin());
}

int mcToolpathManager::CountAssociatedToolpaths(const UUID& associationId) const
{
    int n = 0;
    for (const mcToolpath* t : m_toolpaths)
        if (t->IsAssociatedWith(associationId))
            ++n;
    return n;
}

mcToolpath* mcToolpathManager::GetAssociatedToolpath(const UUID& associationId, int n) const
{
    // n is lowered only on a match, because the association test comes first: with n = 1 the first
    // match lowers it to 0 and the second is returned. A negative n finds nothing.
    for (mcToolpath* t : m_toolpaths)
        if (t->IsAssociatedWith(associationId) && n-- == 0)
            return t;
    return nullptr;
}

// Without a match the last index is returned, which makes AddToolpathAfter append. The result
// alone therefore does not show that an associated toolpath exists.
int mcToolpathManager::FindFirstAssociated(const UUID& associationId) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_toolpaths[size_t(i)]->IsAssociatedWith(associationId))
            return i;
    return GetCount() - 1; // kNoPosition for an empty list
}

// Searches from the end, with the same fallback to the last index as FindFirstAssociated.
int mcToolpathManager::FindLastAssociated(const UUID& associationId) const
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_toolpaths[size_t(i)]->IsAssociatedWith(associationId))
            return i;
    return GetCount() - 1;
}

bool mcToolpathManager::NameExists(const QString& name) const
{
    // Case is ignored, so "pocket 1" counts as taken when "Pocket 1" is listed.
    for (const mcToolpath* t : m_toolpaths)
        if (t->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int mcToolpathManager::GetNumVisibleToolpaths() const
{
    return int(
        std::count_if(m_toolpaths.begin(), m_toolpaths.end(), [](const mcToolpath* t) { return t->IsVisible(); }));
}

// --- changing the list ------------------------------------------------------------------------------------------

bool mcToolpathManager::AddToolpath(mcToolpath* toolpath)
{
    // The last index as position means append; for an empty list it is -1, which becomes insertion
    // index 0.
    return AddToolpathAfter(toolpath, GetCount() - 1);
}

bool mcToolpathManager::AddToolpathAfter(mcToolpath* toolpath, int position)
{
    // Null, an object already listed and another object with a listed UUID are refused before
    // anything changes. On false the caller still owns the toolpath; on true the manager does.
    if (!toolpath || IndexOf(toolpath) >= 0 || FindToolpathIndex(toolpath->GetUUID()) >= 0)
        return false;
    // Replaces whatever slot the toolpath brought along, and comes before the list notification,
    // whose slot check compares the table with the slots held.
    toolpath->SetSimulationTextureSlot(AllocateTextureSlot());
    // A negative position inserts at the front, others just behind the position, limited to the
    // end: with 3 toolpaths, position 0 gives index 1, while 2 and 9 both give 3.
    int index = position < 0 ? 0 : std::min(position + 1, GetCount());
    m_toolpaths.insert(m_toolpaths.begin() + index, toolpath);
    m_currentIndex = index;
    mcHostAddDrawable(toolpath, true);
    NotifyToolpathAdded(toolpath);
    NotifyToolpathListChanged();
    mcHostSetDocumentModified();
    return true;
}

// Puts the toolpath in the place of the listed one with the same UUID, or adds it when there is
// none. With keepAssociates set and an association UUID present, the other listed toolpaths of
// that association are deleted, so the new one stands for the whole group. False leaves ownership
// with the caller.
bool mcToolpathManager::ReplaceToolpath(mcToolpath* toolpath, bool keepAssociates)
{
    if (!toolpath)
        return false;
    const bool withAssociates = keepAssociates && toolpath->HasAssociationUUID();
    const UUID associationId = toolpath->GetAssociationUUID();
    const int i = FindToolpathIndex(toolpath->GetUUID());
    if (i < 0) {
        // The new toolpath is inserted next to the first old member while the group is still
        // listed, because its place could no longer be found after the deletion.
        const int position = withAssociates ? FindFirstAssociated(associationId) : kNoPosition;
        const bool added = AddToolpathAfter(toolpath, position);
        // Colours are copied from the deleted members here, as no old toolpath with the same UUID
        // exists to supply them. In the replacement below they come from the old object, so the
        // flag is false there.
        if (added && withAssociates)
            DeleteAssociatedToolpaths(associationId, toolpath, true);
        return added;
    }

    mcToolpath* old = m_toolpaths[size_t(i)];
    // The listed object itself may be passed after a change in place; it keeps its slot and
    // colours, and only the notifications and redraw follow.
    if (old != toolpath) {
        // Freeing the old slot before allocating makes it available to the replacement even when
        // all others are taken.
        FreeTextureSlot(old->GetSimulationTextureSlot());
        old->SetSimulationTextureSlot(0);
        toolpath->SetSimulationTextureSlot(AllocateTextureSlot());
        toolpath->SetSimulationColourMode(old->GetSimulationColourMode());
        toolpath->SetSimulationColour(old->GetSimulationColour());
        delete old;
        m_toolpaths[size_t(i)] = toolpath;
    }
    m_currentIndex = i;
    // A replacement is reported as a change, with the new pointer and after the old object is
    // gone. A monitor that keeps toolpath pointers must therefore match by UUID and not read the
    // old one.
    NotifyToolpathChanged(toolpath);
    if (withAssociates)
        DeleteAssociatedToolpaths(associationId, toolpath, false);
    mcHostAddDrawable(toolpath, true);
    NotifyToolpathListChanged();
    mcHostSetDocumentModified();
    return true;
}

bool mcToolpathManager::DeleteToolpath(const UUID& id)
{
    const int index = FindToolpathIndex(id);
    if (index < 0)
        return false;
    DeleteToolpathAt(index);
    // False is returned for an unknown UUID, but also when the toolpath was deleted and this check
    // had to reassign slots.
    return CheckTextureSlots();
}

void mcToolpathManager::DeleteToolpathAt(int index)
{
    mcToolpath* toolpath = GetToolpath(index);
    if (!toolpath)
        return;
    // The toolpath leaves the list before the monitors hear of it, so they see the list without
    // it, yet it stays alive until they have all returned.
    m_toolpaths.erase(m_toolpaths.begin() + index);
    NotifyToolpathRemoved(toolpath);
    delete toolpath;
    // Keeps the index inside the shorter list: deleting the last of 3 with index 2 gives 1. An
    // emptied list gives -1, and the monitors then receive a null current toolpath.
    m_currentIndex = std::min(m_currentIndex, GetCount() - 1);
    NotifyCurrentToolpathChanged(GetToolpath(m_currentIndex));
    mcHostSetDocumentModified();
    NotifyToolpathListChanged();
}

// Deletes the toolpaths of one association except the kept one, which may be null. With
// copyColours, kept takes the colours of each deleted toolpath in turn, so those of the last one
// remain.
bool mcToolpathManager::DeleteAssociatedToolpaths(const UUID& associationId, mcToolpath* kept, bool copyColours)
{
    int originalIndex = 0;
    const int originalCurrent = m_currentIndex;
    for (auto it = m_toolpaths.begin(); it != m_toolpaths.end(); ++originalIndex) {
        mcToolpath* t = *it;
        if (t == kept || !t->IsAssociatedWith(associationId)) {
            ++it;
            continue;
        }
        if (copyColours && kept) {
            kept->SetSimulationColour(t->GetSimulationColour());
            kept->SetSimulationColourMode(t->GetSimulationColourMode());
        }
        // originalIndex counts positions as they were before any erasing, so it is compared with
        // the starting current index and not the changing one. With A, B, C, D listed and D
        // current (3), deleting A and B lowers the index to 1, where D now stands.
        if (originalIndex < originalCurrent)
            --m_currentIndex;
        // The iterator stays in use across the notification, so a monitor must not change the
        // toolpath list from OnToolpathRemoved.
        it = m_toolpaths.erase(it);
        NotifyToolpathRemoved(t);
        delete t;
    }
    m_currentIndex = std::min(m_currentIndex, GetCount() - 1);
    mcHostSetDocumentModified();
    // The plain list notification is enough, since the slot check follows separately to supply the
    // result.
    NotifyListOnly();
    return CheckTextureSlots();
}

void mcToolpathManager::DeleteAllToolpaths()
{
    // A cleared list has index 0, while deleting the last toolpath singly leaves -1. GetToolpath
    // gives null for both, and Serialize accepts both.
    m_currentIndex = 0;
    while (!m_toolpaths.empty()) {
        mcToolpath* t = m_toolpaths.back();
        // Taken off the list before the notification, so the loop moves on even if a monitor looks
        // at the list.
        m_toolpaths.pop_back();
        NotifyToolpathRemoved(t);
        delete t;
    }
    NotifyListOnly();
    CheckTextureSlots();
    mcHostRemoveToolpathDialog();
}

bool mcToolpathManager::MoveCurrentToolpathUp()
{
    if (GetCount() < 2 || m_currentIndex <= 0 || m_currentIndex >= GetCount())
        return false;
    std::swap(m_toolpaths[size_t(m_currentIndex)], m_toolpaths[size_t(m_currentIndex - 1)]);
    // The index follows the moved toolpath, so repeated calls carry the same one towards the front
    // until the range test above returns false.
    --m_currentIndex;
    mcHostSetDocumentModified();
    NotifyToolpathListChanged();
    return true;
}

bool mcToolpathManager::MoveCurrentToolpathDown()
{
    if (GetCount() < 2 || m_currentIndex < 0 || m_currentIndex >= GetCount() - 1)
        return false;
    std::swap(m_toolpaths[size_t(m_currentIndex)], m_toolpaths[size_t(m_currentIndex + 1)]);
    ++m_currentIndex;
    mcHostSetDocumentModified();
    NotifyToolpathListChanged();
    return true;
}

void mcToolpathManager::RenameToolpath(const UUID& id, const QString& name)
{
    mcToolpath* t = FindToolpath(id);
    if (!t)
        return;
    // SetName ignores an empty text, but the monitors are told of a change all the same.
    t->SetName(name);
    NotifyToolpathChanged(t);
}

// Adds a bracketed number, or counts on from an existing one: "Pocket" becomes "Pocket [1]" and
// "Pocket [3]" becomes "Pocket [4]", or the next number not in use. A number is added even when
// the present name is not taken.
void mcToolpathManager::MakeUniqueName(mcToolpath* toolpath)
{
    if (!toolpath)
        return;
    const QString name = toolpath->GetName();
    QString base = name;
    long long start = 0;
    if (name.endsWith(u']')) {
        const int open = int(name.lastIndexOf(u'['));
        if (open >= 0) {
            const QString inner = name.mid(open + 1, name.size() - open - 2);
            // Only the digits 0 to 9 count as a number; "Slot [a1]" is kept whole as the base and
            // becomes "Slot [a1] [1]".
            bool digits = !inner.isEmpty();
            for (QChar c : inner)
                digits = digits && c >= u'0' && c <= u'9';
            bool ok = false;
            const long long number = digits ? inner.toLongLong(&ok) : 0;
            // A number too large to count on from is taken as text.
            if (digits && ok && number < 1000000000LL) {
                start = number;
                base = open >= 1 ? name.left(open - 1) : QString();
                while (!base.isEmpty() && base.back().isSpace())
                    base.chop(1);
            }
        }
    }
    // At most 100 numbers are tried; when all are taken, the name stays unchanged.
    for (int i = 0; i < 100; ++i) {
        const QString candidate = QStringLiteral("%1 [%2]").arg(base).arg(start + i + 1);
        if (!NameExists(candidate)) {
            toolpath->SetName(candidate);
            return;
        }
    }
}

// Copies a single toolpath, or the whole association group when the source belongs to one, and
// returns the first copy. The copies of a group share one new association UUID, so they form a
// group apart from the originals.
mcToolpath* mcToolpathManager::CopyToolpath(const UUID& id, bool atEnd, bool uniqueName)
{
    const int i = FindToolpathIndex(id);
    mcToolpath* source = GetToolpath(i);
    if (!source)
        return nullptr;
    // For a toolpath without a group this is the index its copy will get: copying index 1 of 4
    // gives 2, or 4 when copying to the end.
    int newCurrent = atEnd ? GetCount() : i + 1;
    int insertAfter = i;

    // The originals are collected first because inserting copies into m_toolpaths would invalidate
    // a walk over it.
    std::vector<mcToolpath*> toCopy;
    UUID copiesAssociation{};
    utUuidCreateNil(&copiesAssociation);
    if (!source->HasAssociationUUID()) {
        toCopy.push_back(source);
    } else {
        for (mcToolpath* t : m_toolpaths)
            if (t->IsAssociatedWith(source->GetAssociationUUID()))
                toCopy.push_back(t);
        if (toCopy.empty())
            return nullptr;
        // Starting behind the last member keeps the copies from splitting the original group.
        insertAfter = IndexOf(toCopy.back());
        newCurrent = insertAfter + 1;
        utUuidCreate(&copiesAssociation);
    }

    std::unique_ptr<mcToolpathOutlineCopy> outline;
    // Only an imported toolpath whose source group names exactly one object gets its outline
    // copied, once for all copies; otherwise the pointer stays null and the attach step is
    // skipped.
    if (source->ParameterExists(kImportedToolpathKey, UTP_STRING) && source->GetEntityGroup() &&
        mcHostGetEntityGroupCount(source->GetEntityGroup()) == 1 && mcHostHasDocument())
        outline = mcHostCopyToolpathOutline(source);

    mcToolpath* first = nullptr;
    for (mcToolpath* original : toCopy) {
        mcToolpath* clone = CloneToolpath(original);
        if (!clone)
            return nullptr;
        UUID fresh{};
        utUuidCreate(&fresh);
        // The insertion below bypasses AddToolpathAfter and its duplicate test, so this fresh UUID
        // is what keeps UUIDs in the list distinct.
        clone->SetUUID(fresh);
        clone->SetAssociationUUID(copiesAssociation);
        if (uniqueName)
            MakeUniqueName(clone);
        if (outline)
            outline->AttachToolpath(clone);
        mcHostAddDrawable(clone, true);
        if (atEnd) {
            m_toolpaths.push_back(clone);
        } else {
            const int index = std::min(insertAfter + 1, GetCount());
            m_toolpaths.insert(m_toolpaths.begin() + index, clone);
            // Moving the position on to each new copy preserves the order: originals at 1 and 2
            // get their copies at 3 and 4.
            insertAfter = index;
        }
        // A copy must not share its original's slot, or CheckTextureSlots would find a duplicate
        // and reassign.
        clone->SetSimulationTextureSlot(AllocateTextureSlot());
        NotifyToolpathAdded(clone);
        m_currentIndex = std::min(newCurrent, GetCount() - 1);
        if (!first)
            first = clone;
    }
    mcHostSetDocumentModified();
    NotifyToolpathListChanged();
    return first;
}

mcToolpath* mcToolpathManager::CopyToolpathAt(int index)
{
    const mcToolpath* t = GetToolpath(index);
    return t ? CopyToolpath(t->GetUUID(), false, true) : nullptr;
}

// Copies by writing the toolpath to an archive in memory and reading it back, so a derived
// toolpath keeps its class and the copy holds what Serialize stores. Any exception on the way
// gives null. The caller owns the result, which is not yet listed.
mcToolpath* mcToolpathManager::CloneToolpath(const mcToolpath* toolpath) const
{
    if (!toolpath)
        return nullptr;
    try {
        fwMemFile file;
        {
            fwArchive out(&file, fwArchive::store);
            out.WriteObject(toolpath);
            out.Close();
        }
        // Writing left the position at the end of the data; the reader has to start at the
        // beginning.
        file.SeekToBegin();
        fwArchive in(&file, fwArchive::load);
        // Held by a smart pointer until the archive is closed, so an exception from Close does not
        // leak the copy.
        std::unique_ptr<mcToolpath> copy(in.ReadObjectOf<mcToolpath>());
        in.Close();
        return copy.release();
    } catch (...) {
        return nullptr;
    }
}

// --- current toolpath, visibility and drawing ---------------------------------------------------------------

void mcToolpathManager::SetCurrentToolpath(int index, bool selectVectors)
{
    mcToolpath* t = GetToolpath(index);
    // An invalid index leaves the current toolpath as it is, without notification or redraw.
    if (!t)
        return;
    m_currentIndex = index;
    NotifyCurrentToolpathChanged(t);
    if (selectVectors && t->GetEntityGroup() && mcHostHasDocument()) {
        mcHostSelectEntityGroup(t->GetEntityGroup());
        mcHostActivateSelectTool();
        mcHostResetDrawingTab();
    }
    mcHostRedrawToolpathTab();
}

void mcToolpathManager::SetCurrentToolpathByPointer(mcToolpath* toolpath, bool selectVectors)
{
    // A null or unlisted pointer becomes index -1, so nothing changes.
    SetCurrentToolpath(IndexOf(toolpath), selectVectors);
}

void mcToolpathManager::SetToolpathVisible(int index, bool visible, bool redraw)
{
    mcToolpath* t = GetToolpath(index);
    // An unchanged state ends here, which spares the redraw and the notification.
    if (!t || t->IsVisible() == visible)
        return;
    t->SetVisible(visible);
    if (redraw) {
        mcHostRedraw3DView();
        // The 2D view depends on the visibility only when it holds a preview of this toolpath.
        if (mcHostHasToolpathPreview(t->GetUUID()))
            mcHostRedraw2DView();
    }
    NotifyToolpathChanged(t);
}

void mcToolpathManager::SetToolpathVisibleByUUID(const UUID& id, bool visible, bool redraw)
{
    SetToolpathVisible(FindToolpathIndex(id), visible, redraw);
}

bool mcToolpathManager::SetAllToolpathsVisible(bool visible, bool redraw)
{
    for (mcToolpath* t : m_toolpaths)
        t->SetVisible(visible);
    if (redraw) {
        mcHostRedraw3DView();
        const bool anyPreview = std::any_of(m_toolpaths.begin(), m_toolpaths.end(),
                                            [](const mcToolpath* t) { return mcHostHasToolpathPreview(t->GetUUID()); });
        if (anyPreview)
            mcHostRedraw2DView();
    }
    NotifyListOnly();
    // The result tells whether the texture slots were in order, not whether any visibility
    // changed.
    return CheckTextureSlots();
}

void mcToolpathManager::HideAllToolpaths()
{
    // Counted so that a list with nothing visible causes no redraw, no notification and no message
    // pumping.
    int hidden = 0;
    for (mcToolpath* t : m_toolpaths) {
        if (t->IsVisible()) {
            t->SetVisible(false);
            ++hidden;
        }
    }
    if (hidden == 0)
        return;
    mcHostRedraw3DView();
    NotifyToolpathListChanged();
    // Commands may run here: nothing of the list is held across the call.
    utPumpMessages();
    mcHostRedraw2DView();
}

void mcToolpathManager::InvalidateToolpathExtents()
{
    // The boxes are only marked here; CheckToolpathDepths, for one, computes an invalid box again
    // when it needs it.
    for (mcToolpath* t : m_toolpaths)
        t->InvalidateBoundingBox();
}

// --- editing, recalculating, simulating --------------------------------------------------------------------

bool mcToolpathManager::GetFormIds(const QString& editingDialog, mcToolpathFormIds* ids)
{
    for (const FormEntry& e : kForms) {
        if (editingDialog == QLatin1String(e.name)) {
            // With null ids the call only tests whether the name is known. For an unknown name the
            // caller's ids stay untouched.
            if (ids) {
                ids->dialogTemplate = e.dialogTemplate;
                ids->captionString = e.captionString;
                ids->icon = e.icon;
            }
            return true;
        }
    }
    return false;
}

QString mcToolpathManager::ResolveEditingDialog(mcToolpath* toolpath)
{
    // A missing parameter yields "?", which matches no form, so callers end in their unknown-type
    // message.
    QString name = toolpath->GetString(kEditingDialogKey, QStringLiteral("?"), false);
    // Operation type 0 selects the profile form; other values, including the -1 of a missing
    // parameter, select the pocket form. The new name is written back to the toolpath, so the next
    // call finds it directly.
    if (name == kMachine2dDialog) {
        // Older two-dimensional toolpaths: the operation type chooses the form, and the edit starts again.
        name = toolpath->GetInt(kOperationTypeKey, -1, false) != 0 ? QStringLiteral("uiPocketMachineForm")
                                                                   : QStringLiteral("uiProfileMachineForm");
        toolpath->SetString(kEditingDialogKey, name);
    }
    return name;
}

void mcToolpathManager::EditToolpath(int index)
{
    if (mcHostIsWorking() || !mcHostHasDocument())
        return;
    mcToolpath* t = GetToolpath(index);
    if (!t)
        return;
    mcToolpathFormIds ids;
    // Holding both keys opens the imported-toolpath form whatever the toolpath's own form is, even
    // when it names none.
    if (mcHostIsShiftAndControlDown()) {
        GetFormIds(kImportedForm, &ids);
        mcHostOpenToolpathForm(kImportedForm, t, ids);
        return;
    }
    // Without a form name there is nothing to open; the virtual StoreLegacyParameters lets a
    // derived toolpath act in its own way.
    if (!t->ParameterExists(kEditingDialogKey, UTP_STRING)) {
        t->StoreLegacyParameters();
        return;
    }
    const QString name = ResolveEditingDialog(t);
    if (!GetFormIds(name, &ids)) {
        utMessageBox(QStringLiteral("Unknown toolpath type (Error:134)"));
        return;
    }
    mcHostOpenToolpathForm(name, t, ids);
}

// The form's calculator runs in replace mode and can delete the given toolpath, so the caller must
// not use the pointer afterwards. The progress object may be null, since the host need not supply
// one.
bool mcToolpathManager::RecalculateToolpath(mcToolpath* toolpath, utProgressBar* progress)
{
    if (!toolpath)
        return false;
    mcToolpathPosData setup;
    // The validation comes first so that the setup copied next already contains its repairs.
    mcHostValidateToolpathPosData();
    mcHostGetToolpathPosData(&setup);
    const QString name = ResolveEditingDialog(toolpath);
    // The imported form is known to kForms but not to kCalculatorForms; without this test it would
    // end in the unknown-type message below.
    if (name == kImportedForm) {
        utMessageBoxId(kImportedNoRecalcId);
        return false;
    }
    for (const char* form : kCalculatorForms)
        if (name == QLatin1String(form))
            return mcHostRecalculateWithForm(name, toolpath, setup, progress);
    utMessageBox(QStringLiteral("Unknown toolpath type (Error:1035)"));
    return false;
}

bool mcToolpathManager::RecalculateAllToolpaths(QString& succeeded, QString& failed)
{
    // Every toolpath that stands alone, and the first of each association group (its calculator makes the whole
    // group again). They are held by UUID and name: a recalculation deletes the toolpath it replaces.
    struct Entry
    {
        UUID id;
        QString name;
    };
    std::vector<Entry> entries;
    std::vector<UUID> groupsSeen;
    for (const mcToolpath* t : m_toolpaths) {
        if (t->HasAssociationUUID()) {
            const UUID& group = t->GetAssociationUUID();
            const bool seen = std::any_of(groupsSeen.begin(), groupsSeen.end(),
                                          [&](const UUID& g) { return utUuidEqual(&g, &group); });
            if (seen)
                continue;
            groupsSeen.push_back(group);
        }
        entries.push_back({t->GetUUID(), t->GetName()});
    }

    std::unique_ptr<utProgressBar> progress = mcHostOpenProgress(kfxLoadString(kCalculatingTitleId));
    bool result = true;
    for (const Entry& e : entries) {
        // Looked up afresh in each round, because an earlier recalculation may have removed it. A
        // toolpath no longer found is listed as failed, and the run continues with the next.
        mcToolpath* t = FindToolpath(e.id);
        const bool ok = t && RecalculateToolpath(t, progress.get());
        (ok ? succeeded : failed) += e.name + QStringLiteral("\n");
        if (!ok)
            result = false;
    }
    // One check after the whole run gathers the toolpaths that cut too deep into a single message.
    CheckToolpathDepths(false);
    progress.reset();
    return result;
}

// Warns about toolpaths that reach below the material. With materialChanged set it only shows the
// general material message and compares no depths.
void mcToolpathManager::CheckToolpathDepths(bool materialChanged)
{
    if (GetCount() > 0 && materialChanged) {
        utMessageBoxId(kMaterialChangedId);
        return;
    }
    if (GetCount() == 0 || IsRotaryWrapActive())
        return;
    const mcMaterialBlock& block = mcGetMaterialBlock();
    // An unset block has no bottom to cut through: every toolpath would be reported.
    if (block.IsUnset())
        return;
    const double materialLow = block.GetBox().MinZ();
    const double materialHigh = block.GetBox().MaxZ();
    const QString units = UnitsName();
    const QString lineFormat = kfxLoadString(kCutsThroughLineId);

    QString lines;
    for (mcToolpath* t : m_toolpaths) {
        // A box can still be invalid after computing it; such a toolpath has no lowest point to
        // compare and is passed over.
        if (t->GetBoundingBox().IsInvalid())
            t->ComputeBoundingBox();
        const geBox3& box = t->GetBoundingBox();
        if (box.IsInvalid())
            continue;
        const double lowest = box.MinZ();
        if (lowest < materialLow - kDepthCheckMargin) {
            // The figure shown is the depth below the top of the material, not the excess: for a
            // block from -18 to 0 and a lowest Z of -20 it is 20, to be read against the thickness
            // in the heading.
            lines += FormatPercentS(lineFormat, {t->GetName(), utFormatDouble(materialHigh - lowest, 1, 3, 1), units});
            lines += QStringLiteral("\n");
        }
    }
    if (lines.isEmpty())
        return;
    const QString heading =
        FormatPercentS(kfxLoadString(kCutsThroughHeadingId), {utFormatDouble(block.GetThickness(), 1, 3, 1), units});
    utMessageBox(heading + lines + kfxLoadString(kCutsThroughFooterId));
}

bool mcToolpathManager::SimulateToolpath(int index, cmMeshModel* model, y3dGraphicsView* view, bool flag)
{
    mcToolpath* t = GetToolpath(index);
    if (!t)
        return false;
    if (!t->ParameterExists(kSimulationMinZKey, UTP_DOUBLE))
        return t->Simulate(model, view, nullptr, nullptr, flag);
    // The Z limit is applied to a clone, so the stored moves keep their depths. With a limit of
    // -5, a Z of -7 becomes -5 and one of -3 stays.
    std::unique_ptr<mcToolpath> clone(CloneToolpath(t));
    if (!clone)
        return false;
    clone->ClampMinZ(t->GetDouble(kSimulationMinZKey, 0.0, false));
    clone->Simulate(model, view, nullptr, nullptr, flag);
    return true;
}

// --- texture slots --------------------------------------------------------------------------------------------

uint8_t mcToolpathManager::AllocateTextureSlot()
{
    // Gives out the lowest free number. Slot 0 stands for no slot, so the search starts at 1, and
    // 0 is the answer when all are taken.
    for (int i = 1; i < kTextureSlotCount; ++i) {
        if (!m_textureSlots[size_t(i)]) {
            m_textureSlots[size_t(i)] = 1;
            return uint8_t(i);
        }
    }
    return 0;
}

void mcToolpathManager::FreeTextureSlot(uint8_t slot)
{
    // Slot 0 may be held by several toolpaths and is not tracked in the table, so freeing it does
    // nothing.
    if (slot != 0)
        m_textureSlots[slot] = 0;
}

// Tests that no two toolpaths share a slot, that the table marks exactly the slots held, and that
// no toolpath lacks one while slots suffice. The first violation triggers a reassignment and
// returns false; true means nothing had to change.
bool mcToolpathManager::CheckTextureSlots()
{
    std::array<uint8_t, kTextureSlotCount> held{};
    for (const mcToolpath* t : m_toolpaths) {
        const uint8_t slot = t->GetSimulationTextureSlot();
        if (slot == 0)
            continue;
        if (held[slot]) {
            ReassignTextureSlots();
            return false;
        }
        held[slot] = 1;
    }
    // Comparing whole tables also finds slots still marked although no toolpath holds them, which
    // can follow from a table read from a file.
    if (held != m_textureSlots) {
        ReassignTextureSlots();
        return false;
    }
    int count = 0;
    for (int i = 1; i < kTextureSlotCount; ++i)
        count += held[size_t(i)] ? 1 : 0;
    // Beyond 254 toolpaths some may have to go without a slot, so a lower count is accepted there;
    // otherwise each check would reassign again to no effect.
    if (count == GetCount() || GetCount() > 254)
        return true;
    ReassignTextureSlots();
    return false;
}

// The first toolpath in list order to claim a slot keeps it. Those with a duplicate or none wait
// until all claims are marked, so they cannot take a slot that a later toolpath holds: slots 1, 1,
// 0, 2 become 1, 3, 4, 2.
void mcToolpathManager::ReassignTextureSlots()
{
    m_textureSlots.fill(0);
    std::vector<mcToolpath*> queued;
    for (mcToolpath* t : m_toolpaths) {
        const uint8_t slot = t->GetSimulationTextureSlot();
        if (slot != 0 && !m_textureSlots[slot])
            m_textureSlots[slot] = 1;
        else
            queued.push_back(t);
    }
    for (mcToolpath* t : queued)
        t->SetSimulationTextureSlot(AllocateTextureSlot());
}

// --- monitors --------------------------------------------------------------------------------------------------

void mcToolpathManager::AddMonitor(mcToolpathMonitor* monitor)
{
    // Null is ignored, and a monitor already registered is not added twice, so it gets each
    // notification once.
    if (monitor && std::find(m_monitors.begin(), m_monitors.end(), monitor) == m_monitors.end())
        m_monitors.push_back(monitor);
}

void mcToolpathManager::RemoveMonitor(mcToolpathMonitor* monitor)
{
    m_monitors.erase(std::remove(m_monitors.begin(), m_monitors.end(), monitor), m_monitors.end());
}

// The notifications walk a copy of the list: a monitor may leave (or another join) while it is told.
void mcToolpathManager::NotifyToolpathAdded(mcToolpath* toolpath)
{
    // A monitor removed during the walk is still called from this copy, so it must stay alive
    // until the notification is over.
    const std::vector<mcToolpathMonitor*> monitors = m_monitors;
    for (mcToolpathMonitor* m : monitors)
        m->OnToolpathAdded(toolpath);
}

void mcToolpathManager::NotifyToolpathRemoved(mcToolpath* toolpath)
{
    // The slot is freed in the table first, but the toolpath keeps its number until the monitors
    // have been told, so they can still read which slot it had.
    FreeTextureSlot(toolpath->GetSimulationTextureSlot());
    const std::vector<mcToolpathMonitor*> monitors = m_monitors;
    for (mcToolpathMonitor* m : monitors)
        m->OnToolpathRemoved(toolpath);
    toolpath->SetSimulationTextureSlot(0);
}

void mcToolpathManager::NotifyToolpathChanged(mcToolpath* toolpath)
{
    const std::vector<mcToolpathMonitor*> monitors = m_monitors;
    for (mcToolpathMonitor* m : monitors)
        m->OnToolpathChanged(toolpath);
}

void mcToolpathManager::NotifyCurrentToolpathChanged(mcToolpath* toolpath)
{
    const std::vector<mcToolpathMonitor*> monitors = m_monitors;
    for (mcToolpathMonitor* m : monitors)
        m->OnCurrentToolpathChanged(toolpath);
}

void mcToolpathManager::NotifyListOnly()
{
    const std::vector<mcToolpathMonitor*> monitors = m_monitors;
    for (mcToolpathMonitor* m : monitors)
        m->OnToolpathListChanged();
}

// Tells the monitors and then repairs the slots. Callers that run CheckTextureSlots themselves use
// NotifyListOnly instead.
void mcToolpathManager::NotifyToolpathListChanged()
{
    NotifyListOnly();
    CheckTextureSlots();
}

// --- archive ---------------------------------------------------------------------------------------------------

void mcToolpathManager::Serialize(fwArchive& ar)
{
    // The order is version, count, toolpaths, current index and slot table; the loading branch
    // must read the same order.
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << int32_t(GetCount());
        for (const mcToolpath* t : m_toolpaths)
            ar.WriteObject(t);
        ar << m_currentIndex;
        ar.Write(m_textureSlots.data(), m_textureSlots.size());
        return;
    }

    // Releases the toolpaths set aside by an earlier load. The list itself is not cleared, so
    // toolpaths read here are appended to those present.
    m_skipped.clear();
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kVersion)
        throw fwTextException("mcToolpathManager::Serialize - wrong version");
    const int32_t count = ar.ReadInt32();
    // Every toolpath takes at least its two-byte object tag.
    if (count < 0 || uint64_t(count) * 2 > ar.BytesLeft())
        throw fwArchiveException(fwArchiveException::endOfFile, "mcToolpathManager::Serialize - invalid count");
    for (int32_t i = 0; i < count; ++i) {
        mcToolpath* t = ar.ReadObjectOf<mcToolpath>();
        // Tells a newly created object from a repeated reference to one read before. Only a new
        // one may go into m_skipped; a repeated one already has an owner.
        const bool isNew = ar.LastObjectWasNew();
        if (!t)
            continue;
        // A toolpath whose UUID is listed already is not added; one read here is kept aside, not leaked, and not
        // deleted while a later reference of the same archive may still name it.
        if (!AddToolpathAfter(t, GetCount() - 1) && isNew) {
            std::fprintf(stderr, "mcToolpathManager::Serialize - toolpath %s skipped: its UUID is listed already\n",
                         qPrintable(utUuidToString(&t->GetUUID())));
            m_skipped.emplace_back(t);
        }
    }
    // Read after the loop, because each added toolpath has set the current index to itself.
    int32_t current = 0;
    ar >> current;
    // An index outside the list read from a damaged file becomes the last toolpath (or none).
    m_currentIndex = (current == 0 || (current >= -1 && current < GetCount())) ? current : GetCount() - 1;
    // Archives before version 2 hold no table, and the slots given out while adding remain. A
    // table read here that disagrees with those slots is rebuilt by the next CheckTextureSlots.
    if (version >= 2)
        ar.Read(m_textureSlots.data(), m_textureSlots.size());
}

void mcToolpathManager::Dump(QJsonObject& out) const
{
    out[QStringLiteral("class")] = QStringLiteral("mcToolpathManager");
    out[QStringLiteral("count")] = GetCount();
    out[QStringLiteral("currentIndex")] = m_currentIndex;
    QJsonArray toolpaths;
    for (const mcToolpath* t : m_toolpaths) {
        QJsonObject o;
        t->Dump(o);
        toolpaths.append(o);
    }
    out[QStringLiteral("toolpaths")] = toolpaths;
    // Only the numbers of the marked slots are written, which keeps the output short for a mostly
    // empty table.
    QJsonArray usedSlots;
    for (int i = 0; i < kTextureSlotCount; ++i)
        if (m_textureSlots[size_t(i)])
            usedSlots.append(i);
    out[QStringLiteral("textureSlotsInUse")] = usedSlots;
}
