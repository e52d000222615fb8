#pragma once
// Values that several kfxtool commands read from their arguments or print: a size "W,H,T" and a parameter's value.

#include "util/utParameter.h"
#include "util/utUuid.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cmath>

// "W,H,T": three finite numbers above zero.
inline bool kfxParseSize(const QString& text, double size[3])
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        size[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(size[i]) || !(size[i] > 0.0))
            return false;
    }
    return true;
}

// A parameter's value as JSON of its type (a UUID as its text); null for a parameter without a type.
inline QJsonValue kfxParameterJson(const utParameter& p)
{
    switch (p.GetType()) {
    case UTP_DOUBLE:
        return p.GetDouble();
    case UTP_INT:
        return p.GetInt();
    case UTP_BOOL:
        return p.GetBool();
    case UTP_STRING:
        return p.GetStringValue();
    case UTP_UUID:
        return utUuidToString(p.GetUUID());
    default:
        return QJsonValue::Null;
    }
}
