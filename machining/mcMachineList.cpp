/*
 * Turns an installation folder and a mode into lists of usable machines and materials, and builds
 * the path of the tool database from the current selection. Load works in a fixed order: list the
 * folders, drop those without a database (machines in mode 1, materials in mode 2), select a
 * machine, create the machine objects, then list the materials. Names and machine objects share
 * one index, on which the selection and the menu command ids rely. The selected machine is written
 * to the settings, so a later load without a name finds it again.
 */
#include "machining/mcMachineList.h"

#include "resources/kfxStringTable.h"
#include "util/utCommandBar.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The type value of the machine list's messages.
constexpr unsigned kMessageFlags = 128;

// Kept outside the list so that mcGetNumMachines can answer without creating it. Load zeroes it on
// entry and sets it once the machine objects exist, so a failed load or mode 0 leaves 0.
int s_numMachines = 0;

QString Join(const QString& a, const QString& b)
{
    return a + u'/' + b;
}

} // namespace

mcMachineList& mcGetMachineList()
{
    static mcMachineList list;
    return list;
}

int mcGetNumMachines()
{
    return s_numMachines;
}

void ListSubFolders(const QString& pattern, QStringList& names)
{
    const int slash = pattern.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : pattern.left(slash);
    const QString wildcard = slash < 0 ? pattern : pattern.mid(slash + 1);
    QDir dir(folder);
    if (!dir.exists())
        return;
    dir.setNameFilters(QStringList{wildcard.isEmpty() ? QStringLiteral("*") : wildcard});
    dir.setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    dir.setSorting(QDir::Unsorted);
    // Without QDir::CaseSensitive the wildcard matches names case-blind.
    names.append(dir.entryList());
}

// Bubble sort, repeated until a pass exchanges nothing. The comparison must stay strict:
// exchanging equal names would keep the loop running for ever. Capitals sort before small letters:
// b, a, B becomes a, B, b after the first pass and B, a, b after the second.
void SortStringList(QStringList& names)
{
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            if (QString::compare(names[i], names[i + 1], Qt::CaseSensitive) > 0) {
                names.swapItemsAt(i, i + 1);
                exchanged = true;
            }
        }
    }
}

int FindStringNoCase(const QString& name, const QStringList& names)
{
    if (name.isEmpty())
        return -1;
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

mcMachineList::mcMachineList() = default;

mcMachineList::~mcMachineList() = default;

// Destroys the machine objects, so a pointer obtained from GetSelectedMachine or
// GetMachineForCommand must not be kept across a Load.
void mcMachineList::Clear()
{
    m_selectedMachine = -1;
    m_selectedMaterial = -1;
    m_machineNames.clear();
    m_materialNames.clear();
    m_machines.clear();
}

bool mcMachineList::Load(const QString& fileName, int mode, const QString& installFolder, const QString& machineName,
                         const QString& materialName)
{
    // A second load starts from an empty list.
    Clear();
    s_numMachines = 0;
    m_mode = mode;
    if (installFolder.isEmpty())
        return false;
    m_machinesFolder = installFolder;
    m_defaultDatabasePath = Join(Join(installFolder, QStringLiteral("ToolDatabase")),
                                 fileName.isEmpty() ? QStringLiteral("tools.tool_db") : fileName);
    // Mode 0 needs just the default path set above; the machine lists stay empty.
    if (mode == 0)
        return true;

    m_machinesFolder = Join(installFolder, QStringLiteral("Machines"));
    ListSubFolders(Join(m_machinesFolder, QStringLiteral("*")), m_machineNames);
    SortStringList(m_machineNames);

    if (mode == 1) {
        // The index advances only past a name that is kept, because removeAt moves the next name
        // into the same place. The message has to come before the removal, since `name` refers
        // into the list.
        for (qsizetype i = 0; i < m_machineNames.size();) {
            const QString& name = m_machineNames[i];
            const QString path = Join(Join(m_machinesFolder, name), name + QStringLiteral(".tool_db"));
            if (QFileInfo(path).isFile()) {
                ++i;
                continue;
            }
            utMessageBox(QStringLiteral("Machine:%1 does not contain a tool database file\n%2").arg(name, path),
                         kMessageFlags);
            m_machineNames.removeAt(i);
        }
    }

    if (m_machineNames.isEmpty()) {
        utMessageBox(QStringLiteral("No valid machine tool databases found!"), kMessageFlags);
        // Back in mode 0, GetToolDatabasePath answers with the default path although this load
        // failed.
        m_mode = 0;
        return false;
    }

    const QString wanted = machineName.size() > 1 ? machineName
                                                  : utGetProfileString(QStringLiteral("Machines"),
                                                                       QStringLiteral("SelectedMachine"), QString());
    m_selectedMachine = FindMachine(wanted);
    // An unknown name selects the first machine; index 0 is valid because an empty list has
    // already returned.
    if (m_selectedMachine < 0)
        m_selectedMachine = 0;

    // Created after the unusable names are gone and in the same order, so that one index fits both
    // m_machineNames and m_machines.
    for (const QString& name : m_machineNames)
        m_machines.push_back(std::make_unique<mcMachineData>(name, m_machinesFolder));

    utWriteProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"),
                         m_machineNames[m_selectedMachine]);
    s_numMachines = int(m_machines.size());

    // Must follow the selection of the machine, whose folder LoadMaterials searches. Having no
    // materials does not make the load fail; the database path is then the default one.
    if (m_mode == 2) {
        LoadMaterials();
        if (!materialName.isEmpty())
            m_selectedMaterial = FindMaterial(materialName);
        if (m_selectedMaterial < 0 && !m_materialNames.isEmpty())
            m_selectedMaterial = 0;
    }
    return true;
}

