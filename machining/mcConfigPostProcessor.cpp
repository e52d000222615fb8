/*
 * Turns a text definition of a machine dialect into section templates, then uses them to write a
 * job's moves as a machine file. Loading parses statements into settings, master variables and one
 * paragraph per section. For a job, BeginOutput opens a temporary file, OutputIndexFile starts a
 * further toolpath in it, OutputMove sets the variables and picks a section, and EndOutput writes
 * the footer and renames the file into place. Sections and code meet in the master variables, so
 * values have to be set before a section is written. Long jobs can be split over several numbered
 * files.
 */
#include "machining/mcConfigPostProcessor.h"

#include "machining/mcMaterialBlock.h"
#include "scripting/luaScriptEngine.h"
#include "scripting/luaScriptSection.h"
#include "util/utLineReader.h"
#include "util/utMessageBox.h"
#include "util/utNumberScan.h"
#include "util/utParameterList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FW_IMPLEMENT_DYNAMIC(mcConfigPostProcessor, mcToolpathOutput)

namespace {

// Indexed by the PPS section number, so the order has to follow that enum. ReadSection compares
// against each entry, and a name left out would leave a null pointer that the comparison cannot
// take.
const char* const kSectionNames[PPS_COUNT] = {"HEADER",
                                              "FOOTER",
                                              "TOOLCHANGE",
                                              "NEW_SEGMENT",
                                              "ROTARY_A_INDEX",
                                              "INITIAL_RAPID_MOVE",
                                              "FIRST_RAPID_MOVE",
                                              "RAPID_MOVE",
                                              "FIRST_PLUNGE_MOVE",
                                              "PLUNGE_MOVE",
                                              "FIRST_FEED_MOVE",
                                              "FEED_MOVE",
                                              "RETRACT_MOVE",
                                              "FEED_RATE_CHANGE",
                                              "FIRST_CW_ARC_MOVE",
                                              "CW_ARC_MOVE",
                                              "FIRST_CCW_ARC_MOVE",
                                              "CCW_ARC_MOVE"};

// How a master variable is created: long name, template name, kind and (numeric) number format.
enum VarKind
{
    NUM,
    TEXT,
    LINES
};
// One row of the variable table. The long name is what a VAR statement uses, the template name is
// what stands between square brackets in a section line, and the number format stays null for the
// two text kinds.
struct VarSpec
{
    const char* longName;
    const char* templateName;
    VarKind kind;
    const char* number; // "1.3" or "1.0" for numeric variables
};

// Indexed by the PPV variable number. Other code also counts through neighbours: the X, Y, Z
// triples of minimum, maximum and length are reached as the X entry plus 0 to 2, and the arc
// variables are walked as one range from the start X to the angle. A new entry must not be put
// inside these runs.
const VarSpec kVariables[PPV_COUNT] = {
    {"LINE_ENDING", "LINE_ENDING", TEXT, nullptr},
    {"SUBSTITUTE", "SUBSTITUTE", TEXT, nullptr},
    {"SPINDLE_SPEED", "S", NUM, "1.0"},
    {"PLUNGE_RATE", "FP", NUM, "1.0"},
    {"FEED_RATE", "F", NUM, "1.0"},
    {"CUT_RATE", "FC", NUM, "1.0"},
    {"LINE_NUMBER", "N", NUM, "1.0"},
    {"X_POSITION", "X", NUM, "1.3"},
    {"Y_POSITION", "Y", NUM, "1.3"},
    {"Z_POSITION", "Z", NUM, "1.3"},
    {"X_HOME_POSITION", "XH", NUM, "1.3"},
    {"Y_HOME_POSITION", "YH", NUM, "1.3"},
    {"Z_HOME_POSITION", "ZH", NUM, "1.3"},
    {"SAFE_Z_HEIGHT", "SAFEZ", NUM, "1.3"},
    {"X_MIN", "XMIN", NUM, "1.3"},
    {"Y_MIN", "YMIN", NUM, "1.3"},
    {"Z_MIN", "ZMIN", NUM, "1.3"},
    {"X_MAX", "XMAX", NUM, "1.3"},
    {"Y_MAX", "YMAX", NUM, "1.3"},
    {"Z_MAX", "ZMAX", NUM, "1.3"},
    {"X_LENGTH", "XLENGTH", NUM, "1.3"},
    {"Y_LENGTH", "YLENGTH", NUM, "1.3"},
    {"Z_LENGTH", "ZLENGTH", NUM, "1.3"},
    {"WRAP_DIAMETER", "WRAP_DIA", NUM, "1.3"},
    {"Z_ORIGIN", "Z_ORIGIN", TEXT, nullptr},
    {"XY_ORIGIN", "XY_ORIGIN", TEXT, nullptr},
    {"X_ORIGIN_POS", "X_ORIGIN_POS", NUM, "1.3"},
    {"Y_ORIGIN_POS", "Y_ORIGIN_POS", NUM, "1.3"},
    {"TOOL_NUMBER", "T", NUM, "1.0"},
    {"PREVIOUS_TOOL_NUMBER", "TP", NUM, "1.0"},
    {"TOOL_NAME", "TOOLNAME", TEXT, nullptr},
    {"TOOLPATH_NAME", "TOOLPATH_NAME", TEXT, nullptr},
    {"TOOLPATH_PATHNAME", "PATHNAME", TEXT, nullptr},
    {"TOOLPATH_FILENAME", "TP_FILENAME", TEXT, nullptr},
    {"TOOLPATH_DIR", "TP_DIR", TEXT, nullptr},
    {"TOOLPATH_EXTENSION", "TP_EXT", TEXT, nullptr},
    {"FILE_NAME", "FILE_NAME", TEXT, nullptr},
    {"FILE_PATHNAME", "FILE_PATHNAME", TEXT, nullptr},
    {"FILE_NOTES", "FILE_NOTES", LINES, nullptr},
    {"TOOLPATH_NOTES", "TOOLPATH_NOTES", LINES, nullptr},
    {"TOOL_NOTES", "TOOL_NOTES", LINES, nullptr},
    {"TOOLS_USED", "TOOLS_USED", LINES, nullptr},
    {"TOOLPATHS_OUTPUT", "TOOLPATHS_OUTPUT", LINES, nullptr},
    {"TIME", "TIME", TEXT, nullptr},
    {"DATE", "DATE", TEXT, nullptr},
    {"POST_NAME", "POST_NAME", TEXT, nullptr},
    {"UNITS", "UNITS", TEXT, nullptr},
    {"ARC_START_X_POSITION", "ArcStartX", NUM, "1.3"},
    {"ARC_START_Y_POSITION", "ArcStartY", NUM, "1.3"},
    {"ARC_MID_X_POSITION", "ArcMidX", NUM, "1.3"},
    {"ARC_MID_Y_POSITION", "ArcMidY", NUM, "1.3"},
    {"ARC_MID_X_INC_POSITION", "ArcMidXI", NUM, "1.3"},
    {"ARC_MID_Y_INC_POSITION", "ArcMidYI", NUM, "1.3"},
    {"ARC_CENTRE_I_INC_POSITION", "I", NUM, "1.3"},
    {"ARC_CENTRE_J_INC_POSITION", "J", NUM, "1.3"},
    {"ARC_CENTRE_I_ABS_POSITION", "IA", NUM, "1.3"},
    {"ARC_CENTRE_J_ABS_POSITION", "JA", NUM, "1.3"},
    {"ARC_RADIUS", "Radius", NUM, "1.3"},
    {"ARC_ANGLE", "Angle", NUM, "1.3"},
    {"A_POSITION", "A", NUM, "1.3"},
    {"A_HOME_POSITION", "AH", NUM, "1.3"},
};

// The 19 text variables that take the SUBSTITUTE pairs.
const int kSubstitutedVariables[] = {PPV_Z_ORIGIN,
                                     PPV_XY_ORIGIN,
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
                                     PPV_UNITS};
static_assert(sizeof kSubstitutedVariables / sizeof kSubstitutedVariables[0] == 19);

// ReportError replaces a message or source line longer than these limits by a fixed sentence, so a
// file that is not text at all cannot fill the message box. A line ending that is too long is cut
// to its limit instead.
constexpr int kMaxMessageLength = 1000;
constexpr int kMaxLineTextLength = 256;
constexpr size_t kMaxLineEndingLength = 99;

// Folds the letters a to z alone and compares other bytes exactly, so the result does not depend
// on the locale and UTF-8 text is left as it is.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// atoi of the C library: white space, a sign, digits; anything else ends the number (clamped to int).
int AtoI(const char* text)
{
    // Zero stands both for a real zero and for text without a number, so callers have to check the
    // range. A character constant, for example, is refused below 1, which also catches text that
    // could not be read.
    long v = 0;
    if (!text || !utScanLong(std::string_view(text), v))
        return 0;
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// The cases go by the numeric status of the line reader. If the codes are renumbered there, this
// list has to follow, or users get the wrong reason for a refused file.
const char* ReaderStatusText(int status)
{
    switch (status) {
    case 0:
        return "No Error!";
    case 1:
        return "Invalid filename";
    case 2:
        return "Failed to open file";
    case 3:
        return "End Of File";
    case 4:
        return "No closing quote found on line";
    case 5:
        return "No closing bracket found on line";
    case 6:
        return "Too many tokens on line";
    default:
        return "Unknown parsing error";
    }
}

// Parts of a path: folder (without the final "/"), base name (without extension) and extension (with the point).
void SplitPath(const std::string& path, std::string& folder, std::string& base, std::string& ext)
{
    // For "/out/part.v2.nc" the last slash gives the folder "/out", and the last point gives the
    // base "part.v2" and the extension ".nc". A path without a slash has an empty folder, which
    // callers treat as the current one.
    const size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A point at the very start belongs to the name: ".nc" is a base name with no extension, not
    // an empty base.
    if (dot == std::string::npos || dot == 0) {
        base = name;
        ext.clear();
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot);
    }
}

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Builds the numbered keys of the parameter list: "ppToolpathName_" and 2 give "ppToolpathName_2".
QString Num(const char* key, int n)
{
    return QString::fromLatin1(key) + QString::number(n);
}

} // namespace

// A number outside the range gives null, as in the two name functions after it, so callers can
// count up until the null.
const char* mcConfigPostProcessor::SectionName(int section)
{
    return section >= 0 && section < PPS_COUNT ? kSectionNames[section] : nullptr;
}

const char* mcConfigPostProcessor::VariableLongName(int variable)
{
    return variable >= 0 && variable < PPV_COUNT ? kVariables[variable].longName : nullptr;
}

const char* mcConfigPostProcessor::VariableTemplateName(int variable)
{
    return variable >= 0 && variable < PPV_COUNT ? kVariables[variable].templateName : nullptr;
}

