/*
 * Saves texture toolpath settings as a short labelled text and loads them back, telling the user
 * when that fails. Saving validates the settings, gathers them into a TextureFileContents, formats
 * that and writes it out. Loading parses the bytes with the Scanner, rescales the lengths to the
 * present tool, checks the ranges and only then changes the caller's data. Formatter and parser
 * share the labels and their order, so a change to one needs the same change in the other.
 */
#include "strategies/TextureFile.h"

#include "machining/mcTool.h"
#include "strategies/TextureToolpath.h"
#include "util/utFormat.h"
#include "util/utMessageBox.h"
#include "util/utUnits.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The longest first line that is read at once, and the most bytes of a file that are looked at: the ten lines
// of a definition take a few hundred.
constexpr int kHeaderLineLimit = 999;
// One megabyte; a longer file is cut here and only its start is parsed.
constexpr qint64 kFileReadLimit = 1 << 20;
constexpr int kFileVersion = 1;
constexpr int kFileType = 1;

// A fixed set of characters, so the result does not depend on the locale, and a char with a
// negative value is simply no blank, where the C library's isspace would be undefined.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A reader of the bytes with the matching rules of C's formatted input: a blank in the pattern skips any white
// space, other pattern characters must come exactly, "%d" and "%lf" read a number after white space. Scan
// answers the number of values read, or -1 when the bytes ended before the first value and before any mismatch.
class Scanner
{
public:
    // Keeps pointers into the array without copying it, so the array must outlive the scanner and
    // stay unchanged.
    explicit Scanner(const QByteArray& bytes) : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

    // The first line, as a line reader of at most `limit` characters takes it; false at the end of the bytes.
    bool ReadLine(int limit, QByteArray& line)
    {
        if (m_p == m_end)
            return false;
        const char* start = m_p;
        // The newline is consumed and kept in the line. A line that reaches the limit is cut
        // there, and its rest is what the next read starts with.
        while (m_p != m_end && m_p - start < limit) {
            const char c = *m_p++;
            if (c == '\n')
                break;
        }
        line = QByteArray(start, int(m_p - start));
        return true;
    }

    // The pattern with "%d" (int*) and "%lf" (double*) in the order of `ints` and `doubles` as they come.
    int Scan(const char* pattern, std::initializer_list<void*> targets)
    {
        // The target types are not checked: the caller must pass as many pointers as the pattern
        // has conversions, int for "%d" and double for "%lf". Nothing is rolled back on a
        // mismatch, so matched characters stay consumed and values already read stay stored. With
        // " Length: %lf %d" the text "Length: 2.5 x" stores 2.5 and answers 1.
        auto target = targets.begin();
        int read = 0;
        for (const char* f = pattern; *f; ++f) {
            if (*f == ' ') {
                SkipSpace();
                continue;
            }
            if (*f == '%') {
                SkipSpace();
                if (m_p == m_end)
                    return read == 0 ? -1 : read;
                bool ok = false;
                if (f[1] == 'd') {
                    ok = ReadInt(*static_cast<int*>(*target++));
                    f += 1;
                } else if (f[1] == 'l' && f[2] == 'f') {
                    ok = ReadDouble(*static_cast<double*>(*target++));
                    f += 2;
                }
                // The bad text comes back as the count so far, 0 for a first value, which differs
                // from the -1 for bytes that ran out.
                if (!ok)
                    return read;
                ++read;
                continue;
            }
            if (m_p == m_end)
                return read == 0 ? -1 : read;
            if (*m_p != *f)
                return read;
            ++m_p;
        }
        return read;
    }

private:
    void SkipSpace()
    {
        while (m_p != m_end && IsSpace(*m_p))
            ++m_p;
    }

    // Optional sign and digits; a value beyond int is refused.
    bool ReadInt(int& value)
    {
        const char* s = m_p;
        const char* q = s;
        if (q != m_end && (*q == '+' || *q == '-'))
            ++q;
        const char* digits = q;
        while (q != m_end && IsDigit(*q))
            ++q;
        if (q == digits)
            return false;
        long long v = 0;
        // from_chars takes a leading minus but no plus, so a plus is stepped over.
        const char* from = *s == '+' ? s + 1 : s;
        const auto [ptr, ec] = std::from_chars(from, q, v);
        // The digits are consumed even when the value is refused below. 3000000000 fits the long
        // long but not an int, so it fails with the position already past it.
        m_p = q;
        if (ec != std::errc() || ptr != q || v < INT_MIN || v > INT_MAX)
            return false;
        value = int(v);
        return true;
    }

