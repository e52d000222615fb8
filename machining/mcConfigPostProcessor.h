#pragma once
// The configurable post-processor: reads a post-processor definition (a ".pp" text file of statements, VAR
// formats, an optional Lua SCRIPT section and template sections) and writes the moves of toolpaths as a machine
// file by expanding the sections' template lines with the master variables (mcPP_MasterVariable.h).
//
// Only one exists at a time: its master variables are the process-wide registry's and it is the process-wide
// current post-processor while it lives, so that scripts can read the variables and write lines.
//
// Machine files are written in binary (line endings exactly as the template gives them) into a temporary file
// beside the target, which is renamed over the target only when the file is complete and every write succeeded:
// a failed or abandoned run leaves an existing file as it was.

#include "machining/mcPP_Line.h"
#include "machining/mcPP_MasterVariable.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathOutputHeader.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class luaScriptEngine;
class luaScriptSection;
class utLineReader;
class utParameterList;

// The sections of a definition, in the order the definition keeps them.
enum mcPPSection : int
{
    PPS_HEADER = 0,
    PPS_FOOTER,
    PPS_TOOLCHANGE,
    PPS_NEW_SEGMENT,
    PPS_ROTARY_A_INDEX,
    PPS_INITIAL_RAPID_MOVE,
    PPS_FIRST_RAPID_MOVE,
    PPS_RAPID_MOVE,
    PPS_FIRST_PLUNGE_MOVE,
    PPS_PLUNGE_MOVE,
    PPS_FIRST_FEED_MOVE,
    PPS_FEED_MOVE,
    PPS_RETRACT_MOVE,
    PPS_FEED_RATE_CHANGE,
    PPS_FIRST_CW_ARC_MOVE,
    PPS_CW_ARC_MOVE,
    PPS_FIRST_CCW_ARC_MOVE,
    PPS_CCW_ARC_MOVE,
    PPS_COUNT
};

// The master variables, in creation order.
enum mcPPVariable : int
{
    PPV_LINE_ENDING = 0,
    PPV_SUBSTITUTE,
    PPV_SPINDLE_SPEED,
    PPV_PLUNGE_RATE,
    PPV_FEED_RATE,
    PPV_CUT_RATE,
    PPV_LINE_NUMBER,
    PPV_X_POSITION,
    PPV_Y_POSITION,
    PPV_Z_POSITION,
    PPV_X_HOME_POSITION,
    PPV_Y_HOME_POSITION,
    PPV_Z_HOME_POSITION,
    PPV_SAFE_Z_HEIGHT,
    PPV_X_MIN,
    PPV_Y_MIN,
    PPV_Z_MIN,
    PPV_X_MAX,
    PPV_Y_MAX,
    PPV_Z_MAX,
    PPV_X_LENGTH,
    PPV_Y_LENGTH,
    PPV_Z_LENGTH,
    PPV_WRAP_DIAMETER,
    PPV_Z_ORIGIN,
    PPV_XY_ORIGIN,
    PPV_X_ORIGIN_POS,
    PPV_Y_ORIGIN_POS,
    PPV_TOOL_NUMBER,
    PPV_PREVIOUS_TOOL_NUMBER,
    PPV_TOOL_NAME,
    PPV_TOOLPATH_NAME,
    PPV_TOOLPATH_PATHNAME,
    PPV_TOOLPATH_FILENAME,
    PPV_TOOLPATH_DIR,
    PPV_TOOLPATH_EXTENSION,
    PPV_FILE_NAME,
    PPV_FILE_PATHNAME,
    PPV_FILE_NOTES,
    PPV_TOOLPATH_NOTES,
    PPV_TOOL_NOTES,
    PPV_TOOLS_USED,
    PPV_TOOLPATHS_OUTPUT,
    PPV_TIME,
    PPV_DATE,
    PPV_POST_NAME,
    PPV_UNITS,
    PPV_ARC_START_X_POSITION,
    PPV_ARC_START_Y_POSITION,
    PPV_ARC_MID_X_POSITION,
    PPV_ARC_MID_Y_POSITION,
    PPV_ARC_MID_X_INC_POSITION,
    PPV_ARC_MID_Y_INC_POSITION,
    PPV_ARC_CENTRE_I_INC_POSITION,
    PPV_ARC_CENTRE_J_INC_POSITION,
    PPV_ARC_CENTRE_I_ABS_POSITION,
    PPV_ARC_CENTRE_J_ABS_POSITION,
    PPV_ARC_RADIUS,
    PPV_ARC_ANGLE,
    PPV_A_POSITION,
    PPV_A_HOME_POSITION,
    PPV_COUNT
};
static_assert(PPV_COUNT == 61);

