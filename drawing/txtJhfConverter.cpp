/*
 * Reads a whole font file before it changes anything in the target font, so a refused file leaves
 * that font alone. ParseRecords turns the text into records of raw values, Convert measures the
 * 'H' and moves the records into font units in an array indexed by character code, and Compose
 * fills free accented codes from letters already in that array. Accent strokes are measured by
 * InkBox, shrunk by FitScale and set over or under the letter by Place. MakeOutline turns the
 * finished runs into contours at the very end.
 */
#include "drawing/txtJhfConverter.h"

#include "drawing/txtKorvaneChar.h"
#include "drawing/txtKorvaneFont.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kFirstCode = 32;
// Printable characters give raw values from -50 (space) to 44 ('~'); an 'F' is 70 - 82 = -12.
constexpr int kValueOrigin = 'R';
// The head is cut by column and not at blanks, because full fields touch: "12345100" is number
// 12345 with 100 pairs.
constexpr int kNumberColumns = 5;
constexpr int kCountColumns = 3;
constexpr double kContourTolerance = 0.001; // font units; the data is whole numbers

// Accent sizes and gaps as shares of the design height (the height of 'H').
constexpr double kAccentHeight = 0.25; // largest height of an accent stroke
constexpr double kDotHeight = 0.12;    // largest height of one diaeresis dot
constexpr double kAccentGap = 0.1;     // from the top of the base letter's ink to the accent's ink
constexpr double kAccentWidth = 0.9;   // largest accent width as a share of the base letter's ink width
constexpr double kDotSpacing = 0.5;    // distance of the two dots' centres as a share of the base ink width

struct Point
{
    double x;
    double y;
};
using Run = std::vector<Point>;

struct Glyph
{
    double advance = 0.0;
    std::vector<Run> runs;
};

// Starts inverted, so the first point added sets all four edges and a box without points reports
// IsEmpty. Width, Height and CentreX mean nothing on an empty box, so test IsEmpty first where the
// runs may hold no points.
struct Box
{
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    double maxX = std::numeric_limits<double>::lowest();
    double maxY = std::numeric_limits<double>::lowest();

