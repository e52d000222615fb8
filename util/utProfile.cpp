/*
 * Keeps single typed values in a per-user INI file through QSettings. The typed functions convert
 * to and from QVariant and funnel into WriteAll and Read, which fold section and key into one
 * settings key. Both use the settings object of the batch open on the calling thread, or a
 * temporary one that lives for a single call. Bools travel through the int functions and doubles
 * through the string functions, so they inherit the parsing and default rules of those.
 */
#include "util/utProfile.h"

#include "util/utAppServices.h"
#include "util/utNumberScan.h"

#include <QSettings>
#include <QVariant>

#include <charconv>
#include <climits>
#include <memory>

namespace {
const char* const kOrganisation = "Korvane";

// Sections nest like registry keys ("Options\\CurveFit"); both separators open a sub-section.
QString FoldSection(const QString& section)
{
    QString s = section.toCaseFolded();
    s.replace(u'\\', u'/');
    return s;
}

// A key is one name: "%", "/" and "\\" are escaped so that a key never opens a sub-section.
QString FoldKey(const QString& key)
{
    QString k = key.toCaseFolded();
    // The percent sign goes first; escaped last, it would hit the escapes themselves and turn
    // "a/b" into "a%252fb".
    k.replace(u'%', QStringLiteral("%25"));
    k.replace(u'/', QStringLiteral("%2f"));
    k.replace(u'\\', QStringLiteral("%5c"));
    return k;
}

QString SettingsKey(const QString& section, const QString& key)
{
    const QString s = FoldSection(section);
    const QString k = FoldKey(key);
    // Section "Options\\CurveFit" with key "Max/Min" gives "options/curvefit/max%2fmin". An empty
    // section puts the key at the top level of the file.
    return s.isEmpty() ? k : s + u'/' + k;
}

// The batch open on this thread, if any: its one settings object serves every read and write until it ends.
thread_local utProfileBatch* t_batch = nullptr;

std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                                       GetProductName());
}

bool WriteAll(const QString& section, const std::vector<std::pair<QString, QVariant>>& values)
{
    // All keys are checked before the first one is stored, so an empty key refuses the whole set
    // and leaves the store untouched.
    for (const auto& [key, value] : values)
        if (key.isEmpty())
            return false;
    // Owns the temporary settings object until the function returns; it stays null inside a batch,
    // where the batch owns the object.
    std::unique_ptr<QSettings> own;
    QSettings* settings = t_batch ? t_batch->Settings() : (own = OpenSettings()).get();
    if (!settings->isWritable())
        return false;
    for (const auto& [key, value] : values)
        settings->setValue(SettingsKey(section, key), value);
    if (t_batch)
        return true; // written when the batch ends
    // Forces the write now, because only after it can the status tell whether the file took the
    // values.
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool Write(const QString& section, const QString& key, const QVariant& value)
{
    return WriteAll(section, {{key, value}});
}

// The stored value, or an invalid variant when the key is missing.
QVariant Read(const QString& section, const QString& key)
{
    if (key.isEmpty())
        return QVariant();
    if (t_batch)
        return t_batch->Settings()->value(SettingsKey(section, key));
    return OpenSettings()->value(SettingsKey(section, key));
}

// "%<decimals>f" in the C locale.
QString FormatFixed(double value, int decimals)
{
    // Room for the largest double: a sign, 309 digits, the point and ten decimals make 321
    // characters.
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, qsizetype(result.ptr - buf));
}
} // namespace

utProfileBatch::utProfileBatch()
{
    // m_settings stays null in an inner batch, and the destructor recognises such a batch by
    // t_batch pointing elsewhere.
    if (t_batch)
        return; // the outer batch writes for this one
    m_settings = OpenSettings();
    t_batch = this;
}

utProfileBatch::~utProfileBatch()
{
    // The pointer is per thread, so a batch has to end on the thread that opened it; elsewhere
    // this test would leave the opening thread with a pointer to a dead batch.
    if (t_batch != this)
        return;
    t_batch = nullptr;
    m_settings->sync();
}

