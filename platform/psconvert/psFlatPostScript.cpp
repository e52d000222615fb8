/*
 * Turns flat PostScript, one operator to a line, into the tagged text description.
 * psWriteDescription cuts the input into lines and gives each to a DescriptionWriter, whose Handle
 * picks the operator and gathers path elements until a fill or stroke writes them out. Output
 * collects in a buffer and goes to the device in blocks, so Finish has to follow the last line
 * before the result of Failed is final. A failed write is remembered, not reported at once, and
 * stops the reading loop.
 */
#include "platform/psconvert/psFlatPostScript.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The most numbers an operator of the flat form takes (curveto).
constexpr int kMaxOperands = 6;

// WriteElement indexes its name table by these values, so the order matters; Close stays last
// because it has no entry there.
enum class Element
{
    Moveto,
    Lineto,
    Curveto,
    Close
};

struct PathElement
{
    Element type;
    double v[kMaxOperands]; // x y, or x1 y1 x2 y2 x3 y3
};

// Counting '\r' as space lets lines that end in CR LF read like those that end in LF.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The white-space separated words of a line.
int SplitWords(std::string_view line, std::string_view* words, int most)
{
    int count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsSpace(line[i]))
            ++i;
        if (i > start) {
            // Checked before storing, so the caller's array needs room for `most` words only.
            if (count == most)
                return most + 1; // more than any line of interest holds
            words[count++] = line.substr(start, i - start);
        }
    }
    return count;
}

// The whole word has to be one finite number: "12.5" passes, "12pt" does not because parsing stops
// before its end.
bool ReadNumber(std::string_view word, double& v)
{
    // from_chars takes no leading plus, so it is dropped here; "+-5" keeps its plus and is
    // refused.
    if (word.size() > 1 && word.front() == '+' && word[1] != '-')
        word.remove_prefix(1);
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, v);
    // from_chars also reads "inf" and "nan", hence the isfinite test.
    return ec == std::errc() && ptr == end && std::isfinite(v);
}

class DescriptionWriter
{
public:
    explicit DescriptionWriter(QIODevice& out) : m_out(out) {}

    void Handle(std::string_view line);
    void Finish();
    bool Failed() const { return m_failed; }
    // The page count doubles as the number written in the page's line.
    psDescriptionCounts counts;

private:
    void StartPage();
    void Paint(bool fill);
    void AddElement(Element type, const double* v);
    void Number(double v);
    void Write(std::string_view text);
    void WriteElement(const PathElement& e);

    QIODevice& m_out;
    QByteArray m_buffer;
    // Once set it stays set, so one check after Finish covers the earlier writes too.
    bool m_failed = false;
    bool m_inPage = false;
    std::vector<PathElement> m_path;
    size_t m_subpathStart = 0; // index of the current subpath's Moveto; m_path.size() when there is none
    // A closed subpath stays current, because its start is where a following lineto or curveto
    // begins.
    bool m_subpathClosed = false;
};

void DescriptionWriter::Write(std::string_view text)
{
    m_buffer.append(text.data(), qsizetype(text.size()));
    if (m_buffer.size() >= (1 << 16)) {
        if (m_out.write(m_buffer) != m_buffer.size())
            m_failed = true;
        // Cleared after a failure as well, so the buffer cannot grow without bound.
        m_buffer.clear();
    }
}

