// Building and laying out a text block of 5,000 characters in DejaVu Sans (characters turned into outlines,
// lines placed at a point and the block's bounding box walked), and the layout alone, against the floor of
// loading and decomposing the same glyphs with FreeType alone.
#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <QString>

#include <memory>

namespace {

// SampleText adds one character per pass, so the text has exactly this many, line feeds included.
constexpr int kChars = 5000;
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QString SampleText()
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog, 0123456789 AVATAR Wolf ");
    QString text;
    int column = 0;
    while (text.size() < kChars) {
        const QChar c = words[text.size() % words.size()];
        // A space at column 60 or later turns into a line feed. The next character is picked by
        // the text's length, so the line feed uses up the space's place: the phrase has 68
        // characters, its space at index 62 ends the first line, and the second begins with
        // "Wolf".
        if (column >= 60 && c == QLatin1Char(' ')) {
            text.append(QLatin1Char('\n'));
            column = 0;
            continue;
        }
        text.append(c);
        ++column;
    }
    return text;
}

// DejaVu Sans at height 1; null (the benchmark skipped) when it is not installed.
std::unique_ptr<txtTtfFont> DejaVu(benchmark::State& state)
{
    txtLogFont logFont;
    logFont.lfFaceName = QStringLiteral("DejaVu Sans");
    auto font = std::make_unique<txtTtfFont>(logFont);
    // The callers must test for null before they build a block, since the skip alone does not
    // leave their function.
    if (font->IsInvalid()) {
        state.SkipWithError("DejaVu Sans is not installed");
        return nullptr;
    }
    font->SetHeight(1.0);
    return font;
}

void BM_TextBlockBuildAndLayout(benchmark::State& state)
{
    const QString text = SampleText();
    const std::unique_ptr<txtTtfFont> font = DejaVu(state);
    if (!font)
        return;
    for (auto _ : state) {
        // The block is built and destroyed in every pass, so both are timed; the font is opened
        // once, outside the loop.
        txtBlock block(text, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
        block.PlaceAtPoint(5.0, gePoint2(10.0, 20.0), 0);
        benchmark::DoNotOptimize(block.GetBoundingBox());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_TextBlockBuildAndLayout)->Unit(benchmark::kMillisecond);

// The layout alone: a built block placed again (scaling, line pitches, base curve and two box walks).
void BM_TextBlockLayout(benchmark::State& state)
{
    const QString text = SampleText();
    const std::unique_ptr<txtTtfFont> font = DejaVu(state);
    if (!font)
        return;
    // Built once outside the loop; every pass then places the same block with the same arguments.
    txtBlock block(text, font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
    for (auto _ : state) {
        block.PlaceAtPoint(5.0, gePoint2(10.0, 20.0), 0);
        benchmark::DoNotOptimize(block.GetBoundingBox());
    }
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_TextBlockLayout)->Unit(benchmark::kMillisecond);

// The four callbacks add coordinates to the long behind `user`, so that the decomposing has a
// result to keep. Returning 0 lets FreeType go on; any other value would stop the outline there.
int MoveTo(const FT_Vector* to, void* user)
{
    *static_cast<long*>(user) += to->x;
    return 0;
}
int LineTo(const FT_Vector* to, void* user)
{
    *static_cast<long*>(user) += to->y;
    return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    *static_cast<long*>(user) += c->x + to->x;
    return 0;
}
// TrueType outlines have only lines and quadratic curves, so this one just completes the table.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    *static_cast<long*>(user) += c1->x + c2->x + to->x;
    return 0;
}

void BM_FreeTypeLoadAndDecompose(benchmark::State& state)
{
    const QString text = SampleText();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kDejaVu, 0, &face) != 0) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    // The two zeros are shift and delta: the points reach the callbacks unchanged.
    const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    for (auto _ : state) {
        long sum = 0;
        for (const QChar c : text) {
            // The line feeds from SampleText have no outline to load, yet they count in the items
            // processed, as they do for the text block.
            if (c.unicode() == 10)
                continue;
            // Unscaled loading gives the outline in font units, so the face needs no size set. A
            // repeated character is loaded again each time.
            if (FT_Load_Char(face, c.unicode(), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
                continue;
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &sum);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * text.size());
    // The face goes first: closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndDecompose)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the registered functions exactly.
    return benchRunWithRatios(
        argc, argv, {{"text build and layout", "BM_TextBlockBuildAndLayout", "BM_FreeTypeLoadAndDecompose", 5.0}});
}
