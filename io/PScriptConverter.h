#pragma once
// A PostScript, EPS, AI or PDF file as a group of contours in job units. The converter (platform/psconvert)
// interprets the file and writes a text description of its stroked and filled paths; this class prepares the
// input (the procedure sets an EPS names are inserted from the installation's "Exec/PSInclude" folder), runs the
// converter, reads the description back with the line reader, builds one contour per subpath and scales the
// result from points to millimetres or inches.
//
// Every contour carries the number of the page it was drawn on as its tag. The temporary files ("YPS" names in
// the temporary folder) never outlive Convert. Parse errors are shown in the program's message box.

#include "geometry/geBox2.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class utLineReader;
class vdContourGroup;

class PScriptConverter
{
public:
    enum Status
    {
        kConverted = 0,       // converted and read
        kOutputNotOpened = 1, // the converter's output did not open
        kConverterFailed = 3, // the converter reported failure
    };
    enum MoveType
    {
        kMoveto = 1,
        kLineto = 2,
        kCurveto = 3,
        kClose = 4
    };
    // One element of a path, in points; the unused doubles hold the largest double.
    struct PS_Move
    {
        int type = 0;
        double x = 0, y = 0;     // the end point
        double c1x = 0, c1y = 0; // control point 1 (Curveto)
        double c2x = 0, c2y = 0; // control point 2 (Curveto)
    };

    static constexpr double kBuildTolerance = 0.001;         // points, while a contour is built
    static constexpr double kMMTolerance = 0.01;             // after TakeContours in millimetres
    static constexpr double kInchTolerance = 0.0003937007874; // and in inches
    static constexpr double kPointsToMM = 25.4 / 72.0;
    static constexpr double kPointsToInch = 1.0 / 72.0;
    static constexpr qint64 kHeaderBytes = 32000; // what ScanEpsHeader reads
    static constexpr qint64 kCopyBlock = 4096;
    static constexpr int kIncludeLineChars = 1024;
    static constexpr int kMaxPageBoxValue = 1000000000; // a coordinate beyond this (points) is not read

    PScriptConverter();
    ~PScriptConverter();
    PScriptConverter(const PScriptConverter&) = delete;
    PScriptConverter& operator=(const PScriptConverter&) = delete;

    // Converts the file; the outcome is in GetStatus and the result. `installFolder` is the installation folder
    // (ending in "/"), whose "Exec/PSInclude" holds the procedure sets.
    void Convert(const QString& path, const QString& installFolder);
    // Hands the result over (null when there is none): moved onto the page box's lower-left corner when the page
    // box is set, tolerances set, scaled from points to millimetres or inches.
    vdContourGroup* TakeContours(bool inMM);
    // Reads a converter description to its end; false (after the messages) on a parse error. The contours read
    // before the error stay in the result.
    bool ParseOutput(utLineReader& reader);
    // The converter's description in the file read as Convert reads it: "Failed to open file" and status 1 when
    // it does not open, "Error processing file" after a parse error.
    void ReadDescription(const QString& path);

    int GetStatus() const { return m_status; }
    // The number of the last page element read.
    int GetPageNumber() const { return m_pageNumber; }
    const geBox2& GetPageBox() const { return m_pageBox; }
    // The converter's note of its run (the failing program and its last output).
    const QString& GetConverterNote() const { return m_converterNote; }

    // The header of an EPS file: false when fewer than 20 bytes can be read or the text does not begin with
    // "%!PS-Adobe-3." or "%!PS-Adobe-2." (a DOS EPS is scanned from its first "%"). Bounding boxes widen
    // `pageBox`; the procedure-set names are appended to `names`; `lineEnding` is the first line's ending.
    static bool ScanEpsHeader(const QString& input, QStringList& names, geBox2& pageBox, QByteArray& lineEnding);
    // The input copied into `copy` with the include files of `names` after its first line; false (with the
    // reason in `problem`) when the input does not begin with "%!PS", has no line ending, an include file
    // cannot be opened or a write fails.
    static bool CopyWithProcSets(const QString& input, const QString& copy, const QStringList& names,
                                 const QByteArray& lineEnding, const QString& includeFolder, QString* problem);
    // The include file of a procedure set: the name without a leading "Adobe_", extension ".ps_inc".
    static QString IncludeFileName(const QString& procSet);

private:
    void Reset();
    bool ParsePathElement(utLineReader& reader);
    void FlushPath();
    void ReportParseError(const QString& message, const utLineReader& reader) const;
    static QString ReaderMessage(int status);

    int m_status = kConverted;
    std::unique_ptr<vdContourGroup> m_result;
    std::vector<PS_Move> m_moves;
    int m_moveCount = 0;
    geBox2 m_pageBox;
    int m_pageNumber = 0;
    bool m_stroke = false;
    bool m_fill = false;
    QString m_converterNote;
};
