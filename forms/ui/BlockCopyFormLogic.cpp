/*
 * Reads and saves the settings of an array copy, works out one transform per copy, and carries out
 * the run on the document. Copy is the entry: it checks CanCopy, takes the selection's box, has
 * RectangularOffsets or CircularTransforms lay out the copies, and hands the matrices to CopyBy.
 * Each matrix is measured from the original selection and not from the previous copy, because
 * every paste lands on the original place. The transform list and the percent list run in parallel
 * and must keep the same length.
 */
#include "forms/ui/BlockCopyFormLogic.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geFunctions.h"
#include "util/utProfile.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("uiBlockCopyForm");

// A stored length is taken when it is a finite number within the form's limit.
double StoredLength(const QString& key, double def, bool notNegative)
{
    // The finite test has to stand on its own, since a NaN compares false with the limit and would
    // pass the other two checks.
    const double v = utGetProfileDouble(kSection, key, def);
    if (!std::isfinite(v) || std::abs(v) > uiEditFormSupport::kLargestLength || (notNegative && v < 0.0))
        return def;
    return v;
}

int StoredCount(const QString& key, int def, int lowest)
{
    // A count out of range is replaced by the default, not clamped: with a lowest of 2 and a
    // default of 12, a stored 1 gives 12.
    const int v = utGetProfileInt(kSection, key, def);
    return v < lowest || v > uiEditFormSupport::kLargestCount ? def : v;
}

} // namespace

// The order matters: the unit decides the default spacings first (100 mm or 4 inches, with no
// document counting as mm), and those values then serve as the fallbacks for the profile reads
// below.
BlockCopyFormLogic::BlockCopyFormLogic(vcViewDocument* doc) : m_doc(doc)
{
    const bool inMM = !doc || doc->InMM();
    xSpacing = ySpacing = inMM ? 100.0 : 4.0;
    if (doc) {
        const geBox2 job = doc->GetJobBounds();
        // A job without valid bounds leaves the centre at 0, 0.
        if (!job.IsInvalid()) {
            centreX = job.Centre().x;
            centreY = job.Centre().y;
        }
    }
    rectangular = utGetProfileBool(kSection, QStringLiteral("DoRectangular"), rectangular);
    rows = StoredCount(QStringLiteral("RectNumRows"), rows, 1);
    columns = StoredCount(QStringLiteral("RectNumColumns"), columns, 1);
    spacingIsGaps = utGetProfileBool(kSection, QStringLiteral("RectSpacingIsGaps"), spacingIsGaps);
    xSpacing = StoredLength(QStringLiteral("RectXSpacing"), xSpacing, false);
    ySpacing = StoredLength(QStringLiteral("RectySpacing"), ySpacing, false);
    // The lowest count is 2 here, against 1 for rows and columns, because the selection is itself
    // the first item and a single item would make no copy.
    itemCount = StoredCount(QStringLiteral("CircNumItems"), itemCount, 2);
    angleIsTotal = utGetProfileBool(kSection, QStringLiteral("CircIsTotalAngle"), angleIsTotal);
    angle = StoredLength(QStringLiteral("CircAngle"), angle, false);
    rotateCopies = utGetProfileBool(kSection, QStringLiteral("CircRotateCopies"), rotateCopies);
}