    bool IsEmpty() const { return minX > maxX; }
    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
    double CentreX() const { return 0.5 * (minX + maxX); }
    void Add(const Point& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
};

Box InkBox(const std::vector<Run>& runs)
{
    Box box;
    for (const Run& run : runs)
        for (const Point& p : run)
            box.Add(p);
    return box;
}

// One record in raw values: the left and right edge and the pen-down runs (pen-ups between them).
struct Record
{
    // Raw values keep the file's direction, with y growing downwards; Convert flips them.
    int left = 0;
    int right = 0;
    std::vector<std::vector<std::array<int, 2>>> runs;
};

// The last two texts go in through one arg call, which replaces both in a single pass. A "%1" or
// "%3" inside the quoted file line is therefore not taken for a placeholder.
QString LineError(int lineNumber, const QByteArray& line, const QString& what)
{
    return QStringLiteral("line %1 does not parse (%2): %3")
        .arg(lineNumber)
        .arg(what, QString::fromLatin1(line.left(60)));
}

// Blanks around the number are allowed, but an empty field, stray characters or a number out of
// int range fail.
bool ParseField(const QByteArray& field, int* value)
{
    const QByteArray trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    *value = trimmed.toInt(&ok);
    return ok;
}

// Only line-end characters go. Trailing blanks must stay, since a space is a valid coordinate
// character and half of a pen-up pair.
QByteArray StripLineEnd(QByteArray line)
{
    while (!line.isEmpty() && (line.endsWith('\n') || line.endsWith('\r')))
        line.chop(1);
    return line;
}

// Appends to records and stops at the first damaged record; the records read before it stay in the
// list, so the caller must drop them on false.
bool ParseRecords(const QByteArray& bytes, std::vector<Record>* records, QString* error)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = StripLineEnd(lines[i]);
        // Taken before continuation lines move i on, so errors name the line on which the record
        // starts.
        const int lineNumber = int(i) + 1;
        if (line.trimmed().isEmpty())
            continue;
        int number = 0, count = 0;
        if (line.size() < kNumberColumns + kCountColumns || !ParseField(line.left(kNumberColumns), &number) ||
            !ParseField(line.mid(kNumberColumns, kCountColumns), &count) || count < 1) {
            *error = LineError(lineNumber, line, QStringLiteral("no glyph number and pair count"));
            return false;
        }
        QByteArray data = line.mid(kNumberColumns + kCountColumns);
        // Advancing i here also keeps the outer loop from reading a continuation line as a new
        // record. With 40 pairs, 80 characters are needed: a first line with 64 after its head
        // takes the other 16 from the next line.
        while (data.size() < 2 * qsizetype(count) && i + 1 < lines.size())
            data += StripLineEnd(lines[++i]);
        if (data.size() < 2 * qsizetype(count)) {
            *error = LineError(lineNumber, line, QStringLiteral("the record ends before its %1 pairs").arg(count));
            return false;
        }
        // Blanks after the last pair are tolerated; other text means that the count and the data
        // disagree.
        if (!data.mid(2 * qsizetype(count)).trimmed().isEmpty()) {
            *error = LineError(lineNumber, line, QStringLiteral("more than %1 pairs").arg(count));
            return false;
        }
        Record record;
        std::vector<std::array<int, 2>> run;
        for (int k = 0; k < count; ++k) {
            const char a = data[2 * k], b = data[2 * k + 1];
            // Bytes above 126 are refused whether char is signed or not: they are either negative
            // or greater than '~'.
            if (a < ' ' || a > '~' || b < ' ' || b > '~') {
                *error = LineError(lineNumber, line, QStringLiteral("pair %1 is not printable").arg(k + 1));
                return false;
            }
            // The edges are taken before the pen-up test, so a first pair " R" is read as left -50
            // and right 0.
            if (k == 0) {
                record.left = a - kValueOrigin;
                record.right = b - kValueOrigin;
            } else if (a == ' ' && b == 'R') {
                // Pen-ups in a row, or one right after the edges, add no empty run.
                if (!run.empty())
                    record.runs.push_back(std::move(run));
                // A moved-from vector has no specified content, so it is cleared before it takes
                // points again.
                run.clear();
            } else {
                run.push_back({a - kValueOrigin, b - kValueOrigin});
            }
        }
        if (!run.empty())
            record.runs.push_back(std::move(run));
        // Convert stores the records in arrays of 256 entries at kFirstCode + i. This check keeps
        // the index in range as long as kGlyphCount is not above 256.
        if (kFirstCode + int(records->size()) >= txtKorvaneFont::kGlyphCount) {
            *error = LineError(lineNumber, line, QStringLiteral("more records than character codes"));
            return false;
        }
        records->push_back(std::move(record));
    }
    return true;
}

// Builds one contour for each run that has at least one real line; single points and runs that
// never leave their first point give none. The caller receives a raw pointer and takes over the
// group.
vdContourGroup* MakeOutline(const std::vector<Run>& runs)
{
    auto outline = std::make_unique<vdContourGroup>(true);
    for (const Run& run : runs) {
        if (run.size() < 2)
            continue;
        auto contour = std::make_unique<vdContour>(-1, kContourTolerance);
        contour->AppendPoint(run.front().x, run.front().y);
        Point last = run.front();
        int lines = 0;
        for (size_t k = 1; k < run.size(); ++k) {
            const Point& p = run[k];
            // The comparison is with the last point kept, not with the previous point of the run,
            // so a series of tiny steps still gives a line once it adds up to the tolerance.
            if (std::fabs(p.x - last.x) < kContourTolerance && std::fabs(p.y - last.y) < kContourTolerance)
                continue;
            if (contour->LineTo(p.x, p.y))
                ++lines;
            last = p;
        }
        if (lines > 0)
            outline->AddTail(contour.release());
    }
    return outline.release();
}

// --- accented letters ------------------------------------------------------------------------------------

enum class Accent
{
    Grave,
    Acute,
    Circumflex,
    Tilde,
    Diaeresis,
    Ring,
    Cedilla
};

struct Composition
{
    int code;
    char base;
    Accent accent;
};

