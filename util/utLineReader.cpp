/*
 * Reads a text file one line at a time into a reused buffer and cuts the trimmed line into tokens.
 * ReadTokens drives the work: it calls ReadLine until a line qualifies, then Tokenize. Both store
 * their result in one shared status, and each new line empties the token list.
 */
#include "util/utLineReader.h"

#include "util/utText.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {
// The C library's white space.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

utLineReader::utLineReader(const QString& path, const char* commentChars)
{
    m_path = utLPCTSTR_Char(path);
    if (path.isNull()) {
        m_status = NO_PATH;
        return;
    }
    if (commentChars) {
        m_commentChars = commentChars;
        m_hasCommentChars = true;
    }
    m_file = std::fopen(m_path.c_str(), "r");
    if (!m_file) {
        m_status = CANNOT_OPEN;
        return;
    }
    // A folder opens on this system but has no lines.
    struct stat st = {};
    if (fstat(fileno(m_file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(m_file);
        m_file = nullptr;
        m_status = CANNOT_OPEN;
    }
}

utLineReader::~utLineReader()
{
    Close();
    // getline allocates this buffer with malloc, so it is released with free, and only once
    // reading has ended.
    std::free(m_readBuffer);
}

void utLineReader::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

int utLineReader::ReadLine()
{
    m_line.clear();
    m_tokens.clear();
    if (!m_file) {
        // A reader that never opened keeps telling why; a closed one is at its end.
        if (m_status != NO_PATH && m_status != CANNOT_OPEN)
            m_status = END_OF_FILE;
        return m_status;
    }
    const ssize_t n = getline(&m_readBuffer, &m_readCapacity, m_file);
    if (n < 0) {
        m_status = END_OF_FILE;
        return m_status;
    }
    ++m_lineNumber;
    // The line as a C string: it ends at a NUL byte.
    const size_t length = strnlen(m_readBuffer, size_t(n));
    size_t begin = 0;
    size_t end = length;
    while (begin < end && IsCSpace(m_readBuffer[begin]))
        ++begin;
    while (end > begin && IsCSpace(m_readBuffer[end - 1]))
        --end;
    m_line.assign(m_readBuffer + begin, end - begin);
    m_status = OK;
    return m_status;
}

int utLineReader::Tokenize()
{
    m_tokens.clear();
    m_status = OK;
    const std::string& line = m_line;
    size_t pos = 0;
    for (;;) {
        while (pos < line.size() && IsCSpace(line[pos]))
            ++pos;
        if (pos >= line.size())
            break;
        // Checked only when another token begins, so 98 tokens with nothing after them still give
        // OK.
        if (int(m_tokens.size()) >= kMaxTokens) {
            m_status = TOO_MANY_TOKENS;
            break;
        }
        if (line[pos] == '"') {
            const size_t close = line.find('"', pos + 1);
            if (close == std::string::npos) {
                m_status = OPEN_QUOTE;
                break;
            }
            // The text "a b"c gives the token a b and then c; two quotes side by side give an
            // empty token.
            m_tokens.push_back(line.substr(pos + 1, close - pos - 1));
            pos = close + 1;
        } else if (line[pos] == '[') {
            const size_t close = line.find(']', pos + 1);
            if (close == std::string::npos) {
                m_status = OPEN_BRACKET;
                break;
            }
            // For [a b],c this keeps [a b] and the comma is passed over, so c comes next.
            m_tokens.push_back(line.substr(pos, close - pos + 1));
            pos = close + 1;
            // The character after the "]" goes with it, unless the line ends there.
            if (pos < line.size())
                ++pos;
        } else {
            // A quote inside such a token only switches this flag and is kept: a"b c"d stays one
            // token. Without a closing quote the token runs to the end of the line and the status
            // remains OK.
            bool quoted = false;
            size_t end = pos;
            while (end < line.size() && (quoted || !IsCSpace(line[end]))) {
                if (line[end] == '"')
                    quoted = !quoted;
                ++end;
            }
            m_tokens.push_back(line.substr(pos, end - pos));
            pos = end;
        }
    }
    return m_status;
}

bool utLineReader::IsComment() const
{
    // strchr would also find the terminating zero, but the line holds no NUL byte, since ReadLine
    // cuts there.
    return m_hasCommentChars && !m_line.empty() && std::strchr(m_commentChars.c_str(), m_line[0]) != nullptr;
}

// Skipped lines still count in the line number. With `skipBlank` off, an empty line ends the
// search with OK and no tokens.
int utLineReader::ReadTokens(bool skipBlank, bool skipComments)
{
    for (;;) {
        m_tokens.clear();
        const int status = ReadLine();
        if (status != OK)
            return status;
        if (skipBlank && m_line.empty())
            continue;
        if (skipComments && IsComment())
            continue;
        return Tokenize();
    }
}

// The pointer holds until the next call that reads or splits a line, which empties the token list.
const char* utLineReader::GetToken(int index) const
{
    if (index < 0 || index >= int(m_tokens.size()))
        return "";
    return m_tokens[size_t(index)].c_str();
}
