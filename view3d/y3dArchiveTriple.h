#pragma once
// Three doubles (a point or a vector) as the drawables of older job files store them, and as the archive dump
// shows them.

#include "platform/fw/fwArchive.h"

#include <QJsonArray>

inline void y3dSerializeTriple(fwArchive& ar, double& x, double& y, double& z)
{
    if (ar.IsStoring())
        ar << x << y << z;
    else
        ar >> x >> y >> z;
}

inline QJsonArray y3dTripleJson(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}
