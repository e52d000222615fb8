#pragma once
// A gadget's dialog whose content is an HTML page of the gadget's own (Lua class HTML_Dialog). The script names
// the page, declares which page elements carry values (labels, text, number and integer fields, check boxes,
// radio groups) and which act as pickers (folder picker, tool picker, tool editor), shows the dialog and reads
// the values back.
//
// This class holds the declarations, the values and every rule of declaring, reading and picking; the window
// that shows the page (a web view, linked only into the program) is installed as the dialog runner and drives
// the two-step load, the data exchange and the clicks through the members below. Without a runner ShowDialog
// gives false.
//
// Element ids are compared without case, in the lists and on the page.

#include "platform/fw/fwObject.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

class mcTool;
class luaHTML_Dialog;

// Shows the dialog modally; true when it ended with OK.
using luaHtmlDialogRunner = bool (*)(luaHTML_Dialog& dialog);
void luaSetHtmlDialogRunner(luaHtmlDialogRunner runner);
// Chooses a folder for a folder picker, starting at `start`; empty when none was chosen.
using luaFolderChooser = QString (*)(const QString& start);

class luaHTML_Dialog : public fwObject
{
public:
    // Template 488: 251 x 194 dialog units.
    static constexpr int kTemplateWidthUnits = 251, kTemplateHeightUnits = 194;
    // After OK the window's size is kept only when it is larger than this in both directions.
    static constexpr int kSmallestKeptSize = 10;
    // The framework's default page, shown until the script's page has loaded.
    static const char* const kDefaultPage;

    // Page and title are kept only when the page is not empty.
    luaHTML_Dialog(const QString& page, int width, int height, const QString& title);
    ~luaHTML_Dialog() override;

    // --- declaring (false for an empty id or one already in the same list) ---------------------------------
    bool AddLabelField(const QString& id, const QString& text);
    bool AddTextField(const QString& id, const QString& text);
    bool AddDoubleField(const QString& id, double value);
    bool AddIntegerField(const QString& id, int value);
    bool AddCheckBox(const QString& id, bool checked);
    // `number` is the 1-based number of the selected button.
    bool AddRadioGroup(const QString& name, int number);
    bool AddDirectoryPicker(const QString& id, const QString& targetId, bool targetIsTextField);
    // With a tool name, a copy of the tool database's tool of that name (without case) starts the picker.
    bool AddToolPicker(const QString& id, const QString& labelId, const QString& toolName);
    bool AddToolPickerValidToolType(const QString& pickerId, int toolType);
    bool AddToolEditor(const QString& id, const QString& pickerId);

    // --- reading ("", 0 or false, with the message for an undeclared id) -----------------------------------
    QString GetTextField(const QString& id) const;
    double GetDoubleField(const QString& id) const;
    int GetIntegerField(const QString& id) const;
    bool GetCheckBox(const QString& id) const;
    // The 1-based number of the selected button (0 when none is selected).
    int GetRadioIndex(const QString& name) const;
    // A copy of the picker's tool, in its own units; null (after its message for an unknown picker) otherwise.
    std::unique_ptr<mcTool> GetTool(const QString& pickerId) const;

    bool ShowDialog();

    // --- what the window asks --------------------------------------------------------------------------------
    const QString& GetPage() const { return m_page; }
    const QString& GetTitle() const { return m_title; }
    int GetWindowWidth() const { return m_width; }
    int GetWindowHeight() const { return m_height; }
    int GetLoadState() const { return m_loadState; }
    // The local file (file URL) the page names; empty for a page of any other scheme, which is never loaded.
    QString GetPageFileUrl() const;

    // Starting to show: the load state is 0.
    void BeginShowing() { m_loadState = 0; }
    // A document finished loading: true the first time (the script's page is to be loaded now); later calls
    // count up (the second time the values are to be written into the page).
    bool NoteDocumentComplete();
    // The JavaScript that writes the declared values into the page.
    QString WriteScript() const;
    // The JavaScript, run at document creation, that defines kfxCollect() (the page's current values of the
    // declared elements) and forwards clicks on "ButtonOK", "ButtonCancel" and elements of the classes
    // "DirectoryPicker", "ToolPicker" and "ToolEditor" to `bridge` as bridge.clicked(kind, id, values).
    QString CollectorScript(const QString& bridge) const;
    // Takes the values kfxCollect() gave. A number field whose text is no finite number (or an integer field's
    // no integer) keeps its value; its id goes to *badField (the first one) and the result is false.
    bool ReadValues(const QJsonObject& values, QString* badField = nullptr);
    // OK: the window's size is kept when larger than the smallest kept size.
    void NoteWindowSize(int width, int height);
    // A folder picker's element was clicked (the values already read): the chooser runs with the target's text
    // and a chosen folder becomes it. True when the values are to be written back into the page.
    bool OnDirectoryPickerClicked(const QString& id, luaFolderChooser choose);
    // A tool picker's or tool editor's element was clicked (the values already read): the tool database dialog
    // runs; its tool replaces the picker's and the label shows its name. True when the values are to be written
    // back.
    bool OnToolPickerClicked(const QString& id, bool editor);

private:
    struct Text
    {
        QString id, text;
    };
    struct Check
    {
        QString id;
        bool checked = false;
    };
    struct Radio
    {
        QString id;
        int selected = 0; // 0-based
    };
    struct Double
    {
        QString id;
        double value = 0.0;
    };
    struct Int
    {
        QString id;
        int value = 0;
    };
    struct Directory
    {
        QString id, targetId;
        bool targetIsTextField = false;
    };
    struct ToolPicker
    {
        QString id, labelId;
        std::unique_ptr<mcTool> tool;
        std::vector<int> types;
    };
    struct ToolEditor
    {
        QString id, pickerId;
    };

    template <class E> static E* Find(std::vector<E>& list, const QString& id);
    template <class E> static const E* Find(const std::vector<E>& list, const QString& id);

    QString m_page;
    QString m_title;
    int m_loadState = 0;
    int m_width;
    int m_height;
    std::vector<Text> m_labels;
    std::vector<Text> m_texts;
    std::vector<Check> m_checks;
    std::vector<Radio> m_radios;
    std::vector<Double> m_doubles;
    std::vector<Int> m_ints;
    std::vector<Directory> m_directories;
    std::vector<ToolPicker> m_toolPickers;
    std::vector<ToolEditor> m_toolEditors;
};