// Builds the format in the same notation a VAR statement supplies: X_POSITION gives "[X|A||1.3]"
// and SPINDLE_SPEED gives "[S|A||1.0]". Text variables and numbers out of range have no format and
// give an empty string.
std::string mcConfigPostProcessor::VariableDefaultFormat(int variable)
{
    if (variable < 0 || variable >= PPV_COUNT || kVariables[variable].kind != NUM)
        return std::string();
    return std::string("[") + kVariables[variable].templateName + "|A||" + kVariables[variable].number + "]";
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

mcConfigPostProcessor::mcConfigPostProcessor(const QString& path, luaScriptEngine* engine) : m_engine(engine)
{
    // The variables have to exist before the definition is read, because template lines are
    // resolved to them by name while they are parsed and some statements set their text at once.
    CreateVariables();
    mcPP_SetCurrentPostProcessor(this);
    SetText(PPV_LINE_ENDING, m_lineEndingTemplate);

    // A failed load is remembered in the flag rather than thrown, so the object exists afterwards
    // and its owner has to look at the flag before using it.
    m_loadFailed = !ReadDefinition(path);
    if (m_loadFailed)
        return;
    const char* pairs = m_substitution ? m_substitution->c_str() : nullptr;
    // The pairs are handed over after the whole file has been read, so the SUBSTITUTE statement
    // may stand anywhere in it. Without that statement the variables get a null pointer.
    for (int v : kSubstitutedVariables)
        Text(v)->SetSubstitutions(pairs);
    // The script section runs once, after the settings and variables are in place, and an error in
    // it fails the load. Without an engine the section is kept but not run, and that alone does
    // not count as a failure.
    if (m_script && m_engine && !m_script->Run(m_engine))
        m_loadFailed = true;
}

mcConfigPostProcessor::~mcConfigPostProcessor()
{
    // A file still open here was not ended properly. Closing it without commit deletes the
    // temporary file and leaves an earlier machine file of the same name untouched.
    CloseFile(false);
    // The sections go first because their lines contain instance variables built on the master
    // variables, which are released further down.
    m_sections = {};
    m_script.reset();
    for (auto& v : m_vars)
        v.reset();
    // The registry is global. It is cleared only while this object is still the current one, so
    // destroying an older post-processor does not remove the variables of a newer one.
    if (mcPP_GetCurrentPostProcessor() == this) {
        mcPP_ClearMasterVariables();
        mcPP_SetCurrentPostProcessor(nullptr);
    }
}

void mcConfigPostProcessor::CreateVariables()
{
    // The registry holds the variables of the one post-processor that exists now.
    mcPP_ClearMasterVariables();
    // Each slot is filled, numeric variables with their default format and text variables with a
    // flag that tells the multi-line kind. FindVariable, Numeric and Text count on there being no
    // empty slot.
    for (int i = 0; i < PPV_COUNT; ++i) {
        const VarSpec& s = kVariables[i];
        if (s.kind == NUM) {
            const std::string format = VariableDefaultFormat(i);
            m_vars[size_t(i)] = std::make_unique<mcPP_MasterNumericVariable>(s.longName, format.c_str());
        } else {
            m_vars[size_t(i)] =
                std::make_unique<mcPP_MasterStringVariable>(s.longName, s.templateName, s.kind == LINES);
        }
    }
}

// A linear search without regard to case, by long name for VAR statements and by template name for
// references in section lines. The pointer still belongs to this object; null means no name was
// given or none matched.
mcPP_MasterVariable* mcConfigPostProcessor::FindVariable(const char* name, bool byLongName) const
{
    if (!name)
        return nullptr;
    for (const auto& v : m_vars)
        if (EqualNoCase(byLongName ? v->GetLongName() : v->GetTemplateName(), name))
            return v.get();
    return nullptr;
}

// Null means the definition has no such section or the number is out of range. WriteSection fails
// on null, so callers ask HasSection first where a section is optional.
mcPP_Paragraph* mcConfigPostProcessor::GetSection(int section) const
{
    return section >= 0 && section < PPS_COUNT ? m_sections[size_t(section)].get() : nullptr;
}

void mcConfigPostProcessor::SetText(int variable, const char* text)
{
    Text(variable)->SetText(text);
}

// Gives the script's full path inside the folder of the definition file, or an empty string when
// there is none to run. With the definition "/pp/mill.pp", the name "scripts\list.lua" becomes
// "/pp/scripts/list.lua".
QString mcConfigPostProcessor::GetRunScriptAfterPath() const
{
    if (!m_runScriptAfter || m_runScriptAfter->empty())
        return QString();
    const QString name = QString::fromUtf8(m_runScriptAfter->c_str()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The check comes after the backslashes have been turned, so parent folders written in either
    // style are found. It looks at whole path parts, which means a name such as "a..b.lua" passes.
    if (QDir::isAbsolutePath(name) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    const QString folder = QFileInfo(m_path).absolutePath();
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

void mcConfigPostProcessor::ReportError(const char* title, const std::string& message)
{
    // "%s\n%s\nOn line %d of file\n%s\n%s", built without a fixed buffer.
    const std::string shownMessage =
        message.size() > size_t(kMaxMessageLength) ? std::string("Error message too long") : message;
    std::string lineText = m_reader ? std::string(m_reader->GetLine()) : std::string();
    if (lineText.size() > size_t(kMaxLineTextLength))
        lineText = "Text on line is too long - is file in correct format?";
    const int lineNumber = m_reader ? m_reader->GetLineNumber() : 0;
    std::string text = std::string(title ? title : "") + "\n" + shownMessage + "\nOn line " +
                       std::to_string(lineNumber) + " of file\n" + m_pathUtf8 + "\n" + lineText;
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // The message is kept as well as shown, so a caller can still get at it after the box is
    // closed. Reporting does not stop anything: the function that found the error has to return
    // false itself.
    m_messages.append(shown);
    utMessageBox(shown, 128);
}

// For errors during output, where there is no definition line to point at. The text is recorded in
// the same list as the reading errors.
void mcConfigPostProcessor::ShowPlain(const char* text)
{
    m_messages.append(QString::fromUtf8(text));
    utPlainMessageBox(QString::fromUtf8(text));
}

// The index is that of the equals sign among the tokens: 1 for "UNITS = MM", 2 for "VAR name =
// format". The token count is tested first so that the token being compared is known to exist.
bool mcConfigPostProcessor::CheckEquals(int equalsIndex, const char* title)
{
    if (m_reader->GetTokenCount() <= equalsIndex) {
        ReportError(title, "No = sign found");
        return false;
    }
    if (std::strcmp(m_reader->GetToken(equalsIndex), "=") != 0) {
        ReportError(title, "No = sign in correct position");
        return false;
    }
    return true;
}

// The count includes the keyword and the equals sign, so a plain "KEY = value" has 3. Callers test
// CheckEquals first, and the short circuit then leaves the user with one message, not two.
bool mcConfigPostProcessor::CheckCount(int count, const char* title)
{
    if (m_reader->GetTokenCount() != count) {
        ReportError(title, "Wrong number of tokens");
        return false;
    }
    return true;
}

// Reads statement by statement until the end of the file, then checks that the required parts were
// given. The first error ends the reading, and what had been read up to then stays in the members,
// so the result counts only when this returns true.
bool mcConfigPostProcessor::ReadDefinition(const QString& path)
{
    m_path = path;
    m_pathUtf8 = Utf8(path);
    utLineReader reader(path, "|+#");
    m_reader = &reader;
    // The reader is a local object, while the member pointer to it is what the parsing methods
    // use. This guard clears the pointer on each way out, including the early returns.
    struct ReaderReset
    {
        utLineReader*& r;
        ~ReaderReset() { r = nullptr; }
    } resetReader{m_reader};

    if (reader.GetStatus() != utLineReader::OK || !reader.IsOpen()) {
        ReportError("Configurable PP", "Failed to open file");
        return false;
    }

    // A section has no closing word; it ends where the next "begin" line is met, and by then that
    // line has already been read. The flag keeps the loop from reading on, so HandleStatement sees
    // the same tokens again.
    bool pendingBegin = false; // the line that ended a section begins the next one
    for (;;) {
        if (!pendingBegin) {
            const int status = reader.ReadTokens(true, true);
            if (status == utLineReader::END_OF_FILE)
                break;
            if (status != utLineReader::OK) {
                ReportError("Config File", ReaderStatusText(status));
                return false;
            }
        }
        pendingBegin = false;
        // The flag is cleared before the call and can be set again inside it. The other order
        // would wipe out what ReadSection has just reported.
        if (!HandleStatement(pendingBegin))
            return false;
    }

    // The required statements can come in any order, so their absence is known only here, at the
    // end of the file.
    if (!m_unitsGiven) {
        ReportError("Config File", "No UNITS = directive found in file");
        return false;
    }
    if (!m_postNameGiven) {
        ReportError("Config File", "No POST_NAME = directive found in file");
        return false;
    }
    if (!m_extensionGiven) {
        ReportError("Config File", "No FILE_EXTENSION = directive found in file");
        return false;
    }
    // The feed section is the one move section that must exist. WriteFeedRule takes it without
    // asking, and rapids, plunges and retracts fall back on it when their own sections are
    // missing.
    if (!m_sections[PPS_FEED_MOVE]) {
        ReportError("Config File", "No FEED_MOVE section found in file");
        return false;
    }
    ApplyWrapText();
    return true;
}

// Gives the wrapped axis the address letter of the rotary axis. With ROTARY_WRAP_Y set to "-B",
// the axis is 2, the sign is split off, and Y_POSITION and Y_HOME_POSITION get the prefix "B" and
// a negated scale. It runs after the reading so that a later VAR format does not come on top of
// it.
void mcConfigPostProcessor::ApplyWrapText()
{
    if (!m_wrapAxisText)
        return;
    if (m_wrapAxis == 0) {
        ReportError("Config File", "Wrap axis text specified with no wrap axis!");
        return;
    }
    std::string prefix = *m_wrapAxisText;
    bool negate = false;
    if (!prefix.empty() && (prefix[0] == '-' || prefix[0] == '+')) {
        negate = prefix[0] == '-';
        prefix.erase(0, 1);
    }
    // The home position changes together with the running position. Otherwise a header or footer
    // move to home would name another axis or turn the other way.
    const int a = m_wrapAxis == 1 ? PPV_X_POSITION : PPV_Y_POSITION;
    const int b = m_wrapAxis == 1 ? PPV_X_HOME_POSITION : PPV_Y_HOME_POSITION;
    for (int v : {a, b}) {
        Numeric(v)->SetPrefix(prefix.c_str());
        if (negate)
            Numeric(v)->SetScale(-Numeric(v)->GetScale());
    }
}

// The target is written only for a valid answer, so a refused statement leaves the default in
// place. The keyword serves as title of the error.
bool mcConfigPostProcessor::ReadYesNo(const char* keyword, const char* message, bool& value)
{
    if (!CheckEquals(1, keyword) || !CheckCount(3, keyword))
        return false;
    const char* v = m_reader->GetToken(2);
    if (EqualNoCase(v, "YES"))
        value = true;
    else if (EqualNoCase(v, "NO"))
        value = false;
    else {
        ReportError(keyword, message);
        return false;
    }
    return true;
}

// Stricter than AtoI: the whole token has to be digits, so "10a", "-5" and "+5" are refused
// instead of being read in part.
bool mcConfigPostProcessor::ReadLineNumber(const char* keyword, int& value)
{
    if (!CheckEquals(1, keyword) || !CheckCount(3, keyword))
        return false;
    const std::string_view v = m_reader->GetToken(2);
    if (v.empty()) {
        ReportError(keyword, "No integer found");
        return false;
    }
    long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') {
            ReportError(keyword, "Invalid integer");
            return false;
        }
        n = n * 10 + (c - '0');
        // Tested after each digit, so the sum can be at most one digit past the int range before
        // the loop stops: 2147483647 passes and 2147483648 is refused.
        if (n > INT_MAX) {
            ReportError(keyword, "Invalid integer");
            return false;
        }
    }
    value = int(n);
    return true;
}

// The value can be YES, NO or the text of the rotary axis. YES wraps the axis under its own
// letter, while a text such as "-B" also supplies the prefix and sign that ApplyWrapText puts on
// the variables.
bool mcConfigPostProcessor::ReadWrap(int axis, const char* keyword, const char* aloneMessage)
{
    if (!CheckEquals(1, keyword) || !CheckCount(3, keyword))
        return false;
    const char* v = m_reader->GetToken(2);
    if (EqualNoCase(v, "NO"))
        return true;
    // A second wrap statement is reported but does not stop the load; the axis named last stays in
    // force.
    if (m_wrapAxis != 0)
        ReportError(keyword, aloneMessage);
    m_wrapAxis = axis;
    if (!EqualNoCase(v, "YES"))
        m_wrapAxisText = v;
    return true;
}

// Expands a template once, at reading time, into plain characters. It serves settings whose value
// is needed as text, such as the line ending. An empty result can be valid, which is why success
// is told through the separate flag.
std::string mcConfigPostProcessor::ExpandTemplateText(const std::string& text, bool* ok)
{
    *ok = false;
    std::unique_ptr<mcPP_Line> line(ParseTemplateLine(text));
    if (!line)
        return std::string();
    std::string out;
    line->WriteToString(out, false, 0);
    *ok = true;
    return out;
}

// Cuts a text into constant pieces and bracketed references and returns them as one line, which
// the caller then owns. "G1 [X][13]" gives the constant "G1 ", an instance of the X variable and
// the character with code 13. Null means an error that has already been reported.
mcPP_Line* mcConfigPostProcessor::ParseTemplateLine(const std::string& text)
{
    auto line = std::make_unique<mcPP_Line>();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find('[', pos);
        const size_t constantEnd = open == std::string::npos ? text.size() : open;
        // Two references side by side have nothing between them, and then no empty constant is
        // added.
        if (constantEnd > pos)
            line->AddVariable(new mcPP_ConstantVariable(text.substr(pos, constantEnd - pos).c_str()));
        if (open == std::string::npos)
            break;
        const size_t close = text.find(']', open + 1);
        if (close == std::string::npos) {
            ReportError("line", "No closing ] for variable instance");
            return nullptr;
        }
        const std::string ref = text.substr(open + 1, close - open - 1);
        // A digit after the bracket marks a character code, so a variable whose template name
        // starts with a digit could not be reached. Code 0 is refused along with codes above 255.
        if (!ref.empty() && ref[0] >= '0' && ref[0] <= '9') {
            const int code = AtoI(ref.c_str());
            if (code < 1 || code > 255) {
                ReportError("line", "Invalid value for character constant");
                return nullptr;
            }
            line->AddVariable(new mcPP_CharVariable(code));
        } else {
            // The name is resolved now, so a misspelt variable shows up when the definition is
            // loaded and not in the middle of a job. What stands between the brackets must be the
            // bare template name.
            mcPP_MasterVariable* master = FindVariable(ref.c_str(), false);
            if (!master) {
                ReportError(ref.c_str(), "Unknown variable name");
                return nullptr;
            }
            line->AddVariable(new mcPP_InstanceVariable(master));
        }
        pos = close + 1;
    }
    return line.release();
}

// Handles one statement whose tokens are already in the reader. BEGIN and SCRIPT read on from
// there and use up further lines; the other statements end with their own line. An unknown keyword
// is an error, so a typing mistake does not silently drop a setting.
bool mcConfigPostProcessor::HandleStatement(bool& pendingBegin)
{
    utLineReader& r = *m_reader;
    const std::string keyword = r.GetToken(0);
    auto is = [&](const char* k) { return EqualNoCase(keyword, k); };

    if (is("POST_NAME")) {
        if (!CheckEquals(1, "POST_NAME") || !CheckCount(3, "POST_NAME"))
            return false;
        m_description = r.GetToken(2);
        m_postNameGiven = true;
        SetText(PPV_POST_NAME, m_description);
        return true;
    }
    if (is("FILE_EXTENSION")) {
        if (!CheckEquals(1, "FILE_EXTENSION") || !CheckCount(3, "FILE_EXTENSION"))
            return false;
        std::string ext = r.GetToken(2);
        // Kept without the point.
        while (!ext.empty() && ext[0] == '.')
            ext.erase(0, 1);
        m_fileExtension = ext;
        m_extensionGiven = true;
        return true;
    }
    if (is("UNITS")) {
        if (!CheckEquals(1, "UNITS") || !CheckCount(3, "UNITS"))
            return false;
        const char* v = r.GetToken(2);
        if (EqualNoCase(v, "MM"))
            m_outputInMM = true;
        else if (EqualNoCase(v, "INCHES"))
            m_outputInMM = false;
        else {
            ReportError("UNITS", "Units must be either MM or INCHES");
            return false;
        }
        m_unitsGiven = true;
        SetText(PPV_UNITS, m_outputInMM ? "MM" : "INCHES");
        return true;
    }
    if (is("LINE_ENDING")) {
        if (!CheckEquals(1, "LINE_ENDING") || !CheckCount(3, "LINE_ENDING"))
            return false;
        // The ending is kept in two forms. The unexpanded template is added to the section lines
        // that follow and parsed with them, while the expanded characters go into the variable
        // that OutputLine writes.
        const std::string templ = r.GetToken(2);
        bool ok = false;
        std::string expanded = ExpandTemplateText(templ, &ok);
        if (!ok)
            return false;
        if (expanded.size() > kMaxLineEndingLength)
            expanded.resize(kMaxLineEndingLength);
        // Sections already read keep the ending they were parsed with, so this statement has to
        // stand above the sections it is meant for.
        m_lineEndingTemplate = templ;
        SetText(PPV_LINE_ENDING, expanded);
        return true;
    }
    if (is("LINE_NUMBER_START"))
        return ReadLineNumber("LINE_NUMBER_START", m_lineNumberStart);
    if (is("LINE_NUMBER_INCREMENT"))
        return ReadLineNumber("LINE_NUMBER_INCREMENT", m_lineNumberIncrement);
    if (is("LINE_NUMBER_MAXIMUM"))
        return ReadLineNumber("LINE_NUMBER_MAXIMUM", m_lineNumberMaximum);
    if (is("VAR")) {
        if (!CheckEquals(2, "var") || !CheckCount(4, "VAR"))
            return false;
        // The long name is used here, so the position is called X_POSITION and not X as in a
        // section line.
        mcPP_MasterVariable* v = FindVariable(r.GetToken(1), true);
        if (!v) {
            ReportError("var =", "Unknown variable name specified");
            return false;
        }
        // This test also guards the cast below it, which is valid for numeric variables alone.
        if (!v->IsNumeric()) {
            ReportError("var =", "Format can not be specified for this variable");
            return false;
        }
        // SetFormat answers with an error text, and null means the format was accepted.
        if (const char* error = static_cast<mcPP_MasterNumericVariable*>(v)->SetFormat(r.GetToken(3))) {
            ReportError("var =", error);
            return false;
        }
        return true;
    }
    if (is("BEGIN")) {
        if (!CheckCount(2, "BEGIN"))
            return false;
        return ReadSection(pendingBegin);
    }
    if (is("SCRIPT"))
        return ReadScript();
    if (is("PRINT_DIRECT"))
        return ReadYesNo("PRINT_DIRECT", "PRINT_DIRECT must be either YES or NO", m_printDirect);
    if (is("RAPID_PLUNGE_TO_STARTZ"))
        return ReadYesNo("RAPID_PLUNGE_TO_STARTZ", "RAPID_PLUNGE_TO_STARTZ must be either YES or NO",
                         m_rapidPlungeToStartZ);
    if (is("SPINDLE_SPEED_RANGE")) {
        if (!CheckEquals(1, "SPINDLE_SPEED_RANGE"))
            return false;
        if (!CheckCount(6, "SPINDLE_SPEED_RANGE")) {
            ReportError("SPINDLE_SPEED_RANGE must be 4 integers seperated by spaces",
                        "\ne.g.\n\n   SPINDLE_SPEED_RANGE = min_output_value max_output_value min_real_rpm "
                        "max_real_rpm\n");
            return false;
        }
        const int outMin = AtoI(r.GetToken(2)), outMax = AtoI(r.GetToken(3));
        const int rpmMin = AtoI(r.GetToken(4)), rpmMax = AtoI(r.GetToken(5));
        // Both ranges must rise strictly. MapSpindleSpeed divides by the width of the rpm range,
        // so equal ends would be a division by zero.
        if (!(outMin < outMax)) {
            ReportError("SPINDLE_SPEED_RANGE", "Max output value must be greater than min output value");
            return false;
        }
        if (!(rpmMin < rpmMax)) {
            ReportError("SPINDLE_SPEED_RANGE", "Max real rpm must be greater than min real rpm");
            return false;
        }
        // The members are set together after the last check, so a refused statement leaves no
        // half-changed range behind.
        m_spindleOutMin = outMin;
        m_spindleOutMax = outMax;
        m_spindleRpmMin = rpmMin;
        m_spindleRpmMax = rpmMax;
        m_spindleRangeUsed = true;
        return true;
    }
    if (is("ROTARY_SUPPORT"))
        return ReadYesNo("ROTARY_SUPPORT", "ROTARY_SUPPORT must be either YES or NO", m_rotarySupport);
    if (is("ROTARY_WRAP_X"))
        return ReadWrap(1, "ROTARY_WRAP_X", "ROTARY_WRAP_X must be specified alone");
    if (is("ROTARY_WRAP_Y"))
        return ReadWrap(2, "ROTARY_WRAP_Y", "ROTARY_WRAP_Y must be specified alone");
    if (is("DIRECT_OUTPUT")) {
        if (!CheckEquals(1, "DIRECT_OUTPUT") || !CheckCount(3, "DIRECT_OUTPUT"))
            return false;
        m_directOutputUtf8 = r.GetToken(2);
        m_directOutput = QString::fromUtf8(m_directOutputUtf8.c_str());
        return true;
    }
    if (is("TAPE_SPLITTING")) {
        const char* title = "TAPE_SPLITTING";
        if (!CheckEquals(1, title))
            return false;
        if (!CheckCount(7, title)) {
            ReportError("TAPE_SPLITTING must be 2 integers seperated by spaces then a string, an integer and YES/NO",
                        "\ne.g.\n\n   TAPE_SPLITTING = MAX_NUM_LINES LINE_TOL FILENAME_FORMAT START_INDEX "
                        "INDEX_ON_FIRST_FILE\n");
            return false;
        }
        const int maxLines = AtoI(r.GetToken(2));
        const int tolerance = AtoI(r.GetToken(3));
        const std::string format = r.GetToken(4);
        // Compared with whole-number division: 1200 lines with a tolerance of 600 pass, since 600
        // is not less than 600, while a tolerance of 601 is refused.
        if (maxLines / 2 < tolerance) {
            ReportError(title, "Max number of lines must be more than 2 * line tolerance");
            return false;
        }
        // The name format is filled by our own code: exactly one "%s" and one "%d", "%%" for a percent sign,
        // no other conversion.
        int names = 0, numbers = 0;
        // "%s_%d.tap" passes with one name and one number. In "%s_%03d" the character after the
        // second percent sign is "0", which counts as another conversion, and the "d" further on
        // is then plain text, so the format is refused.
        bool other = false;
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%')
                continue;
            const char c = i + 1 < format.size() ? format[i + 1] : '\0';
            if (c == 's')
                ++names;
            else if (c == 'd')
                ++numbers;
            else if (c != '%')
                other = true;
            // Steps over the character after the percent sign, so that in "%%d" the pair is a
            // percent sign and the "d" is not taken for a number.
            ++i;
        }
        if (names != 1) {
            ReportError(title, "Filename Format fields does not contain %s for filename");
            return false;
        }
        if (numbers != 1 || other) {
            ReportError(title, "Filename Format fields does not contain %d for file number");
            return false;
        }
        const int firstIndex = AtoI(r.GetToken(5));
        if (firstIndex < 0 || firstIndex > 999) {
            ReportError(title, "Invalid index for first file index");
            return false;
        }
        const char* yesNo = r.GetToken(6);
        bool indexFirst;
        if (EqualNoCase(yesNo, "YES"))
            indexFirst = true;
        else if (EqualNoCase(yesNo, "NO"))
            indexFirst = false;
        else {
            ReportError(title, "INDEX_ON_FIRST_FILE field must be either YES or NO");
            return false;
        }
        // Applies to the full length and also to the point where splitting at a rapid begins. A
        // limit of 1000 with a tolerance of 500 fails, because the early splitting would start at
        // 500 lines.
        if (maxLines < 600 || maxLines - tolerance < 600) {
            ReportError(title, "Minimum nunber of lines supported before spliting is 600");
            return false;
        }
        m_tapeMaxLines = maxLines;
        m_tapeLineTolerance = tolerance;
        m_tapeNameFormat = format;
        m_tapeFirstIndex = firstIndex;
        m_tapeIndexFirstFile = indexFirst;
        return true;
    }
    if (is("RUN_SCRIPT_AFTER")) {
        if (!CheckEquals(1, "RUN_SCRIPT_AFTER"))
            return false;
        if (!CheckCount(3, "RUN_SCRIPT_AFTER")) {
            ReportError("RUN_SCRIPT_AFTER must be a single string specifying the script name",
                        "\ne.g.\n\n   RUN_SCRIPT_AFTER = \"CreateFileList.Lua\"\n");
            return false;
        }
        m_runScriptAfter = r.GetToken(2);
        return true;
    }
    if (is("RUN_EXE_AFTER")) {
        if (!CheckEquals(1, "RUN_EXE_AFTER") || !CheckCount(3, "RUN_EXE_AFTER"))
            return false;
        m_runExeAfterUtf8 = r.GetToken(2);
        m_runExeAfter = QString::fromUtf8(m_runExeAfterUtf8.c_str());
        return true;
    }
    if (is("SUBSTITUTE")) {
        if (!CheckEquals(1, "SUBSTITUTE") || !CheckCount(3, "SUBSTITUTE"))
            return false;
        bool ok = false;
        const std::string expanded = ExpandTemplateText(r.GetToken(2), &ok);
        if (!ok)
            return false;
        // The expanded text is measured, not the template: "[65]B" has five characters in the file
        // but expands to two, which is one pair.
        if (expanded.size() % 2 != 0) {
            m_substitution.reset();
            ReportError("TRANSLATION", "the translation string must consist of pairs of characters");
            return false;
        }
        m_substitution = expanded;
        SetText(PPV_SUBSTITUTE, expanded);
        return true;
    }
    ReportError("Config File", "Unknown statement found in file");
    return false;
}

