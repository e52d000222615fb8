// The template model of post-processors: variable formats, modal output, number printing, text variables with
// substitutions and several lines, and the repeat count of template lines.

#include "machining/mcPP_Line.h"
#include "machining/mcPP_MasterVariable.h"
#include "machining/mcPP_NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Every test starts and ends with an empty registry.
class PPTemplate : public ::testing::Test
{
protected:
    void SetUp() override { mcPP_ClearMasterVariables(); }
    void TearDown() override { mcPP_ClearMasterVariables(); }
};

std::string Written(mcPP_Line& line, int index = 0)
{
    std::string out;
    line.WriteToString(out, false, index);
    return out;
}

std::string Printed(const char* format, double value)
{
    mcPP_MasterNumericVariable v("TEST", format);
    v.SetValue(value);
    return v.PeekStringValue();
}

TEST_F(PPTemplate, NumberFormatsPrintLikeTheCLibraryInTheCLocale)
{
    struct Case
    {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"[X|A||1.3]", 2.5, "2.500"},
        {"[X|A||1,3]", 2.5, "2,500"}, // the comma form
        {"[X|A||1.0]", 2.5, "2"},     // exact ties as the C library rounds them (to even)
        {"[X|A||1.0]", 3.5, "4"},
        {"[X|A||1.3|-1]", 0.0001, "0.000"}, // a minus zero with a point loses its sign
        {"[X|A||1.0]", -0.2, "-0"},         // ... one without a point keeps it
        {"[X|A||1.3]", 2e30, "0.000"},      // beyond 1e30 prints as zero
        {"[X|A||1.3]", -2e30, "0.000"},
        {"[X|A||1.3]", 1e30, "1000000000000000019884624838656.000"},
        {"[X|A|X|1.3]", -12.3456, "X-12.346"},
        {"[X|A|X = |1.3]", 1.0, "X = 1.000"}, // a prefix may hold spaces
        {"[X|A||8.2]", 3.14159, "    3.14"},
        {"[X|A||-8.2]", 3.14159, "3.14    "},
        {"[X|A||+1.1]", 3.0, "+3.0"},
        {"[X|A||08.3]", -3.0, "-003.000"},
        {"[X|A||.2]", 1.005, "1.00"}, // 1.005 is below the tie in binary
        {"[X|A||1.3|25.4]", 1.0, "25.400"},
        {"[X|A||1.4|0.5]", 3.0, "1.5000"},
        {"[X|A||1]", 1.0, "1.000000"}, // no precision: printf's six decimals
    };
    for (const auto& c : cases)
        EXPECT_EQ(Printed(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST_F(PPTemplate, NumbersPrintLikeTheCLibraryOverManyValues)
{
    // Machine coordinates at every precision, values near half way between two printed numbers, and large ones
    // past the short way of printing, each against printf in the C locale.
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-3000.0, 3000.0);
    std::uniform_int_distribution<int> digits(0, 9);
    std::vector<double> values = {0.0,  -0.0,           0.5,  1.5,  2.5, -2.5, 0.125, 0.0625, 1e15,
                                  4e15, 9.999999999e14, 1e20, -1e25};
    for (int i = 0; i < 20000; ++i) {
        const double v = coordinate(random);
        values.push_back(v);
        values.push_back(std::round(v * 1000.0) / 1000.0 + 0.0005);       // about half way at three decimals
        values.push_back(std::ldexp(std::round(std::ldexp(v, 12)), -12)); // exact binary fractions
    }
    char expected[512];
    for (int precision = 0; precision <= 15; ++precision) {
        mcPP_NumberFormat format;
        ASSERT_TRUE(mcPP_NumberFormat::Parse("1." + std::to_string(precision), format));
        for (double v : values) {
            if (precision > 6 && digits(random) != 0)
                continue; // the longer precisions on a sample
            std::snprintf(expected, sizeof expected, "%.*f", precision, v);
            std::string got;
            format.Append(v, got);
            // The sign of a minus zero with a point is dropped (the rule of our format), printf keeps it.
            std::string want = expected;
            if (want.size() >= 3 && want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos &&
                want.find('.') != std::string::npos)
                want.erase(0, 1);
            ASSERT_EQ(got, want) << "%." << precision << "f of " << v;
        }
    }
}

TEST_F(PPTemplate, APeekBeforeTheWriteGivesTheSameText)
{
    mcPP_MasterNumericVariable v("X_POSITION", "[X|C|X|1.3]");
    mcPP_Line line;
    line.AddVariable(new mcPP_InstanceVariable(&v));
    v.SetValue(1.25);
    EXPECT_STREQ(v.PeekString(nullptr), "X1.250");
    EXPECT_EQ(Written(line), "X1.250");
    // A new prefix, scale or format after a peek is written with the new settings.
    v.SetValue(2.0);
    EXPECT_STREQ(v.PeekString(nullptr), "X2.000");
    v.SetPrefix("Y");
    EXPECT_EQ(Written(line), "Y2.000");
    v.SetValue(3.0);
    EXPECT_STREQ(v.PeekString(nullptr), "Y3.000");
    v.SetScale(2.0);
    EXPECT_EQ(Written(line), "Y6.000");
    v.SetValue(4.0);
    EXPECT_STREQ(v.PeekString(nullptr), "Y8.000");
    EXPECT_EQ(v.SetFormat("[X|C|Z|1.1]"), nullptr);
    EXPECT_EQ(Written(line), "Z4.0");
}

TEST_F(PPTemplate, FormatErrorsAreReportedWithTheirTexts)
{
    struct Case
    {
        const char* format;
        const char* error;
    } cases[] = {
        {"X|A||1.3]", "Format Error: No opening ["},
        {"[X|A||1.3", "Format Error: No closing ]"},
        {"[XA1.3]", "Format Error: No | found"},
        {"[|A||1.3]", "Format Error: Invalid name for variable"},
        {"[X|B||1.3]", "Format Error: Output Always/Changed flag should be A or C"},
        {"[X|||1.3]", "Format Error: Output Always/Changed flag should be A or C"},
        {"[X|AA||1.3]", "Format Error: | does not immediately follow Output Always/Changed flag"},
        {"[X|A|1.3]", "Format Error: no | found to terminate prefix"},
        {"[X|A||1.3|0]", "Format Error: invalid scale factor"},
        {"[X|A||1.3|abc]", "Format Error: invalid scale factor"},
        {"[X|A||1.3|0.0]", "Format Error: invalid scale factor"},
        {"[X|A||]", "Format Error: invalid number format"},
        // A number format never becomes a printf format: conversions, lengths and huge widths are refused.
        {"[X|A||1.3s]", "Format Error: invalid number format"},
        {"[X|A||1.3%n]", "Format Error: invalid number format"},
        {"[X|A||200.3]", "Format Error: invalid number format"},
        {"[X|A||1.99]", "Format Error: invalid number format"},
        {"[X|A||1.3.2]", "Format Error: invalid number format"},
        {"[X|A||1,3,]", "Format Error: invalid number format"},
        {"[X|A||l.3]", "Format Error: invalid number format"},
    };
    mcPP_MasterNumericVariable v("TEST", "[T|A||1.3]");
    for (const auto& c : cases) {
        const char* error = v.SetFormat(c.format);
        ASSERT_NE(error, nullptr) << c.format;
        EXPECT_STREQ(error, c.error) << c.format;
        // A refused format changes nothing.
        EXPECT_STREQ(v.GetTemplateName(), "T");
        EXPECT_STREQ(v.GetConversion(), "%1.3f");
    }
}

TEST_F(PPTemplate, AValidFormatSetsNameFlagPrefixConversionAndScale)
{
    mcPP_MasterNumericVariable v("X_POSITION", "[X|A||1.3]");
    EXPECT_TRUE(v.IsOutputAlways());
    EXPECT_EQ(v.SetFormat("[XX|c|X|2,4|-2]"), nullptr);
    EXPECT_STREQ(v.GetTemplateName(), "XX");
    EXPECT_FALSE(v.IsOutputAlways());
    EXPECT_STREQ(v.GetPrefix(), "X");
    EXPECT_STREQ(v.GetConversion(), "%2.4f");
    EXPECT_TRUE(v.HasComma());
    EXPECT_EQ(v.GetScale(), -2.0);
    EXPECT_EQ(v.SetFormat("[Y|#||1.0]"), nullptr);
    EXPECT_FALSE(v.IsOutputAlways());
    EXPECT_EQ(v.SetFormat("[Y|@||1.0]"), nullptr);
    EXPECT_TRUE(v.IsOutputAlways());
    EXPECT_EQ(v.GetPrefix(), nullptr);
}

TEST_F(PPTemplate, ModalVariablesAreWrittenOnlyWhenChanged)
{
    mcPP_MasterNumericVariable v("X_POSITION", "[X|C|X|1.3]");
    mcPP_Line line;
    line.AddVariable(new mcPP_InstanceVariable(&v));

    EXPECT_DOUBLE_EQ(v.PeekValue(), mcPP_MasterNumericVariable::kInitialValue);
    EXPECT_TRUE(v.SetValue(1.0)); // any first value is a change
    EXPECT_EQ(Written(line), "X1.000");
    EXPECT_FALSE(v.SetValue(1.0));
    EXPECT_EQ(Written(line), "");
    v.ForceOutput();
    EXPECT_EQ(Written(line), "X1.000");
    EXPECT_EQ(Written(line), "");
    // A change beyond the printed decimals is still a change.
    EXPECT_TRUE(v.SetValue(1.00001));
    EXPECT_EQ(Written(line), "X1.000");
    // Forced writing of the line writes the variable even unchanged.
    std::string forced;
    line.WriteToString(forced, true, 0);
    EXPECT_EQ(forced, "X1.000");

    // Peeking leaves the flag; GetValue clears it.
    v.SetValue(2.0);
    bool changed = false;
    EXPECT_DOUBLE_EQ(v.PeekValue(&changed), 2.0);
    EXPECT_TRUE(changed);
    EXPECT_STREQ(v.PeekString(&changed), "X2.000");
    EXPECT_TRUE(changed);
    EXPECT_DOUBLE_EQ(v.GetValue(), 2.0);
    EXPECT_FALSE(v.IsChanged());
    EXPECT_EQ(Written(line), "");
}

TEST_F(PPTemplate, AlwaysWrittenVariablesAreFormattedAtOnce)
{
    mcPP_MasterNumericVariable v("S", "[S|A|S|1.0]");
    mcPP_Line line;
    line.AddVariable(new mcPP_ConstantVariable("M3 "));
    line.AddVariable(new mcPP_InstanceVariable(&v));
    // Never set: the variable has no text yet.
    EXPECT_EQ(Written(line), "M3 ");
    v.SetValue(12000);
    EXPECT_EQ(Written(line), "M3 S12000");
    EXPECT_EQ(Written(line), "M3 S12000");
}

TEST_F(PPTemplate, WritingToFilesAndBuffersFollowsTheSameRule)
{
    mcPP_MasterNumericVariable v("X_POSITION", "[X|C|X|1.3]");
    mcPP_Line line;
    line.AddVariable(new mcPP_ConstantVariable("G1 "));
    line.AddVariable(new mcPP_InstanceVariable(&v));
    line.AddVariable(new mcPP_CharVariable(13));
    line.AddVariable(new mcPP_CharVariable(10));
    v.SetValue(5.0);

    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(line.Write(f, false, 0), 11);
    EXPECT_EQ(line.Write(f, false, 0), 5); // the unchanged variable is left out
    std::rewind(f);
    char got[64] = {};
    EXPECT_EQ(std::fread(got, 1, sizeof got, f), 16u);
    std::fclose(f);
    EXPECT_EQ(std::string(got, 16), "G1 X5.000\r\nG1 \r\n");

    v.SetValue(6.0);
    char buf[8];
    EXPECT_EQ(line.WriteToBuffer(buf, sizeof buf, false, 0), 7);
    EXPECT_STREQ(buf, "G1 X6.0"); // cut to the room of the buffer, terminated
}

TEST_F(PPTemplate, PiecesReportTheirKind)
{
    mcPP_ConstantVariable c("G01 x");
    EXPECT_TRUE(c.IsConstant());
    EXPECT_TRUE(c.ContainsText(QStringLiteral("G01 X")));
    EXPECT_FALSE(c.ContainsText(QStringLiteral("G02")));
    mcPP_ConstantVariable empty("");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetString(nullptr, 0), nullptr);
    mcPP_CharVariable a(65);
    EXPECT_STREQ(a.GetString(nullptr, 0), "A");
    EXPECT_FALSE(a.IsConstant());
    mcPP_InstanceVariable none(nullptr);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetString(nullptr, 0), nullptr);
}