void DescriptionWriter::Finish()
{
    if (!m_buffer.isEmpty() && m_out.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

void DescriptionWriter::Number(double v)
{
    char text[32];
    // Without a format, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale: 72.0 becomes "72". 32 characters hold the longest such text.
    const auto [ptr, ec] = std::to_chars(text, text + sizeof(text), v);
    Write(std::string_view(text, ec == std::errc() ? size_t(ptr - text) : 0));
}

void DescriptionWriter::StartPage()
{
    ++counts.pages;
    m_inPage = true;
    Write("<Page Number=\"");
    Number(counts.pages);
    Write("\">\n");
}

void DescriptionWriter::WriteElement(const PathElement& e)
{
    static constexpr const char* kTypes[] = {"Moveto", "Lineto", "Curveto"};
    if (e.type == Element::Close) {
        Write("<Path Type=\"Close\">\n");
        return;
    }
    const int n = e.type == Element::Curveto ? 6 : 2;
    Write("<Path Type=\"");
    Write(kTypes[int(e.type)]);
    Write("\" Value=\"");
    for (int i = 0; i < n; ++i) {
        if (i)
            Write(",");
        Number(e.v[i]);
    }
    Write("\">\n");
}

void DescriptionWriter::AddElement(Element type, const double* v)
{
    PathElement e{type, {}};
    // Only the numbers this type uses are copied; the rest stay zero.
    std::memcpy(e.v, v, sizeof(double) * (type == Element::Curveto ? 6 : 2));
    if (type == Element::Moveto) {
        // a Moveto right after another replaces it
        if (m_subpathStart < m_path.size() && m_path.size() == m_subpathStart + 1) {
            m_path.back() = e;
        } else {
            m_subpathStart = m_path.size();
            m_path.push_back(e);
        }
        m_subpathClosed = false;
        return;
    }
    if (m_subpathStart >= m_path.size())
        return; // no current point: PostScript itself would have stopped
    if (m_subpathClosed) {
        // after closepath the current point is the subpath's start, from which a new subpath goes on
        PathElement move{Element::Moveto, {m_path[m_subpathStart].v[0], m_path[m_subpathStart].v[1]}};
        // Taken before the push, so it is the new Moveto's index. After "0 0 moveto", "10 0
        // lineto", "closepath", a "5 5 lineto" finds three elements: Moveto 0,0 goes in at index 3
        // and the Lineto after it.
        m_subpathStart = m_path.size();
        m_path.push_back(move);
        m_subpathClosed = false;
    }
    m_path.push_back(e);
}

void DescriptionWriter::Paint(bool fill)
{
    std::vector<PathElement> path;
    // Painting uses up the path. The state is reset before the early return, so a path that draws
    // nothing does not leak into the next one.
    path.swap(m_path);
    m_subpathStart = 0;
    m_subpathClosed = false;
    // a path of movetos alone draws nothing
    if (std::all_of(path.begin(), path.end(), [](const PathElement& e) { return e.type == Element::Moveto; }))
        return;
    if (!m_inPage)
        StartPage();
    ++counts.paths;
    Write(fill ? "<Fill>\n" : "<Stroke>\n");
    for (size_t i = 0; i < path.size(); ++i) {
        const PathElement& e = path[i];
        const bool lastOfSubpath = i + 1 == path.size() || path[i + 1].type == Element::Moveto;
        if (e.type == Element::Moveto && lastOfSubpath)
            continue; // a lone Moveto draws nothing
        WriteElement(e);
        // Only fills are closed; a Close on an open stroke would draw an extra line.
        if (!fill || !lastOfSubpath || e.type == Element::Close)
            continue;
        // the subpath's start: back to its Moveto
        size_t s = i;
        // Ends at the latest at index 0: Handle and AddElement let nothing but a Moveto begin a
        // path.
        while (path[s].type != Element::Moveto)
            --s;
        // A curve's end point is its third pair, v[4] and v[5]; a Lineto has only v[0] and v[1].
        const int n = e.type == Element::Curveto ? 4 : 0;
        // The comparison is exact. A fill through 0,0, 10,0 and 10,10 gets a Close; one that goes
        // on to 0,0 does not.
        if (e.v[n] != path[s].v[0] || e.v[n + 1] != path[s].v[1])
            WriteElement(PathElement{Element::Close, {}});
    }
    Write(fill ? "</Fill>\n" : "</Stroke>\n");
}

void DescriptionWriter::Handle(std::string_view line)
{
    std::string_view words[kMaxOperands + 2];
    // Six operands and the operator make seven words; a longer line comes back as eight and is
    // skipped.
    const int count = SplitWords(line, words, kMaxOperands + 1);
    if (count == 0 || count > kMaxOperands + 1 || words[0].front() == '%')
        return;
    const std::string_view op = words[count - 1];
    double v[kMaxOperands] = {};
    auto operands = [&](int n) {
        // The count has to match exactly, so "1 2 3 lineto" is skipped rather than read from its
        // last two numbers.
        if (count != n + 1)
            return false;
        for (int i = 0; i < n; ++i)
            if (!ReadNumber(words[i], v[i]))
                return false;
        return true;
    };
    if (op == "moveto") {
        if (operands(2))
            AddElement(Element::Moveto, v);
    } else if (op == "lineto") {
        if (operands(2))
            AddElement(Element::Lineto, v);
    } else if (op == "curveto") {
        if (operands(6))
            AddElement(Element::Curveto, v);
    } else if (op == "closepath" && count == 1) {
        // A closepath without a subpath, or a second one in a row, adds nothing.
        if (m_subpathStart < m_path.size() && !m_subpathClosed) {
            m_path.push_back(PathElement{Element::Close, {}});
            m_subpathClosed = true;
        }
    } else if ((op == "fill" || op == "eofill") && count == 1) {
        Paint(true);
    } else if (op == "stroke" && count == 1) {
        Paint(false);
    } else if ((op == "newpath" || op == "clip" || op == "eoclip") && count == 1) {
        // A clip drops the path too, so that a later fill or stroke does not paint the clipping
        // outline.
        m_path.clear();
        m_subpathStart = 0;
        m_subpathClosed = false;
    } else if (op == "setPageSize") {
        if (operands(2)) {
            // The size line has to come after its page's opening line.
            if (!m_inPage)
                StartPage();
            Write("<ExtraJobInfo PageSize=\"");
            Number(v[0]);
            Write(",");
            Number(v[1]);
            Write("\">\n");
        }
    } else if (op == "showpage" && count == 1) {
        m_inPage = false; // the one after the last page ends no page
    } else if (count == 2 && words[0] == "save" && words[1] == "%{") {
        // Opening the page here gives a page without painted paths its line as well.
        if (!m_inPage)
            StartPage();
    }
}

} // namespace

bool psWriteDescription(QIODevice& flat, QIODevice& out, psDescriptionCounts* counts)
{
    DescriptionWriter writer(out);
    QByteArray chunk;
    QByteArray pending; // the start of a line that the chunk cut
    constexpr qint64 kChunk = 1 << 16;
    while (!writer.Failed()) {
        chunk = flat.read(kChunk);
        if (chunk.isEmpty())
            break;
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype nl = pending.indexOf('\n', start); nl >= 0; nl = pending.indexOf('\n', start)) {
            // The view points into `pending` and is valid only until the removal below; Handle
            // keeps numbers, not text.
            writer.Handle(std::string_view(pending.constData() + start, size_t(nl - start)));
            start = nl + 1;
        }
        // What is left is the unfinished line: "10 20 mov" waits here until the next chunk brings
        // "eto" and the newline.
        pending.remove(0, start);
    }
    // The last line may lack a newline.
    if (!pending.isEmpty())
        writer.Handle(std::string_view(pending.constData(), size_t(pending.size())));
    writer.Finish();
    if (counts)
        *counts = writer.counts;
    return !writer.Failed();
}

QByteArray psDescriptionOf(const QByteArray& flat, psDescriptionCounts* counts)
{
    // QBuffer wants a non-const array, so it gets this copy.
    QByteArray in = flat;
    QBuffer input(&in);
    input.open(QIODevice::ReadOnly);
    QByteArray description;
    QBuffer output(&description);
    output.open(QIODevice::WriteOnly);
    psWriteDescription(input, output, counts);
    return description;
}