// Reads the lines of one section up to the next "begin" or the end of the file. A template line
// has to arrive as one token, which is how it is told apart from the "begin" line that ends the
// section.
bool mcConfigPostProcessor::ReadSection(bool& pendingBegin)
{
    utLineReader& r = *m_reader;
    int section = -1;
    for (int i = 0; i < PPS_COUNT; ++i)
        if (EqualNoCase(r.GetToken(1), kSectionNames[i]))
            section = i;
    if (section < 0) {
        ReportError("begin", "Unknown section name for begin");
        return false;
    }
    auto paragraph = std::make_unique<mcPP_Paragraph>(kSectionNames[section]);
    mcPP_Paragraph* target = paragraph.get();
    // Stored before the lines are read, so a section name used twice keeps the later text alone
    // and the earlier paragraph is deleted.
    m_sections[size_t(section)] = std::move(paragraph);

    for (;;) {
        const int status = r.ReadTokens(true, true);
        if (status == utLineReader::END_OF_FILE)
            return true;
        if (status != utLineReader::OK) {
            ReportError("Config File", ReaderStatusText(status));
            return false;
        }
        if (r.GetTokenCount() == 1) {
            // The line ending is added as a template and parsed together with the line, so its
            // character codes become part of the stored line and writing a section needs no extra
            // step for it.
            mcPP_Line* line = ParseTemplateLine(std::string(r.GetToken(0)) + m_lineEndingTemplate);
            if (!line)
                return false;
            target->AddLine(line);
            continue;
        }
        if (!EqualNoCase(r.GetToken(0), "begin")) {
            ReportError("begin", "Expected 'begin SECTION' to terminate current section");
            return false;
        }
        // Whether the "begin" line is complete is not tested here; HandleStatement checks it when
        // it gets the same line again.
        pendingBegin = true;
        return true;
    }
}

