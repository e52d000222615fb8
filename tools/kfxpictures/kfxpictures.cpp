// Renders the program's SVG pictures for the resource files: "kfxpictures OUTDIR FILE.svg ..." writes, for each
// file named "<number>-<name>.svg", OUTDIR/<number>.png at the picture's own size and OUTDIR/<number>@2x.png at
// twice that size (for screens of two device pixels per pixel), both with an alpha channel. A file that Qt SVG
// cannot read, that has no size or no number, or a picture that comes out empty fails the build with its name.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool Fail(const QString& file, const char* why)
{
    std::fprintf(stderr, "kfxpictures: %s: %s\n", qPrintable(file), why);
    return false;
}

// True when at least one pixel is not fully transparent.
bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

bool Render(const QString& file, const QDir& out)
{
    const QString base = QFileInfo(file).completeBaseName();
    bool numbered = false;
    const int number = base.section(u'-', 0, 0).toInt(&numbered);
    if (!numbered || number <= 0)
        return Fail(file, "the file name does not begin with the picture's number");
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return Fail(file, "not a picture Qt SVG can read");
    const QSize size = renderer.defaultSize();
    if (size.isEmpty())
        return Fail(file, "the picture has no size");
    for (int scale : {1, 2}) {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size * scale)));
        painter.end();
        if (!HasInk(image))
            return Fail(file, "the picture comes out empty");
        const QString name = QString::number(number) + (scale == 1 ? QString() : QStringLiteral("@2x")) + ".png";
        if (!image.convertToFormat(QImage::Format_ARGB32).save(out.filePath(name), "PNG"))
            return Fail(file, "the rendered picture cannot be written");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: kfxpictures OUTDIR FILE.svg ...\n");
        return 2;
    }
    QDir out(args[0]);
    if (!out.mkpath(QStringLiteral(".")))
        return Fail(args[0], "the folder cannot be made") ? 0 : 1;
    for (const QString& file : args.mid(1))
        if (!Render(file, out))
            return 1;
    return 0;
}
