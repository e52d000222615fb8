#pragma once
// Reads a narrow-text file line by line and splits each line into tokens: the post-processor definitions and
// the output of the PostScript converter are read with it.
//
// Lines may be of any length and end in LF or CR LF; white space at both ends is removed (a line ends at a NUL
// byte, as in a C string). Tokens are separated by white space; a token that starts with a double quote runs to
// the next double quote (the quotes are dropped); one that starts with "[" runs to the next "]" (the brackets
// are kept, and the character right after the "]" is skipped); in any other token, white space between double
// quotes belongs to the token. At most 98 tokens are read from a line.
//
// Every operation reports through a status code; nothing is thrown or shown.

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

class utLineReader
{
public:
    enum Status
    {
        OK = 0,
        NO_PATH = 1,        // no path was given
        CANNOT_OPEN = 2,    // the file cannot be opened (missing, unreadable, a folder)
        END_OF_FILE = 3,    // no line is left
        OPEN_QUOTE = 4,     // a quoted token has no closing double quote
        OPEN_BRACKET = 5,   // a bracketed token has no closing "]"
        TOO_MANY_TOKENS = 6 // more than 98 tokens on the line
    };

    static constexpr int kMaxTokens = 98;

    // A null path gives NO_PATH and opens nothing; otherwise the file is opened for reading (CANNOT_OPEN when that
    // fails). `commentChars` (may be null) are the characters that start a comment line.
    utLineReader(const QString& path, const char* commentChars);
    ~utLineReader();
    utLineReader(const utLineReader&) = delete;
    utLineReader& operator=(const utLineReader&) = delete;

    // Reads the next line: OK, or END_OF_FILE when none is left (also after a read error or Close); a reader
    // that could not open its file answers NO_PATH or CANNOT_OPEN again.
    int ReadLine();
    // Splits the current line into tokens: OK, or the status of the token that failed (the tokens before it stay
    // readable).
    int Tokenize();
    // Reads lines until one qualifies (not empty when `skipBlank`, not a comment when `skipComments`), then
    // tokenizes it. A line is a comment when its first character is one of the comment characters.
    int ReadTokens(bool skipBlank, bool skipComments);

    // The token at `index` (0 to GetTokenCount() - 1); an empty text for any other index.
    const char* GetToken(int index) const;
    int GetTokenCount() const { return int(m_tokens.size()); }
    // The current line, trimmed.
    const char* GetLine() const { return m_line.c_str(); }
    // The number of lines read so far (the current line's number, from 1).
    int GetLineNumber() const { return m_lineNumber; }
    int GetStatus() const { return m_status; }
    // The file's path as UTF-8 text.
    const std::string& GetPath() const { return m_path; }
    bool IsOpen() const { return m_file != nullptr; }

    // Closes the file; a later Close or the destructor does nothing more.
    void Close();

private:
    bool IsComment() const;

    int m_status = OK;
    FILE* m_file = nullptr;
    int m_lineNumber = 0;
    std::string m_line;
    std::vector<std::string> m_tokens;
    std::string m_commentChars;
    bool m_hasCommentChars = false;
    std::string m_path;
    char* m_readBuffer = nullptr; // getline's buffer
    size_t m_readCapacity = 0;
};
