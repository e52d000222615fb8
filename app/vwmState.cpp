/*
 * Turns window records into single-line texts and back, and keeps the process's list of them.
 * Saving runs from the list through each record's ToText into profile values; loading runs the
 * other way through FromText, which refuses a doubtful text outright instead of returning a
 * half-filled record. A list has no monitors until Reset has run, and until then its Save and Load
 * both return false. Load collects the new records apart from the list and swaps them in only
 * after the last one has parsed.
 */
#include "app/vwmState.h"

#include "util/utProfile.h"

#include <QStringList>

namespace {

constexpr const char* kScreenLayoutKey = "ScreenLayout";
constexpr const char* kCountKey = "WindowInfoCount";
constexpr int kFieldCount = 6;

// Blanks around the number are allowed; when the text is no integer, *value stays as it was.
bool ReadInt(const QString& field, int32_t* value)
{
    bool ok = false;
    const int v = field.trimmed().toInt(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

// Any non-zero integer counts as true, so "2" reads as set although ToText writes only 0 or 1.
bool ReadFlag(const QString& field, bool* flag)
{
    int32_t v = 0;
    if (field.isEmpty() || !ReadInt(field, &v))
        return false;
    *flag = v != 0;
    return true;
}

QString InfoKey(int i)
{
    return QStringLiteral("WindowInfo%1").arg(i);
}

} // namespace

QString vwmState::ToText() const
{
    // Joined piece by piece: a name may hold "%1" and the like, which a chain of arg() calls would replace.
    const QChar bar = QLatin1Char('|');
    const QChar space = QLatin1Char(' ');
    return QString::number(kVersion) + bar + name + bar + QString::number(int(visible)) + bar +
           QString::number(int(toolDialog)) + bar + QString::number(int(maximised)) + bar + QString::number(left) +
           space + QString::number(top) + space + QString::number(right) + space + QString::number(bottom) + bar;
}

std::unique_ptr<vwmState> vwmState::FromText(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    // "1|Main|1|0|0|10 20 810 620|" splits into seven pieces, the last one empty; without the
    // final bar there are six. Pieces past the sixth are ignored.
    const QStringList fields = text.split(QLatin1Char('|'));
    // Six fields, each followed by "|" (the last "|" may be missing).
    if (fields.size() < kFieldCount)
        return nullptr;
    int32_t version = 0;
    if (fields[0].isEmpty() || !ReadInt(fields[0], &version) || version < 0 || version >= 2)
        return nullptr;
    auto state = std::make_unique<vwmState>(fields[1]);
    if (state->name.isEmpty())
        return nullptr;
    if (!ReadFlag(fields[2], &state->visible) || !ReadFlag(fields[3], &state->toolDialog) ||
        !ReadFlag(fields[4], &state->maximised))
        return nullptr;
    const QStringList numbers = fields[5].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() != 4 || !ReadInt(numbers[0], &state->left) || !ReadInt(numbers[1], &state->top) ||
        !ReadInt(numbers[2], &state->right) || !ReadInt(numbers[3], &state->bottom))
        return nullptr;
    return state;
}

bool vwmState::Save(const QString& section, const QString& key) const
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    utWriteProfileString(section, key, ToText());
    return true;
}

std::unique_ptr<vwmState> vwmState::Read(const QString& section, const QString& key)
{
    return FromText(utGetProfileString(section, key, QString()));
}

// The given layout is copied monitor by monitor, so the caller's object need not outlive the call.
void vwmStateList::Reset(const y3dScreenLayout* monitors)
{
    m_states.clear();
    m_monitors = std::make_unique<y3dScreenLayout>();
    if (monitors) {
        for (const y3dScreenLayout::Rect& r : monitors->GetMonitors())
            m_monitors->AddMonitor(r);
    } else {
        m_monitors->Capture();
    }
}

vwmState* vwmStateList::FindState(const QString& name, bool create)
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& state : m_states)
        if (state->name.compare(name, Qt::CaseInsensitive) == 0)
            return state.get();
    if (!create)
        return nullptr;
    // Each record is its own heap object, so pointers returned earlier stay good when the vector
    // grows.
    m_states.push_back(std::make_unique<vwmState>(name));
    return m_states.back().get();
}

bool vwmStateList::StoreState(const vwmState& record)
{
    if (record.name.isEmpty() || record.name.contains(QLatin1Char('|')))
        return false;
    // CopyFrom takes the name too, so storing "main" over "Main" leaves the newer spelling.
    FindState(record.name, true)->CopyFrom(record);
    return true;
}

bool vwmStateList::Save(const QString& section) const
{
    if (section.isEmpty() || !m_monitors)
        return false;
    m_monitors->SaveToProfile(section, QLatin1String(kScreenLayoutKey));
    // Load reads no further than this count, so entries left from a longer list do no harm.
    utWriteProfileInt(section, QLatin1String(kCountKey), int(m_states.size()));
    for (size_t i = 0; i < m_states.size(); ++i)
        if (!m_states[i]->Save(section, InfoKey(int(i))))
            return false;
    return true;
}

bool vwmStateList::Load(const QString& section)
{
    if (section.isEmpty() || !m_monitors)
        return false;
    y3dScreenLayout saved;
    if (!saved.LoadFromProfile(section, QLatin1String(kScreenLayoutKey)) || !saved.Equals(*m_monitors))
        return false;
    // A missing count reads as 0, which then succeeds and empties the list.
    const int count = utGetProfileInt(section, QLatin1String(kCountKey), 0);
    if (count < 0)
        return false;
    std::vector<std::unique_ptr<vwmState>> read;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<vwmState> state = vwmState::Read(section, InfoKey(i));
        if (!state)
            return false;
        read.push_back(std::move(state));
    }
    // The old records are deleted here, and pointers to them from FindState end with them.
    m_states = std::move(read);
    return true;
}

vwmStateList& vwmGetStateList()
{
    static vwmStateList list;
    return list;
}
