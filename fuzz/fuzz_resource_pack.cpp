// The product's resource pack as the program reads it at start: the pack's tree and files, then its string table.
#include "app/KorvaneResourcePack.h"
#include "resources/kfxStringTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(1) << 20)
        return 0;
    KorvaneResourcePack pack;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (pack.LoadFromBytes(bytes)) {
        const auto table = kfxParseStringTable(pack.File(QStringLiteral("strings.tsv")));
        (void)table;
    }
    return 0;
}
