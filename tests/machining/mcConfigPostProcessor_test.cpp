// Reading post-processor definitions: the master variables, template line pieces, statements that change
// variables, and the composite error message.

#include "machining/mcConfigPostProcessor.h"
#include "util/utMessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Loads small post-processor definitions and checks what the parser made of them. Def writes a
// text to a new file in the temporary folder, Load puts three header lines in front of a body and
// parses the result, and the tests then inspect variables, sections, line pieces or the reported
// messages. Messages go to the recording sink for as long as the scope object lives. The sink is
// declared before the scope because the scope holds its address and has to be destroyed first.
class ConfigPP : public ::testing::Test
{
protected:
    // The counter gives each definition its own file, so a test can load several without
    // overwriting one. The file closes on return, before the parser opens it.
    QString Def(const std::string& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("d%1.pp").arg(m_count++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    std::unique_ptr<mcConfigPostProcessor> Load(const std::string& body)
    {
        return std::make_unique<mcConfigPostProcessor>(
            Def("POST_NAME = \"P\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n" + body), nullptr);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
    utRecordingMessageSink m_sink;
    utScopedMessageSink m_scope{&m_sink};
};

TEST_F(ConfigPP, TheSixtyOneMasterVariablesInCreationOrder)
{
    auto pp = Load("begin FEED_MOVE\n\"G1\"\n");
    ASSERT_FALSE(pp->LoadFailed());
    const auto& registry = mcPP_GetMasterVariables();
    ASSERT_EQ(registry.size(), 61u);
    // The columns are the long name, the name used in templates and a format. For a numeric
    // variable the third text is its format; for a text variable "*" marks one with several lines
    // and an empty text marks one with a single line.
    const char* const expected[][3] = {
        {"LINE_ENDING", "LINE_ENDING", ""},
        {"SUBSTITUTE", "SUBSTITUTE", ""},
        {"SPINDLE_SPEED", "S", "[S|A||1.0]"},
        {"PLUNGE_RATE", "FP", "[FP|A||1.0]"},
        {"FEED_RATE", "F", "[F|A||1.0]"},
        {"CUT_RATE", "FC", "[FC|A||1.0]"},
        {"LINE_NUMBER", "N", "[N|A||1.0]"},
        {"X_POSITION", "X", "[X|A||1.3]"},
        {"Y_POSITION", "Y", "[Y|A||1.3]"},
        {"Z_POSITION", "Z", "[Z|A||1.3]"},
        {"X_HOME_POSITION", "XH", "[XH|A||1.3]"},
        {"Y_HOME_POSITION", "YH", "[YH|A||1.3]"},
        {"Z_HOME_POSITION", "ZH", "[ZH|A||1.3]"},
        {"SAFE_Z_HEIGHT", "SAFEZ", "[SAFEZ|A||1.3]"},
        {"X_MIN", "XMIN", "[XMIN|A||1.3]"},
        {"Y_MIN", "YMIN", "[YMIN|A||1.3]"},
        {"Z_MIN", "ZMIN", "[ZMIN|A||1.3]"},
        {"X_MAX", "XMAX", "[XMAX|A||1.3]"},
        {"Y_MAX", "YMAX", "[YMAX|A||1.3]"},
        {"Z_MAX", "ZMAX", "[ZMAX|A||1.3]"},
        {"X_LENGTH", "XLENGTH", "[XLENGTH|A||1.3]"},
        {"Y_LENGTH", "YLENGTH", "[YLENGTH|A||1.3]"},
        {"Z_LENGTH", "ZLENGTH", "[ZLENGTH|A||1.3]"},
        {"WRAP_DIAMETER", "WRAP_DIA", "[WRAP_DIA|A||1.3]"},
        {"Z_ORIGIN", "Z_ORIGIN", ""},
        {"XY_ORIGIN", "XY_ORIGIN", ""},
        {"X_ORIGIN_POS", "X_ORIGIN_POS", "[X_ORIGIN_POS|A||1.3]"},
        {"Y_ORIGIN_POS", "Y_ORIGIN_POS", "[Y_ORIGIN_POS|A||1.3]"},
        {"TOOL_NUMBER", "T", "[T|A||1.0]"},
        {"PREVIOUS_TOOL_NUMBER", "TP", "[TP|A||1.0]"},
        {"TOOL_NAME", "TOOLNAME", ""},
        {"TOOLPATH_NAME", "TOOLPATH_NAME", ""},
        {"TOOLPATH_PATHNAME", "PATHNAME", ""},
        {"TOOLPATH_FILENAME", "TP_FILENAME", ""},
        {"TOOLPATH_DIR", "TP_DIR", ""},
        {"TOOLPATH_EXTENSION", "TP_EXT", ""},
        {"FILE_NAME", "FILE_NAME", ""},
        {"FILE_PATHNAME", "FILE_PATHNAME", ""},
        {"FILE_NOTES", "FILE_NOTES", "*"},
        {"TOOLPATH_NOTES", "TOOLPATH_NOTES", "*"},
        {"TOOL_NOTES", "TOOL_NOTES", "*"},
        {"TOOLS_USED", "TOOLS_USED", "*"},
        {"TOOLPATHS_OUTPUT", "TOOLPATHS_OUTPUT", "*"},
        {"TIME", "TIME", ""},
        {"DATE", "DATE", ""},
        {"POST_NAME", "POST_NAME", ""},
        {"UNITS", "UNITS", ""},
        {"ARC_START_X_POSITION", "ArcStartX", "[ArcStartX|A||1.3]"},
        {"ARC_START_Y_POSITION", "ArcStartY", "[ArcStartY|A||1.3]"},
        {"ARC_MID_X_POSITION", "ArcMidX", "[ArcMidX|A||1.3]"},
        {"ARC_MID_Y_POSITION", "ArcMidY", "[ArcMidY|A||1.3]"},
        {"ARC_MID_X_INC_POSITION", "ArcMidXI", "[ArcMidXI|A||1.3]"},
        {"ARC_MID_Y_INC_POSITION", "ArcMidYI", "[ArcMidYI|A||1.3]"},
        {"ARC_CENTRE_I_INC_POSITION", "I", "[I|A||1.3]"},
        {"ARC_CENTRE_J_INC_POSITION", "J", "[J|A||1.3]"},
        {"ARC_CENTRE_I_ABS_POSITION", "IA", "[IA|A||1.3]"},
        {"ARC_CENTRE_J_ABS_POSITION", "JA", "[JA|A||1.3]"},
        {"ARC_RADIUS", "Radius", "[Radius|A||1.3]"},
        {"ARC_ANGLE", "Angle", "[Angle|A||1.3]"},
        {"A_POSITION", "A", "[A|A||1.3]"},
        {"A_HOME_POSITION", "AH", "[AH|A||1.3]"},
    };
    for (size_t i = 0; i < registry.size(); ++i) {
        const mcPP_MasterVariable* v = registry[i];
        EXPECT_STREQ(v->GetLongName(), expected[i][0]) << i;
        EXPECT_STREQ(v->GetTemplateName(), expected[i][1]) << i;
        // The registry position is also the number by which GetVariable finds a variable. A new
        // entry in the middle would therefore shift the number of each one after it.
        EXPECT_EQ(v, pp->GetVariable(int(i)));
        const std::string format = expected[i][2];
        // The cast to the numeric class is valid only after this check, since text variables have
        // no format text.
        if (v->IsNumeric())
            EXPECT_EQ(static_cast<const mcPP_MasterNumericVariable*>(v)->GetFormatText(), format) << i;
        else
            EXPECT_EQ(const_cast<mcPP_MasterVariable*>(v)->IsMultiLine(), format == "*") << i;
    }
    // The definition sets no line ending, so this is the default, carriage return and line feed.
    EXPECT_EQ(pp->Text(PPV_LINE_ENDING)->GetLines().at(0), "\r\n");
    EXPECT_EQ(pp->Text(PPV_POST_NAME)->GetLines().at(0), "P");
    EXPECT_EQ(pp->Text(PPV_UNITS)->GetLines().at(0), "MM");
}

TEST_F(ConfigPP, TemplateLinesAreSplitIntoPieces)
{
    auto pp = Load("begin FEED_MOVE\n\"G01 [X] [Y]\"\n\"[65][x][13]\"\n");
    ASSERT_FALSE(pp->LoadFailed());
    mcPP_Paragraph* s = pp->GetSection(PPS_FEED_MOVE);
    ASSERT_EQ(s->GetLineCount(), 2);
    mcPP_Line* l = s->GetLine(0);
    // The line splits into "G01 ", X, a space, Y and the line ending, which is appended as a piece
    // of its own.
    ASSERT_EQ(l->GetPieceCount(), 5);
    EXPECT_EQ(static_cast<mcPP_ConstantVariable*>(l->GetPiece(0))->GetText(), "G01 ");
    // The pointers are compared, so a piece has to refer to the shared master variable and not to
    // a copy of it.
    EXPECT_EQ(static_cast<mcPP_InstanceVariable*>(l->GetPiece(1))->GetMaster(), pp->GetVariable(PPV_X_POSITION));
    EXPECT_EQ(static_cast<mcPP_ConstantVariable*>(l->GetPiece(2))->GetText(), " ");
    EXPECT_EQ(static_cast<mcPP_InstanceVariable*>(l->GetPiece(3))->GetMaster(), pp->GetVariable(PPV_Y_POSITION));
    EXPECT_EQ(static_cast<mcPP_ConstantVariable*>(l->GetPiece(4))->GetText(), "\r\n");
    mcPP_Line* c = s->GetLine(1);
    // Three bracketed pieces and the line ending make four. A number in brackets is a decimal
    // character code, so [65] is "A", and the lower-case [x] still finds the X position.
    ASSERT_EQ(c->GetPieceCount(), 4);
    EXPECT_EQ(static_cast<mcPP_CharVariable*>(c->GetPiece(0))->GetCode(), 65);
    EXPECT_EQ(static_cast<mcPP_InstanceVariable*>(c->GetPiece(1))->GetMaster(), pp->GetVariable(PPV_X_POSITION));
    EXPECT_EQ(static_cast<mcPP_CharVariable*>(c->GetPiece(2))->GetCode(), 13);
}

TEST_F(ConfigPP, AnExplicitLineEndingIsAppendedToLaterLines)
{
    auto pp = Load("LINE_ENDING = \"[13][10]\"\nbegin FEED_MOVE\n\"G1\"\n");
    ASSERT_FALSE(pp->LoadFailed());
    EXPECT_EQ(pp->Text(PPV_LINE_ENDING)->GetLines().at(0), "\r\n");
    mcPP_Line* l = pp->GetSection(PPS_FEED_MOVE)->GetLine(0);
    // The ending is written as two character codes and stays two pieces, so "G1" makes three in
    // all. The default ending is a single constant piece.
    ASSERT_EQ(l->GetPieceCount(), 3);
    EXPECT_EQ(static_cast<mcPP_CharVariable*>(l->GetPiece(1))->GetCode(), 13);
    EXPECT_EQ(static_cast<mcPP_CharVariable*>(l->GetPiece(2))->GetCode(), 10);
}

TEST_F(ConfigPP, ASecondSectionOfTheSameNameReplacesTheFirst)
{
    // No end line is needed: the next begin closes the section before it. The keyword and the
    // section name are matched without regard to case, so the second one replaces "a" and "b"
    // instead of adding to them.
    auto pp = Load("begin FEED_MOVE\n\"a\"\n\"b\"\nBEGIN feed_move\n\"c\"\n");
    ASSERT_FALSE(pp->LoadFailed());
    ASSERT_EQ(pp->GetSection(PPS_FEED_MOVE)->GetLineCount(), 1);
    std::string out;
    pp->GetSection(PPS_FEED_MOVE)->GetLine(0)->WriteToString(out, false, 0);
    EXPECT_EQ(out, "c\r\n");
}

TEST_F(ConfigPP, SubstitutionsReachTheTextVariablesOnly)
{
    // The text is read in pairs: "a" becomes "_" and "b" becomes "c".
    auto pp = Load("SUBSTITUTE = \"a_bc\"\nbegin FEED_MOVE\n\"G1\"\n");
    ASSERT_FALSE(pp->LoadFailed());
    // The rule text itself is not substituted; otherwise "a_bc" would have turned into "__cc".
    EXPECT_EQ(pp->Text(PPV_SUBSTITUTE)->GetLines().at(0), "a_bc");
    for (int v : {PPV_TOOL_NAME, PPV_FILE_NOTES, PPV_DATE, PPV_UNITS, PPV_POST_NAME}) {
        pp->Text(v)->SetText("abc");
        // Each character is replaced once: "a" gives "_", "b" gives "c", and the original "c" has
        // no rule and stays.
        EXPECT_EQ(pp->Text(v)->GetLines().at(0), "_cc") << v;
    }
    // The line ending is a text variable too, but it has to reach the output unchanged.
    pp->Text(PPV_LINE_ENDING)->SetText("abc");
    EXPECT_EQ(pp->Text(PPV_LINE_ENDING)->GetLines().at(0), "abc");
}

TEST_F(ConfigPP, AWrapAxisTextBecomesThePrefixAndItsMinusNegates)
{
    auto pp = Load("ROTARY_WRAP_Y = \"+B\"\nbegin FEED_MOVE\n\"G1\"\n");
    ASSERT_FALSE(pp->LoadFailed());
    // The plus sign is dropped from the prefix and the scale stays at 1.
    EXPECT_STREQ(pp->Numeric(PPV_Y_POSITION)->GetPrefix(), "B");
    EXPECT_EQ(pp->Numeric(PPV_Y_POSITION)->GetScale(), 1.0);
    auto minus = Load("ROTARY_WRAP_X = \"-A\"\nbegin FEED_MOVE\n\"G1\"\n");
    ASSERT_FALSE(minus->LoadFailed());
    EXPECT_STREQ(minus->Numeric(PPV_X_POSITION)->GetPrefix(), "A");
    minus->Numeric(PPV_X_POSITION)->SetValue(12.5);
    // The prefix "A" stands where "X" would be, the scale of -1 turns 12.5 into -12.5, and the 1.3
    // format writes three decimals.
    EXPECT_STREQ(minus->Numeric(PPV_X_POSITION)->PeekStringValue(), "A-12.500");
    // The home position on the same axis is negated as well, so both use the same direction.
    EXPECT_EQ(minus->Numeric(PPV_X_HOME_POSITION)->GetScale(), -1.0);
}

TEST_F(ConfigPP, CompositeMessagesOfAnyLengthAreBuiltWhole)
{
    // A reference of 3000 characters is the title of its message; the line text is replaced beyond 256.
    const std::string name(3000, 'Q');
    auto pp = Load("begin FEED_MOVE\n\"[" + name + "]\"\n");
    ASSERT_TRUE(pp->LoadFailed());
    ASSERT_EQ(m_sink.messages.size(), 1u);
    const QString expected = QString::fromStdString(name) +
                             QStringLiteral("\nUnknown variable name\nOn line 5 of file\n") + pp->GetPath() +
                             QStringLiteral("\nText on line is too long - is file in correct format?");
    EXPECT_EQ(m_sink.messages[0].text, expected);

    // A format error text is short; a deep folder makes the path long.
    QString deep = m_dir.path();
    // Each round adds 26 or 27 characters, 530 in all, while each folder name stays short enough
    // for the file system.
    for (int i = 0; i < 20; ++i)
        deep += QStringLiteral("/folder_with_a_long_name_%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/d.pp");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("POST_NAME = \"P\"\nUNITS = feet\n");
    // f stays in scope while the parser reads the file, so it is closed by hand to write out the
    // buffered bytes.
    f.close();
    // The first load left its message in the sink, and the count below has to cover the second
    // load alone.
    m_sink.messages.clear();
    mcConfigPostProcessor longPath(path, nullptr);
    EXPECT_TRUE(longPath.LoadFailed());
    ASSERT_EQ(m_sink.messages.size(), 1u);
    EXPECT_EQ(m_sink.messages[0].text, QStringLiteral("UNITS\nUnits must be either MM or INCHES\nOn line 2 of file\n") +
                                           path + QStringLiteral("\nUNITS = feet"));
}

TEST_F(ConfigPP, AMissingFileIsReported)
{
    const QString path = m_dir.filePath(QStringLiteral("none.pp"));
    mcConfigPostProcessor pp(path, nullptr);
    EXPECT_TRUE(pp.LoadFailed());
    ASSERT_EQ(m_sink.messages.size(), 1u);
    // Nothing was read, so the line number is 0 and the line text is empty, which leaves the
    // message ending in a newline.
    EXPECT_EQ(m_sink.messages[0].text,
              QStringLiteral("Configurable PP\nFailed to open file\nOn line 0 of file\n") + path + u'\n');
}

TEST_F(ConfigPP, ScriptAfterPathsStayInTheDefinitionsFolder)
{
    auto ok = Load("RUN_SCRIPT_AFTER = \"after.lua\"\nbegin FEED_MOVE\n\"G1\"\n");
    // A bare file name is resolved against the folder of the definition, which is where Def
    // writes.
    EXPECT_EQ(ok->GetRunScriptAfterPath(), m_dir.filePath(QStringLiteral("after.lua")));
    auto up = Load("RUN_SCRIPT_AFTER = \"../evil.lua\"\nbegin FEED_MOVE\n\"G1\"\n");
    // A path that climbs out of the folder gives an empty result, and so does an absolute one
    // below.
    EXPECT_TRUE(up->GetRunScriptAfterPath().isEmpty());
    auto absolute = Load("RUN_SCRIPT_AFTER = \"/tmp/evil.lua\"\nbegin FEED_MOVE\n\"G1\"\n");
    EXPECT_TRUE(absolute->GetRunScriptAfterPath().isEmpty());
}

} // namespace
