#pragma once
// One line of a plate production data table: its text and the fields it splits into.

#include "platform/fw/fwObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace plSeparatorKind {
constexpr int kComma = 0, kTab = 1, kSemicolon = 2, kSpace = 3;
// Any other kind uses the custom separator character, which starts as '|'.
constexpr int kCustom = 4;
constexpr int kDefaultCustom = '|';
} // namespace plSeparatorKind

class plTextLine : public fwObject
{
    FW_DECLARE_SERIAL(plTextLine)

public:
    static constexpr int32_t kVersion = 1;

    plTextLine() = default;
    // Keeps the text and splits it.
    plTextLine(const QString& text, int separatorKind, int customSeparator);

    // The fields cut at the separator character of the kind (',' tab ';' ' ' or the custom character): every
    // piece before a separator is a field, empty ones included; the piece after the last separator only when it
    // is not empty. An empty text gives no field. Always true.
    bool Split(int separatorKind, int customSeparator);
    // Empty for an index out of range.
    QString GetField(int index) const;
    int GetFieldCount() const { return int(m_fields.size()); }
    const QString& GetText() const { return m_text; }
    const QStringList& GetFields() const { return m_fields; }

    // Version 1: the text, the field count and the fields. Reading keeps the fields as read (no new split); a
    // version other than 1 is refused with "plTextLine::Serialize - wrong version".
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    QString m_text;
    QStringList m_fields;
};