// Collects the raw lines up to ENDSCRIPT without running them; the constructor does that once the
// whole definition has been accepted. The section is built in a local pointer and moved into the
// member only when it is complete and not empty.
bool mcConfigPostProcessor::ReadScript()
{
    utLineReader& r = *m_reader;
    if (m_script) {
        ReportError("Script", "Duplicate script section in file");
        return false;
    }
    // The number handed over is that of the line after the SCRIPT keyword, where the script text
    // begins in the definition file.
    auto script = std::make_unique<luaScriptSection>(r.GetLineNumber() + 1);
    for (;;) {
        const int status = r.ReadTokens(false, false);
        // The end of the file is an error here, unlike in a template section, because a script has
        // a closing word of its own.
        if (status != utLineReader::OK) {
            ReportError("Script", "Expected 'ENDSCRIPT' to terminate SCRIPT section");
            return false;
        }
        if (EqualNoCase(r.GetToken(0), "ENDSCRIPT"))
            break;
        script->AddLine(r.GetLine());
    }
    if (script->IsEmpty()) {
        ReportError("Script", "No script data read from file");
        return false;
    }
    m_script = std::move(script);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Output

bool mcConfigPostProcessor::SupportsFeature(int code) const
{
    switch (code) {
    case OF_TOOLCHANGE:
        return HasSection(PPS_TOOLCHANGE);
    case OF_ARCS:
        // Arcs need both directions. They are also ruled out for a wrapped axis, since
        // SetPositionVariables turns that axis into degrees and a circle in X and Y is then no
        // longer a circle.
        return m_wrapAxis == 0 && HasSection(PPS_CW_ARC_MOVE) && HasSection(PPS_CCW_ARC_MOVE);
    case OF_PRINT_DIRECT:
        return m_printDirect;
    case OF_ROTARY_SUPPORT:
        return m_rotarySupport;
    case OF_ROTARY_WRAP_X:
        return m_wrapAxis == 1;
    case OF_ROTARY_WRAP_Y:
        return m_wrapAxis == 2;
    case OF_ROTARY_A_INDEX:
        return HasSection(PPS_ROTARY_A_INDEX);
    case OF_DIRECT_OUTPUT:
        return !m_directOutput.isEmpty();
    case OF_RAPID_PLUNGE_TO_STARTZ:
        return m_rapidPlungeToStartZ;
    case OF_TAPE_SPLITTING:
        return m_tapeMaxLines > 0;
    case OF_RUN_EXE_AFTER:
        return !m_runExeAfter.isEmpty();
    default:
        return false;
    }
}

// The pointer leads into a member string and stays valid as long as that string is not changed and
// the object lives. Null means the statement was missing or empty.
const char* mcConfigPostProcessor::GetDirectOutputText() const
{
    return m_directOutputUtf8.empty() ? nullptr : m_directOutputUtf8.c_str();
}

const char* mcConfigPostProcessor::GetRunExeAfterText() const
{
    return m_runExeAfterUtf8.empty() ? nullptr : m_runExeAfterUtf8.c_str();
}

// The names are spelled out here instead of coming from the C library, so the text is in English
// whatever the locale is. The month counts from 0 and the year from 1900; a weekday or month out
// of range becomes "?".
std::string mcConfigPostProcessor::FormatDate(const std::tm& t)
{
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const char* day = t.tm_wday >= 0 && t.tm_wday < 7 ? days[t.tm_wday] : "?";
    const char* month = t.tm_mon >= 0 && t.tm_mon < 12 ? months[t.tm_mon] : "?";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %s %02d, %d", day, month, t.tm_mday, t.tm_year + 1900);
    return buf;
}

std::string mcConfigPostProcessor::FormatTime(const std::tm& t)
{
    // Midnight and noon both leave 0 and are shown as 12. So 0:05 gives "12:05 AM", 12:05 gives
    // "12:05 PM" and 13:05 gives "01:05 PM".
    int hour = t.tm_hour % 12;
    if (hour == 0)
        hour = 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d %s", hour, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

// Builds the path of one part of a split job, in the folder of the job's file. With
// "/out/part.nc", the format "%s_%d.tap" and a first index of 1, number 0 gives "/out/part_1.tap".
// The extension comes from the format alone; that of the job's file is dropped.
bool mcConfigPostProcessor::MakeSplitFileName(const char* outputPath, int number, std::string& result) const
{
    if (!outputPath || !*outputPath)
        return false;
    std::string folder, base, ext;
    SplitPath(outputPath, folder, base, ext);
    // Our own filling of the format: "%s" the base name, "%d" the number, "%%" a percent sign.
    std::string name;
    const std::string& f = m_tapeNameFormat;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            name += f[i];
            continue;
        }
        const char c = i + 1 < f.size() ? f[i + 1] : '\0';
        if (c == 's')
            name += base;
        else if (c == 'd')
            name += std::to_string(number + m_tapeFirstIndex);
        else if (c == '%')
            name += '%';
        else
            return false;
        ++i;
    }
    // The result has to be a plain file name. A slash in the format would move the part into
    // another folder than the one taken from the job's path.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    result = folder.empty() ? name : folder + "/" + name;
    return true;
}

