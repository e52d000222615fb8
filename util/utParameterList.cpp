/*
 * Keeps typed name-value entries in one owning linked list and moves them to and from archives,
 * JSON and directive text files. Lookups go through Find, which matches type first and then name;
 * the setters change the entry it returns or append a new one. New entries enter through AddTail,
 * which takes over the pointer, so entries stay in insertion order. The const char* overloads
 * convert their text and forward to the QString members or to FindParameter. Pointers handed out
 * by lookups stay good only until that entry is deleted, replaced by a merge or cleared with the
 * list.
 */
#include "util/utParameterList.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwText.h"
#include "util/utMessageBox.h"
#include "util/utText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <memory>

FW_IMPLEMENT_SERIAL(utParameterList, fwObject, 1)

namespace {
// Written ahead of the entry count. Loading refuses a higher number, so a change of the record
// layout needs a new value here and a branch for the old one in Serialize.
constexpr int32_t kListVersion = 1;
// The fewest bytes one stored entry can take: a class reference, the version, an empty 8-bit name and the type.
constexpr uint64_t kMinEntryBytes = 2 + 4 + 1 + 4;
// A reference back to an object read earlier takes at most a big-index tag; a new entry always takes more.
constexpr uint64_t kMaxBackReferenceBytes = 6;

bool NamesMatch(const QString& entryName, const QString& name)
{
    return !entryName.isEmpty() && QString::compare(entryName, name, Qt::CaseInsensitive) == 0;
}

// --- Number prefixes of directive values, read like the C library's atof and atoi in the C locale ---

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Accepts ASCII digits only, unlike QChar::isDigit, so the narrowing casts to char in the parsers
// lose nothing.
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The leading decimal number of `text` (after white space): sign, digits, ".", digits, exponent; 0 when the text
// does not begin with one. Out-of-range values give infinity or zero like strtod.
double ParseDoublePrefix(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsSpace(text[i]))
        ++i;
    std::string number;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        number += char(text[i++].unicode());
    qsizetype digits = 0;
    // Digits before and after the point share one count, so "5." and ".5" are both numbers, while
    // "-" or "." alone ends as 0.
    while (i < n && IsDigit(text[i])) {
        number += char(text[i++].unicode());
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && IsDigit(text[i])) {
            number += char(text[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // The exponent is collected apart and joined only once a digit follows it: "1.5e3mm" gives
    // 1500, but "2e" and "2e+" give 2.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            exponent += char(text[j++].unicode());
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                exponent += char(text[j++].unicode());
            number += exponent;
        }
    }
    // Created once and kept for the life of the process. A fixed C locale makes "." the decimal
    // point whatever locale the program runs in; otherwise "12.5" could be read as 12.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

// The leading integer of `text` (after white space): sign and digits; 0 without one; clamped to the int range.
int ParseIntPrefix(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    bool clamped = false;
    while (i < n && IsDigit(text[i])) {
        if (!clamped) {
            value = value * 10 + (text[i].unicode() - u'0');
            // The limit is one above INT_MAX so that the digits of "-2147483648" still pass
            // unclamped. Once it is exceeded, further digits are skipped without being added,
            // which keeps the long long from overflowing on very long input.
            if (value > static_cast<long long>(INT_MAX) + 1)
                clamped = true;
        }
        ++i;
    }
    if (negative)
        value = -value;
    // Without a sign 2147483648 becomes INT_MAX here; with a minus it is exactly INT_MIN and
    // passes through to the final return.
    if (clamped || value > INT_MAX)
        return negative ? INT_MIN : INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// One line of a directive file as the reader sees it: trimmed, with every line feed, carriage return and tab
// taken out.
QString CleanDirectiveLine(const QByteArray& raw)
{
    QString line = fwDecodeNarrowText(raw).trimmed();
    // Trimming has already removed white space at both ends, so this affects tabs within the line:
    // they vanish without leaving a space, and "a", tab, "b" becomes "ab".
    line.remove(u'\n');
    line.remove(u'\r');
    line.remove(u'\t');
    return line;
}
} // namespace

// --- Construction ---

utParameterList::utParameterList() = default;

utParameterList::utParameterList(const utParameterList* source)
{
    Copy(source);
}

utParameterList::utParameterList(const utParameterList& other) : fwObject(other)
{
    Copy(&other);
}

// Swapping with the new, still empty list hands over the entries without cloning, so pointers to
// them stay valid and the source is left empty.
utParameterList::utParameterList(utParameterList&& other) noexcept : fwObject(other)
{
    m_entries.swap(other.m_entries);
}

utParameterList& utParameterList::operator=(const utParameterList& other)
{
    if (this != &other)
        Copy(&other);
    return *this;
}

utParameterList& utParameterList::operator=(utParameterList&& other) noexcept
{
    if (this != &other) {
        // The old entries must go before the swap, or they would end up in the source instead of
        // being deleted.
        DeleteAll();
        m_entries.swap(other.m_entries);
    }
    return *this;
}

// The list holds raw pointers, so destroying it alone would leak the entries.
utParameterList::~utParameterList()
{
    DeleteAll();
}

// --- Lookup ---

std::list<utParameter*>::iterator utParameterList::Find(const QString& name, int32_t type)
{
    // Gives nameless entries no way to be found: setters then append each time, and
    // ParameterExists and DeleteParameter return false.
    if (name.isEmpty())
        return m_entries.end();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->GetType() == type && NamesMatch((*it)->GetName(), name))
            return it;
    }
    return m_entries.end();
}

