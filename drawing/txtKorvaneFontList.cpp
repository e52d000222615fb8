/*
 * Collects the names and paths of the fonts in a folder and builds fonts from them on demand. A
 * scan reads just the header of each file; CreateFont looks the name up and opens the file again
 * with its glyphs.
 */
#include "drawing/txtKorvaneFontList.h"

#include "drawing/txtKorvaneFont.h"
#include "util/utDirRead.h"

txtKorvaneFontList::~txtKorvaneFontList()
{
    Clear();
}

txtKorvaneFontList& txtKorvaneFontList::Instance()
{
    static txtKorvaneFontList list;
    return list;
}

void txtKorvaneFontList::Clear()
{
    m_entries.clear();
}

bool txtKorvaneFontList::ScanFolder(const QString& folder, bool append)
{
    if (folder.isEmpty())
        return false;
    if (!append)
        Clear();
    utDirRead dir;
    dir.BuildDirectoryList(folder, false);
    dir.GetFiles(QStringLiteral("*.yfont"), true, false);
    dir.SortFiles(utDirRead::SORT_ALPHA, false);
    // File indexes run from 1 to NumberOfFiles inclusive.
    for (unsigned i = 1; i <= dir.NumberOfFiles(); ++i) {
        if (txtKorvaneFontInfo* info = LoadFontInfo(dir.FileAtIndex(i).path))
            m_entries.emplace_back(info);
    }
    return true;
}

txtKorvaneFontInfo* txtKorvaneFontList::LoadFontInfo(const QString& path)
{
    txtKorvaneFont font(path, false);
    if (font.IsInvalid())
        return nullptr;
    auto* info = new txtKorvaneFontInfo;
    info->name = font.GetName();
    info->kind = font.GetKind();
    info->path = path;
    return info;
}

const QString* txtKorvaneFontList::FindPath(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& entry : m_entries) {
        if (entry->name == name)
            return &entry->path;
    }
    return nullptr;
}

txtKorvaneFont* txtKorvaneFontList::CreateFont(const QString& name, double height) const
{
    if (height <= 0.0 || name.isEmpty())
        return nullptr;
    const QString* path = FindPath(name);
    if (!path)
        return nullptr;
    // The file is read afresh for each call, so it may have gone since the scan; the font is then
    // returned with its invalid flag set, not as null.
    auto* font = new txtKorvaneFont(*path, true);
    font->SetHeight(height);
    return font;
}
