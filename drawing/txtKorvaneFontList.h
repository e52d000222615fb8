#pragma once
// The single-line fonts found in the installation's "Fonts" folder, in the order of the folder scan. One
// process-wide list (Instance) is filled at start-up; the text form offers its names and text building makes
// fonts from it by name.

#include "drawing/txtKorvaneFontInfo.h"

#include <QString>

#include <memory>
#include <vector>

class txtKorvaneFont;

class txtKorvaneFontList
{
public:
    txtKorvaneFontList() = default;
    ~txtKorvaneFontList();
    txtKorvaneFontList(const txtKorvaneFontList&) = delete;
    txtKorvaneFontList& operator=(const txtKorvaneFontList&) = delete;

    static txtKorvaneFontList& Instance();

    // Lists the "*.yfont" files of the folder (not below it) by name, case-blind, and adds an entry for each
    // one whose header can be read; files that cannot be read are skipped. Unless append, the list is
    // cleared first. False for an empty folder path.
    bool ScanFolder(const QString& folder, bool append);
    // A new entry for the file, or null when its header cannot be read.
    static txtKorvaneFontInfo* LoadFontInfo(const QString& path);
    // The path of the first entry with exactly this name; null (empty) for an empty name or none.
    const QString* FindPath(const QString& name) const;
    // A new font of the named entry with its glyphs, at the height; null for a height of 0 or below, an empty
    // name or no such entry. The caller checks the invalid flag.
    txtKorvaneFont* CreateFont(const QString& name, double height) const;
    void Clear();

    int GetCount() const { return int(m_entries.size()); }
    const txtKorvaneFontInfo* GetAt(int index) const { return m_entries[size_t(index)].get(); }

private:
    std::vector<std::unique_ptr<txtKorvaneFontInfo>> m_entries;
};