std::list<utParameter*>::const_iterator utParameterList::Find(const QString& name, int32_t type) const
{
    // Shares the search with the non-const overload, which changes nothing; the iterator it
    // returns converts to a const_iterator.
    return const_cast<utParameterList*>(this)->Find(name, type);
}

utParameter* utParameterList::FindParameter(const QString& name, utParameterType type)
{
    const auto it = Find(name, type);
    return it == m_entries.end() ? nullptr : *it;
}

const utParameter* utParameterList::FindParameter(const QString& name, utParameterType type) const
{
    const auto it = Find(name, type);
    return it == m_entries.end() ? nullptr : *it;
}

bool utParameterList::ParameterExists(const QString& name, utParameterType type) const
{
    return Find(name, type) != m_entries.end();
}

bool utParameterList::DeleteParameter(const QString& name, utParameterType type)
{
    const auto it = Find(name, type);
    if (it == m_entries.end())
        return false;
    // The pointer is saved first because erase invalidates the iterator and frees only the list
    // node, not the parameter.
    utParameter* entry = *it;
    m_entries.erase(it);
    delete entry;
    return true;
}

void utParameterList::DeleteAll()
{
    // Each entry leaves the list before it is deleted, so the list never holds a pointer to a
    // destroyed parameter.
    while (!m_entries.empty()) {
        utParameter* entry = m_entries.back();
        m_entries.pop_back();
        delete entry;
    }
}

void utParameterList::AddTail(utParameter* entry)
{
    // push_back may throw when memory runs out; until release the unique_ptr still owns the entry
    // and would delete it.
    std::unique_ptr<utParameter> owned(entry);
    m_entries.push_back(owned.get());
    owned.release();
}

// --- Set and Get ---

void utParameterList::SetDouble(const QString& name, double value)
{
    // A match requires type UTP_DOUBLE, so an integer of the same name is left alone and a second
    // entry is added. The new entry gets its type from the constructor overload chosen by the type
    // of value; the other setters work the same way.
    if (utParameter* entry = FindParameter(name, UTP_DOUBLE))
        entry->SetDouble(value);
    else
        AddTail(new utParameter(name, value));
}

void utParameterList::SetInt(const QString& name, int value)
{
    if (utParameter* entry = FindParameter(name, UTP_INT))
        entry->SetInt(value);
    else
        AddTail(new utParameter(name, value));
}

void utParameterList::SetBool(const QString& name, bool value)
{
    if (utParameter* entry = FindParameter(name, UTP_BOOL))
        entry->SetBool(value);
    else
        AddTail(new utParameter(name, value));
}

void utParameterList::SetString(const QString& name, const QString& value)
{
    if (utParameter* entry = FindParameter(name, UTP_STRING))
        entry->SetString(value);
    else
        AddTail(new utParameter(name, value));
}

void utParameterList::SetUUID(const QString& name, const UUID& value)
{
    if (utParameter* entry = FindParameter(name, UTP_UUID))
        entry->SetUUID(value);
    else
        AddTail(new utParameter(name, value));
}

double utParameterList::GetDouble(const QString& name, double def, bool addIfMissing)
{
    if (const utParameter* entry = FindParameter(name, UTP_DOUBLE))
        return entry->GetDouble();
    if (addIfMissing)
        SetDouble(name, def);
    return def;
}

int utParameterList::GetInt(const QString& name, int def, bool addIfMissing)
{
    if (const utParameter* entry = FindParameter(name, UTP_INT))
        return entry->GetInt();
    if (addIfMissing)
        SetInt(name, def);
    return def;
}

