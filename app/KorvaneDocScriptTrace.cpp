/*
 * Carries out script steps on a job: a picture placed on the bitmap layer, the selection cleared,
 * or one of two forms filled in and its button pressed. Step picks the work by the first word, and
 * each form is made by the first step that needs it, then kept, so settings a later step does not
 * name can carry over. Problems leave through m_fail, which has to throw, because the code after
 * each call goes on as if the check had passed. KorvaneAddBitmapObject reports by return value and
 * reason instead, so it also works without a script.
 */
#include "app/KorvaneDocScriptTrace.h"

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/ui/uiCurveFitForm.h"
#include "forms/ui/uiFitVectorsForm.h"
#include "io/ImgBoundaryTracer.h"
#include "util/ui/utColourButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <cmath>

// The object is handed to the layer only after all the checks, so a refused picture or box adds
// nothing to the job.
bool KorvaneAddBitmapObject(KorvaneCadDoc& doc, const QString& path, double x0, double y0, double x1, double y1,
                            QString* reason)
{
    // The reason pointer may be null; the answer is then just false.
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // An infinite x1 would pass the x1 > x0 test below and give a box of infinite width, so
    // finiteness is tested first.
    for (double v : {x0, y0, x1, y1})
        if (!std::isfinite(v))
            return fail(QStringLiteral("the box of a picture needs finite numbers"));
    // Corners in the wrong order are refused, not swapped, and a box from 10 to 10 is refused as
    // empty.
    if (!(x1 > x0) || !(y1 > y0))
        return fail(QStringLiteral("the box of a picture needs x1 > x0 and y1 > y0"));
    const QImage picture(path);
    if (picture.isNull())
        return fail(QStringLiteral("\"%1\" cannot be read as a picture").arg(path));
    // The object takes a corner and a size: the box 10 20 110 70 becomes the point (10, 20) with
    // width 100 and height 50.
    auto bitmap =
        std::make_unique<vcCadBitmap>(new vcCadBitmapImage(picture), gePoint2(x0, y0), x1 - x0, y1 - y0, path);
    if (!bitmap->GetImage())
        return fail(QStringLiteral("\"%1\" cannot be made an image object").arg(path));
    vcCadLayer* layer = doc.GetLayerManager()->GetBitmapLayer();
    if (!layer)
        return fail(QStringLiteral("the job has no bitmap layer"));
    // Until this call the unique_ptr owns the bitmap, so the failing returns above delete it.
    layer->AddObject(bitmap.release(), true);
    return true;
}

// No form is made here, so a script that only places pictures or clears the selection runs without
// a widget application.
KorvaneDocScriptTrace::KorvaneDocScriptTrace(KorvaneCadDoc* doc, std::function<void(const QString&)> fail,
                                             std::function<QString(const QString&)> path)
    : m_doc(doc), m_fail(std::move(fail)), m_path(std::move(path))
{
}

// Defined in this file because the header only declares the form classes, and unique_ptr needs the
// full types to delete them.
KorvaneDocScriptTrace::~KorvaneDocScriptTrace()
{
    // The forms let go of the job before it goes.
    m_vectorise.reset();
    m_curveFit.reset();
}

// Has to run before a form is constructed, as Qt aborts when a widget is made without a
// QApplication. The cast gives null both for no application and for a plain QCoreApplication.
void KorvaneDocScriptTrace::NeedWidgets() const
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_fail(QStringLiteral("the forms need a widget application"));
}

double KorvaneDocScriptTrace::Number(const QString& text, const char* what) const
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        m_fail(QStringLiteral("%1 is not a number: %2").arg(QString::fromLatin1(what), text));
    return v;
}

// The list must hold at least one word, since words[0] is read untested. Only the two form steps
// write to result; the others leave it as the caller set it.
bool KorvaneDocScriptTrace::Step(const QStringList& words, QJsonValue& result)
{
    const QString& command = words[0];
    if (command == QLatin1String("bitmap")) {
        // Six words are the command, the file and four coordinates.
        if (words.size() != 6)
            m_fail(QStringLiteral("bitmap needs a picture file and a box X0 Y0 X1 Y1"));
        QString reason;
        // C++ does not fix the order in which these arguments are evaluated, so with several bad
        // coordinates it is open which one is reported.
        if (!KorvaneAddBitmapObject(*m_doc, m_path(words[1]), Number(words[2], "x0"), Number(words[3], "y0"),
                                    Number(words[4], "x1"), Number(words[5], "y1"), &reason))
            m_fail(reason);
        return true;
    }
    if (command == QLatin1String("clear")) {
        if (words.size() != 1)
            m_fail(QStringLiteral("clear takes no words"));
        m_doc->ClearSelection();
        return true;
    }
    if (command == QLatin1String("curve-fit")) {
        result = CurveFitStep(words);
        return true;
    }
    if (command == QLatin1String("vectorise")) {
        result = VectoriseStep(words);
        return true;
    }
    return false;
}

