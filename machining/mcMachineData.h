#pragma once
// One machine configuration: the machine's folder under the installation's "Machines" folder and the settings
// read from its configuration file (machine + ".cfg", one directive per line).

#include "util/utParameterObject.h"

#include <QString>

class mcMachineData : public utParameterObject
{
public:
    // Reads machines folder / name / name + ".cfg" when it exists (a line that fails keeps the lines before it).
    mcMachineData(const QString& name, const QString& machinesFolder);
    ~mcMachineData() override;

    const QString& GetName() const { return m_name; }
    // Machines folder / name, ending with "/".
    const QString& GetFolderPath() const { return m_folderPath; }
    QString GetConfigFilePath() const { return m_folderPath + m_name + QStringLiteral(".cfg"); }

    // "CanEditToolDatabase" (true when absent), "SupportsRotary" (false), "WrapYAxis" (true),
    // "PrinterDriverName" ("").
    bool CanEditToolDatabase() const;
    bool SupportsRotary() const;
    bool WrapYAxis() const;
    QString GetPrinterDriverName() const;

private:
    QString m_name;
    QString m_folderPath;
};