// The Latin-1 letters 192-255 that are a base letter with an accent; the others (Æ, Ð, ×, Ø, Þ, ß, æ, ð, ÷,
// ø, þ) have no base letter.
constexpr Composition kCompositions[] = {
    {192, 'A', Accent::Grave},      {193, 'A', Accent::Acute},      {194, 'A', Accent::Circumflex},
    {195, 'A', Accent::Tilde},      {196, 'A', Accent::Diaeresis},  {197, 'A', Accent::Ring},
    {199, 'C', Accent::Cedilla},    {200, 'E', Accent::Grave},      {201, 'E', Accent::Acute},
    {202, 'E', Accent::Circumflex}, {203, 'E', Accent::Diaeresis},  {204, 'I', Accent::Grave},
    {205, 'I', Accent::Acute},      {206, 'I', Accent::Circumflex}, {207, 'I', Accent::Diaeresis},
    {209, 'N', Accent::Tilde},      {210, 'O', Accent::Grave},      {211, 'O', Accent::Acute},
    {212, 'O', Accent::Circumflex}, {213, 'O', Accent::Tilde},      {214, 'O', Accent::Diaeresis},
    {217, 'U', Accent::Grave},      {218, 'U', Accent::Acute},      {219, 'U', Accent::Circumflex},
    {220, 'U', Accent::Diaeresis},  {221, 'Y', Accent::Acute},      {224, 'a', Accent::Grave},
    {225, 'a', Accent::Acute},      {226, 'a', Accent::Circumflex}, {227, 'a', Accent::Tilde},
    {228, 'a', Accent::Diaeresis},  {229, 'a', Accent::Ring},       {231, 'c', Accent::Cedilla},
    {232, 'e', Accent::Grave},      {233, 'e', Accent::Acute},      {234, 'e', Accent::Circumflex},
    {235, 'e', Accent::Diaeresis},  {236, 'i', Accent::Grave},      {237, 'i', Accent::Acute},
    {238, 'i', Accent::Circumflex}, {239, 'i', Accent::Diaeresis},  {241, 'n', Accent::Tilde},
    {242, 'o', Accent::Grave},      {243, 'o', Accent::Acute},      {244, 'o', Accent::Circumflex},
    {245, 'o', Accent::Tilde},      {246, 'o', Accent::Diaeresis},  {249, 'u', Accent::Grave},
    {250, 'u', Accent::Acute},      {251, 'u', Accent::Circumflex}, {252, 'u', Accent::Diaeresis},
    {253, 'y', Accent::Acute},      {255, 'y', Accent::Diaeresis},
};

// The runs moved so that their ink box's centre lies at x and its bottom at bottom (or its top at top),
// scaled by s about the box's corner first.
std::vector<Run> Place(const std::vector<Run>& runs, double s, double centreX, std::optional<double> bottom,
                       std::optional<double> top, bool mirror)
{
    // The runs must hold at least one point for the box to have a centre; Compose makes sure of
    // this through take.
    const Box box = InkBox(runs);
    std::vector<Run> out;
    for (const Run& run : runs) {
        Run placed;
        for (const Point& p : run) {
            // Scaling and mirroring both work about the box's centre, so a mirrored accent stays
            // centred on the same x.
            double dx = (p.x - box.CentreX()) * s;
            if (mirror)
                dx = -dx;
            // Callers give exactly one of bottom and top. With bottom 23.1 and scale 0.5, a point
            // 4 above the ink's lowest point lands at 25.1.
            const double y = bottom ? *bottom + (p.y - box.minY) * s : *top - (box.maxY - p.y) * s;
            placed.push_back({centreX + dx, y});
        }
        out.push_back(std::move(placed));
    }
    return out;
}

// The scale that keeps the accent's ink within the height share of the design and the width share of the base.
double FitScale(const Box& accent, double maxHeight, double maxWidth)
{
    // Accents are only ever shrunk, never enlarged. The width test uses the scale already found
    // for the height, so the second step can only make it smaller and both limits hold. A stroke
    // 10 high and 8 wide with limits 5 and 3 gets 0.5 from its height, is then 4 wide, and ends at
    // 3 / 8 = 0.375.
    double s = 1.0;
    if (accent.Height() > maxHeight && accent.Height() > 0.0)
        s = maxHeight / accent.Height();
    if (accent.Width() * s > maxWidth && accent.Width() > 0.0)
        s = maxWidth / accent.Width();
    return s;
}

// The ink's highest point lies left of its lowest one, as in a grave.
bool FallsToTheRight(const std::vector<Run>& runs)
{
    const Point* top = nullptr;
    const Point* bottom = nullptr;
    for (const Run& run : runs)
        for (const Point& p : run) {
            if (!top || p.y > top->y)
                top = &p;
            if (!bottom || p.y < bottom->y)
                bottom = &p;
        }
    // A vertical stroke, or no ink at all, counts as falling to the right and so is treated as a
    // grave.
    return !top || top->x <= bottom->x;
}

