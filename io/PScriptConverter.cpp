/*
 * Converts a PostScript file into contours by running an external converter and parsing the tagged
 * text it writes. Convert first scans the header for the bounding box and the procedure sets, puts
 * the include files of those sets into a temporary copy when there are some, runs the converter
 * and passes its output to ReadDescription. ParseOutput walks the lines, ParsePathElement collects
 * the moves of one path in m_moves, and FlushPath turns them into a contour in m_result.
 * TakeContours then gives the group away, moved to the page box and scaled to the wanted unit, so
 * it has to follow a conversion and yields a group once.
 */
#include "io/PScriptConverter.h"

#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/psconvert/psConverter.h"
#include "util/utLineReader.h"
#include "util/utMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kMessageBufferSize = 0x8000;
constexpr const unsigned char kDosEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};

// A temporary file with the "YPS" prefix, made and closed; its path.
QString MakeYpsFile()
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("YPSXXXXXX")));
    // The file has to survive this object, since only its name is handed on; the caller must
    // remove it. An empty name means that it could not be made.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

bool SameText(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// A coordinate as the grammar takes it: finite and of a size that scaling and moving keep finite.
bool Usable(double v)
{
    // sscanf also reads "inf" and "nan", so both are rejected here. The limit itself is still
    // accepted, with either sign.
    return std::isfinite(v) && std::fabs(v) <= PScriptConverter::kMaxPageBoxValue;
}

} // namespace

PScriptConverter::PScriptConverter() = default;
PScriptConverter::~PScriptConverter() = default;

void PScriptConverter::Reset()
{
    m_result.reset();
    m_moves.clear();
    m_moveCount = 0;
    m_pageBox = geBox2();
    m_pageNumber = 0;
    m_status = kConverted;
    m_stroke = m_fill = false;
    m_converterNote.clear();
}

// Only a leading "Adobe_" is cut off: "Adobe_cmyk" gives "cmyk.ps_inc", while "cmyk" gives the
// same name unchanged.
QString PScriptConverter::IncludeFileName(const QString& procSet)
{
    QString name = procSet;
    if (name.startsWith(QLatin1String("Adobe_")))
        name.remove(0, 6);
    return name + QLatin1String(".ps_inc");
}