// The keys must match those the constructor reads letter for letter, including the small y of
// "RectySpacing"; a setting saved under another spelling would come back as its default.
void BlockCopyFormLogic::WriteRegistry() const
{
    utWriteProfileBool(kSection, QStringLiteral("InMM"), !m_doc || m_doc->InMM());
    utWriteProfileBool(kSection, QStringLiteral("DoRectangular"), rectangular);
    utWriteProfileInt(kSection, QStringLiteral("RectNumRows"), rows);
    utWriteProfileInt(kSection, QStringLiteral("RectNumColumns"), columns);
    utWriteProfileBool(kSection, QStringLiteral("RectSpacingIsGaps"), spacingIsGaps);
    utWriteProfileDouble(kSection, QStringLiteral("RectXSpacing"), xSpacing);
    utWriteProfileDouble(kSection, QStringLiteral("RectySpacing"), ySpacing);
    utWriteProfileDouble(kSection, QStringLiteral("CircCentreX"), centreX);
    utWriteProfileDouble(kSection, QStringLiteral("CircCentreY"), centreY);
    utWriteProfileInt(kSection, QStringLiteral("CircNumItems"), itemCount);
    utWriteProfileBool(kSection, QStringLiteral("CircIsTotalAngle"), angleIsTotal);
    utWriteProfileDouble(kSection, QStringLiteral("CircAngle"), angle);
    utWriteProfileBool(kSection, QStringLiteral("CircRotateCopies"), rotateCopies);
}

geBox2 BlockCopyFormLogic::SelectionBox() const
{
    // The box starts invalid, so a missing document, a missing selection and an empty one all give
    // the same answer, which HasSelection tests.
    geBox2 box;
    box.SetInvalid();
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    if (sel && !sel->IsEmpty())
        box = sel->GetBoundingBox();
    return box;
}

bool BlockCopyFormLogic::HasSelection() const
{
    return !SelectionBox().IsInvalid();
}

bool BlockCopyFormLogic::CanCopy() const
{
    if (!HasSelection())
        return false;
    if (rectangular) {
        // One row by one column is the selection alone. The product is taken in double so that two
        // large counts cannot overflow an int.
        if (double(rows) * double(columns) <= 1.0)
            return false;
        // Without gaps the spacing is the full step from row to row, so 0 would stack the rows on
        // each other. With gaps 0 is valid, as the step still includes the height of the box. A
        // single row never uses the spacing.
        if (rows > 1 && !spacingIsGaps && ySpacing == 0.0)
            return false;
        return columns < 2 || spacingIsGaps || xSpacing != 0.0;
    }
    return itemCount > 1 && angle != 0.0;
}

std::vector<gePoint2> BlockCopyFormLogic::RectangularOffsets(double width, double height) const
{
    double dx = xSpacing;
    double dy = ySpacing;
    // A gap is measured between the edges of neighbouring copies, so the size of the box is added
    // to get the step: a width of 30 and a gap of 10 give a step of 40. A negative gap makes the
    // copies overlap or run the other way.
    if (spacingIsGaps) {
        dx += width;
        dy += height;
    }
    // With 3 columns and 2 rows the order is (0, 0), (dx, 0), (2dx, 0), (2dx, dy), (dx, dy), (0,
    // dy). The first cell has to stay at 0, 0, since Copy skips it as the place of the selection.
    std::vector<gePoint2> cells;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // Odd rows run backwards, so the order snakes.
            const int column = j % 2 == 0 ? i : columns - 1 - i;
            cells.emplace_back(column * dx, j * dy);
        }
    return cells;
}

std::vector<geMatrix3> BlockCopyFormLogic::CircularTransforms(const gePoint2& m) const
{
    std::vector<geMatrix3> transforms;
    // A total angle is divided by the number of items, not by the steps between them, so a full
    // circle does not put its last copy on the original: 360 over 12 items gives steps of 30, and
    // copy 11 stands at 330. Likewise 90 over 3 items ends at 60.
    const double step = angleIsTotal ? angle / itemCount : angle;
    const gePoint2 c(centreX, centreY);
    for (int k = 1; k < itemCount; ++k) {
        // Positive angles run clockwise.
        geMatrix3 t = RotationMatrix2D(c, -k * step);
        // Upright copies take only the shift that the rotation gives the box centre. With the
        // pattern centre at 0, 0, m at (10, 0) and a step of 90, the centre goes to (0, -10), so
        // the first copy is moved by (-10, -10) and not turned.
        if (!rotateCopies) {
            const gePoint2 to = t * m;
            t = TranslationMatrix2D(geVector2(to.x - m.x, to.y - m.y));
        }
        transforms.push_back(t);
    }
    return transforms;
}