TEST_F(PPTemplate, ScriptLinesAreConstantTextBeginningWithTheMarker)
{
    mcPP_Line script;
    script.AddVariable(new mcPP_ConstantVariable("<!>OutputLine(\"x\")"));
    EXPECT_STREQ(script.GetScriptText(), "OutputLine(\"x\")");
    mcPP_Line plain;
    plain.AddVariable(new mcPP_ConstantVariable("G0 <!>"));
    EXPECT_EQ(plain.GetScriptText(), nullptr);
    mcPP_MasterStringVariable t("T", "T", false);
    mcPP_Line variableFirst;
    variableFirst.AddVariable(new mcPP_InstanceVariable(&t));
    variableFirst.AddVariable(new mcPP_ConstantVariable("<!>x()"));
    EXPECT_EQ(variableFirst.GetScriptText(), nullptr);
}

TEST_F(PPTemplate, SubstitutionsApplyInOrderAndChain)
{
    mcPP_MasterStringVariable v("TOOL_NAME", "TOOLNAME", false);
    v.SetText("a b c");
    EXPECT_TRUE(v.SetSubstitutions("abbc")); // a -> b, then b -> c
    EXPECT_EQ(v.GetLines().at(0), "c c c");
    EXPECT_STREQ(v.GetRawText(), "a b c");
    v.SetText("abc ab");
    EXPECT_EQ(v.GetLines().at(0), "ccc cc");
    // An odd count is refused and changes nothing.
    EXPECT_FALSE(v.SetSubstitutions("abc"));
    EXPECT_STREQ(v.GetSubstitutions(), "abbc");
    // None removes them; the last value is set again.
    EXPECT_TRUE(v.SetSubstitutions(nullptr));
    EXPECT_EQ(v.GetLines().at(0), "abc ab");
    EXPECT_TRUE(v.SetSubstitutions(" _"));
    EXPECT_EQ(v.GetLines().at(0), "abc_ab");
    v.SetText(nullptr);
    EXPECT_EQ(v.GetLines().at(0), "");
}

