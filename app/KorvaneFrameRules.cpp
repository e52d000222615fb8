/*
 * Holds small calculations for the main frame that depend only on their arguments, so they can run
 * without a window. Input that does not fit gives a fallback, such as the old width, an empty text
 * or the null image.
 */
#include "app/KorvaneFrameRules.h"

#include <cmath>

// With current 245, "TOOLBOX_TAB_WIDTH=300" gives 300, while 200 or 500 leaves 245.
KorvaneToolboxWidth KorvaneParseToolboxWidth(const QString& text, int current)
{
    static const QString kPrefix = QStringLiteral("TOOLBOX_TAB_WIDTH=");
    KorvaneToolboxWidth result;
    result.width = current;
    if (!text.contains(kPrefix)) {
        result.message =
            QStringLiteral("Failed to find 'TOOLBOX_TAB_WIDTH=' string\nHas this been wrongly translated?");
        return result;
    }
    result.found = true;
    // The number is read after the text's first 18 characters (the prefix when it leads), as a leading
    // decimal integer; nothing readable keeps the width.
    const QString rest = text.mid(18).trimmed();
    qsizetype end = 0;
    if (end < rest.size() && (rest[end] == u'-' || rest[end] == u'+'))
        ++end;
    // At most ten characters are taken, sign included, which always fits a long long.
    while (end < rest.size() && rest[end].isDigit() && end < 10)
        ++end;
    bool ok = false;
    const long long value = rest.left(end).toLongLong(&ok);
    if (ok && value > current && value < 500)
        result.width = static_cast<int>(value);
    return result;
}

int KorvaneScaleToDpi(int pixels, double dpi)
{
    // 245 pixels at 120 dpi make 306.25, returned as 306.
    return static_cast<int>(pixels * dpi / 96.0);
}

QString KorvaneSelectionSizeText(bool inch, const geBox2& box, int count, const std::optional<QString>& layerName)
{
    if (box.IsInvalid() || count <= 0)
        return QString();
    const double width = box.XLength();
    const double height = box.YLength();
    if (width >= 1000000.0 || height >= 1000000.0)
        return QStringLiteral("* INVALID SIZE *");
    const int decimals = inch ? 4 : 3;
    const QString w = QString::number(width, 'f', decimals);
    const QString h = QString::number(height, 'f', decimals);
    if (count == 1) {
        if (!layerName)
            return QString();
        QString name = *layerName;
        // A longer name keeps its first 21 characters and ends in three dots, 24 in all.
        if (name.size() > 24) {
            name.truncate(24);
            name.replace(21, 3, QStringLiteral("..."));
        }
        return QStringLiteral("W:%1   H:%2  L:%3 ").arg(w, h, name);
    }
    return QStringLiteral("W:%1   H:%2  S:%3 ").arg(w, h).arg(count);
}

QImage KorvaneGreyIconCopy(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    // Compared with its alpha, so the same colour at another opacity is still turned grey.
    const QRgb transparent = grey.pixel(0, 0);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = line[x];
            if (p == transparent)
                continue;
            const double l = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            // The power below 1 lightens the middle tones: L = 128 gives 137, while 0 and 255 are
            // the ends of the scale.
            const int g = static_cast<int>(255.0 * std::pow(l / 255.0, 0.9));
            line[x] = qRgba(g, g, g, qAlpha(p));
        }
    }
    return grey;
}
