// The PostScript import at the size of a large drawing: an EPS of 100,000 paths (filled and stroked, of lines
// and Beziers) through the whole conversion (ghostscript, pstoedit, the description and its reading) and the hand
// over in millimetres, against the bare "pstoedit -f ps" of the same file (the floor of the tools it rides on).

#include "geometry/vdContourGroup.h"
#include "io/PScriptConverter.h"
#include "platform/psconvert/psConverter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPaths = 100000;

QByteArray Eps()
{
    QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 1000 1000\n%%EndComments\n";
    eps.reserve(kPaths * 80);
    for (int i = 0; i < kPaths; ++i) {
        const int x = (i * 37) % 990, y = (i * 53) % 990;
        const QByteArray sx = QByteArray::number(x), sy = QByteArray::number(y);
        if (i % 2 == 0)
            eps += "newpath " + sx + " " + sy + " moveto " + QByteArray::number(x + 5) + " " + sy + " lineto " +
                   QByteArray::number(x + 5) + " " + QByteArray::number(y + 5) + " lineto closepath fill\n";
        else
            eps += "newpath " + sx + " " + sy + " moveto " + QByteArray::number(x + 2) + " " +
                   QByteArray::number(y + 6) + " " + QByteArray::number(x + 6) + " " + QByteArray::number(y + 6) +
                   " " + QByteArray::number(x + 8) + " " + sy + " curveto stroke\n";
    }
    return eps + "showpage\n";
}

struct Input
{
    Input()
    {
        path = dir.filePath(QStringLiteral("paths.eps"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(Eps());
        QDir(dir.path()).mkpath(QStringLiteral("Exec/PSInclude"));
    }
    QTemporaryDir dir;
    QString path;
};

Input& TheInput()
{
    static Input input;
    return input;
}

void BM_ConvertAndTakeContours(benchmark::State& state)
{
    Input& input = TheInput();
    psConverter::SetTimeLimit(600);
    for (auto _ : state) {
        PScriptConverter converter;
        converter.Convert(input.path, input.dir.path() + QLatin1Char('/'));
        std::unique_ptr<vdContourGroup> group(converter.TakeContours(true));
        if (!group || group->Count() != kPaths)
            state.SkipWithError("the conversion lost paths");
        benchmark::DoNotOptimize(group.get());
    }
}

void BM_BarePstoedit(benchmark::State& state)
{
    Input& input = TheInput();
    const QString out = input.dir.filePath(QStringLiteral("flat.ps"));
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("pstoedit"), {QStringLiteral("-f"), QStringLiteral("ps"), input.path, out});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            state.SkipWithError("pstoedit failed");
    }
}

BENCHMARK(BM_ConvertAndTakeContours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BarePstoedit)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
