#pragma once
// One undoable change of the drawing: it knows how to take the change back (Undo) and how to make it again (Redo)
// against the document, and how many bytes it holds, which the undo manager counts against its memory budget.
//
// The text id names the action in the Edit menu (a number of the string table) and is the batch id of batch
// markers. States are never stored in files.

#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <QString>

class vcCadDocument;

class umUndoRedoState : public fwObject
{
    FW_DECLARE_DYNAMIC(umUndoRedoState)
public:
    explicit umUndoRedoState(int textId);
    ~umUndoRedoState() override;
    umUndoRedoState(const umUndoRedoState&) = delete;
    umUndoRedoState& operator=(const umUndoRedoState&) = delete;

    // Both directions report whether they succeeded; the base does nothing and reports false.
    virtual bool Undo(vcCadDocument* doc);
    virtual bool Redo(vcCadDocument* doc);
    // The bytes the state holds: 28 for the base.
    virtual int GetMemorySize() const;

    int GetTextId() const { return m_textId; }
    // The string-table text of the text id, looked up the first time and kept.
    const QString& GetName() const;
    const UUID& GetId() const { return m_id; }

    static constexpr int kBaseMemorySize = 28;

private:
    int m_textId;
    mutable QString m_name;
    mutable bool m_nameLoaded = false;
    UUID m_id;
};
