#pragma once
// The doc-script steps of image objects and of the curve fitting form, and the image object that the job-new
// tool adds:
//
//   bitmap IMAGE X0 Y0 X1 Y1      the picture file as an image object on the bitmap layer over the box
//   curve-fit mode=0|1|2 tol=T [side=0|1|2] [corners=A|off] [replace]
//                                 the curve fitting form (one form kept across the steps) set so and its
//                                 "Unir Curvas" pressed; the result is the form's settings afterwards
//   vectorise [colours=N tick=I,J,...|threshold=T] [min-size=S] [corner-slider=P|corner=C] [tolerance=T]
//             [replace|keep]
//                                 the vectorisation form (one form kept across the steps; its one-second preview
//                                 timer fired when it is pending) set so and "Vectorizar" pressed; tick= lists
//                                 indices into the distinct colours from 0. The result gives the distinct colours
//                                 shown ("colours", [[r, g, b], ...] in swatch order), "cornerLimit",
//                                 "cornerSlider" and the state of the buttons
//   clear                         the selection cleared

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KorvaneCadDoc;
class uiCurveFitForm;
class uiFitVectorsForm;
struct gePoint2;

// The picture file as an image object on the job's bitmap layer, its frame the box from (x0, y0) to (x1, y1);
// false with a reason for a file that is not a picture, a box that is not one, or a picture the object refuses.
bool KorvaneAddBitmapObject(KorvaneCadDoc& doc, const QString& path, double x0, double y0, double x1, double y1,
                            QString* reason);

class KorvaneDocScriptTrace
{
public:
    // `fail` ends the step with the problem (it throws); `path` resolves a file name of the script.
    KorvaneDocScriptTrace(KorvaneCadDoc* doc, std::function<void(const QString&)> fail,
                          std::function<QString(const QString&)> path);
    ~KorvaneDocScriptTrace();

    // Runs the step when it is one of these; false for any other step.
    bool Step(const QStringList& words, QJsonValue& result);

private:
    QJsonValue CurveFitStep(const QStringList& words);
    QJsonValue VectoriseStep(const QStringList& words);
    void NeedWidgets() const;
    double Number(const QString& text, const char* what) const;

    KorvaneCadDoc* m_doc;
    std::function<void(const QString&)> m_fail;
    std::function<QString(const QString&)> m_path;
    std::unique_ptr<uiCurveFitForm> m_curveFit;
    std::unique_ptr<uiFitVectorsForm> m_vectorise;
};
