#pragma once
// Exceptions of the object and archive layer.
//
// Persistent classes report a record they cannot read by throwing a text exception whose text names the
// class and the operation ("vdContour::Serialize - wrong version"); the archive itself throws an
// fwArchiveException for malformed bytes (truncated data, unknown class, wrong schema, bad reference).
// The code that opened the archive catches both and reports them.

#include <stdexcept>
#include <string>

class fwException : public std::runtime_error
{
public:
    explicit fwException(const std::string& text) : std::runtime_error(text) {}
};

// The text exception of a class's Serialize ("Class::Serialize - wrong version").
class fwTextException : public fwException
{
public:
    explicit fwTextException(const std::string& text) : fwException(text) {}
};

class fwArchiveException : public fwException
{
public:
    enum Cause
    {
        generic,
        readOnly,
        endOfFile,
        writeOnly,
        badIndex,
        badClass,
        badSchema,
        tooDeep,
    };

    fwArchiveException(Cause cause, const std::string& text) : fwException(text), m_cause(cause) {}
    Cause GetCause() const { return m_cause; }

private:
    Cause m_cause;
};

// A failure of the byte stream below an archive (disk full, stream closed, write refused).
class fwFileException : public fwException
{
public:
    explicit fwFileException(const std::string& text) : fwException(text) {}
};