// The circumflex strokes of '^': some fonts draw it as an upward arrow, whose shaft (a vertical stroke) is
// dropped; of several heads the widest is kept.
std::vector<Run> CircumflexRuns(const std::vector<Run>& runs)
{
    std::vector<Run> heads;
    bool shaft = false;
    for (const Run& run : runs) {
        const Box box = InkBox({run});
        // A single point has no width either, so the height test keeps it from being taken for a
        // shaft.
        if (box.Width() < kContourTolerance && box.Height() > 0.0)
            shaft = true;
        else
            heads.push_back(run);
    }
    // Without a shaft every run belongs to the accent; with nothing but vertical strokes there is
    // no head to choose, so the runs are returned unchanged.
    if (!shaft || heads.empty())
        return runs;
    auto widest = std::max_element(heads.begin(), heads.end(), [](const Run& a, const Run& b) {
        return InkBox({a}).Width() < InkBox({b}).Width();
    });
    return {*widest};
}

// The base letter's runs; for 'i' without the runs that lie wholly above the top of 'x' (its dot), so that
// the accent takes the dot's place.
std::vector<Run> BaseRuns(char base, const std::array<Glyph, 256>& glyphs)
{
    std::vector<Run> runs = glyphs[uint8_t(base)].runs;
    if (base != 'i')
        return runs;
    const Box x = InkBox(glyphs[uint8_t('x')].runs);
    // Without an 'x' there is no height to tell the dot by, so the dot stays.
    if (x.IsEmpty())
        return runs;
    std::vector<Run> kept;
    for (const Run& run : runs)
        if (InkBox({run}).minY <= x.maxY)
            kept.push_back(run);
    // Should every run lie above 'x', the whole letter is kept, as Compose could not place an
    // accent on an empty one.
    return kept.empty() ? runs : kept;
}

// Writes the letter with its accent into out, which must not be the base's own entry. Returns
// false, with out unchanged, only when the base has no ink. Where the character that supplies the
// accent has no ink, the result is the base letter alone and still counts as composed.
bool Compose(const Composition& c, const std::array<Glyph, 256>& glyphs, double design, Glyph* out)
{
    const Glyph& base = glyphs[uint8_t(c.base)];
    std::vector<Run> runs = BaseRuns(c.base, glyphs);
    const Box baseBox = InkBox(runs);
    if (baseBox.IsEmpty())
        return false;
    const double centre = baseBox.CentreX();
    // With an 'H' 21 high, the accent on a letter of the same height starts at 21 + 2.1 = 23.1.
    const double above = baseBox.maxY + kAccentGap * design;
    // The floor is for narrow letters: an 'I' drawn as one vertical stroke has no width, and its
    // accent would shrink to nothing. At design height 21 it may be 5.25 wide, while a letter 16
    // wide allows 14.4.
    const double maxWidth = std::max(kAccentWidth * baseBox.Width(), kAccentHeight * design);
    std::vector<Run> accent;
    // Gives null for a character without ink, so that Place and FitScale never see an empty box.
    auto take = [&](char from) -> const std::vector<Run>* {
        const std::vector<Run>& source = glyphs[uint8_t(from)].runs;
        return InkBox(source).IsEmpty() ? nullptr : &source;
    };
    switch (c.accent) {
    case Accent::Grave:
    case Accent::Acute:
    case Accent::Circumflex:
    case Accent::Tilde:
    case Accent::Ring: {
        const char from = c.accent == Accent::Circumflex ? '^'
                          : c.accent == Accent::Tilde    ? '~'
                          : c.accent == Accent::Ring     ? 'o'
                                                         : '`';
        if (const std::vector<Run>* source = take(from)) {
            const std::vector<Run> strokes = c.accent == Accent::Circumflex ? CircumflexRuns(*source) : *source;
            const double s = FitScale(InkBox(strokes), kAccentHeight * design, maxWidth);
            // The grave falls to the right; where the font's '`' is an opening quote that falls to the left,
            // it is the acute and its mirror the grave.
            const bool graveShaped = FallsToTheRight(strokes);
            // A mirror is needed when the stroke leans the wrong way: an acute from a grave-shaped
            // stroke, or a grave from one that falls to the left. The other sources are never
            // mirrored.
            const bool mirror = (c.accent == Accent::Acute) == graveShaped && from == '`';
            accent = Place(strokes, s, centre, above, std::nullopt, mirror);
        }
        break;
    }
    case Accent::Diaeresis: {
        const std::vector<Run>* dot = take('.');
        if (dot) {
            const Box dotBox = InkBox(*dot);
            const double s = FitScale(dotBox, kDotHeight * design, maxWidth);
            // The centres lie at least two scaled dot widths apart, which leaves a gap of one dot
            // even on a letter without width. For a base 16 wide and a dot 2 wide at scale 1, the
            // distance is max(8, 4) = 8, so each dot sits 4 from the centre.
            const double half = 0.5 * std::max(kDotSpacing * baseBox.Width(), 2.0 * s * dotBox.Width());
            for (const double x : {centre - half, centre + half}) {
                std::vector<Run> one = Place(*dot, s, x, above, std::nullopt, false);
                accent.insert(accent.end(), one.begin(), one.end());
            }
        }
        break;
    }
    case Accent::Cedilla: {
        const std::vector<Run>* comma = take(',');
        if (comma) {
            const double s = FitScale(InkBox(*comma), kAccentHeight * design, maxWidth);
            // The top of the stroke hangs from the baseline, or from the letter's lowest ink when
            // that dips below it.
            accent = Place(*comma, s, centre, std::nullopt, std::min(0.0, baseBox.minY), false);
        }
        break;
    }
    }
    out->advance = base.advance;
    out->runs = std::move(runs);
    out->runs.insert(out->runs.end(), accent.begin(), accent.end());
    return true;
}

} // namespace