TEST_F(PPTemplate, MultiLineTextsSplitAtLineFeeds)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo\r\n", {"one", "two"}},
        {"one\n\ntwo", {"one", "two"}},
        {"one\rtail\nx", {"one", "x"}},
        {"", {""}},
        {"\n\n", {""}},
    };
    mcPP_MasterStringVariable v("TOOLPATH_NOTES", "TOOLPATH_NOTES", true);
    for (const auto& c : cases) {
        v.SetText(c.text);
        EXPECT_EQ(v.GetLines(), c.lines) << c.text;
        EXPECT_EQ(v.GetNumLines(), int(c.lines.size()));
    }
    v.SetText("a\nb");
    bool changed = false;
    EXPECT_STREQ(v.GetString(&changed, 1), "b");
    EXPECT_TRUE(changed);
    EXPECT_STREQ(v.GetString(&changed, 5), "");
    EXPECT_FALSE(changed);
    EXPECT_STREQ(v.GetString(&changed, -1), "");
}

TEST_F(PPTemplate, LinesRepeatForTheirLongestMultiLineText)
{
    mcPP_MasterStringVariable toolNotes("TOOL_NOTES", "TOOL_NOTES", true);
    mcPP_MasterStringVariable pathNotes("TOOLPATH_NOTES", "TOOLPATH_NOTES", true);
    mcPP_MasterStringVariable name("TOOL_NAME", "TOOLNAME", false);
    mcPP_MasterNumericVariable t("TOOL_NUMBER", "[T|A||1.0]");
    toolNotes.SetText("t1\r\nt2");
    pathNotes.SetText("p1\r\np2\r\np3");
    name.SetText("End Mill");
    t.SetValue(3);

    mcPP_Line line;
    line.AddVariable(new mcPP_ConstantVariable("("));
    line.AddVariable(new mcPP_InstanceVariable(&name));
    line.AddVariable(new mcPP_ConstantVariable(" T"));
    line.AddVariable(new mcPP_InstanceVariable(&t));
    line.AddVariable(new mcPP_ConstantVariable(" "));
    line.AddVariable(new mcPP_InstanceVariable(&toolNotes));
    line.AddVariable(new mcPP_ConstantVariable("|"));
    line.AddVariable(new mcPP_InstanceVariable(&pathNotes));
    line.AddVariable(new mcPP_ConstantVariable(")"));
    ASSERT_EQ(line.GetNumLines(), 3);
    EXPECT_EQ(Written(line, 0), "(End Mill T3 t1|p1)");
    EXPECT_EQ(Written(line, 1), "( T3 t2|p2)"); // a single-line text gives nothing after its first line
    EXPECT_EQ(Written(line, 2), "( T3 |p3)");
    // The count follows the notes, since a multi-line text changes its count with each value.
    pathNotes.SetText("only");
    EXPECT_EQ(line.GetNumLines(), 2);

    mcPP_Line fixed;
    fixed.AddVariable(new mcPP_InstanceVariable(&name));
    EXPECT_EQ(fixed.GetNumLines(), 1);
    mcPP_Line empty;
    EXPECT_EQ(empty.GetNumLines(), 1);
}

