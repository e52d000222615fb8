/*
 * Turns the text form of contours into contour objects and back. Reading goes line by line: Read
 * cuts the text at newlines, Tokenize cuts each line into words, and one Block carries the contour
 * under construction from StartBlock through AddSpan to FinishBlock, which hands it over for the
 * result list. A problem in the text ends the reading with a vdContourFixtureError that carries
 * the line number. Writing walks the spans of a contour and puts out the same span letters that
 * AddSpan accepts.
 */
#include "geometry/vdContourFixture.h"

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"

#include <QFile>
#include <QString>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The longest form, the Bezier span, has 8 words. The room above that lets a line with a few words
// too many get as far as RequireCount, whose message names the expected form.
constexpr int kMaxTokens = 16;

// The tokens are views into the text given to Read, so a Line must not outlive that text. Only the
// first count entries are set.
struct Line
{
    int number;
    std::string_view tokens[kMaxTokens];
    int count = 0;
};

// '\r' is in the set so that lines ending in "\r\n" lose it; '\n' is absent because Read has
// already cut there.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits one line (without its comment) into tokens; false when it holds more than any line may.
bool Tokenize(std::string_view text, Line& line)
{
    // The '#' counts wherever it stands, also inside a word: "l 1 2 3#x" gives the tokens l, 1, 2
    // and 3. A line that holds only a comment ends with count 0.
    const size_t hash = text.find('#');
    if (hash != std::string_view::npos)
        text = text.substr(0, hash);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size())
            break;
        size_t j = i;
        while (j < text.size() && !IsSpace(text[j]))
            ++j;
        // Tested before storing, so a 16th token still fits and a 17th makes the line fail instead
        // of being written past the array.
        if (line.count == kMaxTokens)
            return false;
        line.tokens[line.count++] = text.substr(i, j - i);
        i = j;
    }
    return true;
}

// Cuts the token at 40 characters so that a very long word does not swamp the message.
std::string Quoted(std::string_view token)
{
    std::string s(token.substr(0, 40));
    if (token.size() > 40)
        s += "...";
    return "\"" + s + "\"";
}

// The whole token must be used up: "1.5mm" stops at the first m, ptr is not end, and it is
// refused. An empty token, as left by a bare "tol=", gives an error code, and so does a value
// beyond the range of double such as 1e999.
double ParseNumber(std::string_view token, int line)
{
    double v = 0.0;
    const char* begin = token.data();
    const char* end = begin + token.size();
    // from_chars takes no leading '+'; accept it as people write it.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    if (ec != std::errc() || ptr != end)
        throw vdContourFixtureError(line, Quoted(token) + " is not a number");
    // from_chars reads "inf" and "nan" as numbers, so they need a test of their own.
    if (!std::isfinite(v))
        throw vdContourFixtureError(line, Quoted(token) + " is not a finite number");
    return v;
}

// Parses into a wider type first, so 3000000000 is read in full and then refused by the range test
// instead of being changed by the cast to int.
int ParseInteger(std::string_view token, int line)
{
    long long v = 0;
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        throw vdContourFixtureError(line, Quoted(token) + " is not a 32-bit integer");
    return int(v);
}

// Has to run before tokens are read by index, since ParsePoint does not look at count. The leading
// word is counted too, hence 4 for "p X Y Z".
void RequireCount(const Line& l, int expected, const char* form)
{
    if (l.count != expected)
        throw vdContourFixtureError(l.number, std::string("expected \"") + form + "\"");
}

gePoint3 ParsePoint(const Line& l, int first)
{
    return gePoint3(ParseNumber(l.tokens[first], l.number), ParseNumber(l.tokens[first + 1], l.number),
                    ParseNumber(l.tokens[first + 2], l.number));
}

// State of the contour being read. The contour pointer is set from StartBlock until FinishBlock
// moves it out; closed and tolerance are kept beside it because they take effect only at the end.
struct Block
{
    int line = 0;
    bool closed = false;
    bool hasTolerance = false;
    double tolerance = 0.0;
    int tag = -1;
    std::unique_ptr<vdContour> contour;
    // Set by the "p" line. Until then AddSpan refuses other spans and FinishBlock refuses the
    // block.
    bool started = false;
};

