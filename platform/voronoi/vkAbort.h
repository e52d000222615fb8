#pragma once
// The exception that ends a Voronoi computation early: raised by the kit's hooks on Cancel, on a time limit and on
// the kit's fatal errors, and caught by the caller of the computation. Only this type means "the computation was
// abandoned"; anything else thrown from inside the kit is a real fault and is left to travel on.

#include <QString>

#include <stdexcept>

class vkAbort : public std::runtime_error
{
public:
    // The code that the kit's callers know an abandoned computation by.
    static constexpr int kAbortCode = 1963;

    vkAbort(int errorCode, const QString& text);

    // The kit's error code that caused the abort (vkDiagram's error codes; 9999 for Cancel).
    int ErrorCode() const { return m_errorCode; }
    const QString& Text() const { return m_text; }

private:
    int m_errorCode;
    QString m_text;
};
