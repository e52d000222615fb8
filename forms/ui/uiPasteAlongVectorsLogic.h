#pragma once
// What the copy-along-vectors form does, apart from its window: copies of the first selected object, or of a
// circle of a diameter, placed at even steps along every other selected vector (the paths), optionally turned
// to follow the path and put on a new layer, all as one undo batch (text 510). The object goes to the
// program's clipboard once and is pasted in place for every copy. A second press right after a run replaces
// that run's copies (the "apply again" rule, fmApplyAgain).
//
// The settings live in the registry section "uiPasteAlongVectors", read when the logic is made and written
// after every run.

#include "forms/fmApplyAgain.h"
#include "forms/ui/uiEditFormSupport.h"
#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"

#include <QString>

#include <vector>

class vcCadObject;
class vcViewDocument;

class uiPasteAlongVectorsLogic
{
public:
    static constexpr int kUndoString = 510;      // "Copiar ao Longo de Vectores"
    static constexpr int kLayerUndoString = 457; // "Criar Camada"
    static constexpr int kLayerNameString = 463; // "Camada %d"
    static constexpr int kLargestLayerNumber = 100;

    // Unit defaults, then the registry.
    explicit uiPasteAlongVectorsLogic(vcViewDocument* doc);

    bool copyObject = true;
    double circleDiameter = 2.5;
    bool useDistance = true;
    double distance = 25.0;
    bool evenSpacing = true;
    int numberOfCopies = 6;
    bool alignCopies = true;
    bool newLayer = true;
    bool busy = false;

    // The unit defaults of the diameter and the distance, which also replace values of 0 or less.
    double DefaultDiameter() const;
    double DefaultDistance() const;

    // A contour, or a group of at least one object that holds only contours and such groups.
    static bool IsPath(vcCadObject* obj);
    // The selection fits the mode: object mode needs at least two objects, every one after the first a path;
    // circle mode needs every selected object to be a path.
    bool CanPaste() const;

    // The copies along one path of length L: their number and the step between them.
    struct Steps
    {
        int count = 0;
        double step = 0.0;
        bool ok = false; // false for a distance of 0 or less
    };
    static Steps ComputeSteps(double length, bool closed, bool useDistance, double distance, bool evenSpacing,
                              int numberOfCopies);

    struct Run
    {
        bool undone = false;           // the previous run's copies were undone first
        QString layer;                 // the new layer's name, empty for none
        std::vector<geMatrix3> copies; // each copy's transform in run order
        bool failed = false;           // a path could not be walked or a paste selected nothing
    };
    // "Copiar": nothing while busy or unless CanPaste.
    Run Copy(const uiEditFormSupport::ProgressFactory& progress);
    void WriteRegistry() const;

    // The selection changed outside a run: a later press adds copies instead of replacing them.
    void SelectionChanged();
    const fmApplyAgain& ApplyAgain() const { return m_again; }

private:
    // The copies along one path (a group child by child); false when a paste fails or the path is no contour.
    bool PasteAlongPath(vcCadObject* path, const gePoint2& reference, Run& run,
                        const uiEditFormSupport::ProgressFactory& progress);
    // The first free name "Camada N" (N from 1 to 100) as a new active layer, recorded for undo; empty when
    // all are taken.
    QString CreateNewLayer();

    vcViewDocument* m_doc;
    fmApplyAgain m_again;
};