void StartBlock(const Line& l, Block& b)
{
    if (l.count < 2)
        throw vdContourFixtureError(l.number, "expected \"contour closed|open [tol=T] [tag=N]\"");
    // Clears what the previous block left; a started or hasTolerance still set would otherwise
    // carry over into this contour.
    b = Block();
    b.line = l.number;
    if (l.tokens[1] == "closed")
        b.closed = true;
    else if (l.tokens[1] != "open")
        throw vdContourFixtureError(l.number,
                                    "expected \"closed\" or \"open\" after \"contour\", found " + Quoted(l.tokens[1]));
    bool hasTag = false;
    for (int i = 2; i < l.count; ++i) {
        const std::string_view t = l.tokens[i];
        // A second tol= fails this test and ends in the error branch, as does a second tag= below.
        // A word shorter than four characters is no problem for substr(0, 4); it just does not
        // match.
        if (t.substr(0, 4) == "tol=" && !b.hasTolerance) {
            b.tolerance = ParseNumber(t.substr(4), l.number);
            b.hasTolerance = true;
        } else if (t.substr(0, 4) == "tag=" && !hasTag) {
            b.tag = ParseInteger(t.substr(4), l.number);
            hasTag = true;
        } else {
            throw vdContourFixtureError(l.number, "unexpected " + Quoted(t) + " (expected tol=T or tag=N, once each)");
        }
    }
    // Built with a usable tolerance; the stated one (which may be 0 or negative) is set at the end.
    const double buildTolerance = b.hasTolerance && b.tolerance > 0.0 ? b.tolerance : 0.0;
    b.contour = std::make_unique<vdContour>(buildTolerance);
    b.contour->SetTag(b.tag);
}

void AddSpan(const Line& l, Block& b)
{
    // The word is checked first, then the start point, then the number of words, so the message
    // names the most basic problem. A span line gives only the end of the span, because it begins
    // where the contour stops.
    const std::string_view op = l.tokens[0];
    vdContour& c = *b.contour;
    if (op == "p") {
        RequireCount(l, 4, "p X Y Z");
        if (b.started)
            throw vdContourFixtureError(l.number, "a contour has one start point (\"p\"), at its beginning");
        c.AppendPoint(ParsePoint(l, 1));
        b.started = true;
        return;
    }
    if (op != "l" && op != "a" && op != "b")
        throw vdContourFixtureError(l.number, "unknown span " + Quoted(op) + " (expected p, l, a, b or end)");
    if (!b.started)
        throw vdContourFixtureError(l.number, "the contour needs its start point (\"p X Y Z\") first");
    if (op == "l") {
        RequireCount(l, 4, "l X Y Z");
        if (!c.LineTo(ParsePoint(l, 1), NormalLine))
            throw vdContourFixtureError(l.number, "the line cannot be appended");
    } else if (op == "a") {
        RequireCount(l, 5, "a X Y Z BULGE");
        const gePoint3 to = ParsePoint(l, 1);
        // A half circle anticlockwise has the bulge tan(180 / 4 degrees) = 1, a quarter circle
        // tan(90 / 4 degrees), about 0.414; clockwise arcs have the negative value.
        const double bulge = ParseNumber(l.tokens[4], l.number);
        if (!c.ArcTo(to, bulge, Arc))
            throw vdContourFixtureError(l.number, "the arc cannot be appended (its end lies on its start, or the "
                                                  "bulge is too large)");
    } else {
        RequireCount(l, 8, "b C1X C1Y C2X C2Y X Y Z");
        // The control points have no Z, so they take two tokens each and the end point starts at
        // token 5.
        const gePoint2 cp1(ParseNumber(l.tokens[1], l.number), ParseNumber(l.tokens[2], l.number));
        const gePoint2 cp2(ParseNumber(l.tokens[3], l.number), ParseNumber(l.tokens[4], l.number));
        if (!c.BezierTo(ParsePoint(l, 5), cp1, cp2))
            throw vdContourFixtureError(l.number, "the Bezier cannot be appended");
    }
}

std::unique_ptr<vdContour> FinishBlock(const Line& l, Block& b)
{
    if (l.count != 1)
        throw vdContourFixtureError(l.number, "expected \"end\" alone");
    if (!b.started)
        throw vdContourFixtureError(l.number, "the contour has no start point (\"p X Y Z\")");
    vdContour& c = *b.contour;
    // IsClosed is asked again after the line back to the start, since a successful LineTo does not
    // by itself show that the contour now counts as closed.
    if (b.closed && !c.IsClosed()) {
        if (!c.LineTo(c.StartPoint3D(), NormalLine) || !c.IsClosed())
            throw vdContourFixtureError(l.number, "the contour cannot be closed");
    }
    if (!b.closed && c.Count() > 1 && c.IsClosed())
        c.SetForcedOpen(true);
    // Comes after the closing line and the tests above, so they still work with the build
    // tolerance. Without tol= the contour keeps what its constructor gave it.
    if (b.hasTolerance)
        c.SetTolerance(b.tolerance);
    return std::move(b.contour);
}

// Without a precision, to_chars gives the shortest text that reads back as the same double: 0.1 is
// written as 0.1, with no tail of digits. That takes at most 24 characters, so the buffer has room
// to spare.
void AppendNumber(std::string& out, double v)
{
    char buf[40];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec == std::errc())
        out.append(buf, ptr);
    else
        out += "nan";
}

// Puts a blank before each number, so callers append it straight after the span letter or the
// previous value.
void AppendPoint(std::string& out, const gePoint3& p)
{
    out += ' ';
    AppendNumber(out, p.x);
    out += ' ';
    AppendNumber(out, p.y);
    out += ' ';
    AppendNumber(out, p.z);
}

} // namespace

