// kfxtool classes: the run-time class records of the program, in registration order.
//
//   classes
//       Prints [{"name", "schema", "base", "creatable"}]: the name archives store, the schema number (65535 for a
//       class that cannot be archived), the base class's name (null for the root) and whether an archive can make
//       an object of it by name.

#include "platform/fw/fwRuntimeClass.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunClasses(const QStringList& args);
const kfxCommand s_classes("classes", "classes", RunClasses);

int RunClasses(const QStringList& args)
{
    if (!args.isEmpty())
        return kfxUsageError(s_classes);
    QJsonArray out;
    for (const fwRuntimeClass* cls : fwRuntimeClass::All()) {
        out.append(QJsonObject{
            {QStringLiteral("name"), QLatin1String(cls->m_name)},
            {QStringLiteral("schema"), int(cls->m_schema)},
            {QStringLiteral("base"), cls->m_base ? QJsonValue(QLatin1String(cls->m_base->m_name)) : QJsonValue()},
            {QStringLiteral("creatable"), cls->m_create != nullptr},
        });
    }
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
