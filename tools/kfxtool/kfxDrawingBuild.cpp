// The registries behind kfxDrawingBuild.h: description steps, object dumpers and the helpers they share.

#include "tools/kfxtool/kfxDrawingBuild.h"

#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"
#include "util/utUuid.h"

#include <cstring>
#include <vector>

namespace {

// Built on the first call, because the static kfxDrawingStep objects of other source files
// register during start-up in no fixed order across files. The list holds bare pointers, so a
// registered step must live as long as lookups go on.
std::vector<const kfxDrawingStep*>& Steps()
{
    static std::vector<const kfxDrawingStep*> steps;
    return steps;
}

std::vector<const kfxDrawingDumper*>& Dumpers()
{
    static std::vector<const kfxDrawingDumper*> dumpers;
    return dumpers;
}

// Names are compared exactly, and the first one registered wins if two dumpers share a name.
const kfxDrawingDumper* FindDumper(const char* className)
{
    for (const kfxDrawingDumper* d : Dumpers())
        if (std::strcmp(d->className, className) == 0)
            return d;
    return nullptr;
}

} // namespace

kfxDrawingContext::~kfxDrawingContext() = default;

QStringList kfxDrawingWords::Positional() const
{
    QStringList out;
    for (const QString& w : m_words)
        if (!w.contains(QLatin1Char('=')))
            out << w;
    return out;
}

bool kfxDrawingWords::HasFlag(const QString& flag) const
{
    return m_words.contains(flag);
}

bool kfxDrawingWords::Has(const QString& key) const
{
    const QString prefix = key + QLatin1Char('=');
    for (const QString& w : m_words)
        if (w.startsWith(prefix))
            return true;
    return false;
}

QString kfxDrawingWords::Value(const QString& key) const
{
    const QStringList values = Values(key);
    return values.isEmpty() ? QString() : values.last();
}

// Cuts only at the key's own "=", so a value may hold more of them: param=W:d=2.5 yields "W:d=2.5"
// for "param".
QStringList kfxDrawingWords::Values(const QString& key) const
{
    const QString prefix = key + QLatin1Char('=');
    QStringList out;
    for (const QString& w : m_words)
        if (w.startsWith(prefix))
            out << w.mid(prefix.size());
    return out;
}

bool kfxParseUuid(const QString& text, UUID* id)
{
    if (text.size() != 36)
        return false;
    const QByteArray bytes = text.toLatin1();
    return utUuidFromString(bytes.constData(), id);
}

// *value is written only on success, so a caller's default survives a bad text. Without the prefix
// the base is fixed at 10: "010" is 10, "0x10" is 16, and "-0x10" is refused.
bool kfxParseInt(const QString& text, qint64* value)
{
    bool ok = false;
    qint64 v = 0;
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))
        v = text.mid(2).toLongLong(&ok, 16);
    else
        v = text.toLongLong(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

QString kfxUuidText(const UUID& id)
{
    return utUuidToString(&id);
}

kfxDrawingStep::kfxDrawingStep(const char* stepWord, const char* stepUsage, Function function)
    : word(stepWord), usage(stepUsage), run(function)
{
    Steps().push_back(this);
}

const kfxDrawingStep* kfxFindDrawingStep(const QString& word)
{
    for (const kfxDrawingStep* s : Steps())
        if (word == QLatin1String(s->word))
            return s;
    return nullptr;
}

kfxDrawingDumper::kfxDrawingDumper(const char* name, Function function) : className(name), run(function)
{
    Dumpers().push_back(this);
}

// The chain is gathered from the object's class up to the root, then run backwards, so a derived
// dumper writes after its bases and replaces a field of the same key. Classes without a dumper are
// skipped, and a null object gives an empty JSON object.
QJsonObject kfxDrawingObjectJson(const fwObject* obj)
{
    QJsonObject out;
    if (!obj)
        return out;
    const fwRuntimeClass* cls = obj->GetRuntimeClass();
    out.insert(QStringLiteral("class"), QString::fromLatin1(cls->m_name));
    std::vector<const kfxDrawingDumper*> chain;
    for (const fwRuntimeClass* c = cls; c; c = c->m_base)
        if (const kfxDrawingDumper* d = FindDumper(c->m_name))
            chain.push_back(d);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->run(obj, out);
    return out;
}
