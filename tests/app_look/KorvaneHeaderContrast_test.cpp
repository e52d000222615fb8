// The forms' headers read well: their captions stand out at least 4.5:1 against the header under them, measured on
// the drawn pixels, for every painter and look the program uses.
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "app/ui/KorvaneToolbarResources.h"
#include "platform/widgets/fwTaskPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace {

constexpr int kWidth = 245;

// The contrast at the start and at the end of the caption's text: in each column from `firstColumn` on, the pixel
// that stands out most from the header's pixel above the text (row 2), the best of the first and of the last
// third of the columns with text.
std::pair<double, double> CaptionContrast(const QImage& image, int firstColumn = 0)
{
    std::vector<double> columns;
    for (int x = firstColumn; x < image.width(); ++x) {
        const QColor background = image.pixelColor(x, 2);
        double best = 1.0;
        for (int y = 8; y < image.height() - 4; ++y)
            best = std::max(best, KorvaneContrastRatio(image.pixelColor(x, y), background));
        if (best > 1.5) // a column with text
            columns.push_back(best);
    }
    if (columns.size() < 30)
        return {0.0, 0.0};
    const size_t third = columns.size() / 3;
    return {*std::max_element(columns.begin(), columns.begin() + third),
            *std::max_element(columns.end() - third, columns.end())};
}

struct Look
{
    const char* name;
    std::function<std::unique_ptr<fwTaskPanelPainter>()> make;
    int height;
    bool ownBackground; // the header draws its own background
};

TEST(KorvaneHeaderContrast, EveryPaintersFormCaptionStandsOutFromItsHeader)
{
    auto korvane = [](int theme) {
        return [theme] {
            auto painter = std::make_unique<KorvaneTaskPanelPaintManager>();
            painter->SetTheme(theme);
            return std::unique_ptr<fwTaskPanelPainter>(std::move(painter));
        };
    };
    std::vector<Look> looks;
    for (int theme = 0; theme <= 6; ++theme)
        looks.push_back({"program's painter", korvane(theme), 36, true});
    looks.push_back(
        {"model size painter", [] { return std::make_unique<ModelSizeTaskPanelPaintManager>(false, 0); }, 36, true});
    looks.push_back({"toolpath painter", [] { return std::make_unique<ToolpathTaskPanelPaintManager>(); }, 36, true});
    for (bool formOpen : {false, true})
        for (bool startupMode : {false, true})
            looks.push_back({formOpen ? "start-up painter, new job's form" : "start-up painter",
                             [=] {
                                 KorvaneSetNoNewJobSetupForm(!formOpen);
                                 return std::make_unique<StartupTaskPanelPaintManager>(119, 223, 90, 20, startupMode,
                                                                                       259, 240, 351);
                             },
                             25, false});

    fwTaskPanel panel;
    fwTaskPanelGroup* group = panel.AddGroup(208, QString::fromUtf8("Definições do Trabalho"));
    group->SetSpecial(true);
    panel.show();
    int index = 0;
    for (const Look& look : looks) {
        SCOPED_TRACE(testing::Message() << look.name << " #" << index++);
        const std::unique_ptr<fwTaskPanelPainter> painter = look.make();
        QImage image(kWidth, look.height, QImage::Format_RGB32);
        // A header without its own background lies on the panel's gradient: its top colour.
        image.fill(painter->Colours().backgroundLight);
        {
            QPainter p(&image);
            if (!look.ownBackground) {
                QLinearGradient gradient(0, 0, 0, look.height);
                gradient.setColorAt(0, painter->Colours().backgroundLight);
                gradient.setColorAt(1, painter->Colours().backgroundDark);
                p.fillRect(image.rect(), gradient);
            }
            painter->DrawGroupCaption(p, image.rect(), *group);
        }
        const auto [start, end] = CaptionContrast(image);
        EXPECT_GE(start, kLegibleContrast);
        EXPECT_GE(end, kLegibleContrast);
    }
    KorvaneSetNoNewJobSetupForm(true);
}

TEST(KorvaneHeaderContrast, TheHeaderPictureStandsAtItsPlaceAndTheCaptionBesideItStaysLegible)
{
    // The job setup form's header picture, as the main frame registers it.
    const QPixmap picture = KorvaneToolbarResources::LoadProgramPixmap(211);
    ASSERT_EQ(picture.deviceIndependentSize().toSize(), QSize(32, 32));
    fwTaskPanel panel;
    fwTaskPanelGroup* group = panel.AddGroup(208, QString::fromUtf8("Definições do Trabalho"));
    group->SetSpecial(true);
    group->SetIcon(picture);
    panel.show();
    constexpr int kHeight = 36;
    std::vector<std::unique_ptr<KorvaneTaskPanelPaintManager>> looks;
    for (int theme = 0; theme <= 6; ++theme) {
        looks.push_back(std::make_unique<KorvaneTaskPanelPaintManager>());
        looks.back()->SetTheme(theme);
    }
    looks.push_back(std::make_unique<ModelSizeTaskPanelPaintManager>(true, 560));
    looks.push_back(std::make_unique<ToolpathTaskPanelPaintManager>());
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "look #" << i);
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            looks[i]->DrawGroupCaption(p, image.rect(), *group);
        }
        // The picture at (left + 2, bottom - 32 - 2): its pixels differ from the header's plain fill beside it.
        QImage plain(kWidth, kHeight, QImage::Format_RGB32);
        plain.fill(Qt::white);
        {
            QPainter p(&plain);
            fwTaskPanel empty;
            fwTaskPanelGroup* other = empty.AddGroup(208, group->GetCaption());
            other->SetSpecial(true);
            looks[i]->DrawGroupCaption(p, plain.rect(), *other);
        }
        int changed = 0;
        for (int y = kHeight - 34; y < kHeight - 2; ++y)
            for (int x = 2; x < 34; ++x)
                changed += image.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        EXPECT_GT(changed, 32 * 32 / 6);
        // The caption starts after the picture and keeps its contrast there.
        const auto [start, end] = CaptionContrast(image, 40);
        EXPECT_GE(start, kLegibleContrast);
        EXPECT_GE(end, kLegibleContrast);
    }
}

TEST(KorvaneHeaderContrast, TheLegibleColourKeepsAGoodChoiceAndReplacesAPoorOne)
{
    EXPECT_NEAR(KorvaneContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(KorvaneContrastRatio(QColor(119, 119, 119), Qt::white), 4.48, 0.01);
    EXPECT_EQ(KorvaneLegibleTextColour(Qt::white, {QColor(10, 36, 106)}), QColor(Qt::white));
    // White on the pale panel becomes black; black on a dark header becomes white.
    EXPECT_EQ(KorvaneLegibleTextColour(Qt::white, {QColor(215, 222, 249), QColor(83, 111, 211)}), QColor(Qt::black));
    EXPECT_EQ(KorvaneLegibleTextColour(Qt::black, {QColor(10, 36, 106)}), QColor(Qt::white));
}

} // namespace