// Maps the rpm linearly onto the machine's output range and holds it at the ends. With outputs 1
// to 5 for 5000 to 25000 rpm, 15000 gives a share of 0.5 and 1 + int(2.5) = 3. Without a range the
// speed is passed on unchanged.
int mcConfigPostProcessor::MapSpindleSpeed(int speed) const
{
    // Zero and below are passed through, so a spindle that is not to turn is not lifted to the
    // lowest output value.
    if (!m_spindleRangeUsed || speed <= 0)
        return speed;
    if (speed <= m_spindleRpmMin)
        return m_spindleOutMin;
    if (speed >= m_spindleRpmMax)
        return m_spindleOutMax;
    const double share = double(speed - m_spindleRpmMin) / double(m_spindleRpmMax - m_spindleRpmMin);
    const int mapped = m_spindleOutMin + int(share * double(m_spindleOutMax - m_spindleOutMin) + 0.5);
    return std::min(mapped, m_spindleOutMax);
}

// Converts only when the job and the definition use different units, then rounds to float. Lengths
// that are to be compared or subtracted should both come through here, so that they carry the same
// rounding: 1 inch becomes the float nearest to 25.4.
double mcConfigPostProcessor::ToOutputLength(double jobValue, bool jobInMM) const
{
    double v = jobValue;
    if (jobInMM != m_outputInMM)
        v = m_outputInMM ? v * 25.4 : v / 25.4;
    // Positions are held in single precision.
    return double(float(v));
}

bool mcConfigPostProcessor::OpenFile(const mcToolpathOutputHeader* header, const std::string& path)
{
    // Set before the test for an open file, so the header is taken over even when the call then
    // fails. The pointer is kept, so the header has to outlive the output that uses it.
    m_currentHeader = header;
    if (m_file)
        return false;
    // The machine file is written into a temporary file beside it and renamed over it when complete.
    std::string folder, base, ext;
    SplitPath(path, folder, base, ext);
    // The temporary file lies in the target's own folder so that the later rename stays on one
    // file system, where it replaces the old file in a single step.
    std::string temp = (folder.empty() ? std::string(".") : folder) + "/." + base + ext + ".kfx-XXXXXX";
    // mkstemp writes the chosen name back over the X characters, so it needs a buffer it may
    // change, with a closing zero.
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    const int fd = ::mkstemp(templ.data());
    if (fd < 0)
        return false;
    // mkstemp makes the file private; the machine file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE* f = ::fdopen(fd, "wb");
    // From a successful fdopen on, the stream owns the descriptor. Until then it has to be closed
    // by hand, and the empty temporary file removed.
    if (!f) {
        ::close(fd);
        ::unlink(templ.data());
        return false;
    }
    // The buffer has to be set before the first write to the stream.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    m_file = f;
    m_tempPath = templ.data();
    m_targetPath = path;
    m_writeFailed = false;
    m_linesWritten = 0;

    // The wrap values must be known before the script variables are set, because the home position
    // and safe height computed there already depend on them. The circumference is pi times the
    // first reserved value, converted to output units but not rounded to float.
    if (m_wrapAxis != 0 && header) {
        const bool jobInMM = header->IsInMM();
        auto conv = [&](double v) { return jobInMM == m_outputInMM ? v : (m_outputInMM ? v * 25.4 : v / 25.4); };
        m_wrapCircumference = M_PI * conv(header->m_reserved[0]);
        m_wrapZOffset = conv(header->m_reserved[1]);
    } else {
        m_wrapCircumference = 0.0;
        m_wrapZOffset = 0.0;
    }

    if (!SetScriptVariables(header, true, path.c_str()))
        return false;
    // This kind lets the first rapid use the initial rapid section. Forgetting the last position
    // goes with it, since a new file says nothing yet about where the machine stands.
    m_previousKind = PPK_FILE_OPENED;
    m_currentKind = PPK_TOOLPATH_BEGUN;
    m_lastX.Forget();
    m_lastY.Forget();
    m_lastZ.Forget();

    bool result = true;
    if (HasSection(PPS_HEADER))
        result = WriteSection(GetSection(PPS_HEADER));
    // The tolerance ignores rounding noise in the angle. A job whose first toolpath is turned gets
    // its index move right after the header, before any cutting move.
    if (std::fabs(Numeric(PPV_A_HOME_POSITION)->PeekValue()) > 0.001 && HasSection(PPS_ROTARY_A_INDEX))
        return WriteSection(GetSection(PPS_ROTARY_A_INDEX));
    return result;
}

