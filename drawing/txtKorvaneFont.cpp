/*
 * Loads, holds and writes a table of 256 glyphs and makes scaled characters from it. Loading and
 * writing go through the same two Serialize methods, one per stream, which branch on the archive's
 * direction, so both sides of a layout stand together. GetChar copies and scales a glyph the first
 * time its slot is used at a scale and afterwards shares that outline. Code that replaces a glyph
 * or changes the scale must empty that store, which is why DeleteGlyphs and SetGlyph call
 * ForgetMadeChars.
 */
#include "drawing/txtKorvaneFont.h"

#include "drawing/txtChar.h"
#include "drawing/txtCharOutline.h"
#include "drawing/txtKerningPairs.h"
#include "drawing/txtKorvaneChar.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utOleStreamFile.h"
#include "util/utSSFile.h"

namespace {

const QString kInfoStorage = QStringLiteral("KorvaneFontInfo");
const QString kInfoStream = QStringLiteral("Info");
const QString kDataStorage = QStringLiteral("KorvaneFontData");
const QString kDataStream = QStringLiteral("GLYPHS_0_255");

// Reads one stream of the current storage through a loading archive; false when it cannot be opened or read.
template <class Reader> bool ReadStream(utSSFile& file, const QString& storage, const QString& name, Reader read)
{
    if (!file.OpenStorage(storage, STGM_SHARE_EXCLUSIVE))
        return false;
    utOleStreamFile stream;
    if (!file.OpenStream(name, stream, STGM_SHARE_EXCLUSIVE))
        return false;
    {
        fwArchive ar(&stream, fwArchive::load, 4096);
        try {
            read(ar);
        } catch (const fwException&) {
            ar.Abort();
            stream.Close();
            return false;
        }
        ar.Close();
    }
    stream.Close();
    file.CloseStorage();
    return true;
}

template <class Writer> bool WriteStream(utSSFile& file, const QString& storage, const QString& name, Writer write)
{
    const uint32_t mode = STGM_WRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
    if (!file.CreateStorage(storage, true, mode))
        return false;
    utOleStreamFile stream;
    if (!file.CreateStream(name, stream, mode))
        return false;
    {
        fwArchive ar(&stream, fwArchive::store, 4096);
        try {
            write(ar);
            ar.Close();
        } catch (const fwException&) {
            ar.Abort();
            return false;
        }
    }
    stream.Close();
    return file.CloseStorage();
}

} // namespace

txtKorvaneFont::txtKorvaneFont() : txtFont(kSingleLine) {}

txtKorvaneFont::txtKorvaneFont(const QString& path, bool loadGlyphs) : txtFont(kSingleLine)
{
    if (path.isEmpty()) {
        m_invalid = true;
        return;
    }
    m_path = path;
    m_invalid = !LoadFontFile(path, true, loadGlyphs);
}

txtKorvaneFont::~txtKorvaneFont()
{
    DeleteGlyphs();
}

void txtKorvaneFont::ForgetMadeChars()
{
    for (MadeChar& made : m_made)
        made = MadeChar();
}

void txtKorvaneFont::DeleteGlyphs()
{
    ForgetMadeChars();
    // Taken by reference so each slot is set to null after its delete; a second call, such as the
    // destructor's, then deletes nothing twice.
    for (txtKorvaneChar*& glyph : m_glyphs) {
        delete glyph;
        glyph = nullptr;
    }
}

const txtKorvaneChar* txtKorvaneFont::GetGlyph(int code) const
{
    return code >= 0 && code < kGlyphCount ? m_glyphs[size_t(code)] : nullptr;
}

bool txtKorvaneFont::SetGlyph(txtKorvaneChar* glyph)
{
    // On false the glyph has not been taken and still belongs to the caller.
    if (!glyph || glyph->GetCode() < 0 || glyph->GetCode() >= kGlyphCount)
        return false;
    ForgetMadeChars();
    delete m_glyphs[size_t(glyph->GetCode())];
    m_glyphs[size_t(glyph->GetCode())] = glyph;
    return true;
}