// Looks only at the first kHeaderBytes of the file. True means that a supported header was found,
// even if no procedure set or bounding box was; lineEnding stays untouched when the first line
// does not end within those bytes.
bool PScriptConverter::ScanEpsHeader(const QString& input, QStringList& names, geBox2& pageBox,
                                     QByteArray& lineEnding)
{
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(kHeaderBytes);
    if (bytes.size() < 20)
        return false;
    // Such a file has binary data ahead of the PostScript text. Everything before the first
    // percent sign is dropped so that the version test below sees the text.
    if (std::memcmp(bytes.constData(), kDosEpsMagic, 4) == 0) {
        const qsizetype percent = bytes.indexOf('%');
        if (percent < 0)
            return false;
        bytes.remove(0, percent);
    }
    if (!bytes.startsWith("%!PS-Adobe-3.") && !bytes.startsWith("%!PS-Adobe-2."))
        return false;
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    // The ending of the first line is taken for the whole file: CR LF as a pair, otherwise the
    // single character found. CopyWithProcSets writes the inserted lines with it.
    if (end < bytes.size())
        lineEnding = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? QByteArray("\r\n")
                                                                                          : QByteArray(1, bytes[end]);
    // every further line whose own ending lies within the bytes read
    qsizetype start = end;
    while (start < bytes.size()) {
        while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'))
            ++start;
        qsizetype stop = start;
        while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n')
            ++stop;
        // The line is cut off by the end of the buffer, so its values could be incomplete; it is
        // ignored.
        if (stop >= bytes.size())
            break;
        const QByteArray line = bytes.mid(start, stop - start);
        start = stop;
        if (line.startsWith("%%BoundingBox:")) {
            double x0, y0, x1, y1;
            const QByteArray values = line.mid(14);
            // A box given as "(atend)" has no numbers and is passed over. Several usable boxes are
            // merged into the one that encloses them.
            if (std::sscanf(values.constData(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4 && Usable(x0) &&
                Usable(y0) && Usable(x1) && Usable(y1)) {
                pageBox.Merge(x0, y0);
                pageBox.Merge(x1, y1);
            }
            continue;
        }
        QByteArray rest;
        if (line.startsWith("%%IncludeResource: procset"))
            rest = line.mid(26);
        else if (line.startsWith("%%DocumentProcSets:"))
            rest = line.mid(19);
        else
            continue;
        // Only the first word counts, so a version after the name is left out: " Adobe_cmyk 1.1 0"
        // gives "Adobe_cmyk".
        const QByteArray word = rest.trimmed().split(' ').front().split('\t').front();
        if (!word.isEmpty())
            names << QString::fromLatin1(word);
    }
    return true;
}

// Writes the first line of the input, then the include files in the order of the names, then the
// rest of the input unchanged. The first line stays on top because it identifies the file as
// PostScript. On failure the reason goes to problem, if given, and the copy may be partly written.
bool PScriptConverter::CopyWithProcSets(const QString& input, const QString& copy, const QStringList& names,
                                        const QByteArray& lineEnding, const QString& includeFolder,
                                        QString* problem)
{
    auto fail = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    QFile in(input);
    QFile out(copy);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read").arg(input));
    // peek leaves the read position at the start, so the loop below still gets the whole first
    // line. A file with binary data ahead of its text is refused here, although ScanEpsHeader
    // accepts it.
    if (in.peek(4) != "%!PS")
        return fail(QStringLiteral("%1 does not begin with %!PS").arg(input));
    if (lineEnding.isEmpty())
        return fail(QStringLiteral("%1 has no line ending").arg(input));
    // the first line with its ending
    QByteArray first;
    const char endChar = lineEnding.back();
    char c = 0;
    while (in.getChar(&c)) {
        first += c;
        // The last character is compared first as a cheap test. With CR LF a lone LF does not end
        // the line, because the full pair must match.
        if (c == endChar && first.endsWith(lineEnding))
            break;
    }
    if (!first.endsWith(lineEnding))
        return fail(QStringLiteral("%1 has no line ending").arg(input));
    // every include file first, so that a missing one is named before anything is written
    std::vector<std::unique_ptr<QFile>> includes;
    for (const QString& name : names) {
        auto include = std::make_unique<QFile>(QDir(includeFolder).filePath(IncludeFileName(name)));
        if (!include->open(QIODevice::ReadOnly))
            return fail(QStringLiteral("The procedure set \"%1\" needs the include file %2, which is missing")
                            .arg(name, include->fileName()));
        includes.push_back(std::move(include));
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("%1 cannot be written").arg(copy));
    bool written = out.write(first) == first.size();
    for (auto& include : includes) {
        while (written && !include->atEnd()) {
            QByteArray line = include->readLine(kIncludeLineChars + 1);
            // LF and then CR are cut off, so include files with either LF or CR LF endings come
            // out with the ending of the input.
            if (line.endsWith('\n'))
                line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
            written = out.write(line) == line.size() && out.write(lineEnding) == lineEnding.size();
        }
    }
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(kCopyBlock);
        if (block.isEmpty())
            break;
        written = out.write(block) == block.size();
    }
    if (!written || !out.flush())
        return fail(QStringLiteral("%1 cannot be written").arg(copy));
    return true;
}

// installFolder must end with a separator, since the relative paths are simply appended to it. The
// outcome is in m_status and the converter's own text in m_converterNote.
void PScriptConverter::Convert(const QString& path, const QString& installFolder)
{
    Reset();
    const QString output = MakeYpsFile();
    QString copy;
    QString source = QFileInfo(path).absoluteFilePath();
    // Removes the temporary files on every return path. It holds references, so it sees the value
    // copy has at the end, not the empty one it starts with.
    struct Cleanup
    {
        const QString& output;
        QString& copy;
        ~Cleanup()
        {
            QFile::remove(output);
            if (!copy.isEmpty())
                QFile::remove(copy);
        }
    } cleanup{output, copy};
    if (output.isEmpty()) {
        m_status = kConverterFailed;
        return;
    }

    QStringList names;
    QByteArray lineEnding;
    const QString includeFolder = installFolder + QLatin1String("Exec/PSInclude");
    // The scan also fills m_pageBox, and does so whether or not there are names, because it is
    // evaluated first.
    if (ScanEpsHeader(path, names, m_pageBox, lineEnding) && !names.isEmpty()) {
        copy = MakeYpsFile();
        QString problem;
        if (copy.isEmpty() || !CopyWithProcSets(path, copy, names, lineEnding, includeFolder, &problem)) {
            // the file goes to the converter as it is; what could not be inserted is named
            utMessageBox(QStringLiteral("%1.\nThe file is converted without it.")
                             .arg(problem.isEmpty() ? QStringLiteral("No temporary file for the procedure sets")
                                                    : problem));
            if (!copy.isEmpty())
                QFile::remove(copy);
            // Cleared so that the cleanup does not try to remove it again; source still names the
            // original file.
            copy.clear();
        } else {
            source = copy;
        }
    }
    if (source.contains(QLatin1Char('<')) || source.contains(QLatin1Char('>'))) {
        // the command's parts are in angle brackets: such a name goes as a copy
        copy = MakeYpsFile();
        // QFile::copy does not overwrite an existing file, so the placeholder has to go first and
        // only its name is used.
        QFile::remove(copy);
        if (copy.isEmpty() || !QFile::copy(source, copy)) {
            m_status = kConverterFailed;
            return;
        }
        source = copy;
    }

    const QByteArray command = (installFolder + QLatin1String("Exec/psconvert")).toLocal8Bit() +
                               "<-v><-2><-t><-P><-w><2000><-h><2000><-o><" + output.toLocal8Bit() + "><" +
                               source.toLocal8Bit() + ">";
    // Filled with zeros, so the note reads as an empty string when the converter writes nothing.
    std::vector<char> messages(kMessageBufferSize, '\0');
    if (psRunConverter(command.constData(), int(command.size()), messages.data(), kMessageBufferSize) != 0) {
        m_converterNote = QString::fromUtf8(messages.data());
        m_status = kConverterFailed;
        return;
    }
    m_converterNote = QString::fromUtf8(messages.data());
    ReadDescription(output);
}

// Contours are added to those already in m_result; Convert has emptied it beforehand. After a
// parsing error the contours completed so far stay available.
void PScriptConverter::ReadDescription(const QString& path)
{
    m_status = kConverted;
    utLineReader reader(path, nullptr);
    if (!reader.IsOpen()) {
        ReportParseError(QStringLiteral("Failed to open file"), reader);
        m_status = kOutputNotOpened;
        return;
    }
    if (!ParseOutput(reader))
        ReportParseError(QStringLiteral("Error processing file"), reader);
    reader.Close();
}

QString PScriptConverter::ReaderMessage(int status)
{
    switch (status) {
    case 0: return QStringLiteral("No Error!");
    case 1: return QStringLiteral("Invalid filename");
    case 2: return QStringLiteral("Failed to open file");
    case 3: return QStringLiteral("End Of File");
    case 4: return QStringLiteral("No closing quote found on line");
    case 5: return QStringLiteral("No closing bracket found on line");
    case 6: return QStringLiteral("Too many tokens on line");
    default: return QStringLiteral("Unknown parsing error");
    }
}

void PScriptConverter::ReportParseError(const QString& message, const utLineReader& reader) const
{
    utMessageBox(QStringLiteral("%1\nOn line %2 of file\n%3\n%4")
                     .arg(message)
                     .arg(reader.GetLineNumber())
                     .arg(QString::fromStdString(reader.GetPath()), QString::fromUtf8(reader.GetLine())));
}

bool PScriptConverter::ParseOutput(utLineReader& reader)
{
    for (;;) {
        const int status = reader.ReadTokens(/*skipBlank=*/true, /*skipComments=*/false);
        if (status == utLineReader::END_OF_FILE)
            break;
        if (status != utLineReader::OK) {
            ReportParseError(ReaderMessage(status), reader);
            FlushPath();
            return false;
        }
        const char* first = reader.GetToken(0);
        const char* second = reader.GetToken(1);
        if (SameText(first, "<Page")) {
            // The number is read after the first 8 characters of the second token, up to the first
            // non-digit: Number="12" gives 12. A token of 8 characters or fewer gives page 0.
            m_pageNumber = std::strlen(second) > 8 ? std::atoi(second + 8) : 0;
        } else if (SameText(first, "<ExtraJobInfo")) {
            double w = 0, h = 0;
            if (std::strncmp(second, "PageSize=\"", 10) == 0 && std::sscanf(second + 10, "%lf,%lf", &w, &h) == 2 &&
                Usable(w) && Usable(h) && m_pageBox.IsInvalid()) {
                m_pageBox = geBox2();
                m_pageBox.Merge(0.0, 0.0);
                m_pageBox.Merge(w, h);
            }
        } else if (SameText(first, "<Stroke>")) {
            m_stroke = true;
        } else if (SameText(first, "</Stroke>")) {
            // The path is flushed before the flag is cleared, so one that ends without a Close
            // still becomes an open contour.
            FlushPath();
            m_stroke = false;
        } else if (SameText(first, "<Fill>")) {
            m_fill = true;
        } else if (SameText(first, "</Fill>")) {
            FlushPath();
            m_fill = false;
        } else if (SameText(first, "<Path")) {
            // Path lines outside a stroke or fill block are skipped without being checked. A bad
            // line inside one ends the parsing, but the moves gathered before it are still made
            // into a contour.
            if ((m_stroke || m_fill) && !ParsePathElement(reader)) {
                FlushPath();
                return false;
            }
        }
        // "<ImageData", "<EndImageData>" and every other line: skipped
    }
    FlushPath();
    return true;
}

// Adds one move to the current path. A Moveto first flushes the path before it; a Lineto or
// Curveto needs an earlier move and fails without one, which includes one that follows a Close
// directly.
bool PScriptConverter::ParsePathElement(utLineReader& reader)
{
    const char* type = reader.GetToken(1);
    const char* value = reader.GetToken(2);
    PS_Move move;
    // Coordinates that a move does not use keep DBL_MAX. A Close has no point of its own, and
    // FlushPath uses the start point for it.
    move.x = move.y = move.c1x = move.c1y = move.c2x = move.c2y = DBL_MAX;
    if (SameText(type, "Type=\"Moveto\"") || SameText(type, "Type=\"Lineto\"")) {
        const bool isMove = SameText(type, "Type=\"Moveto\"");
        if (isMove)
            FlushPath();
        else if (m_moveCount < 1)
            return false;
        if (std::sscanf(value, "Value=\"%lf,%lf", &move.x, &move.y) != 2 || !Usable(move.x) || !Usable(move.y))
            return false;
        move.type = isMove ? kMoveto : kLineto;
    } else if (SameText(type, "Type=\"Curveto\"")) {
        if (m_moveCount < 1)
            return false;
        // The two control points come first and the end point last.
        if (std::sscanf(value, "Value=\"%lf,%lf,%lf,%lf,%lf,%lf", &move.c1x, &move.c1y, &move.c2x, &move.c2y,
                        &move.x, &move.y) != 6)
            return false;
        for (double v : {move.c1x, move.c1y, move.c2x, move.c2y, move.x, move.y})
            if (!Usable(v))
                return false;
        move.type = kCurveto;
    } else if (SameText(type, "Type=\"Close\">")) {
        move.type = kClose;
    } else {
        ReportParseError(QStringLiteral("Unknown move type"), reader);
        return false;
    }
    // m_moves only grows and is reused from path to path; m_moveCount is its valid length, and
    // entries beyond it are left over from earlier paths.
    if (m_moveCount >= int(m_moves.size()))
        m_moves.resize(size_t(m_moveCount) + 1);
    m_moves[size_t(m_moveCount++)] = move;
    if (move.type == kClose)
        FlushPath();
    return true;
}

// Builds one contour from the collected moves. Moveto (0, 0), Lineto (10, 0), Lineto (10, 10) and
// Close give three lines, the last from (10, 10) back to (0, 0).
void PScriptConverter::FlushPath()
{
    const int count = m_moveCount;
    // Reset before anything else, so that each return below leaves an empty path for the next
    // Moveto.
    m_moveCount = 0;
    if (count < 2)
        return;
    // a new contour from the first record's point S; P the current point
    auto contour = std::make_unique<vdContour>(m_pageNumber, kBuildTolerance);
    const gePoint2 s(m_moves[0].x, m_moves[0].y);
    gePoint2 p = s;
    for (int i = 1; i < count; ++i) {
        const PS_Move& m = m_moves[size_t(i)];
        bool appended = false;
        gePoint2 next(m.x, m.y);
        switch (m.type) {
        case kLineto: appended = contour->AppendLine(p, next); break;
        case kCurveto:
            appended = contour->AppendBezier(p, next, gePoint2(m.c1x, m.c1y), gePoint2(m.c2x, m.c2y));
            break;
        case kClose:
            next = s;
            appended = contour->AppendLine(p, s);
            break;
        default: return; // a second Moveto cannot be in one path
        }
        // One segment that cannot be appended drops the whole path; the unique_ptr deletes the
        // partial contour, and contours added earlier stay.
        if (!appended)
            return;
        p = next;
    }
    if (contour->IsEmpty() || contour->IsSinglePoint())
        return;
    // The group is made with the first usable contour, so a null m_result means that nothing was
    // found.
    if (!m_result)
        m_result = std::make_unique<vdContourGroup>(true);
    m_result->AddTail(contour.release());
}

// The caller owns the returned group. m_result is empty afterwards, so a second call gives null
// until another conversion.
vdContourGroup* PScriptConverter::TakeContours(bool inMM)
{
    if (!m_result)
        return nullptr;
    std::unique_ptr<vdContourGroup> group = std::move(m_result);
    const geBox2 box = group->BoundingBox2D();
    // Moves the lower left corner of the contours onto that of the page box: contours from (100,
    // 200) and a page box from (0, 0) are shifted by (-100, -200). Both are still in the unscaled
    // units here, so this must happen before the scaling. Without a valid page box the contours
    // keep their place.
    if (!m_pageBox.IsInvalid() && !box.IsInvalid())
        group->Transform(
            TranslationMatrix2D(geVector2(m_pageBox.MinX() - box.MinX(), m_pageBox.MinY() - box.MinY())));
    group->SetTolerance(inMM ? kMMTolerance : kInchTolerance);
    const double scale = inMM ? kPointsToMM : kPointsToInch;
    group->Transform(ScalingMatrix2D(geVector2(scale, scale)));
    return group.release();
}