// Ends the file and decides its fate: renamed over the target when commit is set and no write
// failed, deleted otherwise. With no file open it does nothing and returns true, so a second call
// does no harm.
bool mcConfigPostProcessor::CloseFile(bool commit)
{
    if (!m_file)
        return true;
    // Comes before the failure flag is read, because the last gathered lines may be the ones that
    // do not fit on the disk.
    WritePending();
    bool ok = commit && !m_writeFailed && std::fflush(m_file) == 0 && !std::ferror(m_file);
    // The flush above moved the data from the stream to the system, and this call asks for it to
    // reach the disk before the rename. EINVAL is let through because it says the file does not
    // support syncing, not that data was lost.
    if (ok && ::fsync(::fileno(m_file)) != 0 && errno != EINVAL)
        ok = false;
    // The stream is closed on the failure path too, and its result counts, since closing can still
    // report a failed write.
    if (std::fclose(m_file) != 0)
        ok = false;
    m_file = nullptr;
    if (ok && std::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(m_tempPath.c_str());
    else
        m_writtenFiles.push_back(m_targetPath);
    // The name is dropped once the file has been renamed or deleted, so it cannot be used on a
    // later file by mistake.
    m_tempPath.clear();
    return ok;
}

// Sets the position in output units and, for a wrapped axis, as an angle. With a wrap diameter of
// 100 the circumference is 314.159, so 78.54 along the axis becomes 90 degrees. Z gets the wrap
// offset in the same case.
void mcConfigPostProcessor::SetPositionVariables(double x, double y, double z, bool jobInMM)
{
    double ox = ToOutputLength(x, jobInMM), oy = ToOutputLength(y, jobInMM), oz = ToOutputLength(z, jobInMM);
    // The circumference is a divisor, so a diameter of about zero leaves the position as a plain
    // length.
    if (m_wrapAxis != 0 && m_wrapCircumference > 0.0001) {
        if (m_wrapAxis == 1)
            ox = ox / m_wrapCircumference * 360.0;
        else
            oy = oy / m_wrapCircumference * 360.0;
        oz += m_wrapZOffset;
    }
    Numeric(PPV_X_POSITION)->SetValue(ox);
    Numeric(PPV_Y_POSITION)->SetValue(oy);
    Numeric(PPV_Z_POSITION)->SetValue(oz);
}

// Fills the master variables from a toolpath's header before a section can use them. A new file
// also passes its path and restarts the line numbers; a further toolpath in the same file passes
// null and lets the numbers run on. Writing nothing itself, it fails only for a null header.
bool mcConfigPostProcessor::SetScriptVariables(const mcToolpathOutputHeader* header, bool firstOfFile, const char* path)
{
    if (!header)
        return false;
    const bool jobInMM = header->IsInMM();
    const mcToolData& tool = header->m_toolData;
    const mcToolpathPosData& setup = header->m_posData;
    const mcMaterialBlock& block = header->m_materialBlock;
    const bool wrapped = m_wrapAxis != 0 && m_wrapCircumference > 0.0001;
    auto len = [&](double v) { return ToOutputLength(v, jobInMM); };

    // 1-3: speed, rates and the first line number.
    Numeric(PPV_SPINDLE_SPEED)->SetValue(MapSpindleSpeed(tool.m_spindleSpeed));
    Numeric(PPV_PLUNGE_RATE)->SetValue(ConvertFeedRate(tool.m_plungeRate));
    Numeric(PPV_FEED_RATE)->SetValue(ConvertFeedRate(tool.m_feedRate));
    Numeric(PPV_CUT_RATE)->SetValue(ConvertFeedRate(tool.m_feedRate));
    if (firstOfFile)
        Numeric(PPV_LINE_NUMBER)->SetValue(m_lineNumberStart);

    // 4: the home position (the setup's own units), the safe height.
    const bool setupInMM = setup.m_inMM;
    // The home position goes through the normal position variables so that units and wrapping are
    // treated alike, and the results are then copied to the home variables. Until the first move
    // the current position therefore equals home.
    SetPositionVariables(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setupInMM);
    // Kept in job units, unlike the variables, because a file split builds new moves from it and
    // those are converted once more.
    m_prevJobX = setupInMM == jobInMM ? setup.m_homeX : (jobInMM ? setup.m_homeX * 25.4 : setup.m_homeX / 25.4);
    m_prevJobY = setupInMM == jobInMM ? setup.m_homeY : (jobInMM ? setup.m_homeY * 25.4 : setup.m_homeY / 25.4);
    m_prevJobZ = setupInMM == jobInMM ? setup.m_homeZ : (jobInMM ? setup.m_homeZ * 25.4 : setup.m_homeZ / 25.4);
    Numeric(PPV_X_HOME_POSITION)->SetValue(Numeric(PPV_X_POSITION)->PeekValue());
    Numeric(PPV_Y_HOME_POSITION)->SetValue(Numeric(PPV_Y_POSITION)->PeekValue());
    Numeric(PPV_Z_HOME_POSITION)->SetValue(Numeric(PPV_Z_POSITION)->PeekValue());
    Numeric(PPV_A_POSITION)->SetValue(setup.m_homeA);
    Numeric(PPV_A_HOME_POSITION)->SetValue(setup.m_homeA);
    double safeZ = len(block.CalcAbsoluteZ(setup.m_safeZGap));
    // Follows the shift that SetPositionVariables gives to Z, so the safe height and the moves to
    // it print the same value.
    if (wrapped)
        safeZ += m_wrapZOffset;
    Numeric(PPV_SAFE_Z_HEIGHT)->SetValue(safeZ);

    // 5: the arc variables.
    for (int v = PPV_ARC_START_X_POSITION; v <= PPV_ARC_ANGLE; ++v)
        Numeric(v)->SetValue(0.0);

    // 6: the material.
    const double* box = header->m_materialBox;
    for (int i = 0; i < 3; ++i) {
        Numeric(PPV_X_MIN + i)->SetValue(len(box[i]));
        Numeric(PPV_X_MAX + i)->SetValue(len(box[3 + i]));
        // Subtracts the converted ends instead of converting the difference, so the length agrees
        // with the minimum and maximum held in the other variables.
        Numeric(PPV_X_LENGTH + i)->SetValue(len(box[3 + i]) - len(box[i]));
    }
    Numeric(PPV_WRAP_DIAMETER)->SetValue(len(header->m_reserved[0]));

    // 7: the tool and the toolpath.
    Numeric(PPV_TOOL_NUMBER)->SetValue(tool.m_toolNumber);
    // Current and previous tool start out equal, which is right for the first toolpath. For a
    // later one, OutputIndexFile puts the earlier tool back after this call.
    Numeric(PPV_PREVIOUS_TOOL_NUMBER)->SetValue(tool.m_toolNumber);
    const char* toolName = tool.GetName() ? tool.GetName() : "";
    const std::string toolNotes =
        Utf8(const_cast<mcToolData&>(tool).GetString(QStringLiteral("ToolNotes"), QString(), false));
    SetText(PPV_TOOL_NAME, toolName);
    SetText(PPV_TOOL_NOTES, toolNotes);
    SetText(PPV_TOOLPATH_NAME, header->GetToolpathName());
    SetText(PPV_TOOLPATH_NOTES, header->GetToolpathNotes());

    // 8: the file.
    if (path) {
        std::string folder, base, ext;
        SplitPath(path, folder, base, ext);
        SetText(PPV_TOOLPATH_PATHNAME, path);
        SetText(PPV_TOOLPATH_FILENAME, base);
        SetText(PPV_TOOLPATH_DIR, folder);
        SetText(PPV_TOOLPATH_EXTENSION, ext);
        if (m_list) {
            // Files are numbered from 1 in the list. After one split the count is 2 and the new
            // path is under "ppFilePathOutput_2", while the base name, extension, folder and first
            // file stay those of the first file.
            const int n = m_filesAfterFirst + 1;
            m_list->SetInt(QStringLiteral("ppNumFilesOutput"), n);
            if (m_filesAfterFirst == 0) {
                m_list->SetString(QStringLiteral("ppBaseName"), QString::fromUtf8(base.c_str()));
                m_list->SetString(QStringLiteral("ppFileExtension"), QString::fromUtf8(ext.c_str()));
                m_list->SetString(QStringLiteral("ppFirstFileOutput"), QString::fromUtf8((base + ext).c_str()));
                m_list->SetString(QStringLiteral("ppOutputDirectory"), QString::fromUtf8(folder.c_str()));
            }
            m_list->SetString(QStringLiteral("ppLastFileOutput"), QString::fromUtf8((base + ext).c_str()));
            m_list->SetString(Num("ppFilePathOutput_", n), QString::fromUtf8(path));
            m_list->SetString(Num("ppFileNameOutput_", n), QString::fromUtf8((base + ext).c_str()));
        }
    }

    // 9: the origins.
    static const char* const zOrigins[] = {"Material Surface", "Center of Material", "Table Surface"};
    static const char* const xyOrigins[] = {"Bottom Left Corner", "Bottom Right Corner", "Top Right Corner",
                                            "Top Left Corner", "Center"};
    const int zo = block.GetZOrigin(), xyo = block.GetXYOrigin();
    const char* zOriginText = zo >= 0 && zo < 3 ? zOrigins[zo] : "";
    const char* xyOriginText = xyo >= 0 && xyo < 5 ? xyOrigins[xyo] : "";
    SetText(PPV_Z_ORIGIN, zOriginText);
    SetText(PPV_XY_ORIGIN, xyOriginText);
    // A material block that is not set has no origin to ask for, so zero is used.
    const gePoint2 origin = block.IsUnset() ? gePoint2(0.0, 0.0) : block.GetActualXYOrigin();
    Numeric(PPV_X_ORIGIN_POS)->SetValue(len(origin.x));
    Numeric(PPV_Y_ORIGIN_POS)->SetValue(len(origin.y));

    // 10.
    m_movesHandled = 0;

    // 11: the toolpath's entries.
    if (m_list) {
        // The number follows the toolpaths begun, not the files. A new file opened by a split
        // therefore writes the entry of the running toolpath again instead of adding one.
        const int n = m_toolpathsBegun + 1;
        utParameterList& l = *m_list;
        l.SetInt(QStringLiteral("ppNumToolpathsOutput"), n);
        l.SetString(Num("ppToolpathName_", n), QString::fromUtf8(header->GetToolpathName()));
        l.SetString(Num("ppToolpathNotes_", n), QString::fromUtf8(header->GetToolpathNotes()));
        l.SetDouble(Num("ppToolpathToolNo_", n), Numeric(PPV_TOOL_NUMBER)->PeekValue());
        l.SetDouble(Num("ppToolpathPrevToolNo_", n), Numeric(PPV_PREVIOUS_TOOL_NUMBER)->PeekValue());
        l.SetString(Num("ppToolpathToolName_", n), QString::fromUtf8(toolName));
        l.SetDouble(Num("ppToolpathSpindleSpeed_", n), Numeric(PPV_SPINDLE_SPEED)->PeekValue());
        l.SetDouble(Num("ppToolpathPlungeRate_", n), Numeric(PPV_PLUNGE_RATE)->PeekValue());
        l.SetDouble(Num("ppToolpathFeedRate_", n), Numeric(PPV_FEED_RATE)->PeekValue());
        // Home position, material and units are recorded for the first toolpath and stay as they
        // are when later ones bring other values.
        if (m_toolpathsBegun == 0) {
            auto d = [&](const char* key, int v) { l.SetDouble(QString::fromLatin1(key), Numeric(v)->PeekValue()); };
            d("ppHomePositionX", PPV_X_HOME_POSITION);
            d("ppHomePositionY", PPV_Y_HOME_POSITION);
            d("ppHomePositionZ", PPV_Z_HOME_POSITION);
            d("ppHomePositionA", PPV_A_HOME_POSITION);
            d("ppSafeZ", PPV_SAFE_Z_HEIGHT);
            l.SetString(QStringLiteral("ppMaterialZOrigin"), QString::fromUtf8(zOriginText));
            l.SetString(QStringLiteral("ppMaterialXYOrigin"), QString::fromUtf8(xyOriginText));
            d("ppMaterialXOriginPos", PPV_X_ORIGIN_POS);
            d("ppMaterialYOriginPos", PPV_Y_ORIGIN_POS);
            d("ppMaterialMinX", PPV_X_MIN);
            d("ppMaterialMinY", PPV_Y_MIN);
            d("ppMaterialMinZ", PPV_Z_MIN);
            d("ppMaterialMaxX", PPV_X_MAX);
            d("ppMaterialMaxY", PPV_Y_MAX);
            d("ppMaterialMaxZ", PPV_Z_MAX);
            d("ppMaterialLengthX", PPV_X_LENGTH);
            d("ppMaterialLengthY", PPV_Y_LENGTH);
            d("ppMaterialLengthZ", PPV_Z_LENGTH);
            d("ppWrapDiameter", PPV_WRAP_DIAMETER);
            l.SetInt(QStringLiteral("ppWrapAxis"), m_wrapAxis);
            l.SetDouble(QStringLiteral("ppWrapZOffset"), m_wrapZOffset);
            l.SetString(QStringLiteral("ppOutputUnits"),
                        m_outputInMM ? QStringLiteral("MM") : QStringLiteral("INCHES"));
            l.SetString(QStringLiteral("ppJobUnits"), jobInMM ? QStringLiteral("MM") : QStringLiteral("INCHES"));
        }
    }
    return true;
}

// Starts a job: clears the counters, fills the texts that belong to the whole job and opens the
// first file. The order matters, because opening already writes the header section, which may use
// the notes, the date and the file names. The list may be null; otherwise it is kept and written
// to until the job ends.
bool mcConfigPostProcessor::BeginOutput(const mcToolpathOutputHeader* header, mcToolpath*, utParameterList* list)
{
    if (!header || !header->GetOutputFileName() || !*header->GetOutputFileName())
        return false;
    m_list = list;
    m_toolpathsBegun = 0;
    m_filesAfterFirst = 0;
    m_splitting = true;
    m_writtenFiles.clear();
    if (list) {
        auto text = [&](const char* key, int variable) {
            const QString k = QString::fromLatin1(key);
            // A parameter that is missing or not a string leaves the variable with the text it
            // had.
            if (list->ParameterExists(k, UTP_STRING))
                SetText(variable, Utf8(list->GetString(k, QString(), false)));
        };
        text("Notes", PPV_FILE_NOTES);
        text("FileName", PPV_FILE_NAME);
        text("FilePath", PPV_FILE_PATHNAME);
        text("ppToolsUsed", PPV_TOOLS_USED);
        text("ppToolpathsOutput", PPV_TOOLPATHS_OUTPUT);
    }
    std::tm now{};
    // A fixed time replaces the clock, which makes the output repeatable.
    if (m_fixedTime) {
        now = *m_fixedTime;
    } else {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
    }
    SetText(PPV_DATE, FormatDate(now));
    SetText(PPV_TIME, FormatTime(now));

    std::string path = header->GetOutputFileName();
    // With this setting the first file also gets a number, counted as 0 plus the first index. The
    // list is told about the new name, since it differs from the file the user chose.
    if (m_tapeMaxLines > 0 && m_tapeIndexFirstFile) {
        std::string split;
        if (!MakeSplitFileName(path.c_str(), 0, split)) {
            ShowPlain("ERROR: Failed to create new file pathname for initial file segment");
            return false;
        }
        if (list)
            list->SetBool(QStringLiteral("ppRenamedFirstFile"), true);
        path = split;
    }
    return OpenFile(header, path);
}

// Starts a further toolpath in the open file: new variables, then a tool change, an index move and
// the new segment section as needed. Each section is written before its result is joined with the
// earlier one, so a failure does not keep the rest from being written.
bool mcConfigPostProcessor::OutputIndexFile(const mcToolpathOutputHeader* header)
{
    if (!header)
        return false;
    m_toolpathsBegun += 1;
    // Both values are read before SetScriptVariables overwrites them, because the tool change and
    // the index move are decided by comparing old and new.
    const double keptTool = Numeric(PPV_TOOL_NUMBER)->PeekValue();
    const double keptA = Numeric(PPV_A_HOME_POSITION)->PeekValue();
    m_currentHeader = header;
    if (!SetScriptVariables(header, false, nullptr))
        return false;
    Numeric(PPV_PREVIOUS_TOOL_NUMBER)->SetValue(keptTool);
    // The entry holds the tool of the toolpath before this one.
    if (m_list)
        m_list->SetDouble(Num("ppToolpathPrevToolNo_", m_toolpathsBegun + 1), keptTool);
    // Forced out so that the first lines of the new toolpath state these values in full, also
    // where they equal those the last toolpath ended with.
    for (int v : {PPV_X_POSITION, PPV_Y_POSITION, PPV_Z_POSITION, PPV_A_POSITION, PPV_SPINDLE_SPEED, PPV_CUT_RATE,
                  PPV_TOOL_NUMBER})
        Numeric(v)->ForceOutput();
    for (int v = PPV_ARC_START_X_POSITION; v <= PPV_ARC_CENTRE_J_ABS_POSITION; ++v)
        Numeric(v)->ForceOutput();
    m_previousKind = PPK_TOOLPATH_BEGUN;
    m_currentKind = PPK_TOOLPATH_BEGUN;
    m_lastX.Forget();
    m_lastY.Forget();
    m_lastZ.Forget();

    bool result = true;
    const bool toolChanged = Numeric(PPV_PREVIOUS_TOOL_NUMBER)->PeekValue() != Numeric(PPV_TOOL_NUMBER)->PeekValue();
    if (HasSection(PPS_TOOLCHANGE)) {
        if (toolChanged) {
            result = WriteSection(GetSection(PPS_TOOLCHANGE)) && result;
            // Allows the initial rapid section for the next rapid, as at the start of a file.
            m_previousKind = PPK_TOOL_CHANGED;
        }
    } else if (toolChanged) {
        // A definition without a tool change section can hold one tool per file. The change is
        // reported as a failure instead of letting the next toolpath run with the wrong tool.
        result = false;
    }
    const double newA = header->m_posData.m_homeA;
    if (std::fabs(newA - keptA) > 0.001) {
        if (HasSection(PPS_ROTARY_A_INDEX)) {
            Numeric(PPV_A_HOME_POSITION)->SetValue(newA);
            Numeric(PPV_A_HOME_POSITION)->ForceOutput();
            result = WriteSection(GetSection(PPS_ROTARY_A_INDEX)) && result;
        } else {
            ShowPlain("ERROR: Attempt to output index file through non-indexed PP");
            result = false;
        }
    }
    if (HasSection(PPS_NEW_SEGMENT))
        result = WriteSection(GetSection(PPS_NEW_SEGMENT)) && result;
    return result;
}

bool mcConfigPostProcessor::IsPositionChanged()
{
    // The first move after a header, a tool change or a new segment is written even when it stays
    // in place, because the count is set back to 0 whenever the script variables are filled.
    if (m_movesHandled == 0)
        return true;
    return m_lastX.Differs(Numeric(PPV_X_POSITION)) || m_lastY.Differs(Numeric(PPV_Y_POSITION)) ||
           m_lastZ.Differs(Numeric(PPV_Z_POSITION)) || m_lastA.Differs(Numeric(PPV_A_POSITION));
}

// Chooses the rate for the kind of move and, if it changed, writes the feed rate section ahead of
// the move. Rapids and retracts get twice the feed rate, which matters when the definition has no
// rapid section and they are written as feeds. The cut rate variable is not touched and keeps the
// tool's feed.
bool mcConfigPostProcessor::SetFeedRate(int kind, bool& feedChangeWritten)
{
    feedChangeWritten = false;
    const mcToolData* tool = m_currentHeader ? &m_currentHeader->m_toolData : nullptr;
    const double feed = tool ? tool->m_feedRate : 0.0;
    double rate;
    if (kind == MK_RAPID || kind == MK_RETRACT)
        rate = 2.0 * feed;
    else if (kind == MK_PLUNGE)
        rate = tool ? tool->m_plungeRate : 0.0;
    else
        rate = feed;
    const bool changed = Numeric(PPV_FEED_RATE)->SetValue(ConvertFeedRate(rate));
    if (changed && HasSection(PPS_FEED_RATE_CHANGE)) {
        feedChangeWritten = true;
        return WriteSection(GetSection(PPS_FEED_RATE_CHANGE));
    }
    return true;
}

bool mcConfigPostProcessor::WriteChosenSection(int section, bool& written)
{
    written = true;
    return WriteSection(GetSection(section));
}

// Goes from the special to the general: the initial section after a file start or tool change, the
// first rapid section after another kind of move, then the plain one. The first two are tried only
// when the previous move was not a rapid.
bool mcConfigPostProcessor::WriteRapidRule(bool& written)
{
    int section = -1;
    if (m_previousKind != MK_RAPID) {
        if ((m_previousKind == PPK_FILE_OPENED || m_previousKind == PPK_TOOL_CHANGED) &&
            HasSection(PPS_INITIAL_RAPID_MOVE))
            section = PPS_INITIAL_RAPID_MOVE;
        else if (HasSection(PPS_FIRST_RAPID_MOVE))
            section = PPS_FIRST_RAPID_MOVE;
    }
    if (section < 0 && HasSection(PPS_RAPID_MOVE))
        section = PPS_RAPID_MOVE;
    if (section >= 0)
        return WriteChosenSection(section, written);
    // Without rapid sections the move is written as a feed and counts as one.
    m_currentKind = MK_FEED;
    return WriteFeedRule(written);
}

// The first feed section serves a change from another kind of move, for instance to state the feed
// word once. The plain section needs no test, since a definition without it is not accepted.
bool mcConfigPostProcessor::WriteFeedRule(bool& written)
{
    int section = PPS_FEED_MOVE;
    if (m_previousKind != MK_FEED && HasSection(PPS_FIRST_FEED_MOVE))
        section = PPS_FIRST_FEED_MOVE;
    return WriteChosenSection(section, written);
}

// Picks and writes the section for one move. A move that changes nothing in the position succeeds
// with written left false, and the caller then knows that the previous kind and the feed rate must
// stay as they were.
bool mcConfigPostProcessor::WriteMoveSection(int kind, bool& written)
{
    written = false;
    if (kind < MK_RAPID || kind > MK_RETRACT)
        return false;
    if (!IsPositionChanged())
        return true;
    switch (kind) {
    case MK_RAPID:
        return WriteRapidRule(written);
    case MK_FEED:
        return WriteFeedRule(written);
    case MK_CW_ARC:
    case MK_CCW_ARC: {
        const int first = kind == MK_CW_ARC ? PPS_FIRST_CW_ARC_MOVE : PPS_FIRST_CCW_ARC_MOVE;
        const int next = kind == MK_CW_ARC ? PPS_CW_ARC_MOVE : PPS_CCW_ARC_MOVE;
        int section = next;
        if (m_previousKind != kind && HasSection(first))
            section = first;
        // An arc reaches only a definition with both arc sections; a chord in its place would cut wrongly.
        if (!HasSection(section))
            return false;
        return WriteChosenSection(section, written);
    }
    case MK_PLUNGE: {
        // Falls back in steps: first plunge, plunge, first feed, feed. The first plunge section
        // alone does not cover a row of plunges, so the second plunge in a row goes on to the next
        // section that exists.
        if (m_previousKind != MK_PLUNGE && HasSection(PPS_FIRST_PLUNGE_MOVE))
            return WriteChosenSection(PPS_FIRST_PLUNGE_MOVE, written);
        if (HasSection(PPS_PLUNGE_MOVE))
            return WriteChosenSection(PPS_PLUNGE_MOVE, written);
        if (HasSection(PPS_FIRST_FEED_MOVE))
            return WriteChosenSection(PPS_FIRST_FEED_MOVE, written);
        m_currentKind = MK_FEED;
        const bool r = WriteFeedRule(written);
        // Although written with the feed section, the move still counts as a plunge. The next real
        // feed therefore finds another previous kind and gets the first feed section.
        m_currentKind = MK_PLUNGE;
        return r;
    }
    case MK_RETRACT: {
        if (HasSection(PPS_RETRACT_MOVE))
            return WriteChosenSection(PPS_RETRACT_MOVE, written);
        m_currentKind = MK_RAPID;
        const bool r = WriteRapidRule(written);
        // Put back because WriteRapidRule may have changed the kind to feed. As the move counts as
        // a retract, a rapid after it is treated as the first of its row.
        m_currentKind = MK_RETRACT;
        return r;
    }
    default:
        return false;
    }
}

// Writes one move: position, arc values, a possible file split, feed rate, then the section. All
// positions in the move are in job units. With force the position is written even if it did not
// change, which a new file needs because its reader knows no earlier position.
bool mcConfigPostProcessor::OutputMove(const mcOutputMove& move, bool force)
{
    if (!m_file || !m_currentHeader)
        return false;
    const bool jobInMM = m_currentHeader->IsInMM();

    // 1-2: the previous position (kept in job units for a split) and the new one.
    const double prevJobX = m_prevJobX, prevJobY = m_prevJobY, prevJobZ = m_prevJobZ;
    SetPositionVariables(move.m_x, move.m_y, move.m_z, jobInMM);
    Numeric(PPV_A_POSITION)->SetValue(move.m_a);
    if (force)
        for (int v : {PPV_X_POSITION, PPV_Y_POSITION, PPV_Z_POSITION, PPV_A_POSITION})
            Numeric(v)->ForceOutput();

    // 3: the arc.
    if (move.m_kind == MK_CW_ARC || move.m_kind == MK_CCW_ARC) {
        auto len = [&](double v) { return ToOutputLength(v, jobInMM); };
        // For an arc starting at (10, 0) around (0, 0), the incremental centre is I = -10 and J =
        // 0, and the absolute one 0 and 0. The start comes from the move itself and not from the
        // last position written.
        const double sx = len(move.m_arcStartX), sy = len(move.m_arcStartY);
        const double mx = len(move.m_arcMidX), my = len(move.m_arcMidY);
        const double cx = len(move.m_arcCentreX), cy = len(move.m_arcCentreY);
        Numeric(PPV_ARC_START_X_POSITION)->SetValue(sx);
        Numeric(PPV_ARC_START_Y_POSITION)->SetValue(sy);
        Numeric(PPV_ARC_MID_X_POSITION)->SetValue(mx);
        Numeric(PPV_ARC_MID_Y_POSITION)->SetValue(my);
        Numeric(PPV_ARC_MID_X_INC_POSITION)->SetValue(mx - sx);
        Numeric(PPV_ARC_MID_Y_INC_POSITION)->SetValue(my - sy);
        Numeric(PPV_ARC_CENTRE_I_ABS_POSITION)->SetValue(cx);
        Numeric(PPV_ARC_CENTRE_J_ABS_POSITION)->SetValue(cy);
        Numeric(PPV_ARC_CENTRE_I_INC_POSITION)->SetValue(cx - sx);
        Numeric(PPV_ARC_CENTRE_J_INC_POSITION)->SetValue(cy - sy);
        // Radius and angle are given without sign; the direction is told by the choice between the
        // two arc sections.
        Numeric(PPV_ARC_RADIUS)->SetValue(std::fabs(len(move.m_arcRadius)));
        Numeric(PPV_ARC_ANGLE)->SetValue(std::fabs(move.m_arcSweep));
    }

    // 4: tape splitting.
    if (m_tapeMaxLines > 0 && m_splitting) {
        // With a limit of 1000 and a tolerance of 100, a rapid splits the file once more than 900
        // lines are written, because the tool is then usually clear of the material. From 1000
        // lines on other moves split it as well. A retract is let through, so the split falls on
        // the move after it.
        const bool rapidDue = move.m_kind == MK_RAPID && m_linesWritten > m_tapeMaxLines - m_tapeLineTolerance;
        const bool anyDue = move.m_kind != MK_RETRACT && m_linesWritten >= m_tapeMaxLines;
        if (rapidDue || anyDue) {
            m_prevJobX = prevJobX;
            m_prevJobY = prevJobY;
            m_prevJobZ = prevJobZ;
            return SplitFile(move, prevJobX, prevJobY, prevJobZ) && !m_writeFailed;
        }
    }

    // 5-6: the kind and the rate.
    m_currentKind = move.m_kind;
    bool keptFeedChanged = false;
    // The rate and its changed flag are noted before SetFeedRate, so they can be put back if the
    // move turns out to write nothing.
    const double keptFeed = Numeric(PPV_FEED_RATE)->PeekValue(&keptFeedChanged);
    bool feedChangeWritten = false;
    bool result = SetFeedRate(move.m_kind, feedChangeWritten);
    const bool feedChanged = Numeric(PPV_FEED_RATE)->PeekValue() != keptFeed;

    // 7-9: the section.
    bool written = false;
    result = WriteMoveSection(move.m_kind, written) && result;
    m_movesHandled += 1;
    // A skipped move leaves the previous kind alone. Otherwise the next move would be taken for
    // the second of a row whose first line is not in the file.
    if (written)
        m_previousKind = m_currentKind;
    else if (!feedChangeWritten && feedChanged) {
        // The rate is taken back with its changed flag: nothing was written at the other rate.
        Numeric(PPV_FEED_RATE)->SetValue(keptFeed);
        if (!keptFeedChanged)
            Numeric(PPV_FEED_RATE)->GetValue();
    }

    // 10: the texts of this position.
    m_lastX.Keep(Numeric(PPV_X_POSITION));
    m_lastY.Keep(Numeric(PPV_Y_POSITION));
    m_lastZ.Keep(Numeric(PPV_Z_POSITION));
    m_lastA.Keep(Numeric(PPV_A_POSITION));
    m_prevJobX = move.m_x;
    m_prevJobY = move.m_y;
    m_prevJobZ = move.m_z;
    return result && !m_writeFailed;
}

// Ends the current file and goes on in a new one with the tool in the same place. At a previous
// depth of -3 and a safe height of 5 it writes a retract to 5, closes with the footer, opens the
// next file, moves to the same X and Y at 5, plunges to -3 and then writes the move that caused
// the split.
bool mcConfigPostProcessor::SplitFile(const mcOutputMove& move, double previousX, double previousY, double previousZ)
{
    const mcToolpathOutputHeader* header = m_currentHeader;
    if (!header)
        return false;
    const bool jobInMM = header->IsInMM();
    // The moves written here go through OutputMove again. With splitting off they cannot start
    // another split while this one is under way, and the guard turns it on again on each way out.
    m_splitting = false;
    struct SplittingOn
    {
        bool& flag;
        ~SplittingOn() { flag = true; }
    } restore{m_splitting};

    const double safeZ = header->m_materialBlock.CalcAbsoluteZ(header->m_posData.m_safeZGap);
    // Compared in output units with a small tolerance. A tool already at the safe height needs
    // neither the retract in the old file nor the plunge in the new one.
    const bool retracted = ToOutputLength(safeZ, jobInMM) - ToOutputLength(previousZ, jobInMM) > 0.0001;
    if (retracted) {
        // The copies keep the angle of the original move and replace the kind and position. The
        // arc values they carry along are ignored, because the kind is no longer an arc.
        mcOutputMove up = move;
        up.m_kind = MK_RETRACT;
        up.m_x = previousX;
        up.m_y = previousY;
        up.m_z = safeZ;
        if (!OutputMove(up, true)) {
            ShowPlain("ERROR: Failed to output retract move at file split");
            return false;
        }
    }
    if (!EndOutput()) {
        ShowPlain("ERROR: Failed to close existing file at file split");
        return false;
    }
    m_splitting = true;
    // Raised before the name is made, so the first split uses number 1. The first file has number
    // 0 when it is indexed too.
    m_filesAfterFirst += 1;
    m_linesWritten = 0;

    std::string path;
    if (!MakeSplitFileName(header->GetOutputFileName(), m_filesAfterFirst, path)) {
        ShowPlain("ERROR: Failed to create new file pathname at file split");
        return false;
    }
    m_splitting = false;
    if (!OpenFile(header, path)) {
        ShowPlain("ERROR: Failed to Start new file at file split");
        return false;
    }
    mcOutputMove over = move;
    over.m_kind = MK_RAPID;
    over.m_x = previousX;
    over.m_y = previousY;
    over.m_z = safeZ;
    if (!OutputMove(over, true)) {
        ShowPlain("ERROR: Failed to output rapid move after file split");
        return false;
    }
    if (retracted) {
        mcOutputMove down = move;
        down.m_kind = MK_PLUNGE;
        down.m_x = previousX;
        down.m_y = previousY;
        down.m_z = previousZ;
        if (!OutputMove(down, true)) {
            ShowPlain("ERROR: Failed to output plunge move after file split");
            return false;
        }
    }
    // Written last and forced, once the machine is back at the point the move starts from, so that
    // an arc finds its proper start.
    if (!OutputMove(move, true)) {
        ShowPlain("ERROR: Failed to output original move after file split");
        return false;
    }
    return true;
}

// Writes the footer and closes the file. If the footer fails, the file is closed without commit
// and deleted, so an incomplete program does not replace the target.
bool mcConfigPostProcessor::EndOutput()
{
    if (!m_file)
        return true;
    bool result = true;
    if (HasSection(PPS_FOOTER))
        result = WriteSection(GetSection(PPS_FOOTER));
    if (!CloseFile(result))
        return false;
    return result;
}

// Writes the lines of a section with the current variable values. Script lines are run in place of
// being written. A write error is only noted in the flag, so callers have to test that flag as
// well as the result.
bool mcConfigPostProcessor::WriteSection(mcPP_Paragraph* section)
{
    if (!section)
        return false;
    for (int i = 0; i < section->GetLineCount(); ++i) {
        mcPP_Line* line = section->GetLine(i);
        if (const char* script = line->GetScriptText()) {
            if (!m_engine)
                return false;
            QString status;
            // A failed script line (its error has been shown by the engine) fails the section: the machine file
            // would lack what the script was to write.
            if (!m_engine->RunScriptText(status, script, false))
                return false;
            continue;
        }
        // A line that contains a multi-line variable, such as the notes, is written once for each
        // of its text lines, with the same template around each.
        const int count = line->GetNumLines();
        for (int k = 0; k < count; ++k) {
            // The pieces gathered with the lines before and written a chunk at a time.
            line->WriteToString(m_pending, false, k);
            // Lines are gathered to save many small writes. With no file open the text is not kept
            // either, because WritePending then just clears it.
            if (m_pending.size() >= kOutputChunk || !m_file)
                WritePending();
            m_linesWritten += 1;
            mcPP_MasterNumericVariable* n = Numeric(PPV_LINE_NUMBER);
            double next = n->PeekValue() + m_lineNumberIncrement;
            // Line numbers go round: with start 10, step 10 and maximum 9990, the line after 9990
            // would be 10000 and gets 10 again. The number moves on for each line written, whether
            // or not the line shows it.
            if (next > m_lineNumberMaximum)
                next = m_lineNumberStart;
            n->SetValue(next);
        }
    }
    if (m_file && std::ferror(m_file))
        m_writeFailed = true;
    return true;
}

// The text is cleared even when writing fails, since a second try could put part of it into the
// file twice. The flag then keeps the file from being committed.
void mcConfigPostProcessor::WritePending()
{
    if (m_file && !m_pending.empty() && std::fwrite(m_pending.data(), 1, m_pending.size(), m_file) != m_pending.size())
        m_writeFailed = true;
    m_pending.clear();
}

// Writes text that does not come from a template line and returns the number of bytes, or 0 on
// failure or without a file. Such text does not advance the line number or the line count used for
// splitting.
int mcConfigPostProcessor::OutputLine(const char* text, bool withLineEnding)
{
    if (!text || !m_file)
        return 0;
    // The text goes straight to the stream, past the gathered lines, so these have to be written
    // first to keep the order.
    WritePending();
    const size_t n = std::strlen(text);
    if (n > 0 && std::fwrite(text, 1, n, m_file) != n) {
        m_writeFailed = true;
        return 0;
    }
    size_t total = n;
    if (withLineEnding) {
        const char* ending =
            Text(PPV_LINE_ENDING)->GetLines().empty() ? "" : Text(PPV_LINE_ENDING)->GetLines()[0].c_str();
        const size_t e = std::strlen(ending);
        if (e > 0 && std::fwrite(ending, 1, e, m_file) != e) {
            m_writeFailed = true;
            return 0;
        }
        total += e;
    }
    return int(total);
}