// Leaves the material selection at -1 even when materials remain; Load picks one afterwards, the
// first if the wanted name is not found.
bool mcMachineList::LoadMaterials()
{
    m_materialNames.clear();
    m_selectedMaterial = -1;
    const QString machine = GetSelectedMachineName();
    if (m_mode != 2 || machine.isEmpty())
        return false;
    const QString materials = Join(Join(m_machinesFolder, machine), QStringLiteral("Materials"));
    ListSubFolders(Join(materials, QStringLiteral("*")), m_materialNames);
    SortStringList(m_materialNames);
    for (qsizetype i = 0; i < m_materialNames.size();) {
        const QString& material = m_materialNames[i];
        const QString path = Join(Join(materials, material), material + QStringLiteral(".tool_db"));
        if (QFileInfo(path).isFile()) {
            ++i;
            continue;
        }
        utMessageBox(QStringLiteral("Machine:%1 does not contain a tool database file for material %2\n%3")
                         .arg(machine, material, path),
                     kMessageFlags);
        m_materialNames.removeAt(i);
    }
    return !m_materialNames.isEmpty();
}

QString mcMachineList::GetToolDatabasePath() const
{
    const QString machine = GetSelectedMachineName();
    // The name getters return a null string when nothing is selected, and such a case falls
    // through to the default path at the end.
    if (m_mode == 1 && !machine.isNull())
        return Join(Join(m_machinesFolder, machine), machine + QStringLiteral(".tool_db"));
    if (m_mode == 2) {
        const QString material = GetSelectedMaterialName();
        if (!machine.isNull() && !material.isNull())
            return Join(Join(Join(Join(m_machinesFolder, machine), QStringLiteral("Materials")), material),
                        material + QStringLiteral(".tool_db"));
    }
    return m_defaultDatabasePath;
}

mcMachineData* mcMachineList::GetSelectedMachine() const
{
    if (m_selectedMachine < 0 || m_selectedMachine >= int(m_machines.size()))
        return nullptr;
    return m_machines[size_t(m_selectedMachine)].get();
}

QString mcMachineList::GetSelectedMachineName() const
{
    if (m_mode == 0 || m_selectedMachine < 0 || m_selectedMachine >= m_machineNames.size())
        return QString();
    return m_machineNames[m_selectedMachine];
}

QString mcMachineList::GetSelectedMaterialName() const
{
    if (m_mode != 2 || m_selectedMaterial < 0 || m_selectedMaterial >= m_materialNames.size())
        return QString();
    return m_materialNames[m_selectedMaterial];
}

bool mcMachineList::CanEditToolDatabase() const
{
    const mcMachineData* machine = GetSelectedMachine();
    if (m_machines.empty() || !machine)
        return true;
    return machine->CanEditToolDatabase();
}

mcMachineData* mcMachineList::GetMachineForCommand(int firstCommandId, int commandId) const
{
    // Reverses the numbering of BuildMachineMenu: with a first id of 1000, command 1002 is machine
    // 2. The subtraction is done in 64 bits so that extreme ids cannot overflow.
    const long long index = static_cast<long long>(commandId) - firstCommandId;
    if (index < 0 || index >= static_cast<long long>(m_machines.size()))
        return nullptr;
    return m_machines[size_t(index)].get();
}

bool mcMachineList::BuildMachineMenu(utCommandBar* commandBar, int firstCommandId, unsigned titleStringId,
                                     int position) const
{
    if (m_machineNames.isEmpty() || !commandBar)
        return false;
    // On a bar of 5 controls, -1 becomes 4; -9 becomes -4, which is raised to 0 below.
    if (position < 0)
        position += commandBar->GetControlCount();
    utCommandBar* popup = commandBar->InsertPopup(std::max(position, 0), kfxLoadString(titleStringId));
    if (!popup)
        return false;
    for (int i = 0; i < m_machineNames.size(); ++i)
        popup->AddCommand(firstCommandId + i, m_machineNames[i]);
    return true;
}

void mcMachineList::SetSelectedMachine(const mcMachineData* machine)
{
    // Compares addresses, so a null pointer or a copy of a machine matches nothing and changes
    // nothing. The materials are not listed again here; in mode 2 LoadMaterials has to follow.
    for (size_t i = 0; i < m_machines.size(); ++i) {
        if (m_machines[i].get() == machine) {
            m_selectedMachine = int(i);
            utWriteProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"), machine->GetName());
            return;
        }
    }
}

int mcMachineList::FindMachine(const QString& name) const
{
    return FindStringNoCase(name, m_machineNames);
}

int mcMachineList::FindMaterial(const QString& name) const
{
    return FindStringNoCase(name, m_materialNames);
}