bool utParameterList::GetBool(const QString& name, bool def, bool addIfMissing)
{
    if (const utParameter* entry = FindParameter(name, UTP_BOOL))
        return entry->GetBool();
    if (addIfMissing)
        SetBool(name, def);
    return def;
}

QString utParameterList::GetString(const QString& name, const QString& def, bool addIfMissing)
{
    if (const utParameter* entry = FindParameter(name, UTP_STRING))
        return entry->GetStringValue();
    if (addIfMissing)
        SetString(name, def);
    return def;
}

// On a hit the pointer leads into the entry's own slot, so a later SetUUID of that name changes
// what the caller sees. After a default has been stored, only the next call returns the entry's
// slot.
const UUID* utParameterList::GetUUID(const QString& name, const UUID* def, bool addIfMissing)
{
    if (const utParameter* entry = FindParameter(name, UTP_UUID))
        return entry->GetUUID();
    if (addIfMissing && def)
        SetUUID(name, *def);
    return def;
}

// --- Copy and Merge ---

void utParameterList::Copy(const utParameterList* source)
{
    // Must come before DeleteAll, which would otherwise destroy the very entries about to be
    // cloned.
    if (source == this)
        return;
    DeleteAll();
    if (!source)
        return;
    for (const utParameter* entry : source->m_entries) {
        // Clone returns null for an entry without a type, and such a pointer must not enter the
        // list, whose loops dereference every element.
        if (utParameter* clone = entry->Clone())
            AddTail(clone);
    }
}

void utParameterList::Merge(const utParameterList* source, bool overwrite, bool includePrivate)
{
    // Merging a list into itself would append to and erase from the list being walked. A null
    // source changes nothing here, whereas Copy empties the list.
    if (!source || source->m_entries.empty() || source == this)
        return;
    for (const utParameter* entry : source->m_entries) {
        if (!includePrivate && entry->NameStartsWith(u'_'))
            continue;
        // Nameless entries skip the lookup and are appended whatever overwrite says.
        if (!entry->GetName().isEmpty()) {
            const auto existing = Find(entry->GetName(), entry->GetType());
            // Merging A=5 into [A=1, B=2] gives [B=2, A=5] with overwrite and leaves the list
            // unchanged without it. Clones added earlier in this loop are found too, so among
            // source duplicates the last wins with overwrite and the first without.
            if (existing != m_entries.end()) {
                if (!overwrite)
                    continue;
                utParameter* old = *existing;
                m_entries.erase(existing);
                delete old;
            }
        }
        if (utParameter* clone = entry->Clone())
            AddTail(clone);
    }
}

// --- Archive ---

void utParameterList::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kListVersion << int32_t(m_entries.size());
        for (const utParameter* entry : m_entries)
            ar.WriteObject(entry);
        return;
    }

    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kListVersion)
        throw fwTextException("utParameterList::Serialize - wrong version");
    const int32_t count = ar.ReadInt32();
    if (count < 0)
        throw fwArchiveException(fwArchiveException::generic,
                                 "utParameterList::Serialize - negative entry count " + std::to_string(count));
    // Tests the count against the data before any entry is read: 3 entries need at least 33 bytes.
    // The product is formed in 64 bits, where even the largest int32_t count times 11 cannot
    // overflow.
    ar.CheckAvailable(uint64_t(count) * kMinEntryBytes);
    // Loading appends: entries already in the list stay, and so do the entries read before a failure.
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t before = ar.Offset();
        fwObject* object = ar.ReadObject(utParameter::ThisClass());
        if (!object)
            throw fwArchiveException(fwArchiveException::badIndex, "utParameterList::Serialize - null entry");
        // The bytes consumed tell the two cases apart: a new entry takes at least 11, a back
        // reference at most 6. Accepting a reference could put one pointer under two owners, and
        // it would then be deleted twice.
        if (ar.Offset() - before <= kMaxBackReferenceBytes) // the object belongs to whoever read it first
            throw fwArchiveException(fwArchiveException::badIndex,
                                     "utParameterList::Serialize - entry refers to an object read earlier");
        // The cast relies on ReadObject having been asked for utParameter's class; from here on
        // the list owns the object.
        AddTail(static_cast<utParameter*>(object));
    }
}

void utParameterList::Dump(QJsonObject& out) const
{
    // The array keeps list order, which matters because among entries of equal name and type
    // lookups return the first.
    QJsonArray entries;
    for (const utParameter* entry : m_entries) {
        QJsonObject item;
        entry->Dump(item);
        entries.append(item);
    }
    out.insert(QStringLiteral("count"), int(m_entries.size()));
    out.insert(QStringLiteral("entries"), entries);
}

