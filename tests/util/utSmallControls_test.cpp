/*
 * Checks three small UI helpers through what they leave behind: the pixels a colour button paints,
 * the drawing that a memory context buffers for a painter, and the names a printer list reports.
 * The drawing tests read single pixels back, so their coordinates follow from the fixed image
 * sizes. A context borrows a painter that is already active, and inner blocks end it before the
 * painter finishes or the result is read. The printer test swaps a source set through a static
 * call and resets it afterwards.
 */
#include "util/ui/utColourButton.h"
#include "util/ui/utMemDC.h"
#include "util/ui/utPrinterList.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

TEST(ColourButton, SwatchInsideItsFrame)
{
    utColourButton button;
    EXPECT_EQ(button.GetColour(), RGB(50, 100, 150));
    button.resize(30, 20);
    button.SetColour(RGB(200, 10, 20));
    const QImage image = button.grab().toImage();
    // The button is 30 by 20, so (15, 10) is its middle, while the frame checks below use column
    // 0, row 0, column 29 and row 19.
    EXPECT_EQ(image.pixelColor(15, 10), QColor(200, 10, 20));
    EXPECT_EQ(image.pixelColor(10, 0), QColor(50, 50, 50)); // top
    EXPECT_EQ(image.pixelColor(0, 10), QColor(50, 50, 50)); // left
    EXPECT_EQ(image.pixelColor(29, 10), QColor(0, 0, 0));   // right
    EXPECT_EQ(image.pixelColor(10, 19), QColor(0, 0, 0));   // bottom
}

TEST(MemDC, PaintsOffScreenAndCopiesBackOnlyTheClipBox)
{
    QImage target(100, 80, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(10, 10, 10));
    {
        QPainter painter(&target);
        // The clip is set before the translation, so it stays at 20..59 by 10..39 in target
        // pixels. GetRect() reports that same box, not one shifted by 5.
        painter.setClipRect(QRect(20, 10, 40, 30));
        painter.setPen(QColor(0, 255, 0));
        painter.translate(5, 0);
        utMemDC dc(&painter);
        ASSERT_TRUE(dc.IsValid());
        EXPECT_TRUE(dc.IsMemory());
        EXPECT_EQ(dc.GetRect(), QRect(20, 10, 40, 30));
        // It starts as what the target held there.
        EXPECT_EQ(dc.GetBitmap().pixelColor(1, 1), QColor(10, 10, 10));
        dc->fillRect(QRect(0, 0, 100, 80), QColor(200, 0, 0)); // the whole target, in its own coordinates
        // With the translation of 5 the line covers x 25 to 45 on the target at y 20, which
        // includes the pixel (30, 20) read later.
        dc->drawLine(20, 20, 40, 20);                          // with the target's pen and transformation
        // Nothing reaches the target before the end.
        EXPECT_EQ(target.pixelColor(30, 20), QColor(10, 10, 10));
    }
    EXPECT_EQ(target.pixelColor(50, 30), QColor(200, 0, 0)); // inside the clip box
    EXPECT_EQ(target.pixelColor(30, 20), QColor(0, 255, 0)); // the line, moved by the translation
    EXPECT_EQ(target.pixelColor(10, 5), QColor(10, 10, 10)); // outside: untouched
    EXPECT_EQ(target.pixelColor(70, 50), QColor(10, 10, 10));
}

TEST(MemDC, OnAPrinterDrawsDirectly)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + QStringLiteral("/page.pdf"));
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    {
        // For a printer the context hands back the caller's own painter, so the text goes straight
        // to the page without a bitmap between.
        utMemDC dc(&painter);
        EXPECT_TRUE(dc.IsValid());
        EXPECT_FALSE(dc.IsMemory());
        EXPECT_EQ(dc.Painter(), &painter);
        dc->drawText(100, 100, QStringLiteral("drawn on the printer"));
    }
    // Ending the painter completes the PDF, so this has to come before the file is opened and its
    // header read.
    painter.end();
    QFile pdf(dir.path() + QStringLiteral("/page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

TEST(MemDC, AnInactivePainterGivesNothing)
{
    // No begin() was called, so this painter has no device to draw on.
    QPainter idle;
    utMemDC dc(&idle);
    EXPECT_FALSE(dc.IsValid());
}

TEST(PrinterList, ExactNamesOnly)
{
    // The source is installed before the list is built, so the list fills from these two entries
    // and not from the machine's printers.
    utPrinterList::SetPrinterSource([] {
        return std::vector<std::pair<QString, QString>>{{QStringLiteral("Office Laser"), QStringLiteral("HP LaserJet")},
                                                        {QStringLiteral("Plotter"), QString()}};
    });
    utPrinterList list;
    EXPECT_TRUE(list.HasPrinter(QStringLiteral("Office Laser")));
    EXPECT_FALSE(list.HasPrinter(QStringLiteral("office laser")));
    EXPECT_FALSE(list.HasPrinter(QStringLiteral("Office Laser ")));
    EXPECT_FALSE(list.HasPrinter(QStringLiteral("Office")));
    // The empty description makes this check matter: value() also gives an empty string for an
    // unknown key, so only HasPrinter() shows that the entry exists.
    EXPECT_TRUE(list.HasPrinter(QStringLiteral("Plotter")));
    EXPECT_EQ(list.GetPrinters().value(QStringLiteral("Office Laser")), QStringLiteral("HP LaserJet"));
    EXPECT_EQ(list.GetPrinters().value(QStringLiteral("Plotter")), QString());
    utPrinterList::SetPrinterSource([] { return std::vector<std::pair<QString, QString>>{}; });
    // Refresh() makes the existing list read the new, empty source, and the earlier names are
    // gone.
    list.Refresh();
    EXPECT_FALSE(list.HasPrinter(QStringLiteral("Office Laser")));
    // A null source returns to the print system, which also keeps the lambda from reaching later
    // tests.
    utPrinterList::SetPrinterSource(nullptr);
    // The print system itself answers (there may be no printer at all).
    utPrinterList system;
    for (auto it = system.GetPrinters().cbegin(); it != system.GetPrinters().cend(); ++it)
        EXPECT_TRUE(system.HasPrinter(it.key()));
}