TEST_F(PPTemplate, TheRegistryFindsVariablesByNameWithoutCase)
{
    auto x = std::make_unique<mcPP_MasterNumericVariable>("X_POSITION", "[X|A||1.3]");
    auto a = std::make_unique<mcPP_MasterNumericVariable>("A_POSITION", "[A|A||1.3]");
    auto n = std::make_unique<mcPP_MasterStringVariable>("TOOLPATH_NOTES", "TOOLPATH_NOTES", true);
    ASSERT_EQ(mcPP_GetMasterVariables().size(), 3u);
    EXPECT_EQ(FindPPMasterVariable("x"), x.get());
    EXPECT_EQ(FindPPMasterVariable("Toolpath_Notes"), n.get());
    EXPECT_EQ(FindPPMasterVariable("X_POSITION"), nullptr); // template names only
    EXPECT_EQ(FindPPMasterVariableByLongName("x_position"), x.get());
    EXPECT_EQ(FindPPMasterVariable(nullptr), nullptr);
    // A renamed variable is found first in creation order.
    ASSERT_EQ(x->SetFormat("[A|A||1.3]"), nullptr);
    EXPECT_EQ(FindPPMasterVariable("a"), x.get());
    // A second variable of the same long name is not entered.
    mcPP_MasterNumericVariable duplicate("X_POSITION", "[Q|A||1.3]");
    EXPECT_EQ(mcPP_GetMasterVariables().size(), 3u);
    EXPECT_EQ(FindPPMasterVariable("Q"), nullptr);
    // A destroyed variable leaves the registry.
    a.reset();
    EXPECT_EQ(mcPP_GetMasterVariables().size(), 2u);
}

