#pragma once
// What the PostScript import tests share: hand-written PostScript fixtures, a private temporary folder (so that
// the converter's temporary files can be counted), ghostscript's ps2pdf, a DOS EPS wrapper and the contours as
// easy-to-compare records.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdSpan.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

namespace pstest {

// A drawing under a CTM (moved by 20, 20): a filled square from (120, 220) to (220, 320) closed by closepath, a
// stroked curve, and a filled triangle that the fill closes. Its bounding box is 100 200 300 400.
inline const QByteArray kEps = "%!PS-Adobe-3.0 EPSF-3.0\n"
                               "%%BoundingBox: 100 200 300 400\n"
                               "%%EndComments\n"
                               "gsave 20 20 translate\n"
                               "newpath 100 200 moveto 200 200 lineto 200 300 lineto 100 300 lineto closepath fill\n"
                               "newpath 100 250 moveto 130 280 160 220 190 250 curveto stroke\n"
                               "newpath 150 250 moveto 180 250 lineto 180 280 lineto fill\n"
                               "grestore showpage\n";

// Three pages of 200 x 300 points, one path each, no bounding box.
inline const QByteArray kThreePages = "%!PS-Adobe-3.0\n%%Pages: 3\n"
                                      "<< /PageSize [200 300] >> setpagedevice\n"
                                      "%%Page: 1 1\nnewpath 10 10 moveto 50 10 lineto 50 50 lineto closepath fill "
                                      "showpage\n"
                                      "%%Page: 2 2\nnewpath 20 20 moveto 60 20 lineto stroke showpage\n"
                                      "%%Page: 3 3\n2 2 scale newpath 15 15 moveto 35 15 lineto 35 35 lineto fill "
                                      "showpage\n";

// The private temporary folder of a test: TMPDIR points at it while the object lives.
struct PrivateTemp
{
    PrivateTemp() : kept(qgetenv("TMPDIR")) { qputenv("TMPDIR", dir.path().toLocal8Bit()); }
    ~PrivateTemp()
    {
        if (kept.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", kept);
    }
    // The converter's temporary files left there.
    QStringList Leftovers() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("YPS*")}, QDir::Files);
    }
    QTemporaryDir dir;
    QByteArray kept;
};

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// ps2pdf's PDF of the PostScript file; false when it failed.
inline bool Ps2Pdf(const QString& ps, const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("ps2pdf"), {ps, pdf});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A DOS EPS file: the binary header (magic, PostScript offset and length, no metafile, no TIFF, no checksum)
// followed by the PostScript.
inline QByteArray DosEps(const QByteArray& postScript)
{
    QByteArray header(30, '\0');
    const uint8_t magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    auto put = [&header](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    for (int i = 0; i < 4; ++i)
        header[i] = char(magic[i]);
    put(4, 30);
    put(8, uint32_t(postScript.size()));
    header[28] = char(0xFF);
    header[29] = char(0xFF);
    return header + postScript;
}

// One span: its type (vdSpan's), its start and end, and for a Bezier its control points.
struct Span
{
    int type;
    double x0, y0, x1, y1;
    double c1x = 0, c1y = 0, c2x = 0, c2y = 0;
};

inline std::vector<Span> Spans(const vdContour& c)
{
    std::vector<Span> spans;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = c.GetNext(pos);
        const gePoint2 a = s->StartPoint2D(), e = s->EndPoint2D();
        Span span{int(s->Type()), a.x, a.y, e.x, e.y};
        if (const auto* b = dynamic_cast<const vdBezierSpan*>(s)) {
            const gePoint2 p1 = b->ControlPoint1(), p2 = b->ControlPoint2();
            span.c1x = p1.x;
            span.c1y = p1.y;
            span.c2x = p2.x;
            span.c2y = p2.y;
        }
        spans.push_back(span);
    }
    return spans;
}

inline std::vector<const vdContour*> Contours(const vdContourGroup& group)
{
    std::vector<const vdContour*> out;
    for (POSITION pos = group.GetHeadPosition(); pos;)
        out.push_back(vdContourGroup::GetNext(pos));
    return out;
}

} // namespace pstest
