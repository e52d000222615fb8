// kfxtool dwg-pool: steps of the drawing kit's memory pool, each reporting the block's header, whether the
// bytes written into it survived a move and the pool's state after the step.
//
//   dwg-pool STEP...   with STEP one of  alloc NAME SIZE | realloc NAME SIZE | free NAME
//   -> {"steps":[{"op","name","header":class|-1,"address","copied","intact","live","pool":generation}]}
//
// Each block is filled with a pattern of its name when allocated; "copied" is the number of bytes a realloc
// carried over (min of the new size and the old slot's payload, or the old size on the heap), "intact" whether
// those bytes still hold the pattern. "address" is the block's address relative to the first block handed out.

#include "platform/dwg/odaMemoryPool.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include <map>

namespace {

int RunDwgPool(const QStringList& args);
const kfxCommand s_dwgPool("dwg-pool", "dwg-pool STEP... (alloc NAME SIZE | realloc NAME SIZE | free NAME)",
                           RunDwgPool);

struct Block
{
    void* address = nullptr;
    size_t size = 0;
    unsigned char seed = 0;
};

void Fill(const Block& b)
{
    auto* p = static_cast<unsigned char*>(b.address);
    for (size_t i = 0; i < b.size; ++i)
        p[i] = static_cast<unsigned char>(b.seed + i);
}

bool Holds(const void* address, unsigned char seed, size_t count)
{
    const auto* p = static_cast<const unsigned char*>(address);
    for (size_t i = 0; i < count; ++i)
        if (p[i] != static_cast<unsigned char>(seed + i))
            return false;
    return true;
}

int RunDwgPool(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_dwgPool);
    std::map<QString, Block> blocks;
    QJsonArray steps;
    const char* origin = nullptr;
    unsigned char nextSeed = 1;
    for (int i = 0; i < args.size();) {
        const QString op = args[i];
        const bool sized = op == QLatin1String("alloc") || op == QLatin1String("realloc");
        if (!sized && op != QLatin1String("free"))
            return kfxUsageError(s_dwgPool);
        if (i + (sized ? 2 : 1) >= args.size())
            return kfxUsageError(s_dwgPool);
        const QString name = args[i + 1];
        size_t size = 0;
        if (sized) {
            bool ok = false;
            size = args[i + 2].toULongLong(&ok);
            if (!ok || size > (size_t(1) << 30))
                return kfxFail(QStringLiteral("bad size %1").arg(args[i + 2]));
        }
        i += sized ? 3 : 2;

        QJsonObject step{{QStringLiteral("op"), op}, {QStringLiteral("name"), name}};
        Block& b = blocks[name];
        if (op == QLatin1String("alloc")) {
            if (b.address)
                return kfxFail(QStringLiteral("%1 is already allocated").arg(name));
            b.address = odaPoolAlloc(size);
            b.size = size;
            b.seed = nextSeed++;
            if (b.address)
                Fill(b);
        } else if (op == QLatin1String("realloc")) {
            const size_t carried = !b.address ? 0
                                   : odaPoolHeaderOf(b.address) < 0 ? std::min(size, b.size)
                                   : std::min(size, odaPoolSlotPayload(b.address));
            const size_t checked = std::min(carried, b.size);
            void* moved = odaPoolRealloc(b.address, size);
            step.insert(QStringLiteral("copied"), qint64(b.address ? carried : 0));
            step.insert(QStringLiteral("intact"), !moved || Holds(moved, b.seed, checked));
            if (!b.address)
                b.seed = nextSeed++;
            b.address = moved;
            b.size = size;
            if (b.address)
                Fill(b);
        } else {
            if (!b.address)
                return kfxFail(QStringLiteral("%1 is not allocated").arg(name));
            odaPoolFree(b.address);
            b.address = nullptr;
        }
        if (b.address) {
            if (!origin)
                origin = static_cast<const char*>(b.address);
            step.insert(QStringLiteral("header"), qint64(odaPoolHeaderOf(b.address)));
            step.insert(QStringLiteral("address"), qint64(static_cast<const char*>(b.address) - origin));
        } else {
            step.insert(QStringLiteral("header"), QJsonValue());
            step.insert(QStringLiteral("address"), QJsonValue());
        }
        step.insert(QStringLiteral("live"), qint64(odaPoolLiveCount()));
        step.insert(QStringLiteral("pool"), qint64(odaPoolGeneration()));
        steps.append(step);
    }
    for (auto& [name, b] : blocks)
        if (b.address)
            odaPoolFree(b.address);
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("steps"), steps}}));
}

} // namespace
