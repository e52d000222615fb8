/*
 * Converts through Qt's UTF-8 encoder one way and fwDecodeNarrowText the other; sizing the
 * std::string explicitly keeps embedded NULs.
 */
#include "util/utText.h"

#include "platform/fw/fwText.h"

#include <cstring>

std::string utLPCTSTR_Char(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

QString utChar_LPCTSTR(const char* text)
{
    if (!text)
        return QString();
    return fwDecodeNarrowText(text, qsizetype(std::strlen(text)));
}
