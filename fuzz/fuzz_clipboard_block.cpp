// Feeds arbitrary bytes to the reader of the program's clipboard block of drawing objects (another process may put
// anything there): a block is read whole into a list of objects or refused with an error text, never more.
#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadObjectList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool inMM = false;
    QString error;
    std::unique_ptr<vcCadObjectList> list(KorvaneCadDoc::ReadClipboardBlock(bytes, &inMM, &error));
    if (!list && error.isEmpty())
        __builtin_trap(); // a refusal always says why
    return 0;
}