TEST_F(PPTemplate, NumberFormatParserAcceptsOnlyFlagsWidthAndPrecision)
{
    mcPP_NumberFormat f;
    EXPECT_TRUE(mcPP_NumberFormat::Parse("1.3", f));
    EXPECT_EQ(f.width, 1);
    EXPECT_EQ(f.precision, 3);
    EXPECT_TRUE(mcPP_NumberFormat::Parse("40.15", f));
    EXPECT_FALSE(mcPP_NumberFormat::Parse("41.3", f));
    EXPECT_FALSE(mcPP_NumberFormat::Parse("1.16", f));
    EXPECT_FALSE(mcPP_NumberFormat::Parse("", f));
    EXPECT_FALSE(mcPP_NumberFormat::Parse("*.3", f));
    EXPECT_FALSE(mcPP_NumberFormat::Parse("1.3f", f));
    EXPECT_TRUE(mcPP_NumberFormat::Parse("1.", f));
    EXPECT_EQ(f.precision, 0);
    std::string s;
    f.Append(2.6, s);
    EXPECT_EQ(s, "3");
}

} // namespace

// Values where printing through an integer could go wrong: minus zeros, ties and near ties at several precisions,
// the ends of the integer range, tiny, huge and non-finite values.
const double kTrickyValues[] = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                2.5,
                                -2.5,
                                0.125,
                                -0.125,
                                0.0625,
                                1.0625,
                                0.0005,
                                -0.0005,
                                0.00049999999999999999,
                                0.0004,
                                -0.0004,
                                1.0005,
                                2.675,
                                1.005,
                                -1.005,
                                0.045,
                                99.9995,
                                -99.9995,
                                999.9999999,
                                123456.789,
                                -3000.0004999,
                                1e-300,
                                -1e-300,
                                4.9e-324,
                                9.999999999e14,
                                1e15,
                                3.999999999999999e15,
                                4e15,
                                -4e15,
                                1e20,
                                1e30,
                                -1e30,
                                1.0000000000000002e30,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::quiet_NaN()};