// --- Directive files ---

bool utParameterList::ReadDirectiveFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    int lineNumber = 0;
    while (!file.atEnd()) {
        // A whole physical line, however long.
        const QByteArray raw = file.readLine();
        // Blank and comment lines are counted as well, so the number in the message is the
        // physical line, starting at 1.
        ++lineNumber;
        const QString line = CleanDirectiveLine(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;

        bool valid = false;
        const QChar kind = line.front().toUpper();
        // More than three characters are needed because the shortest useful line is like "S|A=",
        // with an empty text. The letter may be in either case, but the bar must follow it
        // directly.
        if ((kind == u'D' || kind == u'I' || kind == u'S' || kind == u'B') && line.size() > 3 && line[1] == u'|') {
            const QString rest = line.mid(2);
            // Splits at the first "=", so "S|Eq = a=b" gives the name "Eq" and the value "a=b".
            const qsizetype equals = rest.indexOf(u'=');
            if (equals >= 0) {
                const QString name = rest.left(equals).trimmed();
                QString value = rest.mid(equals + 1).trimmed();
                switch (kind.unicode()) {
                case u'D':
                    if (!value.isEmpty()) {
                        // Appends without a lookup, so a repeated name yields a second entry and
                        // getters go on returning the earlier one. The value need only begin with
                        // a number: "12.5 mm" is stored as 12.5.
                        AddTail(new utParameter(name, ParseDoublePrefix(value)));
                        valid = true;
                    }
                    break;
                case u'I':
                    if (!value.isEmpty()) {
                        AddTail(new utParameter(name, ParseIntPrefix(value)));
                        valid = true;
                    }
                    break;
                case u'S':
                    // Removes one pair of quotes after the trimming, so spaces inside them
                    // survive. The size test keeps a lone quote from counting as both ends.
                    if (value.size() > 1 && value.front() == u'"' && value.back() == u'"')
                        value = value.mid(1, value.size() - 2);
                    AddTail(new utParameter(name, value));
                    valid = true;
                    break;
                case u'B':
                    // Other words leave valid false, so "yes" ends the reading with the message.
                    if (value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1") {
                        AddTail(new utParameter(name, true));
                        valid = true;
                    } else if (value.compare(u"false", Qt::CaseInsensitive) == 0 || value == u"0") {
                        AddTail(new utParameter(name, false));
                        valid = true;
                    }
                    break;
                default:
                    break;
                }
            }
        }
        if (!valid) {
            file.close();
            utMessageBox(QStringLiteral("Invalid machine directive on line %1 of file\n%2")
                             .arg(QString::number(lineNumber), path),
                         MB_USERICON);
            return false;
        }
    }
    return true;
}

// --- Narrow interface ---

void utParameterList::SetDouble(const char* name, double value)
{
    SetDouble(utChar_LPCTSTR(name), value);
}

void utParameterList::SetInt(const char* name, int value)
{
    SetInt(utChar_LPCTSTR(name), value);
}

void utParameterList::SetBool(const char* name, bool value)
{
    SetBool(utChar_LPCTSTR(name), value);
}

void utParameterList::SetString(const char* name, const char* value)
{
    // Converting to QString first makes the call below resolve to the QString overload.
    const QString text = utChar_LPCTSTR(value);
    SetString(utChar_LPCTSTR(name), text);
}

bool utParameterList::ParameterExists(const char* name, utParameterType type) const
{
    return ParameterExists(utChar_LPCTSTR(name), type);
}

bool utParameterList::DeleteParameter(const char* name, utParameterType type)
{
    return DeleteParameter(utChar_LPCTSTR(name), type);
}

double utParameterList::GetDouble(const char* name, double def)
{
    // Passing false keeps the lookup from adding an entry, so asking for an unknown name leaves
    // the list as it was.
    return GetDouble(utChar_LPCTSTR(name), def, false);
}

int utParameterList::GetInt(const char* name, int def)
{
    return GetInt(utChar_LPCTSTR(name), def, false);
}

bool utParameterList::GetBool(const char* name, bool def)
{
    // Unlike the other narrow getters, a missing boolean is stored.
    return GetBool(utChar_LPCTSTR(name), def, true);
}

std::string utParameterList::GetString(const char* name, const char* def)
{
    // Works on the entry directly and returns a std::string by value, so the result does not
    // depend on the entry's lifetime.
    const QString fallback = utChar_LPCTSTR(def);
    const utParameter* entry = FindParameter(utChar_LPCTSTR(name), UTP_STRING);
    return utLPCTSTR_Char(entry ? entry->GetStringValue() : fallback);
}