    // Optional sign, digits with at most one ".", an optional exponent; the value must be finite.
    bool ReadDouble(double& value)
    {
        const char* s = m_p;
        const char* q = s;
        if (q != m_end && (*q == '+' || *q == '-'))
            ++q;
        // Digits on both sides of the point count together, so "5." and ".5" are numbers and a
        // lone "." is not. Finding the extent by hand also keeps out "inf" and "nan", which
        // from_chars would accept.
        int digits = 0;
        while (q != m_end && IsDigit(*q)) {
            ++q;
            ++digits;
        }
        if (q != m_end && *q == '.') {
            ++q;
            while (q != m_end && IsDigit(*q)) {
                ++q;
                ++digits;
            }
        }
        if (digits == 0)
            return false;
        // An exponent belongs to the number only when a digit follows: "1e+" reads as 1 and leaves
        // "e+" for the next pattern character.
        if (q != m_end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e != m_end && (*e == '+' || *e == '-'))
                ++e;
            if (e != m_end && IsDigit(*e)) {
                while (e != m_end && IsDigit(*e))
                    ++e;
                q = e;
            }
        }
        double v = 0.0;
        const char* from = *s == '+' ? s + 1 : s;
        // from_chars ignores the locale, so the decimal separator is "." on any system. A value
        // out of range, such as 1e999, is refused by the error code.
        const auto [ptr, ec] = std::from_chars(from, q, v, std::chars_format::general);
        m_p = q;
        if (ec != std::errc() || ptr != q || !std::isfinite(v))
            return false;
        value = v;
        return true;
    }

    const char* m_p;
    const char* m_end;
};

// The text must be one that ReadDouble takes back: a "." as separator and no digit grouping.
QByteArray Number(double value)
{
    return utFormatDouble(value, 4, 5, 5).toLatin1();
}

// The radius in the units InMM() gives at the time of the call. Saving and loading both use it, so
// the radius matches the units of the lengths beside it.
double ToolRadius(const mcTool& tool)
{
    return double(tool.GetRadius(InMM()));
}

} // namespace

// Each settings line carries a value and a whole number, since the parser insists on two values
// there; the Angle line follows the same shape.
QByteArray FormatTextureFile(const TextureFileContents& c)
{
    QByteArray text;
    text += kTextureFileHeader;
    text += '\n';
    text += "Version: " + QByteArray::number(kFileVersion) + '\n';
    text += "Type: " + QByteArray::number(kFileType) + '\n';
    text += "Units: " + QByteArray::number(c.units) + '\n';
    text += "ToolRadius: " + Number(c.toolRadius) + '\n';
    text += "Length: " + Number(c.length) + ' ' + QByteArray::number(c.lengthSlider) + '\n';
    text += "Depth: " + Number(c.depth) + ' ' + QByteArray::number(c.depthSlider) + '\n';
    text += "Stepover: " + Number(c.stepover) + ' ' + QByteArray::number(c.stepoverSlider) + '\n';
    text += "Overlap: " + Number(c.overlap) + ' ' + QByteArray::number(c.overlapSlider) + '\n';
    text += "Angle: " + Number(c.angle) + ' ' + QByteArray::number(c.angleInteger) + '\n';
    return text;
}

// The checks run in file order and the first failure decides the error: units 3 with radius 0
// answers kUnits, not kRadius. `out` is written only on success.
TextureFileError ParseTextureFile(const QByteArray& bytes, TextureFileContents& out)
{
    Scanner in(bytes);
    QByteArray header;
    if (!in.ReadLine(kHeaderLineLimit, header))
        return TextureFileError::kRead;
    const size_t headerLength = std::strlen(kTextureFileHeader);
    // The size test comes first so that memcmp stays inside the line. Only the start has to match,
    // so a carriage return or other text after the header is accepted.
    if (header.size() < qsizetype(headerLength) || std::memcmp(header.constData(), kTextureFileHeader, headerLength))
        return TextureFileError::kNotTexture;

    TextureFileContents c;
    int version = kFileVersion;
    // There are three outcomes: -1 when the bytes end here, 0 when no version number could be
    // read, and 1 with a number that must equal kFileVersion. A file without the line passes,
    // because the mismatch on its first letter consumes nothing but blanks and the Type scan
    // starts at the right place.
    const int versionRead = in.Scan(" Version: %d", {&version});
    if (versionRead < 0)
        return TextureFileError::kRead;
    if (versionRead == 1 && version != kFileVersion)
        return TextureFileError::kVersion;
    int type = 0;
    if (in.Scan(" Type: %d", {&type}) != 1 || in.Scan(" Units: %d", {&c.units}) != 1)
        return TextureFileError::kRead;
    if (c.units != 1 && c.units != 2)
        return TextureFileError::kUnits;
    if (in.Scan(" ToolRadius: %lf", {&c.toolRadius}) != 1)
        return TextureFileError::kRead;
    // LoadTextureFile divides by this radius, so zero must not get through.
    if (c.toolRadius <= 0.0)
        return TextureFileError::kRadius;
    // The leading blank of each pattern skips the line end before it, so "\n" and "\r\n" files
    // read alike.
    if (in.Scan(" Length: %lf %d", {&c.length, &c.lengthSlider}) != 2 ||
        in.Scan(" Depth: %lf %d", {&c.depth, &c.depthSlider}) != 2 ||
        in.Scan(" Stepover: %lf %d", {&c.stepover, &c.stepoverSlider}) != 2 ||
        in.Scan(" Overlap: %lf %d", {&c.overlap, &c.overlapSlider}) != 2 ||
        in.Scan(" Angle: %lf %d", {&c.angle, &c.angleInteger}) != 2)
        return TextureFileError::kRead;
    out = c;
    return TextureFileError::kNone;
}

