/*
 * Steps a line, word and character address through a block's text and turns it back into the
 * character found there. SetToFirst gives the starting point, Next moves on from it, and GetChar
 * resolves it against the block. The position holds indices only, so after an edit of the block
 * the same numbers can mean another character.
 */
#include "drawing/txtPosition.h"

#include "drawing/txtBlock.h"
#include "drawing/txtLine.h"
#include "drawing/txtWord.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

void txtPosition::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << line << word << character;
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version != kVersion)
        throw fwTextException("txtPosition::Serialize - wrong version");
    // The indices go through locals, so the members change only after all three have been read.
    int32_t l = 0, w = 0, c = 0;
    ar >> l >> w >> c;
    line = l;
    word = w;
    character = c;
}

bool txtPosition::SetToFirst(const txtBlock* block)
{
    // Cleared first, so each false return below leaves the position unset.
    SetInvalid();
    if (!block)
        return false;
    for (int i = 0; i < block->GetLineCount(); ++i) {
        const txtLine* line = block->GetLine(i);
        if (line->GetWordCount() == 0)
            continue;
        if (line->GetWord(0)->GetCharCount() == 0)
            return false;
        *this = txtPosition(i, 0, 0);
        return true;
    }
    return false;
}

bool txtPosition::Next(const txtBlock* block)
{
    if (!block || !IsValid())
        return false;
    const txtLine* current = block->GetLine(line);
    const txtWord* currentWord = current ? current->GetWord(word) : nullptr;
    if (!currentWord)
        return false;
    // In a word of five characters, index 3 moves to 4, while index 4 falls through to the words
    // after it.
    if (character + 1 < currentWord->GetCharCount()) {
        ++character;
        return true;
    }
    // Words without characters are passed over, so a successful step lands on a character that
    // exists.
    for (int w = word + 1; w < current->GetWordCount(); ++w) {
        if (current->GetWord(w)->GetCharCount() > 0) {
            this->word = w;
            character = 0;
            return true;
        }
    }
    for (int l = line + 1; l < block->GetLineCount(); ++l) {
        const txtLine* next = block->GetLine(l);
        for (int w = 0; w < next->GetWordCount(); ++w) {
            if (next->GetWord(w)->GetCharCount() > 0) {
                *this = txtPosition(l, w, 0);
                return true;
            }
        }
    }
    return false;
}

txtChar* txtPosition::GetChar(const txtBlock* block) const
{
    if (!block || !IsValid())
        return nullptr;
    const txtLine* l = block->GetLine(line);
    const txtWord* w = l ? l->GetWord(word) : nullptr;
    return w ? w->GetChar(character) : nullptr;
}

bool txtPosition::IsSameLine(const txtPosition& other) const
{
    return IsValid() && other.IsValid() && (*this == other || line == other.line);
}