// The move kinds of the output state beyond mcMoveKind.
enum mcPPStateKind : int
{
    PPK_FILE_OPENED = 7,
    PPK_TOOL_CHANGED = 8,
    PPK_TOOLPATH_BEGUN = 9,
};

class mcConfigPostProcessor : public mcToolpathOutput
{
    FW_DECLARE_DYNAMIC(mcConfigPostProcessor)

public:
    // The names of the sections and master variables, indexed by mcPPSection and mcPPVariable.
    static const char* SectionName(int section);
    static const char* VariableLongName(int variable);
    static const char* VariableTemplateName(int variable);
    // The format a numeric variable is created with ("[X|A||1.3]"); empty for a text variable.
    static std::string VariableDefaultFormat(int variable);

    // Creates the master variables, makes itself the current post-processor and reads the definition; then, when
    // reading succeeded, hands the substitution pairs to the text variables and runs the SCRIPT section once
    // through the engine (when there is one).
    mcConfigPostProcessor(const QString& path, luaScriptEngine* engine);
    ~mcConfigPostProcessor() override;
    mcConfigPostProcessor(const mcConfigPostProcessor&) = delete;
    mcConfigPostProcessor& operator=(const mcConfigPostProcessor&) = delete;

    // Set by the constructor when the definition could not be used; the reason has been shown.
    bool LoadFailed() const { return m_loadFailed; }
    // Every message shown while reading (composite texts), in order.
    const QStringList& GetMessages() const { return m_messages; }

    // The reading loop; false after showing the error.
    bool ReadDefinition(const QString& path);

