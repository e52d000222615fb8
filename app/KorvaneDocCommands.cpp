/*
 * Ties command ids to a rule and a handler, and runs them through one gate.
 * KorvaneExecuteDocCommand finds the row, asks its rule, checks again that the job is free and
 * only then calls the handler, which passes the work on to the document. The table is put together
 * once, with this file's rows first and the edit and model rows after them. Handlers called
 * directly skip the gate, so callers should go through KorvaneExecuteDocCommand.
 */
#include "app/KorvaneDocCommands.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/txtBlock.h"
#include "drawing/vcCadObjectGroup.h"
#include "resources/kfxStringTable.h"
#include "view2d/vcSelectTool.h"

#include <algorithm>

namespace {

constexpr int kNoTextSelectedString = 374;

using State = KorvaneCommandState;
using Keys = KorvaneCommandKeys;

// Every document command waits while the program works and while the job setup form is open.
bool Free(KorvaneCadDoc& doc)
{
    return !doc.IsWorking() && doc.CanEditDocument();
}

bool SelectToolCurrent(KorvaneCadDoc& doc)
{
    return doc.IsSelectToolActive(nullptr);
}

State SelectingRule(KorvaneCadDoc& doc)
{
    return {Free(doc), false};
}

State DeleteRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && !doc.GetSelection()->IsEmpty(), false};
}

// Needs at least two selected objects; a single one leaves the command greyed.
State GroupRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && SelectToolCurrent(doc) && doc.GetSelection()->GetCount() > 1, false};
}

State UngroupRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && SelectToolCurrent(doc) && !doc.GetSelection()->IsEmpty() &&
                doc.SelectionHasKindOf(vcCadObjectGroup::ThisClass()),
            false};
}

// Keeps a command lit whatever is selected, so that its handler can answer with a message, as
// TextToCurves does. The busy and setup form checks are then left to KorvaneExecuteDocCommand.
State AlwaysRule(KorvaneCadDoc&)
{
    return {true, false};
}

State JoinRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && SelectToolCurrent(doc) && IsTwoOpenContoursSelection(doc.GetSelection()), false};
}

// Accepts the node-edit tool as well, which JoinRule does not, because Close switches tools by
// itself.
State CloseRule(KorvaneCadDoc& doc)
{
    return {Free(doc) && (SelectToolCurrent(doc) || doc.IsNodeEditToolActive()) &&
                IsOneOpenContourSelection(doc.GetSelection()),
            false};
}

State RasterRule(KorvaneCadDoc& doc)
{
    return {Free(doc), false};
}

void SelectAll(KorvaneCadDoc& doc, const Keys&)
{
    doc.SelectAllOnSheet(true, true, true);
    doc.GetFrame()->UpdateStatusBar();
}

void DeselectAll(KorvaneCadDoc& doc, const Keys&)
{
    doc.ClearSelection();
    doc.RedrawView(true);
}

void SelectOpen(KorvaneCadDoc& doc, const Keys&)
{
    doc.SelectOpenVectors();
}

void SelectDuplicates(KorvaneCadDoc& doc, const Keys&)
{
    doc.SelectDuplicateVectors();
}

void SelectOnLayer(KorvaneCadDoc& doc, const Keys& keys)
{
    doc.SelectOnCurrentLayer(keys.shift);
}

void Delete(KorvaneCadDoc& doc, const Keys&)
{
    doc.DeleteSelectedObjects();
}

void Group(KorvaneCadDoc& doc, const Keys&)
{
    doc.GroupSelected();
}

void Ungroup(KorvaneCadDoc& doc, const Keys& keys)
{
    doc.UngroupSelected(keys.shift, true);
}

void TextToCurves(KorvaneCadDoc& doc, const Keys&)
{
    // Tested here because the rule for this command does not look at the selection.
    if (!doc.SelectionHasKindOf(txtBlock::ThisClass())) {
        doc.ShowMessage(kNoTextSelectedString, kfxLoadString(kNoTextSelectedString));
        return;
    }
    doc.ConvertSelectedTextToCurves();
}

// The mode is a template argument because a table row holds a plain function pointer with no room
// for extra data; each mode becomes a function of its own.
template <int Mode> void Join(KorvaneCadDoc& doc, const Keys&)
{
    doc.JoinSelectedContours(Mode);
}

