// The rotary dialog: the axis and unit texts, the diameter in the job's units, "OK" and the angle text only for a
// diameter above 0, and what OK and Cancel give back when run modally.

#include "strategies/ui/uiRotaryMcDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the rotary dialog both as a child widget and through its modal entry point, and compares
// what its controls show with exact texts. Angle takes an already formatted number, so the tests
// pin the rounding of the angle as well as its wording. The tests that build the dialog themselves
// call Create before reading a control. The modal test goes through Ask instead, where a queued
// timer plays the user and one request carries values in and back out.
QString Angle(const char* degrees)
{
    return QString::fromUtf8("O modelo está a envolver %1 graus á volta do cilindro").arg(QString::fromLatin1(degrees));
}

TEST(RotaryDialog, AngleAndOkFollowTheDiameter)
{
    QWidget parent;
    // The length 314.159 is the circumference of a 100 mm cylinder (pi * 100), so one full turn,
    // 360.0, is expected.
    uiRotaryMcDialog dialog(true, 100.0, 314.159, false, true, &parent);
    ASSERT_TRUE(dialog.Create(uiRotaryMcDialog::IDD, &parent));
    EXPECT_EQ(dialog.AxisLabel()->text(), QStringLiteral("EIXO X"));
    EXPECT_EQ(dialog.UnitsLabel()->text(), QStringLiteral("mm"));
    EXPECT_EQ(dialog.DiameterEdit()->text(), QStringLiteral("100.0"));
    EXPECT_EQ(dialog.AngleLabel()->text(), Angle("360.0"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.CentreRadio()->isChecked());
    EXPECT_FALSE(dialog.SurfaceRadio()->isChecked());

    // The expected angle is length / (pi * diameter) * 360: 50 gives 720.0, two turns, and 1000
    // gives 36.0. The 1000 follows three rejected entries, so OK also has to come back on.
    struct Case
    {
        const char* typed;
        bool ok;
        QString angle;
    } cases[] = {
        {"50", true, Angle("720.0")},  {"0", false, {}}, {"-20", false, {}}, {"", false, {}},
        {"1000", true, Angle("36.0")},
    };
    for (const Case& c : cases) {
        // Clearing first makes the typed text replace the previous entry; for "" no key is sent
        // and the field stays empty.
        dialog.DiameterEdit()->selectAll();
        dialog.DiameterEdit()->del();
        QTest::keyClicks(dialog.DiameterEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.OkButton()->isEnabled(), c.ok) << c.typed;
        EXPECT_EQ(dialog.AngleLabel()->text(), c.angle) << c.typed;
        // Called last, so the two checks above rest on the dialog's own reaction to the edit and
        // not on this call.
        EXPECT_EQ(dialog.UpdateControls(), c.ok) << c.typed;
    }
    // The diameter's label names its field.
    bool named = false;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        named |= label->buddy() == dialog.DiameterEdit();
    EXPECT_TRUE(named);
}

TEST(RotaryDialog, ThePicturesStandBesideTheTextsNotOverThem)
{
    QWidget parent;
    uiRotaryMcDialog dialog(true, 100.0, 314.159, true, true, &parent);
    ASSERT_TRUE(dialog.Create(uiRotaryMcDialog::IDD, &parent));
    dialog.adjustSize();
    // The parent takes the adjusted size so that it does not clip the dialog; showing both and
    // running the events settles the layout before rectangles are read.
    parent.resize(dialog.size());
    parent.show();
    dialog.show();
    QApplication::processEvents();
    dialog.repaint();
    for (unsigned id : {497u, 498u, 495u, 496u, 499u}) {
        const utTaskPanelDlgImage* image = dialog.FindImage(id);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(image->IsVisible(), id != 498u) << "the X axis is wrapped: picture " << id;
        if (!image->IsVisible())
            continue;
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // && binds tighter than ||, so a control is skipped when it is hidden, or when it is
            // neither a label, a radio button nor a line edit.
            if (control->isHidden() || qobject_cast<QLabel*>(control) == nullptr &&
                                           qobject_cast<QRadioButton*>(control) == nullptr &&
                                           qobject_cast<QLineEdit*>(control) == nullptr)
                continue;
            EXPECT_FALSE(image->GetRect().intersects(control->geometry()))
                << "picture " << id << " lies over " << control->metaObject()->className() << " \""
                << control->property("text").toString().toStdString() << "\"";
        }
    }
}

TEST(RotaryDialog, InchesAndTheYAxis)
{
    QWidget parent;
    uiRotaryMcDialog dialog(false, 1.23456, 12.0, true, false, &parent);
    ASSERT_TRUE(dialog.Create(uiRotaryMcDialog::IDD, &parent));
    EXPECT_EQ(dialog.AxisLabel()->text(), QStringLiteral("EIXO Y"));
    EXPECT_EQ(dialog.UnitsLabel()->text(), QStringLiteral("polegadas"));
    // Inches are shown with four decimals, rounded (1.23456 to 1.2346), where the millimetre case
    // shows one.
    EXPECT_EQ(dialog.DiameterEdit()->text(), QStringLiteral("1.2346"));
    EXPECT_TRUE(dialog.SurfaceRadio()->isChecked());
}

TEST(RotaryDialog, ModalAnswers)
{
    WrapDialogRequest request;
    request.wrapX = true;
    request.diameter = 40.0;
    request.wrappedLength = 400.0;
    request.zOnSurface = false;
    // OK with a typed diameter and Z zero on the surface.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<uiRotaryMcDialog*>(
            QApplication::activeModalWidget() ? QApplication::activeModalWidget()->findChild<uiRotaryMcDialog*>()
                                              : nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->window()->windowTitle(), QStringLiteral("Wrapped Output"));
        d->DiameterEdit()->setText(QStringLiteral("55.5"));
        d->SurfaceRadio()->click();
        d->OkButton()->click();
    });
    ASSERT_TRUE(uiRotaryMcDialog::Ask(request, nullptr));
    EXPECT_DOUBLE_EQ(request.diameter, 55.5);
    EXPECT_TRUE(request.zOnSurface);

    // Cancel, and Escape, give nothing back.
    for (bool escape : {false, true}) {
        QTimer::singleShot(0, [escape] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* d = modal ? modal->findChild<uiRotaryMcDialog*>() : nullptr;
            ASSERT_NE(d, nullptr);
            // The 70 must be dropped: the request still holds the 55.5 accepted by the earlier OK.
            d->DiameterEdit()->setText(QStringLiteral("70"));
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                d->CancelButton()->click();
        });
        EXPECT_FALSE(uiRotaryMcDialog::Ask(request, nullptr)) << escape;
        EXPECT_DOUBLE_EQ(request.diameter, 55.5);
    }

    // OK stays off for a diameter of 0: Enter does not accept.
    QTimer::singleShot(0, [] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* d = modal ? modal->findChild<uiRotaryMcDialog*>() : nullptr;
        ASSERT_NE(d, nullptr);
        d->DiameterEdit()->setText(QStringLiteral("0"));
        QTest::keyClick(d->DiameterEdit(), Qt::Key_Return);
        EXPECT_TRUE(modal->isVisible());
        // Return must have left the dialog open, so Cancel is what lets Ask return.
        d->CancelButton()->click();
    });
    EXPECT_FALSE(uiRotaryMcDialog::Ask(request, nullptr));
}

} // namespace
