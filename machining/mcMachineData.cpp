/*
 * Fills the inherited parameter list from the machine's configuration file at construction, and
 * afterwards answers questions from that list, with a default where no parameter of the asked type
 * exists.
 */
#include "machining/mcMachineData.h"

#include "util/utParameter.h"

#include <QFileInfo>

mcMachineData::mcMachineData(const QString& name, const QString& machinesFolder)
    : m_name(name), m_folderPath(machinesFolder + u'/' + name + u'/')
{
    const QString config = GetConfigFilePath();
    // Without a configuration file nothing is read, and the getters below answer with their
    // defaults.
    if (QFileInfo(config).isFile())
        m_Parameters.ReadDirectiveFile(config);
}

mcMachineData::~mcMachineData() = default;

namespace {

bool BoolParameter(const utParameterList& list, const char* name, bool def)
{
    const QString key = QString::fromLatin1(name);
    // The existence test decides between def and the stored value; the cast is there because the
    // list's getter is not const.
    if (!list.ParameterExists(key, UTP_BOOL))
        return def;
    return const_cast<utParameterList&>(list).GetBool(key, def, false);
}

} // namespace

bool mcMachineData::CanEditToolDatabase() const
{
    return BoolParameter(m_Parameters, "CanEditToolDatabase", true);
}

bool mcMachineData::SupportsRotary() const
{
    return BoolParameter(m_Parameters, "SupportsRotary", false);
}

bool mcMachineData::WrapYAxis() const
{
    return BoolParameter(m_Parameters, "WrapYAxis", true);
}

QString mcMachineData::GetPrinterDriverName() const
{
    const QString key = QStringLiteral("PrinterDriverName");
    if (!m_Parameters.ParameterExists(key, UTP_STRING))
        return QString();
    return const_cast<utParameterList&>(m_Parameters).GetString(key, QString(), false);
}
