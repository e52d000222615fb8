#pragma once
// A job document driven by a script of steps, without a window: a new job made through a
// KorvaneNewDocumentRequest (block corner at 0,0, Z zero on top), with a recording frame, a recording message
// sink and a stand-in 2D view, then one step per line. It makes the document's contour exchange, previews,
// outlines and undo observable from the command line (kfxtool doc-script) and from tests.
//
// Steps (blank lines and lines beginning with "#" are skipped; names of layers run to the end of the line):
//     layer NAME                         made when missing, made active
//     hide NAME | show NAME | lock NAME
//     add FIXTURE [grouped] [outline] [undo]   AddContours on the active layer
//     select #N,...                      SelectEntityGroup
//     delete                             DeleteSelection
//     gather #N,... [quiet]              GetEntityGroupContours (reporting empty unless quiet)
//     gather-selected                    GetSelectedContours
//     toolpath ARCHIVE                   the next toolpath T1, T2, ... joins the toolpath manager
//     delete-toolpath TN                 the manager deletes it
//     preview TN FIXTURE KIND WIDTH [marker]   SetToolpathPreview with the fixture's contours as paths
//     find-preview TN | remove-preview TN | move-preview TN LAYER | outline TN
//     command ID [shift] [ctrl]          the program's handler of a job command with those keys held;
//                                        the result is {"enabled", "checked"} of its rule before (greyed: not run)
//     answer yes|no                      the answer to the next question a later step asks
//     tool NAME                          the tool of that registered name made current
//     text FONT HEIGHT X Y TEXT          one text block on the active layer (a TrueType file, "|" between lines)
//     image PX PY X0 Y0 X1 Y1            a grey PX x PY picture framed at the box
//     join-form [TOL] [unir]             the join form opened as its command opens it, TOL typed, "Unir" pressed;
//                                        {"tolerance", "readouts": [closed, open, closed after, open after], "unir"}
//     mirror KIND [copy]                 the mirror form's button of KIND (0 left, 1 right, 2 top, 3 bottom),
//                                        its copy box ticked with "copy"
//     undo | redo
//     clip-save, clip-load, clip-text, export, import-image   see KorvaneDocScriptExchange.h
//     plate, text-at                                         see KorvaneDocScriptPlate.h
//     component, group-components, ungroup-components, lock, release, simulate, heights, composite, save,
//     models                             see KorvaneDocScriptModels.h ("lock" alone; "lock NAME" is the layer's)
// New top-level objects other than previews take the numbers #1, #2, ... in layer and drawing order after each
// step. Each step's state holds the selection (object numbers in selection order) and the current tool; the
// final objects their UUID, box and contour fixture text (a vector's, a group's vectors' in order, else null). Files
// are contour fixtures (the text form of vdContourFixture) and toolpath archives as `kfxtool toolpath-make` writes
// them; relative paths are taken from the script's folder.

#include "drawing/vcCadView.h"

#include <QJsonObject>
#include <QString>

#include <stdexcept>

struct KorvaneDocScriptOptions
{
    bool inch = false;
    double width = 1000.0;
    double height = 1000.0;
    double thickness = 20.0;
    QString title; // empty: the document's own "Novo"
};

// A line that cannot be run; the line number counts from 1.
class KorvaneDocScriptError : public std::runtime_error
{
public:
    KorvaneDocScriptError(int line, const QString& problem);
    int Line() const { return m_line; }
    const QString& Problem() const { return m_problem; }

private:
    int m_line;
    QString m_problem;
};

// A 2D view with no window: it maps and counts nothing and draws nothing.
class KorvaneDocStandInView : public vcCadView
{
public:
    void DrawPolyline(const gePoint2*, int, bool) override {}
    void DrawPointArray(const gePoint2*, int, bool) override {}
    void DrawHandleBox(const gePoint2&, int, COLORREF, bool, bool, COLORREF) override {}
    void DrawTipText(const QString&, int, int, QRect*, void*, bool, int, COLORREF) override {}

protected:
    void SelectPen(COLORREF, bool) override {}
};

class vcCadObject;
// [x0, y0, x1, y1] of the object's box, or null when it has none.
QJsonValue KorvaneObjectBoxJson(vcCadObject* obj);
// The contour fixture text of a vector, of the vectors of a group in member order, else null.
QJsonValue KorvaneObjectContourJson(vcCadObject* obj);

// Runs the script text; `folder` resolves relative paths. The result is the JSON that kfxtool doc-script prints.
// Throws KorvaneDocScriptError.
QJsonObject KorvaneRunDocScript(const QString& script, const QString& folder, const KorvaneDocScriptOptions& options);
