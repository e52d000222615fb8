// kfxtool transform FIXTURE OPERATION [--anchor I] [--inch]: the selection transform forms on every contour of a
// fixture (all selected), with the anchor order of these forms (0 top left, 1 top right, 2 bottom left,
// 3 bottom right, 4 centre):
//   move X Y [--relative] | size W H [--unlinked] [--last w|h] | rotate DEG [--times N]
//   mirror KIND [--copy] [--job X0 Y0 X1 Y1]     KIND 0 left, 1 right, 2 top, 3 bottom, 4 flip h, 5 flip v
// Prints {"changed":b,"undo":id|null,"matrix":[a,b,c,d,e,f]|null,"fixture":TEXT} with the contours after it:
// the originals, then the copies.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcTransformForms.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

int RunTransform(const QStringList& args);
// RunTransform is declared ahead because this object needs its address, while its body names this
// object for usage errors.
const kfxCommand s_transform("transform",
                             "transform FIXTURE move X Y [--relative] | size W H [--unlinked] [--last w|h] | "
                             "rotate DEG [--times N] | mirror KIND [--copy] [--job X0 Y0 X1 Y1] "
                             "[--anchor I] [--inch]",
                             RunTransform);

bool Number(const QString& text, double& v)
{
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v);
}

int RunTransform(const QStringList& args)
{
    if (args.size() < 3)
        return kfxUsageError(s_transform);
    const QString op = args[1];
    std::vector<double> values;
    int anchor = 4;
    bool inch = false;
    bool relative = false;
    bool unlinked = false;
    bool widthLast = true;
    bool copy = false;
    int times = 1;
    geBox2 job;
    // Options may stand anywhere after the operation. A word that is no option must be a number,
    // so "-5" is a value, and an option lacking its argument falls through to the usage error.
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        double v = 0.0;
        if (a == QLatin1String("--anchor") && more) {
            if (!Number(args[++i], v))
                return kfxUsageError(s_transform);
            // Clamped before the conversion so that a huge number can't overflow int; 9 becomes 5
            // and -7 becomes -1, both still outside the anchors 0 to 4.
            anchor = int(std::clamp(v, -1.0, 5.0));
        } else if (a == QLatin1String("--inch")) {
            inch = true;
        } else if (a == QLatin1String("--relative")) {
            relative = true;
        } else if (a == QLatin1String("--unlinked")) {
            unlinked = true;
        } else if (a == QLatin1String("--last") && more) {
            const QString which = args[++i];
            if (which != QLatin1String("w") && which != QLatin1String("h"))
                return kfxUsageError(s_transform);
            widthLast = which == QLatin1String("w");
        } else if (a == QLatin1String("--times") && more) {
            if (!Number(args[++i], v) || v < 1 || v > 1000)
                return kfxFail(QStringLiteral("--times needs 1 to 1000"));
            // Fractions are cut: 2.9 turns are 2.
            times = int(v);
        } else if (a == QLatin1String("--copy")) {
            copy = true;
        } else if (a == QLatin1String("--job") && i + 4 < args.size()) {
            double b[4];
            for (double& x : b)
                if (!Number(args[++i], x))
                    return kfxUsageError(s_transform);
            job = geBox2(gePoint2(b[0], b[1]), gePoint2(b[2], b[3]));
        } else if (Number(a, v)) {
            values.push_back(v);
        } else {
            return kfxUsageError(s_transform);
        }
    }

    vcStandInDocument doc;
    doc.SetInMM(!inch);
    doc.SetJobBounds(job);
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QStringLiteral("%1: %2").arg(args[0], QString::fromStdString(e.what())));
    }
    vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
    for (auto& c : contours) {
        // release() ends the list's ownership; the layer and the selection then get the same raw
        // pointer.
        auto* obj = new vcCadContour(c.release());
        layer->AddObject(obj, true);
        doc.GetSelection()->Add(obj, true, true);
    }
    vcSelectionList* sel = doc.GetSelection();
    // Measured before any transform; an empty fixture leaves the default box.
    const geBox2 box = sel->IsEmpty() ? geBox2() : sel->GetBoundingBox();

    bool changed = false;
    int undo = 0;
    geMatrix3 matrix;
    if (op == QLatin1String("move")) {
        if (values.size() != 2)
            return kfxUsageError(s_transform);
        // A refused matrix leaves changed false, which later prints undo and matrix as null.
        if (vcTransform::MoveMatrix(box, values[0], values[1], !relative, anchor, matrix))
            changed = vcTransform::ApplyToSelection(&doc, nullptr, vcTransform::kUndoMoveVectors, matrix);
        undo = vcTransform::kUndoMoveVectors;
    } else if (op == QLatin1String("size")) {
        if (values.size() != 2)
            return kfxUsageError(s_transform);
        if (vcTransform::SizeMatrix(box, box.XLength(), box.YLength(), values[0], values[1], !unlinked, widthLast,
                                    anchor, matrix))
            changed = vcTransform::ApplyToSelection(&doc, nullptr, vcTransform::kUndoSize, matrix);
        undo = vcTransform::kUndoSize;
    } else if (op == QLatin1String("rotate")) {
        if (values.size() != 1)
            return kfxUsageError(s_transform);
        // The centre stays where the first turn put it, although the box changes with every turn.
        const gePoint2 centre = box.IsInvalid() ? gePoint2() : vcTransform::AnchorPoint(box, anchor);
        for (int t = 0; t < times; ++t) {
            if (!vcTransform::RotateMatrix(centre, values[0], matrix))
                break;
            // |= runs its right side each time, so a turn is applied even after an earlier one
            // changed something; || would skip it.
            changed |= vcTransform::ApplyToSelection(&doc, nullptr, vcTransform::kUndoRotate, matrix);
        }
        undo = vcTransform::kUndoRotate;
    } else if (op == QLatin1String("mirror")) {
        if (values.size() != 1)
            return kfxUsageError(s_transform);
        // -1 and 6 stay outside the kinds 0 to 5. The job box travels in the document, and here
        // only its validity is passed.
        changed = MirrorSelection(&doc, nullptr, int(std::clamp(values[0], -1.0, 6.0)), sel, copy, !job.IsInvalid(),
                                  &matrix);
        undo = vcTransform::kUndoMirror;
    } else {
        return kfxUsageError(s_transform);
    }

    // Taken from the layer, not the selection, so mirror copies are there as well. The pointers
    // lead into the document's objects and hold only while doc lives.
    std::vector<const vdContour*> after;
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
        if (auto* c = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos)))
            after.push_back(c->GetContour());
    QJsonObject out;
    out.insert(QStringLiteral("changed"), changed);
    // The operation sets undo even when nothing changed, hence the test.
    out.insert(QStringLiteral("undo"), changed ? QJsonValue(undo) : QJsonValue());
    out.insert(QStringLiteral("matrix"), changed ? QJsonValue(QJsonArray{matrix[0].x, matrix[0].y, matrix[0].z,
                                                                         matrix[1].x, matrix[1].y, matrix[1].z})
                                                 : QJsonValue());
    out.insert(QStringLiteral("undoStates"), doc.Undo().GetUndoCount());
    out.insert(QStringLiteral("fixture"), QString::fromStdString(vdContourFixture::Write(after)));
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