void ShowTextureFileError(TextureFileError error)
{
    switch (error) {
    case TextureFileError::kNone:
        return;
    case TextureFileError::kRead:
        utMessageBoxId(kTextureReadError);
        return;
    case TextureFileError::kNotTexture:
        utMessageBox(QStringLiteral("Not a Korvane texture file!"));
        return;
    case TextureFileError::kVersion:
        utMessageBox(QStringLiteral("unsupported Korvane texture file version!"));
        return;
    case TextureFileError::kUnits:
        utMessageBox(QStringLiteral("Invalid units specified in file"));
        return;
    case TextureFileError::kRadius:
        utMessageBox(QStringLiteral("Invalid radius in file"));
        return;
    }
}

bool SaveTextureFile(const QString& path, const TextureToolpathData& data, const mcTool* tool)
{
    if (!ValidateTextureInput(data, tool)) {
        utMessageBoxId(kTextureInvalidSettings);
        return false;
    }
    // ToolRadius dereferences the tool below, so null must stop here; this exit shows no message.
    if (!tool || path.isEmpty())
        return false;
    TextureFileContents c;
    // 1 stands for millimetres, 2 for the other setting; the parser refuses other numbers.
    c.units = InMM() ? 1 : 2;
    c.toolRadius = ToolRadius(*tool);
    c.length = data.Length.GetValue();
    c.depth = data.Depth.GetValue();
    c.stepover = data.Stepover.GetValue();
    c.overlap = data.Overlap.GetValue();
    c.angle = data.Angle.GetValue();
    c.lengthSlider = data.LengthSlider;
    c.depthSlider = data.DepthSlider;
    c.stepoverSlider = data.StepoverSlider;
    c.overlapSlider = data.OverlapSlider;
    c.angleInteger = 0;

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        utMessageBoxId(kTextureOpenError);
        return false;
    }
    const QByteArray text = FormatTextureFile(c);
    // A short write must not reach commit, or a truncated definition would replace the old file.
    if (file.write(text) != text.size() || !file.commit()) {
        file.cancelWriting();
        utMessageBoxId(kTextureWriteError);
        return false;
    }
    return true;
}

bool LoadTextureFile(const QString& path, TextureToolpathData& data, const mcTool* tool)
{
    if (!tool || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        utMessageBoxId(kTextureOpenError);
        return false;
    }
    // An empty or unreadable file gives no bytes, which ParseTextureFile reports as kRead.
    const QByteArray bytes = file.read(kFileReadLimit);
    file.close();
    TextureFileContents c;
    TextureFileError error = ParseTextureFile(bytes, c);
    // Filled and range-checked apart from `data`, so a refused file leaves the caller's settings
    // untouched.
    TextureToolpathData loaded;
    if (error == TextureFileError::kNone) {
        // Length, depth and stepover keep their proportion to the tool radius, which also converts
        // units, as the file's unit cancels out. A millimetre file with radius 3 and length 12,
        // loaded in inches for a radius of 0.25, gives 12 * 0.25 / 3 = 1 inch. Overlap, angle and
        // the sliders are taken unscaled.
        const double scale = ToolRadius(*tool) / c.toolRadius;
        loaded.Length.SetValue(c.length * scale);
        loaded.Depth.SetValue(c.depth * scale);
        loaded.Stepover.SetValue(c.stepover * scale);
        loaded.Overlap.SetValue(c.overlap);
        loaded.Angle.SetValue(c.angle);
        loaded.LengthSlider = c.lengthSlider;
        loaded.DepthSlider = c.depthSlider;
        loaded.StepoverSlider = c.stepoverSlider;
        loaded.OverlapSlider = c.overlapSlider;
        // Values no form would take (a hand-edited file, a radius near 0) are refused like an unreadable line.
        if (!AreTextureSettingsInRange(loaded))
            error = TextureFileError::kRead;
    }
    if (error != TextureFileError::kNone) {
        ShowTextureFileError(error);
        return false;
    }
    // Copied one by one so that whatever else `data` holds keeps its value, which assigning the
    // whole object would overwrite with defaults.
    data.Length.SetValue(loaded.Length.GetValue());
    data.Depth.SetValue(loaded.Depth.GetValue());
    data.Stepover.SetValue(loaded.Stepover.GetValue());
    data.Overlap.SetValue(loaded.Overlap.GetValue());
    data.Angle.SetValue(loaded.Angle.GetValue());
    data.LengthSlider = loaded.LengthSlider;
    data.DepthSlider = loaded.DepthSlider;
    data.StepoverSlider = loaded.StepoverSlider;
    data.OverlapSlider = loaded.OverlapSlider;
    return true;
}
