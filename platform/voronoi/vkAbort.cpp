/*
 * Builds the exception, keeping its text for both what() and Text().
 */
#include "platform/voronoi/vkAbort.h"

vkAbort::vkAbort(int errorCode, const QString& text)
    : std::runtime_error(text.toStdString()), m_errorCode(errorCode), m_text(text)
{
}
