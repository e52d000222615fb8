#pragma once
// One nesting run of the program: opens the nesting library with its callbacks, hands over the part list, the
// parameters and the sheets, answers the library's requests for part and sheet geometry while it nests,
// collects the placed copies and closes the library. Everything runs on the caller's thread: the library calls
// back inside NNestOrder and the callbacks find the run through one process-wide pointer, so at most one run
// exists at a time (a second one starts failed).

#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdContourGroup.h"
#include "util/utUuid.h"

#include <QString>

#include <memory>
#include <vector>

class utProgressBar;

// The nesting form's settings (defaults in the constructor).
struct nestParameters
{
    nestParameters();

    double toolDiameter = 0.0;
    double clearance = 0.0;
    bool partInPart = true;
    bool canRotate = true;
    double rotationStep = 45.0;
    bool canMirror = false;
    bool partInPartOfCopies = true; // the second argument of NSetFitPartInPart; the form leaves it
    double resolution;              // 0.5 mm or 0.01968503937 in by the job's units
    // Kept with the settings, not passed to the library.
    bool keptFlags[2] = {true, true};
    double keptValues[3] = {0.0, 0.0, 0.0};
    int keptCounts[2] = {0, 0};
    int keptLimits[2] = {1000, 20};
};

namespace nestPartKind {
constexpr int kGroupCopy = 0, kTextOutlines = 1, kLooseContours = 2, kNewContours = 3;
}

struct nestPartData
{
    // The handle "%d %llX": the running number of the part and the identity of its contour group.
    void MakeHandle(int number);

    QString handle;
    int kind = nestPartKind::kGroupCopy;
    int quantity = 1;
    int quantity2 = 1;
    int flag = 0;
    double width = 0.0; // the contours' bounding box (0 for an empty one)
    double height = 0.0;
    double rotationStep = 360.0;
    int kindCode = 'N';
    int one = 1;
    int two = 2;
    bool mirror = false;
    bool sourceFlag = false;
    UUID source{}; // the drawing object the part came from
    std::unique_ptr<vdContourGroup> contours;
};

struct nestSheetData
{
    QString name; // "Sheet" for the material's rectangle, "Sheet - Vectors" for an outline
    int count = 999;
    double width = 0.0;
    double height = 0.0;
    double thickness = 0.0; // kept, not passed
    double borderGap = 0.0;
    int corner = 1;       // 1 to 4
    char direction = 'X'; // 'X' or 'Y'
    int kindCode = 'N';
    std::unique_ptr<vdContourGroup> outline; // none for a rectangle
};

struct nestNestedPart
{
    nestPartData* part = nullptr;
    double box[4] = {}; // the two pairs of doubles read with x and y (the copy's box: x0, y0, x1, y1)
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0; // degrees
    int mirror = 0;
    int orientation = 0;
    geMatrix3 placement = IdentityMatrix2D();
    int sheet = 0; // from 1 within the run

    // translation(x, y) x rotation(angle about the origin) x mirror (x -> -x when the flag is set).
    void ComputePlacement();
};

class nestSession
{
public:
    nestSession(const QString& progressTitle, utProgressBar* progress);
    ~nestSession();
    nestSession(const nestSession&) = delete;
    nestSession& operator=(const nestSession&) = delete;

    bool IsFailed() const { return m_failed; }
    // Takes the list over (deleted at once when refused: failed run or empty list).
    bool AddParts(std::vector<std::unique_ptr<nestPartData>> parts);
    bool AddSheet(std::unique_ptr<nestSheetData> sheet);
    // The placed copies, or null (the run is then failed).
    const std::vector<std::unique_ptr<nestNestedPart>>* Nest(const nestParameters& parameters);
    int SheetsUsed() const { return m_sheetCounter; }
    const std::vector<std::unique_ptr<nestPartData>>& Parts() const { return m_parts; }

    // The chord tolerance of outlines sent to the library and the distance below which flattened points merge.
    static double OutlineTolerance();
    static double MergeDistance();
    // The job's small tolerance: 0.01 mm or 0.0004 in.
    static double SmallTolerance();
    // The closed contours of the group as they are sent: each flattened within the outline tolerance, points
    // closer than the merge distance to the last one kept dropped, the closing edge implied.
    static std::vector<std::vector<gePoint2>> SentOutlines(const vdContourGroup& group);

private:
    friend struct nestCallbacks;
    void Open();
    bool SendGeometry(const vdContourGroup& group) const;
    int OnMessage(int kind, const char* text);
    int OnProgress(int kind, const char* text);
    int OnPartGeometry(const char* handle);
    int OnSheetGeometry(const char* name);
    int OnSheetResult(int count);

    bool m_failed = false;
    bool m_owner = false; // this run holds the process-wide pointer
    std::vector<std::unique_ptr<nestPartData>> m_parts;
    std::vector<std::unique_ptr<nestSheetData>> m_sheets;
    std::vector<std::unique_ptr<nestNestedPart>> m_results;
    int m_sheetCounter = 0;
    double m_outlineTolerance;
    QString m_progressTitle;
    utProgressBar* m_progress;
    int m_total = 0;
    int m_placed = 0;
    bool m_titleShown = false;
};