// With the node-edit tool current the select tool takes over for the close and hands back afterwards.
template <int Mode> void Close(KorvaneCadDoc& doc, const Keys&)
{
    // Read before the switch, since activating the select tool changes the answer, and needed
    // again at the end to decide whether to switch back. The tool is restored whether or not the
    // contour could be closed.
    const bool nodeEdit = doc.IsNodeEditToolActive();
    if (nodeEdit)
        doc.ActivateSelectTool(0, false);
    doc.CloseSelectedContour(Mode);
    if (nodeEdit)
        doc.SetCurrentTool(QStringLiteral("vcHandleEditTool"));
}

void Raster(KorvaneCadDoc& doc, const Keys&)
{
    doc.CreateRasterVectors(1.0, 30.0, 0.1);
    doc.RedrawViews(true);
}

// The table followed by the edit commands.
std::vector<KorvaneDocCommand> WithEditCommands(std::vector<KorvaneDocCommand> commands)
{
    // The edit table is a local static inside its function, so it is built by the time it is
    // copied here, whatever order the source files are initialised in.
    const auto& more = KorvaneEditDocCommandTable();
    commands.insert(commands.end(), more.begin(), more.end());
    const auto& models = KorvaneModelDocCommandTable();
    commands.insert(commands.end(), models.begin(), models.end());
    return commands;
}

} // namespace

const std::vector<KorvaneDocCommand>& KorvaneDocCommandTable()
{
    // Built on the first call and not changed afterwards, so the row pointers from
    // KorvaneFindDocCommand stay good while the program runs. The rows written here leave out the
    // fourth field, so whileSetupFormOpen is false for them.
    static const std::vector<KorvaneDocCommand> table = WithEditCommands({
        {32981, SelectingRule, SelectAll},
        {33082, SelectingRule, DeselectAll},
        {32995, SelectingRule, SelectOpen},
        {33002, SelectingRule, SelectDuplicates},
        {33141, SelectingRule, SelectOnLayer},
        {33061, DeleteRule, Delete},
        {33078, GroupRule, Group},
        {33079, UngroupRule, Ungroup},
        {33077, AlwaysRule, TextToCurves},
        {33091, JoinRule, Join<0>},
        {33092, JoinRule, Join<1>},
        {33093, JoinRule, Join<2>},
        {33096, CloseRule, Close<0>},
        {33095, CloseRule, Close<1>},
        {33097, CloseRule, Close<2>},
        {33054, RasterRule, Raster},
    });
    return table;
}

const KorvaneDocCommand* KorvaneFindDocCommand(unsigned id)
{
    const auto& table = KorvaneDocCommandTable();
    // The first match wins, so if an id were added twice, a row of this file would hide one from
    // the edit or model commands.
    const auto it = std::find_if(table.begin(), table.end(), [id](const KorvaneDocCommand& c) { return c.id == id; });
    return it == table.end() ? nullptr : &*it;
}

KorvaneCommandState KorvaneExecuteDocCommand(KorvaneCadDoc& doc, unsigned id, const KorvaneCommandKeys& keys, bool* ran)
{
    // Cleared first so that the early returns below report that nothing ran.
    if (ran)
        *ran = false;
    const KorvaneDocCommand* command = KorvaneFindDocCommand(id);
    if (!command)
        return {false, false};
    // The rule's state is returned even when the command is then held back. For example, 33077
    // uses AlwaysRule, so while the job is working the result says enabled but `ran` stays false;
    // callers that need to know whether it ran must pass `ran`.
    const KorvaneCommandState state = command->rule(doc);
    // Refused while busy and (most) while the job setup form is open, whatever the rule shows.
    if (!state.enabled || doc.IsWorking() || (!command->whileSetupFormOpen && !doc.CanEditDocument()))
        return state;
    command->run(doc, keys);
    if (ran)
        *ran = true;
    return state;
}

const std::vector<KorvaneUnbuiltCommand>& KorvaneUnbuiltCommands()
{
    // Offered by the tabs, the menus or the keys; each leaves this table when its work lands.
    static const std::vector<KorvaneUnbuiltCommand> table = {
        {32835, "Converter as entidades seleccionadas em contornos"},
        {59392, "Barra de ferramentas"},
    };
    return table;
}

// Looks only in the unbuilt table, so false does not mean that the id belongs to a document
// command; KorvaneFindDocCommand answers that.
bool KorvaneIsUnbuiltCommand(unsigned id)
{
    const auto& table = KorvaneUnbuiltCommands();
    return std::any_of(table.begin(), table.end(), [id](const KorvaneUnbuiltCommand& c) { return c.id == id; });
}
