/*
 * Holds the characters of one word and derives its measurements from them. The word owns its
 * characters: AddChar takes them over, and the destructor and loading delete them. Lengths and
 * heights are worked out afresh on each call, so changes by Scale or AddCharSpacing need no total
 * to be updated.
 */
#include "drawing/txtWord.h"

#include "drawing/txtChar.h"
#include "drawing/vcReadOwned.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>

FW_IMPLEMENT_SERIAL(txtWord, fwObject, 1)

txtWord::~txtWord()
{
    for (txtChar* c : m_chars)
        delete c;
}

bool txtWord::AddChar(txtChar* c)
{
    if (!c)
        return false;
    const bool space = c->GetCode() == 32;
    // The first character settles whether the word is one of spaces or not. A refused character is
    // deleted here, so the caller must not use it after false.
    if (!c->GetOutline() || (!m_chars.empty() && space != IsSpace())) {
        delete c;
        return false;
    }
    m_chars.push_back(c);
    return true;
}

bool txtWord::IsSpace() const
{
    // all_of is true for an empty range, so without this test an empty word would count as a
    // space.
    if (m_chars.empty())
        return false;
    return std::all_of(m_chars.begin(), m_chars.end(), [](const txtChar* c) { return c->GetCode() == 32; });
}

txtChar* txtWord::GetChar(int index) const
{
    if (index < 0 || index >= int(m_chars.size()))
        return nullptr;
    return m_chars[size_t(index)];
}

int txtWord::IndexOf(const txtChar* c) const
{
    const auto it = std::find(m_chars.begin(), m_chars.end(), c);
    return it == m_chars.end() ? -1 : int(it - m_chars.begin());
}

double txtWord::GetLength() const
{
    // The last character's extra spacing counts too. Advances of 5 and 6 with -1 on the first give
    // 10.
    double length = 0.0;
    for (const txtChar* c : m_chars)
        length += c->GetAdvance() + c->GetExtraSpacing();
    return length;
}

double txtWord::GetHeight() const
{
    double height = 0.0;
    for (const txtChar* c : m_chars)
        height = std::max(height, c->GetHeight());
    return height;
}

double txtWord::GetTop() const
{
    double top = 0.0;
    for (const txtChar* c : m_chars)
        top = std::max(top, c->GetTop());
    return top;
}

void txtWord::Scale(double h, double v, double s, double w, double a)
{
    for (txtChar* c : m_chars)
        c->Scale(h, v, s, w, a);
}

void txtWord::AddCharSpacing(double spacing)
{
    // Added to the present value, so kerning survives: -1 with a spacing of 2 becomes 1.
    for (txtChar* c : m_chars)
        c->SetExtraSpacing(c->GetExtraSpacing() + spacing);
}

void txtWord::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_chars.size());
        for (const txtChar* c : m_chars)
            ar.WriteObject(c);
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtWord::Serialize - wrong version");
    ar >> count;
    if (count < 0)
        throw fwTextException("txtWord::Serialize - bad character count");
    for (txtChar* c : m_chars)
        delete c;
    m_chars.clear();
    for (int32_t i = 0; i < count; ++i) {
        txtChar* c = vcReadOwnedObject<txtChar>(ar, "txtWord::Serialize");
        // Nulls are left out, because the other methods use the stored pointers without a test.
        if (c)
            m_chars.push_back(c);
    }
}