// The line and the problem are also kept apart from the joined text, so a caller need not take
// what() to pieces.
vdContourFixtureError::vdContourFixtureError(int line, const std::string& problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem), m_line(line), m_problem(problem)
{
}

vdContourFixture::ContourList vdContourFixture::Read(std::string_view text)
{
    // The list owns its contours, so an exception further down frees those already finished.
    ContourList contours;
    Block block;
    bool inBlock = false;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        Line line;
        // Blank and comment lines are counted too, which keeps the number equal to the one an
        // editor shows.
        line.number = ++number;
        if (!Tokenize(text.substr(pos, eol - pos), line))
            throw vdContourFixtureError(number, "too many words on the line");
        // Steps over the newline, or beyond the end if there was none. For "end\n" eol is 3 and
        // pos becomes 4, the size of the text, so a final newline makes no extra line.
        pos = eol + 1;
        if (line.count == 0)
            continue;
        const std::string_view word = line.tokens[0];
        if (!inBlock) {
            if (word != "contour")
                throw vdContourFixtureError(number, "expected \"contour\", found " + Quoted(word));
            StartBlock(line, block);
            inBlock = true;
        } else if (word == "end") {
            // This moves the contour out and leaves a null pointer in block. Clearing inBlock
            // keeps AddSpan from being reached before StartBlock has built the next one.
            contours.push_back(FinishBlock(line, block));
            inBlock = false;
        } else if (word == "contour") {
            throw vdContourFixtureError(number, "\"contour\" inside the contour begun on line " +
                                                    std::to_string(block.line) + " (missing \"end\")");
        } else {
            AddSpan(line, block);
        }
    }
    // The text ran out inside a block: number is now the last line, and the message adds the line
    // where the block began.
    if (inBlock)
        throw vdContourFixtureError(number,
                                    "the contour begun on line " + std::to_string(block.line) + " has no \"end\"");
    return contours;
}

vdContourFixture::ContourList vdContourFixture::ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw vdContourFixtureError(0, "\"" + path.toStdString() +
                                           "\" cannot be read: " + file.errorString().toStdString());
    // The file is opened without the Text flag, so a '\r' arrives here unchanged and is dropped as
    // a space by Tokenize. The views made by Read end with the call, before bytes goes.
    const QByteArray bytes = file.readAll();
    return Read(std::string_view(bytes.constData(), size_t(bytes.size())));
}

void vdContourFixture::WriteContour(const vdContour& c, std::string& out)
{
    // Tolerance and tag are written even when they equal the defaults, so the text does not depend
    // on what the defaults are when it is read.
    out += c.IsClosed() ? "contour closed tol=" : "contour open tol=";
    AppendNumber(out, c.GetTolerance());
    out += " tag=";
    out += std::to_string(c.GetTag());
    out += '\n';
    if (!c.IsEmpty()) {
        out += "  p";
        AppendPoint(out, c.StartPoint3D());
        out += '\n';
        for (POSITION pos = c.GetHeadPosition(); pos;) {
            // This advances pos as well, so the continue for point spans below still moves on.
            const vdSpan* s = vdContour::GetNext(pos);
            if (s->IsArcType()) {
                out += "  a";
                AppendPoint(out, s->EndPoint3D());
                out += ' ';
                AppendNumber(out, static_cast<const vdArcSpan*>(s)->Bulge());
            } else if (s->IsBezierType()) {
                const auto* b = static_cast<const vdBezierSpan*>(s);
                out += "  b ";
                AppendNumber(out, b->ControlPoint1().x);
                out += ' ';
                AppendNumber(out, b->ControlPoint1().y);
                out += ' ';
                AppendNumber(out, b->ControlPoint2().x);
                out += ' ';
                AppendNumber(out, b->ControlPoint2().y);
                AppendPoint(out, s->EndPoint3D());
            } else if (s->Type() == Point) {
                // A point span has no line of its own, as the start is already given by "p". The
                // continue also skips the newline, which would leave a blank line.
                continue;
            } else {
                out += "  l";
                AppendPoint(out, s->EndPoint3D());
            }
            out += '\n';
        }
    }
    out += "end\n";
}

std::string vdContourFixture::Write(const std::vector<const vdContour*>& contours)
{
    std::string out;
    for (size_t i = 0; i < contours.size(); ++i) {
        // The blank line goes only between blocks, and Read skips it. The pointers in the list
        // must not be null, as they are dereferenced unchecked.
        if (i)
            out += '\n';
        WriteContour(*contours[i], out);
    }
    return out;
}

std::string vdContourFixture::Write(const ContourList& contours)
{
    // Only borrows the pointers for the call; the contours stay owned by the list passed in.
    std::vector<const vdContour*> list;
    list.reserve(contours.size());
    for (const auto& c : contours)
        list.push_back(c.get());
    return Write(list);
}
