#pragma once
// The program's settings store: one typed value under a section and a key, kept in the INI file of the
// organisation "Korvane" and the product (QSettings). Sections and keys are case-blind, as the registry that the
// settings of earlier versions lived in. Doubles are kept as text with ten decimals, always with a "." whatever
// the desktop's locale. Each type has a presence test built on a sentinel default.
//
// The helpers report nothing: a missing key, or a value of another type, yields the default; an unreadable
// number stored as a double yields 0.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QSettings;

// While a batch lives, the helpers of its thread read and write through one settings object, and what they write
// reaches the settings file once, when the batch ends (an inner batch joins the outer one). Writers of many keys
// open one so that the file is not read, rewritten and synced for every key; a write in a batch returns true
// when the store is writable.
class utProfileBatch
{
public:
    utProfileBatch();
    ~utProfileBatch();
    utProfileBatch(const utProfileBatch&) = delete;
    utProfileBatch& operator=(const utProfileBatch&) = delete;
    QSettings* Settings() const;

private:
    std::unique_ptr<QSettings> m_settings;
};

// The sentinels of the presence tests.
constexpr int kProfileIntSentinel = -123245;
constexpr double kProfileDoubleSentinel = -123245.678;
inline const char* const kProfileStringSentinel = "dummy string to check";

// Writes the int; true when the settings store took it.
bool utWriteProfileInt(const QString& section, const QString& key, int value);
// The stored int, or `def` when the key is missing or holds no whole number in the range of an int.
int utGetProfileInt(const QString& section, const QString& key, int def);
// True when reading with the default -123245 gives anything else.
bool utProfileIntExists(const QString& section, const QString& key);

// Writes every key's int under the section in one write of the settings file; true when the store took them all.
bool utWriteProfileInts(const QString& section, const std::vector<std::pair<QString, int>>& values);

// Writes the int 1 or 0.
bool utWriteProfileBool(const QString& section, const QString& key, bool value);
// Reads an int with the default 1 or 0; true when it is not 0.
bool utGetProfileBool(const QString& section, const QString& key, bool def);

bool utWriteProfileString(const QString& section, const QString& key, const QString& text);
// The stored text, or `def`.
QString utGetProfileString(const QString& section, const QString& key, const QString& def);
// True when reading with the default "dummy string to check" gives a different text.
bool utProfileStringExists(const QString& section, const QString& key);

// Writes the value as text formatted "%1.10f" (in the C locale).
bool utWriteProfileDouble(const QString& section, const QString& key, double value);
// Reads the key as text with the default formatted "%f" (six decimals). A text that is not empty is read as a
// number (0 when it does not start with one); an empty text gives `def` unchanged. A missing key therefore
// yields the default rounded to six decimals.
double utGetProfileDouble(const QString& section, const QString& key, double def);
// True when utGetProfileDouble with the default -123245.678 returns something else.
bool utProfileDoubleExists(const QString& section, const QString& key);

// The path of the settings file the helpers use.
QString utProfileFileName();