// The words are applied from left to right, so a repeated setting takes its last value. Fields
// already set stay set when a later word fails.
QJsonValue KorvaneDocScriptTrace::CurveFitStep(const QStringList& words)
{
    NeedWidgets();
    if (!m_curveFit) {
        m_curveFit = std::make_unique<uiCurveFitForm>(m_doc);
        if (!m_curveFit->Create(uiCurveFitForm::kTemplateId, nullptr))
            m_fail(QStringLiteral("the curve fitting form cannot be made"));
    }
    uiCurveFitForm& form = *m_curveFit;
    // Both words are demanded in every step, even though the kept form still holds the values of
    // the step before.
    bool haveMode = false, haveTolerance = false;
    // Replace is unticked at the start of each step and holds only where the word is given; side
    // and corners are not reset here.
    form.ReplaceBox()->setChecked(false);
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        // Everything after the first "=", so empty for a bare word; an empty mode or side then
        // fails the number test.
        const QString value = w.section(QLatin1Char('='), 1);
        if (w.startsWith(QLatin1String("mode=")) || w.startsWith(QLatin1String("side="))) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (!ok || n < 0 || n > 2)
                m_fail(QStringLiteral("%1 must be 0, 1 or 2").arg(w.section(QLatin1Char('='), 0, 0)));
            if (w.startsWith(QLatin1String("mode="))) {
                // click() emits the clicked signal, which setChecked() does not, so a handler tied
                // to the mode button's click runs here.
                form.ModeButton(n)->click();
                haveMode = true;
            } else {
                form.SideButton(n)->setChecked(true);
            }
        } else if (w.startsWith(QLatin1String("tol="))) {
            // typed as it stands: the form reads and checks it
            form.ToleranceEdit()->setText(value);
            haveTolerance = true;
        } else if (w.startsWith(QLatin1String("corners="))) {
            if (value == QLatin1String("off")) {
                // A click toggles the box, so it is clicked only when its state differs; otherwise
                // corners=off would tick a cleared box.
                if (form.PreserveCornersBox()->isChecked())
                    form.PreserveCornersBox()->click();
            } else {
                if (!form.PreserveCornersBox()->isChecked())
                    form.PreserveCornersBox()->click();
                form.AngleEdit()->setText(value);
            }
        } else if (w == QLatin1String("replace")) {
            form.ReplaceBox()->setChecked(true);
        } else {
            m_fail(QStringLiteral("unknown word \"%1\"").arg(w));
        }
    }
    if (!haveMode || !haveTolerance)
        m_fail(QStringLiteral("curve-fit needs mode= and tol="));
    form.FitButton()->click();
    // Read after the press, from settings that belong to the class and not to this one form.
    const uiCurveFitForm::Settings& s = uiCurveFitForm::GetSettings();
    QJsonObject r;
    r[QStringLiteral("mode")] = s.fitMode;
    r[QStringLiteral("tolerance")] = s.tolerance;
    r[QStringLiteral("side")] = s.toleranceSide;
    r[QStringLiteral("preserveCorners")] = s.preserveCorners;
    r[QStringLiteral("angle")] = s.sharpCornerAngle;
    r[QStringLiteral("angleEnabled")] = form.AngleEdit()->isEnabled();
    r[QStringLiteral("replace")] = s.replaceSelection;
    return r;
}