// Null for an inner batch. The helpers ask t_batch, which is set only to a batch that has opened
// its settings.
QSettings* utProfileBatch::Settings() const
{
    return m_settings.get();
}

bool utWriteProfileInt(const QString& section, const QString& key, int value)
{
    return Write(section, key, QVariant(value));
}

bool utWriteProfileInts(const QString& section, const std::vector<std::pair<QString, int>>& values)
{
    std::vector<std::pair<QString, QVariant>> variants;
    variants.reserve(values.size());
    for (const auto& [key, value] : values)
        variants.emplace_back(key, QVariant(value));
    return WriteAll(section, variants);
}

int utGetProfileInt(const QString& section, const QString& key, int def)
{
    const QVariant v = Read(section, key);
    switch (v.typeId()) {
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::QString: {
        // A whole number in the range of an int and nothing else: the file holds texts only.
        const QString text = v.toString().trimmed();
        qsizetype i = 0;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        // An empty text or a lone sign has no digits. The loop below then refuses texts such as
        // "12a" or "1.5", while "+12" passes.
        if (i == text.size())
            return def;
        for (; i < text.size(); ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                return def;
        }
        long value = 0;
        // Where long has 64 bits, "3000000000" scans well but is beyond INT_MAX, so it gives the
        // default instead of a truncated number.
        if (!utScanLong(QStringView(text), value) || value < INT_MIN || value > INT_MAX)
            return def;
        return int(value);
    }
    default: // missing, or a value of another type
        return def;
    }
}

bool utProfileIntExists(const QString& section, const QString& key)
{
    // A stored -123245 counts as absent, and so does a key whose text is not a whole number.
    return utGetProfileInt(section, key, kProfileIntSentinel) != kProfileIntSentinel;
}

bool utWriteProfileBool(const QString& section, const QString& key, bool value)
{
    return utWriteProfileInt(section, key, value ? 1 : 0);
}

bool utGetProfileBool(const QString& section, const QString& key, bool def)
{
    // Any stored number but 0 is true, for example 2; a text such as "true" is no int and gives
    // the default.
    return utGetProfileInt(section, key, def ? 1 : 0) != 0;
}

bool utWriteProfileString(const QString& section, const QString& key, const QString& text)
{
    return Write(section, key, QVariant(text));
}

QString utGetProfileString(const QString& section, const QString& key, const QString& def)
{
    const QVariant v = Read(section, key);
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int: // written by utWriteProfileInt in this process; the file holds its text
        return QString::number(v.toInt());
    default:
        return def;
    }
}

bool utProfileStringExists(const QString& section, const QString& key)
{
    const QString sentinel = QString::fromLatin1(kProfileStringSentinel);
    return utGetProfileString(section, key, sentinel) != sentinel;
}

bool utWriteProfileDouble(const QString& section, const QString& key, double value)
{
    // Ten decimals bound the precision: 1e-11 is stored as "0.0000000000" and reads back as 0.
    return utWriteProfileString(section, key, FormatFixed(value, 10));
}

double utGetProfileDouble(const QString& section, const QString& key, double def)
{
    const QString text = utGetProfileString(section, key, FormatFixed(def, 6));
    // Reached by a stored empty text, and by a missing key when the default could not be
    // formatted.
    if (text.isEmpty())
        return def;
    double value = 0.0;
    if (!utScanDouble(QStringView(text), value))
        return 0.0;
    return value;
}

bool utProfileDoubleExists(const QString& section, const QString& key)
{
    // For a missing key the sentinel travels as the text "-123245.678000" and has to scan back to
    // the same double. A sentinel with more than six decimals would be rounded on the way and look
    // present.
    return utGetProfileDouble(section, key, kProfileDoubleSentinel) != kProfileDoubleSentinel;
}

QString utProfileFileName()
{
    // Opened only to ask for the path; the arguments must stay the same as in OpenSettings, or the
    // path would name another file.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kOrganisation),
                             GetProductName());
    return settings.fileName();
}
