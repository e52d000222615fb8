#pragma once
// The pieces of a post-processor template line: constant text, single characters and uses of master variables
// (mcPP_MasterVariable.h). While a machine file is written every piece decides what it gives: constant pieces
// always their text, a variable its text either every time or only when its value changed since it was last
// written.

#include <QString>

#include <cstdio>
#include <string>
#include <string_view>

class mcPP_MasterVariable;

class mcPP_Variable
{
public:
    virtual ~mcPP_Variable();

    // The text of the piece for line `lineIndex` of a repeated line (no data when it has none; else the data is
    // followed by a terminating zero); `changed` (may be null) receives whether the text changed since it was
    // last asked for.
    virtual std::string_view GetText(bool* changed, int lineIndex) = 0;
    // The same as a C string (null when the piece has no text).
    const char* GetString(bool* changed, int lineIndex) { return GetText(changed, lineIndex).data(); }
    virtual bool IsOutputAlways() const { return true; }
    virtual bool ContainsText(const QString& text) const;
    virtual int GetNumLines() { return 1; }
    virtual bool IsMultiLine() const { return false; }
    virtual bool IsConstant() const { return false; }

    // Writes the text when it changed, when forced or when the piece is always written; the number of bytes
    // written (0 for nothing, or when the write failed).
    int Write(FILE* file, bool force, int lineIndex);
    // The same rule into a buffer of `size` bytes (at most size - 1 characters and a terminator); the number of
    // characters copied.
    int WriteToBuffer(char* buffer, int size, bool force, int lineIndex);
    // The same rule appended to a text; the number of characters appended.
    int WriteToString(std::string& out, bool force, int lineIndex);

    // Set when the piece has nothing to give.
    bool IsEmpty() const { return m_empty; }

protected:
    bool m_empty = false;
};

// Constant text of a line: always written.
class mcPP_ConstantVariable : public mcPP_Variable
{
public:
    explicit mcPP_ConstantVariable(const char* text);
    std::string_view GetText(bool* changed, int lineIndex) override;
    // True when the text in capitals contains `text`.
    bool ContainsText(const QString& text) const override;
    bool IsConstant() const override { return true; }

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};

// One character given by its code (1 to 255) in a line: always written as that single byte.
class mcPP_CharVariable : public mcPP_Variable
{
public:
    explicit mcPP_CharVariable(int code);
    std::string_view GetText(bool* changed, int lineIndex) override;

    int GetCode() const { return static_cast<unsigned char>(m_text[0]); }

private:
    char m_text[2];
};

// A use of a master variable in a line: written with the master's format, prefix and modal flag.
class mcPP_InstanceVariable : public mcPP_Variable
{
public:
    explicit mcPP_InstanceVariable(mcPP_MasterVariable* master);
    std::string_view GetText(bool* changed, int lineIndex) override;
    bool IsOutputAlways() const override;
    int GetNumLines() override;
    bool IsMultiLine() const override;

    mcPP_MasterVariable* GetMaster() const { return m_master; }

private:
    mcPP_MasterVariable* m_master; // not owned
};