// The number formats of our shipped definitions' variables ("[X|C| X|1.3]" and the like).
std::vector<std::string> ShippedVariableFormats()
{
    std::vector<std::string> formats;
    for (const auto& entry : std::filesystem::directory_iterator(KFX_SOURCE_DIR "/data/PostP")) {
        if (entry.path().extension() != ".pp")
            continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const size_t open = line.find('['), close = line.rfind(']');
            if (line.rfind("VAR ", 0) == 0 && open != std::string::npos && close != std::string::npos)
                formats.push_back(line.substr(open, close - open + 1));
        }
    }
    return formats;
}

TEST_F(PPTemplate, NumbersPrintedThroughAnIntegerMatchTheStraightforwardWay)
{
    // Every flag set with widths and precisions about the limits, both separators.
    std::vector<std::string> numberFormats;
    const char* flags = "-+ 0#";
    for (int set = 0; set < 32; ++set) {
        std::string f;
        for (int k = 0; k < 5; ++k)
            if (set & (1 << k))
                f += flags[k];
        for (const char* width : {"", "1", "8", "17", "40"})
            for (const char* precision : {"", ".", ".0", ".1", ".3", ",3", ".4", ",6", ".9", ".15"})
                if (*width || *precision)
                    numberFormats.push_back(f + width + precision);
    }
    for (const std::string& text : numberFormats) {
        mcPP_NumberFormat format;
        ASSERT_TRUE(mcPP_NumberFormat::Parse(text, format)) << text;
        for (double v : kTrickyValues) {
            std::string fast = "@", exact = "@";
            format.Append(v, fast);
            format.AppendExact(v, exact);
            ASSERT_EQ(fast, exact) << "\"" << text << "\" of " << v;
        }
    }

    // The shipped variables, as written: the prefix, the scaled value and printing as zero beyond 1e30.
    const std::vector<std::string> variables = ShippedVariableFormats();
    ASSERT_GT(variables.size(), 40u);
    for (const std::string& text : variables) {
        for (const char* scale : {"", "|25.4", "|-0.5"}) {
            const std::string withScale = text.substr(0, text.size() - 1) + scale + "]";
            mcPP_MasterNumericVariable v("TEST", withScale.c_str());
            // "[name|flag|prefix|number(|scale)]": the number format is the fourth field.
            std::vector<std::string> fields(1);
            for (char c : withScale.substr(1, withScale.size() - 2))
                if (c == '|')
                    fields.emplace_back();
                else
                    fields.back().push_back(c);
            ASSERT_GE(fields.size(), 4u) << withScale;
            mcPP_NumberFormat format;
            ASSERT_TRUE(mcPP_NumberFormat::Parse(fields[3], format)) << withScale;
            for (double value : kTrickyValues) {
                v.SetValue(value);
                double x = v.GetScale() * value;
                if (x > mcPP_MasterNumericVariable::kLargestValue || x < -mcPP_MasterNumericVariable::kLargestValue)
                    x = 0.0;
                std::string exact = fields[2];
                format.AppendExact(x, exact);
                ASSERT_EQ(std::string(v.PeekString(nullptr)), exact) << withScale << " of " << value;
            }
        }
    }
}

TEST_F(PPTemplate, GatheredTextHoldsEveryPieceAsGiven)
{
    // Pieces of every length about the short copies' bounds, over several growths of the buffer.
    mcPP_TextBuffer gathered;
    std::string expected;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter('!', '~');
    for (int round = 0; round < 40; ++round)
        for (size_t n = 0; n <= 40; ++n) {
            std::string piece;
            for (size_t k = 0; k < n; ++k)
                piece += char(letter(random));
            gathered.Append(piece);
            expected += piece;
        }
    ASSERT_EQ(gathered.size(), expected.size());
    EXPECT_EQ(std::string(gathered.data(), gathered.size()), expected);
    gathered.clear();
    EXPECT_TRUE(gathered.empty());
    gathered.Append("G1", 2);
    EXPECT_EQ(std::string(gathered.data(), gathered.size()), "G1");
}