// The order of the words matters: tick= is checked against the colours shown at that moment, so a
// colours= that changes their number has to come before it.
QJsonValue KorvaneDocScriptTrace::VectoriseStep(const QStringList& words)
{
    NeedWidgets();
    if (!m_vectorise) {
        // Opened as command 33126 opens it.
        m_vectorise = std::make_unique<uiFitVectorsForm>(m_doc);
        KorvaneCadDoc* doc = m_doc;
        // Both hooks are set before Create, so the window never exists without them. They hold the
        // plain job pointer, which is why the form has to go before the job.
        m_vectorise->lastUndoStateId = [doc](UUID* id) { return doc->GetLastUndoStateId(id); };
        m_vectorise->undo = [doc] { doc->OnEditUndo(); };
        if (!m_vectorise->Create(uiFitVectorsForm::kTemplateId, nullptr))
            m_fail(QStringLiteral("the vectorisation form cannot be made"));
    }
    uiFitVectorsForm& form = *m_vectorise;
    // The second since the last selection change has passed.
    if (form.PreviewTimer()->isActive())
        form.OnPreviewTimer();
    // Both bounds are allowed values: with 2 to 16, "2" and "16" pass and "17" fails.
    auto whole = [this](const QString& text, int low, int high, const char* what) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < low || n > high)
            m_fail(QStringLiteral("%1 must be a whole number from %2 to %3")
                       .arg(QString::fromLatin1(what))
                       .arg(low)
                       .arg(high));
        return n;
    };
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        // Without "=" the key is the whole word, so the branches also test for the sign; a bare
        // "tick" thus ends as an unknown word.
        const QString key = w.section(QLatin1Char('='), 0, 0);
        const QString value = w.section(QLatin1Char('='), 1);
        if (key == QLatin1String("colours") && w.contains(QLatin1Char('='))) {
            const int n = whole(value, 2, 16, "colours");
            // One slider serves the colour count and the threshold, so the mode has to be chosen
            // before the value is set.
            form.ColourModeButton()->click();
            form.ModeSlider()->setValue(n);
        } else if (key == QLatin1String("tick") && w.contains(QLatin1Char('='))) {
            form.ResetButton()->click();
            // Empty parts are skipped: "tick=" only presses the reset button, and "0,,2" clicks
            // boxes 0 and 2.
            for (const QString& token : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const int k = whole(token, 0, 15, "a ticked colour");
                // An index can be within 0 to 15 and still have no box: with 4 colours shown, 4 is
                // refused.
                if (k >= form.GetColourCount())
                    m_fail(QStringLiteral("colour %1 is not shown (%2 colours)").arg(k).arg(form.GetColourCount()));
                form.ColourBox(k)->click();
            }
        } else if (key == QLatin1String("threshold") && w.contains(QLatin1Char('='))) {
            const double t = Number(value, "the threshold");
            if (t < 0.01 || t > 0.99)
                m_fail(QStringLiteral("the threshold is 0.01 to 0.99"));
            form.ThresholdModeButton()->click();
            // The slider counts in hundredths, so 0.25 is set as 25.
            form.ModeSlider()->setValue(int(t * 100.0));
        } else if (key == QLatin1String("min-size") && w.contains(QLatin1Char('='))) {
            form.NoiseSlider()->setValue(whole(value, 1, 10, "min-size"));
        } else if (key == QLatin1String("corner-slider") && w.contains(QLatin1Char('='))) {
            form.CornerSlider()->setValue(whole(value, 0, 100, "corner-slider"));
        } else if (key == QLatin1String("corner") && w.contains(QLatin1Char('='))) {
            form.SetCornerLimit(Number(value, "the corner limit"));
        } else if (key == QLatin1String("tolerance") && w.contains(QLatin1Char('='))) {
            // Goes to the tracer through a free function, not through a field of the form, and is
            // not among the values given back.
            SetTracePixelTolerance(Number(value, "the tolerance"));
        } else if (w == QLatin1String("replace") || w == QLatin1String("keep")) {
            // a disabled box cannot be ticked
            if (form.ReplaceBox()->isEnabled())
                form.ReplaceBox()->setChecked(w == QLatin1String("replace"));
        } else {
            m_fail(QStringLiteral("unknown word \"%1\"").arg(w));
        }
    }
    form.VectoriseButton()->click();
    QJsonObject r;
    QJsonArray colours;
    for (int i = 0; i < form.GetColourCount(); ++i) {
        const utRGBQuad& c = form.GetColours()[size_t(i)];
        colours.append(QJsonArray{c.red, c.green, c.blue});
    }
    r[QStringLiteral("colours")] = colours;
    r[QStringLiteral("cornerLimit")] = GetTraceCornerLimit();
    r[QStringLiteral("cornerSlider")] = form.CornerSlider()->value();
    r[QStringLiteral("cornerText")] = form.CornerValueLabel()->text();
    r[QStringLiteral("vectorizar")] = form.VectoriseButton()->isEnabled();
    r[QStringLiteral("replaceEnabled")] = form.ReplaceBox()->isEnabled();
    r[QStringLiteral("replace")] = form.ReplaceBox()->isChecked();
    // isHidden() looks at the label's own state; isVisible() would also be false whenever the form
    // itself is not on screen.
    r[QStringLiteral("noImage")] = !form.NoImageLabel()->isHidden();
    r[QStringLiteral("resultExists")] = form.ResultExists();
    return r;
}