bool txtJhfConverter::Convert(const QByteArray& bytes, const QString& name, txtKorvaneFont& font, Result* result,
                              QString* error)
{
    // The error pointer is written on every failure and must not be null; result may be null.
    std::vector<Record> records;
    if (!ParseRecords(bytes, &records, error))
        return false;
    // 'H' is record 40, so a file needs at least 41 records.
    const size_t hIndex = size_t('H' - kFirstCode);
    if (records.size() <= hIndex || records[hIndex].runs.empty()) {
        *error = QStringLiteral("the font has no 'H' to measure its height by");
        return false;
    }
    // Raw y grows downwards, so the top of the 'H' is its smallest value and the baseline its
    // largest. An 'H' from -12 to 9 gives a design height of 21, and a raw y of -12 becomes 9 + 12
    // = 21.
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::lowest();
    for (const auto& run : records[hIndex].runs)
        for (const auto& p : run) {
            top = std::min(top, p[1]);
            bottom = std::max(bottom, p[1]);
        }
    const double design = double(bottom - top);
    // The height is a divisor in the metrics below, so it must not be zero.
    if (!(design > 0.0)) {
        *error = QStringLiteral("the 'H' of the font has no height");
        return false;
    }

    std::array<Glyph, 256> glyphs{};
    std::array<bool, 256> present{};
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        Glyph& g = glyphs[kFirstCode + i];
        g.advance = double(r.right - r.left);
        for (const auto& raw : r.runs) {
            Run run;
            for (const auto& p : raw)
                run.push_back({double(p[0] - r.left), double(bottom - p[1])});
            g.runs.push_back(std::move(run));
        }
        present[kFirstCode + i] = true;
    }
    int composed = 0;
    for (const Composition& c : kCompositions) {
        // A glyph from the file wins over a composed one, even if its record holds no strokes. The
        // bases are all plain ASCII letters, so the order of the table does not matter.
        if (present[size_t(c.code)] || !present[uint8_t(c.base)])
            continue;
        if (Compose(c, glyphs, design, &glyphs[size_t(c.code)])) {
            present[size_t(c.code)] = true;
            ++composed;
        }
    }

    font.SetMetrics(name, 1.0, 1.0 / design, 1.0, 0.0, design);
    for (int code = 0; code < txtKorvaneFont::kGlyphCount; ++code)
        if (present[size_t(code)])
            font.SetGlyph(
                new txtKorvaneChar(code, glyphs[size_t(code)].advance, MakeOutline(glyphs[size_t(code)].runs)));
    if (result) {
        // Counts the file's records only; composed letters are counted apart.
        result->glyphs = int(records.size());
        result->composed = composed;
        result->design = design;
    }
    return true;
}
