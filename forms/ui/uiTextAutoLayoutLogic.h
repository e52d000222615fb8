#pragma once
// What the text and text-in-area form does, apart from its window: its settings (a txtAutoLayoutData record with
// the form's defaults and the "CreateText" registry section), the radio and list orders with their fallbacks,
// "Aplicar" (a new text, or the text being edited replaced as one "Editar Texto" step), loading a selected text
// (its stored layout settings, or the older "altd*" parameters), the choice of fonts with their fallbacks, and
// whether the one selected text is laid out in an area.
//
// The TrueType and single-line font indices and the identifier of the text being edited are values of the
// process: they outlive the form, so that a form opened again (or the other kind of form) goes on editing the
// same text.

#include "drawing/txtAutoLayoutData.h"
#include "platform/fw/fwGuid.h"

#include <QString>
#include <QStringList>

class txtBlock;
class vcCadObject;
class vcSelectionList;
class vcViewDocument;

class uiTextAutoLayoutLogic
{
public:
    static constexpr int kAreaTemplate = 279;
    static constexpr int kPlainTemplate = 344;
    static constexpr int kAreaCaption = 363;  // "Texto em Área"
    static constexpr int kPlainCaption = 366; // "Criar Texto"
    static constexpr int kNoTextString = 364; // "Nenhum Texto Introduzido"
    static constexpr int kCreateUndo = 366;   // "Criar Texto"
    static constexpr int kEditUndo = 365;     // "Editar Texto"
    // Posted when the selected text is of the other kind: the main window replaces the form by the right one.
    static constexpr int kSwitchCommand = 33055;
    // The TrueType face taken when no other is found, and the single-line font looked for by default.
    static constexpr const char* kDefaultTrueType = "Times New Roman";
    static constexpr const char* kDefaultTrueTypeStandIn = "Liberation Serif";
    static constexpr const char* kDefaultSingleLine = "Century";
    // Millimetres to inches, for older texts stored in the other unit.
    static constexpr double kMMToInch = 0.03937007874;

    enum class ApplyResult
    {
        kNoDocument,
        kNoText,    // message 364
        kNotPlaced, // plain text without a height above 0 or an anchor: nothing said
        kFailed,    // "Failed to create text"
        kNoLayer,   // "ERROR: No active layer!"
        kCreated,
        kEdited // the edited text replaced
    };

    // The record's defaults, then the form's (TrueType, left, margin 1, no constraints, anchor (0, 0), width and
    // height 12 mm or 1 inch, bold and italic off), then the registry (the height only for the plain form).
    uiTextAutoLayoutLogic(vcViewDocument* doc, bool autoLayout);

    txtAutoLayoutData settings;
    bool IsAutoLayout() const { return m_autoLayout; }
    vcViewDocument* GetDocument() const { return m_doc; }
    void ReleaseDocument() { m_doc = nullptr; }

    // -- values of the process ------------------------------------------------------------------------------------
    static int& TrueTypeIndex();   // -1 at start
    static int& SingleLineIndex(); // -1 at start
    static UUID& EditedTextId();   // nil at start

    // -- radios and lists -----------------------------------------------------------------------------------------
    // Justification radios 0 left, 1 centre, 2 right give the record's 0, 2, 1; anything else gives left.
    static int JustificationOfRadio(int radio);
    static int RadioOfJustification(int justification);
    // Out-of-range values give left, margin 1 and constraint 0, each without touching the other members.
    static void SetJustificationRadio(txtAutoLayoutData& data, int radio);
    static void SetMargin(txtAutoLayoutData& data, int margin);
    static void SetVerticalConstraint(txtAutoLayoutData& data, int constraint);
    static void SetHorizontalConstraint(txtAutoLayoutData& data, int constraint);

    // -- registry "CreateText" ------------------------------------------------------------------------------------
    void ReadRegistry();
    void WriteRegistry() const;

    // -- the form's actions ---------------------------------------------------------------------------------------
    // "Aplicar" with the text of the form; the messages are shown here. `made` receives the new text.
    ApplyResult Apply(const QString& text, txtBlock** made = nullptr);
    // Loads a text block's settings and text (the block's own transform applied), making it the edited text;
    // false for another object or settings that cannot be read (the edited text is then none).
    static bool LoadFromTextBlock(vcCadObject* object, txtAutoLayoutData* data, QString* text);
    // The text box around its centre with that width and height (both above 0 and the box valid, else nothing).
    void RebuildBox(double width, double height);
    // The box becomes the selection's; when that is valid, width and height become its size and both
    // constraints 0. False for an invalid box.
    bool TakeSelectionBox(vcSelectionList* selection);

    // -- fonts ----------------------------------------------------------------------------------------------------
    // The item of the TrueType list for the name: the first item that starts with it (case-blind), else "Times
    // New Roman" (or, where it is not installed, its stand-in); an empty name takes the stored index, or "Times
    // New Roman" for -1. -1 when the list has none of them.
    static int FindTrueTypeFont(const QStringList& items, const QString& name, int stored);
    // The item of the single-line list: the name's when found, else the stored index; -1 looks for "Century",
    // and then the first item of a non-empty list is taken.
    static int FindSingleLineFont(const QStringList& items, const QString& name, int stored);
    // The names of the fonts of the process-wide single-line list, in its order.
    static QStringList SingleLineFontNames();

private:
    vcViewDocument* m_doc;
    bool m_autoLayout;
};

// True when exactly one object is selected and it is a text block; *autoLayout tells whether it is laid out in an
// area: its stored settings' flag (true when they cannot be read) or, for an older text, its "altdAutoLayout"
// parameter (true, added when absent).
bool GetSelectedTextAutoLayout(vcViewDocument* doc, bool* autoLayout);