BlockCopyFormLogic::Run BlockCopyFormLogic::Copy(const uiEditFormSupport::ProgressFactory& progress)
{
    // CanCopy also vouches for the document and its selection, which the steps below use without a
    // further test.
    if (busy || !CanCopy())
        return {};
    const geBox2 box = SelectionBox();
    std::vector<geMatrix3> transforms;
    std::vector<int> percent;
    if (rectangular) {
        const std::vector<gePoint2> cells = RectangularOffsets(box.XLength(), box.YLength());
        const double total = double(columns) * double(rows);
        // Cell 0 is the selection itself, so the run starts at 1. For 3 columns and 2 rows the
        // percentages go from 16 to 83.
        for (size_t n = 1; n < cells.size(); ++n) {
            transforms.push_back(TranslationMatrix2D(geVector2(cells[n].x, cells[n].y)));
            // After cell n (column i of row j) the bar stands at (i + columns j) / (columns rows).
            percent.push_back(int(double(n) / total * 100.0));
        }
    } else {
        // CanCopy turns away only an angle of exactly 0; a tiny one ends here, before anything is
        // pasted or written to the registry.
        if (itemCount < 2 || std::abs(angle) < kSmallestAngle)
            return {};
        transforms = CircularTransforms(box.Centre());
        for (int k = 1; k < itemCount; ++k)
            percent.push_back(int(double(k) / itemCount * 100.0));
    }
    // The settings are saved and the view redrawn whatever the run returns, even after a cancel or
    // a failed paste.
    Run run = CopyBy(transforms, percent, progress);
    WriteRegistry();
    if (m_doc->GetView())
        m_doc->GetView()->Invalidate();
    return run;
}

BlockCopyFormLogic::Run BlockCopyFormLogic::CopyBy(const std::vector<geMatrix3>& transforms,
                                                   const std::vector<int>& percent,
                                                   const uiEditFormSupport::ProgressFactory& progress)
{
    Run run;
    vcSelectionList* sel = m_doc->GetSelection();
    std::vector<vcCadObject*> made;
    // The originals are noted before the first paste, because from then on the selection holds the
    // pasted copy.
    for (POSITION pos = sel->GetHeadPosition(); pos;)
        made.push_back(vcCadObjectList::GetNext(pos));
    utWorkingFlag working(&busy);
    // Opens the undo batch that the matching state with false closes after the loop. The loop
    // leaves by break and never by return, so the batch is closed on every path.
    m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, true));
    // A copy that failed would leave whatever the clipboard held before to be pasted.
    run.pasteFailed = !m_doc->CopySelectedVectors();
    if (!run.pasteFailed) {
        uiEditFormSupport::ModelUpdateLock lock(m_doc);
        std::unique_ptr<utProgressBar> bar = progress ? progress() : nullptr;
        for (size_t k = 0; k < transforms.size(); ++k) {
            m_doc->DoEditPaste(1);
            // An empty selection after a paste means there is nothing to move. The run stops and
            // keeps the copies already made.
            if (sel->IsEmpty()) {
                run.pasteFailed = true;
                break;
            }
            // The transform's undo state is recorded before the selection is moved.
            m_doc->AddUndoState(new umVectorTransformState(kUndoString, sel, transforms[k]));
            sel->Transform(transforms[k]);
            for (POSITION pos = sel->GetHeadPosition(); pos;)
                made.push_back(vcCadObjectList::GetNext(pos));
            // The copy is recorded before the progress bar is asked, so the one just finished
            // counts even when the user cancels at that moment.
            run.copies.push_back(transforms[k]);
            if (bar && !bar->SetProgress(percent[k])) {
                run.cancelled = true;
                break;
            }
        }
    }
    m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, false));
    m_doc->ClearSelection();
    // Selects the originals and the copies together, in the order they were noted, and reports the
    // end of the group once after the last one.
    for (vcCadObject* obj : made)
        sel->Add(obj, true, true);
    sel->GroupSelectionFinished();
    return run;
}
