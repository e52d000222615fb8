// The window-layout records come back from the settings file as text: whatever the text, a record is either
// refused or read with a name, and a record that was read gives the same record again through its own text.
#include "app/vwmState.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto state = vwmState::FromText(text);
    if (!state)
        return 0;
    if (state->name.isEmpty())
        std::abort();
    const auto again = vwmState::FromText(state->ToText());
    if (!again || again->ToText() != state->ToText())
        std::abort();
    return 0;
}
