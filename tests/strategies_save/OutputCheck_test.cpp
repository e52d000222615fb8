// Which toolpaths a save writes and whether the post-processor can write them: the order of the checks, the tool
// checks with and without tool changes (only for output of the visible toolpaths), and the list text.

#include "machining/mcPostPInfo.h"
#include "resources/kfxStringTable.h"
#include "strategies/OutputCheck.h"
#include "tests/strategies_save/SaveTestSupport.h"

#include <gtest/gtest.h>

namespace {

const TestTool kTool1{1, 6.0, 1000, 300, MM_MIN, "End Mill 6 mm"};
const TestTool kTool2{2, 3.0, 800, 200, MM_MIN, "End Mill 3 mm"};
const TestTool kTool3a{3, 6.35, 1000, 300, MM_MIN, "Ball 6.35"};
const TestTool kTool3b{3, 3.175, 1000, 300, MM_MIN, "Ball 3.175"};

mcPostPInfo Post(bool toolChange)
{
    mcPostPInfo p;
    p.m_description = QStringLiteral("Test (*.nc)");
    p.m_extension = QStringLiteral("nc");
    p.m_supportsToolChange = toolChange;
    return p;
}

class OutputCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTestJob(true, 500, 500, 20);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    void TearDown() override { mcGetToolpathManager().DeleteAllToolpaths(); }
    // Toolpaths named by the letters, each with its tool, all visible; the last added is current.
    void Add(const std::vector<std::pair<const char*, TestTool>>& list)
    {
        for (const auto& [name, tool] : list)
            AddTestToolpath(MakeTestToolpath(QString::fromLatin1(name), {{MT_FEED, 10, 0, 20}}, tool));
    }
    void Hide(int index) { mcGetToolpathManager().SetToolpathVisible(index, false, false); }
};

TEST_F(OutputCheckTest, ChecksInOrder)
{
    const mcPostPInfo withChange = Post(true), without = Post(false);
    QString text = QStringLiteral("untouched");
    // Nothing to write comes first, whatever else holds.
    EXPECT_FALSE(ValidateOutput(true, nullptr, &text));
    EXPECT_EQ(text, kfxLoadString(143));
    EXPECT_FALSE(ValidateOutput(false, &withChange, &text));
    EXPECT_EQ(text, kfxLoadString(143));

    Add({{"A", kTool1}, {"B", kTool2}});
    // The current toolpath alone needs no tool check, not even a post-processor.
    text = QStringLiteral("untouched");
    EXPECT_TRUE(ValidateOutput(false, nullptr, &text));
    EXPECT_TRUE(ValidateOutput(false, &without, &text));
    EXPECT_EQ(text, QStringLiteral("untouched"));
    // Visible output needs a post-processor ...
    EXPECT_FALSE(ValidateOutput(true, nullptr, &text));
    EXPECT_EQ(text, QStringLiteral("Internal Error - no post selected"));
    // ... and a visible toolpath.
    Hide(0);
    Hide(1);
    EXPECT_FALSE(ValidateOutput(true, &withChange, &text));
    EXPECT_EQ(text, kfxLoadString(144));
    EXPECT_EQ(text, QString::fromUtf8("Sem Percursos Visíveis!"));
}

TEST_F(OutputCheckTest, ToolChecksOfVisibleOutput)
{
    const QString k147 = kfxLoadString(147);
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, TestTool>> toolpaths;
        std::vector<int> hidden;
        bool toolChange;
        bool valid;
        QString text;
    } cases[] = {
        {"tools 1, 2, 1 with tool changes", {{"A", kTool1}, {"B", kTool2}, {"C", kTool1}}, {}, true, true, {}},
        {"tools 1, 2, 1 without tool changes", {{"A", kTool1}, {"B", kTool2}, {"C", kTool1}}, {}, false, false, k147},
        {"one tool without tool changes", {{"A", kTool1}, {"B", kTool1}}, {}, false, true, {}},
        {"the other tool hidden", {{"A", kTool1}, {"B", kTool2}, {"C", kTool1}}, {1}, false, true, {}},
        {"tool number 3 with two geometries",
         {{"A", kTool1}, {"First 3", kTool3a}, {"B", kTool2}, {"Second 3", kTool3b}},
         {},
         true,
         false,
         QString::fromUtf8("<font size=14  color='maroon'><b>Erro:</b> Os Percursos ...\r\n\r\n   'First 3' \r\n   "
                           "'Second 3'\r\n\r\nusam o número de ferramenta 3 mas a geometria das ferramentas é "
                           "diferente.</font>")},
        {"the clash hidden", {{"First 3", kTool3a}, {"B", kTool2}, {"Second 3", kTool3b}}, {2}, true, true, {}},
        {"one visible toolpath", {{"First 3", kTool3a}, {"Second 3", kTool3b}}, {0}, true, true, {}},
    };
    for (const Case& c : cases) {
        mcGetToolpathManager().DeleteAllToolpaths();
        Add(c.toolpaths);
        for (int i : c.hidden)
            Hide(i);
        const mcPostPInfo post = Post(c.toolChange);
        QString text;
        EXPECT_EQ(ValidateOutput(true, &post, &text), c.valid) << c.what;
        EXPECT_EQ(text.toStdString(), c.text.toStdString()) << c.what;
        // Output of the current toolpath alone is never refused for its tools.
        EXPECT_TRUE(ValidateOutput(false, &post, &text)) << c.what;
    }
}

TEST_F(OutputCheckTest, ListsWhatIsWrittenInOrder)
{
    Add({{"Outline", kTool1}, {"Pocket", kTool2}, {"Finish", kTool1}});
    const mcPostPInfo post = Post(true);
    EXPECT_EQ(OutputListText(ToolpathsToOutput(true, &post)),
              QStringLiteral("Outline\r\n       [1] End Mill 6 mm\r\nPocket\r\n       [2] End Mill 3 mm\r\n"
                             "Finish\r\n       [1] End Mill 6 mm\r\n"));
    // Hiding a toolpath drops it from visible output.
    Hide(1);
    EXPECT_EQ(OutputListText(ToolpathsToOutput(true, &post)),
              QStringLiteral("Outline\r\n       [1] End Mill 6 mm\r\nFinish\r\n       [1] End Mill 6 mm\r\n"));
    // The current toolpath alone, hidden or not.
    mcGetToolpathManager().SetCurrentToolpath(1, false);
    EXPECT_EQ(OutputListText(ToolpathsToOutput(false, &post)),
              QStringLiteral("Pocket\r\n       [2] End Mill 3 mm\r\n"));
    // Nothing without a post-processor.
    EXPECT_TRUE(ToolpathsToOutput(true, nullptr).empty());
}

} // namespace
