// The job's align and centre, vector boolean, clipboard, export, image import and zoom-to-selection commands
// with their rules; they join the document's command table.

#include "app/KorvaneDocCommands.h"

#include "app/KorvaneCadDoc.h"

namespace {

using State = KorvaneCommandState;
using Keys = KorvaneCommandKeys;
using Align = KorvaneCadDoc::AlignKind;

bool Free(KorvaneCadDoc& doc)
{
    return !doc.IsWorking() && doc.CanEditDocument();
}

State FreeRule(KorvaneCadDoc& doc)
{
    return {Free(doc), false};
}

State AlwaysRule(KorvaneCadDoc&)
{
    return {true, false};
}

State SelectionRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && !doc.GetSelection()->IsEmpty(), false};
}

// Paste follows the clipboard: a block of ours or a script on it.
State PasteRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && KorvaneCadDoc::ClipboardOffersPaste(), false};
}

template <bool InX, bool InY> void Centre(KorvaneCadDoc& doc, const Keys&)
{
    doc.CentreOnMaterial(InX, InY);
}

// Shift moves the other objects as one block.
template <Align Kind> void AlignTo(KorvaneCadDoc& doc, const Keys& keys)
{
    doc.AlignSelection(Kind, keys.shift);
}

// Shift keeps the last selected object of a subtraction.
template <int Kind> void Boolean(KorvaneCadDoc& doc, const Keys& keys)
{
    doc.BooleanOnSelection(Kind, keys.shift);
}

void Copy(KorvaneCadDoc& doc, const Keys&)
{
    doc.CopySelectedVectors();
}

void Cut(KorvaneCadDoc& doc, const Keys&)
{
    doc.CutSelectedVectors();
}

// Shift puts the objects back on the layers of their own identifiers.
void Paste(KorvaneCadDoc& doc, const Keys& keys)
{
    doc.DoEditPaste(keys.shift ? 1 : 0);
}

template <int Kind> void Export(KorvaneCadDoc& doc, const Keys&)
{
    doc.OnExportSelection(Kind);
}

void ImportImage(KorvaneCadDoc& doc, const Keys&)
{
    doc.OnImportBitmap();
}

void ZoomToSelection(KorvaneCadDoc& doc, const Keys&)
{
    doc.ZoomToSelection();
}

} // namespace

const std::vector<KorvaneDocCommand>& KorvaneEditDocCommandTable()
{
    static const std::vector<KorvaneDocCommand> table = {
        {32948, FreeRule, Centre<true, true>},
        {33101, FreeRule, Centre<true, false>},
        {33102, FreeRule, Centre<false, true>},
        {32938, AlwaysRule, Centre<true, true>},
        {32949, FreeRule, AlignTo<Align::Centre>},
        {32950, FreeRule, AlignTo<Align::Left>},
        {32945, FreeRule, AlignTo<Align::Right>},
        {32946, FreeRule, AlignTo<Align::Top>},
        {32947, FreeRule, AlignTo<Align::Bottom>},
        {32953, FreeRule, AlignTo<Align::CentreHorizontally>},
        {32954, FreeRule, AlignTo<Align::CentreVertically>},
        {32861, AlwaysRule, Boolean<0>},
        {32862, AlwaysRule, Boolean<1>},
        {32863, AlwaysRule, Boolean<2>},
        {32864, AlwaysRule, Boolean<3>},
        {57634, SelectionRule, Copy},
        {57635, SelectionRule, Cut},
        {57637, PasteRule, Paste},
        {33088, SelectionRule, Export<0>},
        {33106, SelectionRule, Export<1>},
        {33089, SelectionRule, Export<2>},
        {33125, FreeRule, ImportImage},
        {32958, AlwaysRule, ZoomToSelection},
    };
    return table;
}
