#pragma once
// The table of data of a plate production run: lines of text split into fields at a separator, the first line
// optionally naming the fields. It is kept in the settings (separator and headings flag only), in the job's
// document parameters (with the lines) and in archives.

#include "io/plTextLine.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class utParameterObject;

class plTextData : public fwObject
{
    FW_DECLARE_SERIAL(plTextData)

public:
    static constexpr int32_t kVersion = 1;

    plTextData();
    ~plTextData() override;
    plTextData(const plTextData&) = delete;
    plTextData& operator=(const plTextData&) = delete;

    // The separator kind, the custom character as output.
    int GetSeparator(int* custom) const;
    // Stores both and splits every line again; true.
    bool SetSeparator(int kind, int custom);
    bool GetFirstLineIsHeadings() const { return m_firstLineIsHeadings; }
    void SetFirstLineIsHeadings(bool headings) { m_firstLineIsHeadings = headings; }

    // The lines, less the headings line (0 without lines).
    int GetRecordCount() const;
    // A line split with the current separator; false (discarded) when it yields no field.
    bool AddLine(const QString& text);
    void RemoveAll();
    // The largest and smallest field count over the lines (both 0 without lines).
    void GetFieldCountRange(int* max, int* min) const;
    // The field of the record (the headings line skipped); empty out of range.
    QString GetRecordField(int record, int field) const;
    // The trimmed heading of the field when there is one that is not blank, otherwise the string-table text
    // `formatId` formatted with the field index.
    QString GetFieldName(int field, unsigned formatId) const;
    // Every line's text followed by "\r\n".
    QString GetText() const;
    int GetLineCount() const { return int(m_lines.size()); }
    const plTextLine& GetLine(int index) const { return *m_lines[size_t(index)]; }

    // "_pltdVersion" and the "_plpld" flag, separators and data lines (each followed by "\n"); false without a
    // list.
    bool WriteToParameters(utParameterObject* params) const;
    // False without an int "_pltdVersion"; missing values take the values in force and are stored back; every
    // data line before a "\n" goes through AddLine.
    bool ReadFromParameters(utParameterObject* params);
    // The separator and the headings flag only; nothing for an empty section name.
    void WriteToRegistry(const QString& section) const;
    void ReadFromRegistry(const QString& section);

    // The text an imported data file gives the data edit: the bytes decoded (UTF-8 when valid, else
    // Windows-1252) and read in pieces as a line reader with a 999-character buffer reads them (at most 998
    // characters, a piece ending after its line break); each piece trimmed at its end, the pieces that are not
    // empty each followed by "\r\n". Reading stops after the 1001st piece, blank ones counted.
    static QString ImportText(const QByteArray& bytes);

    // Version 1: headings byte, separator kind, custom separator, line count and the lines as objects. A version
    // other than 1 is refused with "plTextData::Serialize - wrong version".
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    std::vector<std::unique_ptr<plTextLine>> m_lines;
    bool m_firstLineIsHeadings = false;
    int32_t m_separatorKind = plSeparatorKind::kComma;
    int32_t m_customSeparator = plSeparatorKind::kDefaultCustom;
};
