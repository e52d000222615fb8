// kfxtool texture FILE [--fit CX CY] [--cell I J]... [--pixel U V]...: a texture and its lookups. FILE is a
// picture (any format the image readers know) or an archive holding one y3dTextureImage. The options run in the
// order given: --fit fits the texture to a grid, --cell asks the colour of a grid cell, --pixel the wrapped pixel.
//
// Printed: {"scale", "maxX", "maxY", "cells": [[r, g, b], ...], "pixels": [[r, g, b], ...]}.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "view3d/y3dTextureImage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <exception>
#include <memory>

namespace {

int RunTexture(const QStringList& args);
const kfxCommand s_texture("texture", "texture FILE [--fit CX CY] [--cell I J]... [--pixel U V]...", RunTexture);

// A new class record opens an archive that starts with an object: the tag 0xFFFF.
bool LooksLikeArchive(const QByteArray& data)
{
    return data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFF;
}

std::unique_ptr<y3dTextureImage> ReadTexture(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened: %2").arg(path, file.errorString());
        return nullptr;
    }
    const QByteArray data = file.readAll();
    if (!LooksLikeArchive(data)) {
        auto texture = std::make_unique<y3dTextureImage>(path, QFileInfo(path).completeBaseName());
        if (!texture->HasImage()) {
            error = QStringLiteral("\"%1\" is not a picture of at least 2 x 2 pixels").arg(path);
            return nullptr;
        }
        return texture;
    }
    try {
        fwMemFile mem(data.constData(), size_t(data.size()));
        fwArchive ar(&mem, fwArchive::load);
        std::unique_ptr<y3dTextureImage> texture(ar.ReadObjectOf<y3dTextureImage>());
        if (!texture)
            error = QStringLiteral("\"%1\" holds no texture").arg(path);
        return texture;
    } catch (const std::exception& e) {
        error = QStringLiteral("\"%1\": %2").arg(path, QString::fromUtf8(e.what()));
        return nullptr;
    }
}

QJsonArray Colour(int r, int g, int b)
{
    return QJsonArray{r, g, b};
}

int RunTexture(const QStringList& args)
{
    if (args.isEmpty() || args[0].startsWith(u'-'))
        return kfxUsageError(s_texture);
    QString error;
    std::unique_ptr<y3dTextureImage> texture = ReadTexture(args[0], error);
    if (!texture)
        return kfxFail(error);

    QJsonArray cells;
    QJsonArray pixels;
    for (qsizetype i = 1; i < args.size(); i += 3) {
        if (i + 2 >= args.size())
            return kfxUsageError(s_texture);
        const QString& option = args[i];
        bool ok1 = false;
        bool ok2 = false;
        if (option == QLatin1String("--pixel")) {
            const double u = args[i + 1].toDouble(&ok1);
            const double v = args[i + 2].toDouble(&ok2);
            if (!ok1 || !ok2)
                return kfxFail(QStringLiteral("--pixel takes two numbers"));
            const COLORREF c = texture->GetPixel(u, v);
            pixels.append(Colour(GetRValue(c), GetGValue(c), GetBValue(c)));
            continue;
        }
        const int a = args[i + 1].toInt(&ok1);
        const int b = args[i + 2].toInt(&ok2);
        if (!ok1 || !ok2)
            return kfxFail(QStringLiteral("%1 takes two whole numbers").arg(option));
        if (option == QLatin1String("--fit")) {
            texture->FitToGrid(a, b);
        } else if (option == QLatin1String("--cell")) {
            const int rgb = texture->GetCellPixel(a, b);
            cells.append(Colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        } else {
            return kfxUsageError(s_texture);
        }
    }

    QJsonObject out;
    out.insert(QStringLiteral("scale"), double(texture->GetScale()));
    out.insert(QStringLiteral("maxX"), texture->GetMaxX());
    out.insert(QStringLiteral("maxY"), texture->GetMaxY());
    out.insert(QStringLiteral("cells"), cells);
    out.insert(QStringLiteral("pixels"), pixels);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