    // mcToolpathOutput.
    bool SupportsFeature(int code) const override;
    bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath* toolpath, utParameterList* list) override;
    bool OutputIndexFile(const mcToolpathOutputHeader* header) override;
    bool OutputMove(const mcOutputMove& move, bool force) override;
    bool EndOutput() override;
    // DIRECT_OUTPUT and RUN_EXE_AFTER as UTF-8 (null when not given) and as wide texts.
    const char* GetDirectOutputText() const override;
    virtual const char* GetRunExeAfterText() const;
    const QString& DirectOutputText() const { return m_directOutput; }
    const QString& RunExeAfterText() const { return m_runExeAfter; }

    // Writes a text and, when asked, the LINE_ENDING value to the open file (scripts' "OutputLine"); the bytes
    // written, 0 without text or open file or when the write fails.
    int OutputLine(const char* text, bool withLineEnding);
    // Writes the lines of a section; false when a script line cannot run (no engine, or the script failed).
    bool WriteSection(mcPP_Paragraph* section);
    // Writes the pending lines to the file and empties them (a failed write marks the output failed).
    void WritePending();
    // Sets the variables (and the "pp" entries of the parameter list) from a header.
    bool SetScriptVariables(const mcToolpathOutputHeader* header, bool firstOfFile, const char* path);
    // Tape splitting at a move: ends the file, opens the next and brings the tool back to the previous point.
    bool SplitFile(const mcOutputMove& move, double previousX, double previousY, double previousZ);
    // The split file's path: the output file's folder, "/" and the name format filled with its base name and
    // (number + first index); false when the format cannot be filled or gives no plain file name.
    bool MakeSplitFileName(const char* outputPath, int number, std::string& result) const;
    int MapSpindleSpeed(int speed) const;

    // The definition.
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetFileExtension() const { return m_fileExtension; }
    const QString& GetPath() const { return m_path; }
    bool IsOutputInMMDefinition() const { return m_outputInMM; }
    int GetLineNumberStart() const { return m_lineNumberStart; }
    int GetLineNumberIncrement() const { return m_lineNumberIncrement; }
    int GetLineNumberMaximum() const { return m_lineNumberMaximum; }
    const std::string& GetLineEndingTemplate() const { return m_lineEndingTemplate; }
    const std::optional<std::string>& GetSubstitution() const { return m_substitution; }
    mcPP_Paragraph* GetSection(int section) const;
    bool HasSection(int section) const { return GetSection(section) != nullptr; }
    int GetWrapAxis() const { return m_wrapAxis; }
    const std::optional<std::string>& GetWrapAxisText() const { return m_wrapAxisText; }
    bool IsRapidPlungeToStartZ() const { return m_rapidPlungeToStartZ; }
    int GetTapeMaxLines() const { return m_tapeMaxLines; }
    int GetTapeLineTolerance() const { return m_tapeLineTolerance; }
    const std::string& GetTapeNameFormat() const { return m_tapeNameFormat; }
    int GetTapeFirstIndex() const { return m_tapeFirstIndex; }
    bool GetTapeIndexFirstFile() const { return m_tapeIndexFirstFile; }
    bool IsSpindleSpeedRangeUsed() const { return m_spindleRangeUsed; }
    const std::optional<std::string>& GetRunScriptAfter() const { return m_runScriptAfter; }
    // The RUN_SCRIPT_AFTER script as a path in the definition's folder; empty when none is given or when the
    // name would lead out of that folder (an absolute name or ".." parts).
    QString GetRunScriptAfterPath() const;
    const luaScriptSection* GetScriptSection() const { return m_script.get(); }
    luaScriptEngine* GetScriptEngine() const { return m_engine; }

    // The master variables of this post-processor.
    mcPP_MasterVariable* GetVariable(int variable) const { return m_vars[size_t(variable)].get(); }
    mcPP_MasterNumericVariable* Numeric(int variable) const
    {
        return static_cast<mcPP_MasterNumericVariable*>(m_vars[size_t(variable)].get());
    }
    mcPP_MasterStringVariable* Text(int variable) const
    {
        return static_cast<mcPP_MasterStringVariable*>(m_vars[size_t(variable)].get());
    }
    // A master variable by template name (or by long name), without regard to case, first in creation order.
    mcPP_MasterVariable* FindVariable(const char* name, bool byLongName) const;

    // Parses a template line text (line ending already appended when wanted); null after showing the error.
    mcPP_Line* ParseTemplateLine(const std::string& text);

    // The output state.
    int GetLinesWritten() const { return m_linesWritten; }
    int GetFilesAfterFirst() const { return m_filesAfterFirst; }
    int GetToolpathsBegun() const { return m_toolpathsBegun; }
    bool IsFileOpen() const { return m_file != nullptr; }
    // The paths of the machine files completed by this output, in order.
    const std::vector<std::string>& GetWrittenFiles() const { return m_writtenFiles; }

    // The clock of DATE and TIME (the current local time when not set).
    void SetFixedTime(const std::tm& local) { m_fixedTime = local; }

    // "%A, %B %d, %Y" and "%I:%M %p" of a local time in the C locale.
    static std::string FormatDate(const std::tm& t);
    static std::string FormatTime(const std::tm& t);