bool txtKorvaneFont::LoadFontFile(const QString& path, bool readHeader, bool readGlyphs)
{
    if (path.isEmpty())
        return false;
    utSSFile file;
    if (!file.Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE))
        return false;
    if (readHeader && !ReadStream(file, kInfoStorage, kInfoStream, [this](fwArchive& ar) { SerializeVersionInfo(ar); }))
        return false;
    if (!readGlyphs) {
        file.Close();
        return true;
    }
    if (!ReadStream(file, kDataStorage, kDataStream, [this](fwArchive& ar) { SerializeGlyphData(ar); }))
        return false;
    file.Close();
    return true;
}

bool txtKorvaneFont::WriteFontFile(const QString& path)
{
    utSSFile file;
    if (!file.Create(path, STGM_WRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE))
        return false;
    if (!WriteStream(file, kInfoStorage, kInfoStream, [this](fwArchive& ar) { SerializeVersionInfo(ar); }) ||
        !WriteStream(file, kDataStorage, kDataStream, [this](fwArchive& ar) { SerializeGlyphData(ar); })) {
        file.Abort();
        return false;
    }
    return file.Close();
}

void txtKorvaneFont::SerializeVersionInfo(fwArchive& ar)
{
    txtFont::SerializeVersionInfo(ar);
    if (ar.IsStoring()) {
        ar << kHeaderVersion << m_headerValue;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // Compared as unsigned, a negative version turns into a huge number and fails the same test:
    // -1 becomes 4294967295, while 0 and 1 pass.
    if (uint32_t(version) > uint32_t(kHeaderVersion))
        throw fwTextException("txtKorvaneFont::SerializeVersionInfo - wrong version");
    ar >> m_headerValue;
    // GetDescription builds the header value into its text, so a cached description would be out
    // of date now.
    InvalidateDescription();
}

void txtKorvaneFont::SerializeGlyphData(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kGlyphVersion;
        // Empty slots are written too, as null objects, so a glyph's place in the stream alone
        // decides its slot on reading.
        for (const txtKorvaneChar* glyph : m_glyphs)
            ar.WriteObject(glyph);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (uint32_t(version) > uint32_t(kGlyphVersion))
        throw fwTextException("txtKorvaneFont::SerializeGlyphData - wrong version");
    // With the slots emptied first, a read that throws halfway leaves only nulls and glyphs this
    // font owns, which the destructor can handle.
    DeleteGlyphs();
    for (txtKorvaneChar*& glyph : m_glyphs)
        glyph = vcReadOwnedObject<txtKorvaneChar>(ar, "txtKorvaneFont::SerializeGlyphData");
}

QString txtKorvaneFont::GetDescription()
{
    // A header value of 7 appends "1,7," to the base description.
    return GetBaseDescription() + QStringLiteral("1,") + QString::asprintf("%d,", int(m_headerValue));
}

txtChar* txtKorvaneFont::GetChar(int code, txtChar* previous)
{
    int slot = code;
    const txtKorvaneChar* glyph = GetGlyph(slot);
    // A code with no glyph, or one outside the table such as 300, falls back to slot 32. The slot
    // variable moves along, so the stored character below belongs to the glyph really used.
    if (!glyph)
        glyph = GetGlyph(slot = 32);
    if (!glyph)
        return nullptr;
    const QString& description = GetCachedDescription();
    // Characters repeat: each glyph is copied, scaled and measured once per scale.
    if (m_madeScale != m_scale) {
        ForgetMadeChars();
        m_madeScale = m_scale;
    }
    MadeChar& made = m_made[size_t(slot)];
    txtChar* character = nullptr;
    if (made.outline) {
        character =
            new txtChar(glyph->GetCode(), description, made.outline, made.advance, made.centreOffset, made.inkWidth);
    } else {
        character = glyph->MakeChar(m_scale, description);
        if (character && character->GetSharedOutline())
            made = MadeChar{character->GetSharedOutline(), character->GetAdvance(), character->GetCentreOffset(),
                            character->GetInkWidth()};
    }
    // Kerning is kept as extra spacing on the earlier character of the pair, and only between
    // characters with the same description. GetKerning has already applied the table's own scale:
    // an amount of -50 at table scale 0.01 and font scale 2 gives -50 x 0.01 x 2 = -1.
    if (character && previous && m_kerningPairs && previous->GetDescription() == description)
        previous->SetExtraSpacing(m_kerningPairs->GetKerning(previous->GetCode(), glyph->GetCode()) * m_scale);
    return character;
}
