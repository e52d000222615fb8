#pragma once
// The machine configurations that choose the tool database file: the installation's single database (mode 0),
// one database per machine (mode 1: Machines/<machine>/<machine>.tool_db) or one per material of a machine
// (mode 2: Machines/<machine>/Materials/<material>/<material>.tool_db). The selected machine is remembered in the
// settings section "Machines" under "SelectedMachine".

#include "machining/mcMachineData.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class utCommandBar;

class mcMachineList
{
public:
    // Mode 0, nothing selected, empty lists.
    mcMachineList();
    ~mcMachineList();
    mcMachineList(const mcMachineList&) = delete;
    mcMachineList& operator=(const mcMachineList&) = delete;

    // Lists the machines (and materials) of the installation for the mode. A null file name stands for
    // "tools.tool_db"; null or one-character machine names fall back to the remembered machine. False without an
    // installation folder, and when no usable machine exists (the list then continues in mode 0).
    bool Load(const QString& fileName, int mode, const QString& installFolder, const QString& machineName,
              const QString& materialName);
    // Lists the selected machine's materials that have their database; mode 2 only. True when any remain.
    bool LoadMaterials();

    // The database file of the current mode, machine and material; the mode-0 path when a name is missing.
    QString GetToolDatabasePath() const;
    mcMachineData* GetSelectedMachine() const;
    // Null in mode 0 or when nothing valid is selected.
    QString GetSelectedMachineName() const;
    // Null unless the mode is 2 and a material is selected.
    QString GetSelectedMaterialName() const;
    bool CanEditToolDatabase() const;
    // The machine of a menu command (first command id + index); null out of range.
    mcMachineData* GetMachineForCommand(int firstCommandId, int commandId) const;
    // Inserts a popup titled with the string `titleStringId` at `position` of the bar (a negative position counts
    // from the end: position + the number of controls) holding one command per machine, id firstCommandId + index,
    // captioned with the machine's name. False, and nothing inserted, when there are no machine names.
    bool BuildMachineMenu(utCommandBar* commandBar, int firstCommandId, unsigned titleStringId, int position) const;
    // Selects a machine of the list and remembers its name; nothing for another machine.
    void SetSelectedMachine(const mcMachineData* machine);
    int FindMachine(const QString& name) const;
    int FindMaterial(const QString& name) const;

    int GetMode() const { return m_mode; }
    int GetSelectedMachineIndex() const { return m_selectedMachine; }
    int GetSelectedMaterialIndex() const { return m_selectedMaterial; }
    const QStringList& GetMachineNames() const { return m_machineNames; }
    const QStringList& GetMaterialNames() const { return m_materialNames; }
    int GetMachineCount() const { return int(m_machines.size()); }
    const QString& GetDefaultDatabasePath() const { return m_defaultDatabasePath; }
    const QString& GetMachinesFolder() const { return m_machinesFolder; }

private:
    void Clear();

    int m_mode = 0;
    int m_selectedMachine = -1;
    int m_selectedMaterial = -1;
    QStringList m_machineNames;
    QStringList m_materialNames;
    std::vector<std::unique_ptr<mcMachineData>> m_machines;
    QString m_defaultDatabasePath;
    QString m_machinesFolder;
};

// The process-wide machine list.
mcMachineList& mcGetMachineList();
// The number of machines of the last load (the main frame builds its machine menu from it).
int mcGetNumMachines();

// Appends the names of the folders matching the pattern (a folder / a wildcard of names, matched case-blind), in
// the order the file system gives them, leaving out "." and "..".
void ListSubFolders(const QString& pattern, QStringList& names);
// Sorts ascending by the UTF-16 code units (case-sensitive).
void SortStringList(QStringList& names);
// The index of the first entry equal to the name, both trimmed, compared case-blind; -1 for none or an empty name.
int FindStringNoCase(const QString& name, const QStringList& names);