private:
    // Reading.
    void ReportError(const char* title, const std::string& message);
    bool CheckEquals(int equalsIndex, const char* title);
    bool CheckCount(int count, const char* title);
    bool HandleStatement(bool& pendingBegin);
    bool ReadSection(bool& pendingBegin);
    bool ReadScript();
    bool ReadYesNo(const char* keyword, const char* message, bool& value);
    bool ReadLineNumber(const char* keyword, int& value);
    bool ReadWrap(int axis, const char* keyword, const char* aloneMessage);
    std::string ExpandTemplateText(const std::string& text, bool* ok);
    void ApplyWrapText();
    void CreateVariables();

    // Output.
    bool OpenFile(const mcToolpathOutputHeader* header, const std::string& path);
    bool CloseFile(bool commit);
    double ToOutputLength(double jobValue, bool jobInMM) const;
    bool WriteMoveSection(int kind, bool& written);
    // Writes the section of the move and marks the move written.
    bool WriteChosenSection(int section, bool& written);
    bool WriteRapidRule(bool& written);
    bool WriteFeedRule(bool& written);
    bool IsPositionChanged();
    bool SetFeedRate(int kind, bool& feedChangeWritten);
    void SetPositionVariables(double x, double y, double z, bool jobInMM);
    void SetText(int variable, const char* text);
    void SetText(int variable, const std::string& text) { SetText(variable, text.c_str()); }
    void ShowPlain(const char* text);

    // Definition settings.
    QString m_path;
    std::string m_pathUtf8;
    std::string m_description = "No Description!";
    std::string m_fileExtension = "No Extension!";
    bool m_unitsGiven = false;
    bool m_postNameGiven = false;
    bool m_extensionGiven = false;
    int m_lineNumberStart = 10;
    int m_lineNumberIncrement = 1;
    int m_lineNumberMaximum = 999999;
    std::string m_lineEndingTemplate = "\r\n";
    std::optional<std::string> m_substitution;
    std::array<std::unique_ptr<mcPP_Paragraph>, PPS_COUNT> m_sections;
    bool m_printDirect = false;
    bool m_rotarySupport = false;
    int m_wrapAxis = 0;
    std::optional<std::string> m_wrapAxisText;
    bool m_rapidPlungeToStartZ = true;
    int m_tapeMaxLines = 0;
    int m_tapeLineTolerance = 0;
    std::string m_tapeNameFormat = "%s-%d";
    int m_tapeFirstIndex = 1;
    bool m_tapeIndexFirstFile = false;
    bool m_spindleRangeUsed = false;
    int m_spindleOutMin = 0;
    int m_spindleOutMax = 100000;
    int m_spindleRpmMin = 0;
    int m_spindleRpmMax = 100000;
    QString m_directOutput;
    std::string m_directOutputUtf8;
    QString m_runExeAfter;
    std::string m_runExeAfterUtf8;
    std::optional<std::string> m_runScriptAfter;
    std::unique_ptr<luaScriptSection> m_script;
    luaScriptEngine* m_engine = nullptr; // not owned
    bool m_loadFailed = false;
    QStringList m_messages;
    utLineReader* m_reader = nullptr; // while reading

    std::array<std::unique_ptr<mcPP_MasterVariable>, PPV_COUNT> m_vars;

    // Output state.
    FILE* m_file = nullptr;
    std::string m_targetPath; // the machine file being written
    std::string m_tempPath;   // the temporary file it is written into
    bool m_writeFailed = false;
    std::vector<std::string> m_writtenFiles;
    utParameterList* m_list = nullptr; // not owned
    int m_linesWritten = 0;
    // The template lines written since the last write to the file: the pieces of each line appended here, the
    // file written once this holds kOutputChunk bytes, and before any other write or the close.
    mcPP_TextBuffer m_pending;
    static constexpr size_t kOutputChunk = size_t(1) << 16;
    int m_movesHandled = 0;
    int m_currentKind = PPK_TOOLPATH_BEGUN;
    int m_previousKind = PPK_FILE_OPENED;
    // The text of an axis at the last move, and the text serial of its variable then (none after Forget).
    struct LastText
    {
        std::string text;
        uint64_t serial = kNoSerial;
        static constexpr uint64_t kNoSerial = ~uint64_t(0);

        void Forget()
        {
            text.clear();
            serial = kNoSerial;
        }
        // Whether the variable's text differs from the kept one.
        bool Differs(mcPP_MasterNumericVariable* v)
        {
            const std::string_view now = v->PeekText(nullptr);
            return v->GetTextSerial() != serial && !SameText(text, now);
        }
        // a == b, without a library call for the texts of 8 to 16 characters that coordinates have.
        static bool SameText(std::string_view a, std::string_view b)
        {
            const size_t n = a.size();
            if (n != b.size())
                return false;
            if (n < 8 || n > 16)
                return a == b;
            uint64_t a0, a1, b0, b1;
            std::memcpy(&a0, a.data(), 8);
            std::memcpy(&a1, a.data() + n - 8, 8);
            std::memcpy(&b0, b.data(), 8);
            std::memcpy(&b1, b.data() + n - 8, 8);
            return a0 == b0 && a1 == b1;
        }
        void Keep(mcPP_MasterNumericVariable* v)
        {
            const std::string_view now = v->PeekText(nullptr);
            if (v->GetTextSerial() != serial) {
                text = now;
                serial = v->GetTextSerial();
            }
        }
    };
    LastText m_lastX, m_lastY, m_lastZ, m_lastA;
    double m_wrapCircumference = 0.0;
    double m_wrapZOffset = 0.0;
    int m_toolpathsBegun = 0;
    int m_filesAfterFirst = 0;
    bool m_splitting = true; // tape splitting switched on (off while a split runs)
    // The end of the last move handled, in job units (the previous position of a split).
    double m_prevJobX = 0.0, m_prevJobY = 0.0, m_prevJobZ = 0.0;
    std::optional<std::tm> m_fixedTime;
};
