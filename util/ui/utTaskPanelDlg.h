#pragma once
// The base of every modeless form that a tool box shows in its task panel: drawing and editing forms, toolpath
// forms, the toolpath list, material setup, simulation and the others.
//
// A form built without a template number has the task-panel look: it paints itself in its host item's colour (red
// while it has no host, so that a form shown outside a panel stands out), its texts and buttons sit transparently on
// it, and its picture controls are replaced by alpha pictures from the resources. Enter and Esc never close a form
// (they reach the empty OnOK and OnCancel). The form's shortcut keys are posted to the main window as commands;
// they need exactly the Shift and Ctrl states they were registered with, and they win over the focused control,
// so that undo and redo work while an edit field has the focus.
//
// Life: constructed -> Create (by the tool box, into its panel; the form builds the controls of its template) ->
// SetTaskPanelItem(host) -> shown -> SetTaskPanelItem(null) -> DestroyWindow -> deleted. A form is never deleted
// inside one of its own handlers: DeleteForm and the self-deleting flag delete it once control is back in the
// event loop.

#include "util/ui/utAccelerator.h"
#include "util/ui/utTaskPanelDlgImage.h"
#include "util/utColour.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QDialog;
class QGridLayout;
class QKeyEvent;
class QLabel;
class fwTaskPanelGroupItem;

class utTaskPanelDlg : public QWidget
{
    Q_OBJECT
public:
    // Both 0 for a task-panel form; a template number makes an ordinary dialog (no task-panel look).
    explicit utTaskPanelDlg(QWidget* parent = nullptr, unsigned templateId = 0);
    // The same with an explicit background colour that wins over the host's (kNoColour for none).
    utTaskPanelDlg(QWidget* parent, unsigned templateId, COLORREF backgroundColour);
    ~utTaskPanelDlg() override;

    // -- the window ---------------------------------------------------------------------------------------------
    // Creates the form's window from its template as a child of `parent`: the form builds the template's controls
    // (CreateControls), then OnInitDialog runs and the form is shown. False when the form already has a window or
    // its controls cannot be made.
    bool Create(unsigned templateId, QWidget* parent);
    bool IsCreated() const { return m_created; }
    unsigned GetTemplateId() const { return m_templateId; }
    // Destroys the window: hides the form, deletes its controls and pictures once their handlers have returned, and
    // takes the form out of its parent; then PostNcDestroy.
    void DestroyWindow();
    // Runs an ordinary dialog (a form built with a template number) modally over its parent; the result is what
    // EndDialog was given. Closing the box from its frame or with Esc goes to OnCancel, like any Esc.
    int DoModal();
    // Ends DoModal with `result`.
    void EndDialog(int result);

    // Destroys the form's window when it has one and deletes the form once control is back in the event loop.
    static void DeleteForm(utTaskPanelDlg* form);

    // -- the host ------------------------------------------------------------------------------------------------
    // Stores the item that hosts the form (null: none any more), then OnTaskPanelItemSet.
    virtual void SetTaskPanelItem(fwTaskPanelGroupItem* item);
    // Nothing in the base; a form may adopt the host colour for child windows.
    virtual void OnTaskPanelItemSet();
    // Nothing in the base; forms that watch the toolpath list override it.
    virtual void OnToolpathsChanged();
    // Enables, disables and labels the controls from the form's state; true in the base.
    virtual bool UpdateControls();

    fwTaskPanelGroupItem* GetTaskPanelItem() const { return m_hostItem; }
    // The host item's background colour, or white without a host.
    COLORREF GetBackgroundColour() const;
    // The colour the form paints itself in: the explicit colour when there is one, else the host's, else red.
    COLORREF GetPanelColour() const;
    bool HasTaskPanelLook() const { return m_taskPanelLook; }

    // The form takes its tool box alone (and a toolpath form is shown without the toolpath list).
    bool IsFullPanel() const { return m_fullPanel; }
    void SetFullPanel(bool fullPanel) { m_fullPanel = fullPanel; }
    // The form deletes itself once its window is destroyed; the tool box then leaves it alone.
    bool IsSelfDeleting() const { return m_selfDeleting; }
    void SetSelfDeleting(bool selfDeleting) { m_selfDeleting = selfDeleting; }

    // -- shortcut keys -------------------------------------------------------------------------------------------
    void AddAccelerator(unsigned key, bool ctrl, bool shift, unsigned commandId);
    const std::vector<utAccelerator>& GetAccelerators() const { return m_accelerators; }

    // -- pictures ------------------------------------------------------------------------------------------------
    // Shows or hides the picture made from that control; returns its previous state (false without such a
    // picture). With `redraw` its rectangle is repainted.
    bool ShowImage(unsigned ctrlId, bool show, bool redraw);
    // Moves the picture; false without such a picture.
    bool OffsetImage(unsigned ctrlId, int dx, int dy);
    // Keeps the picture at its offset from the anchor's left (side 1) or right (side 2) edge and its bottom; false
    // without such a picture.
    bool AttachImage(unsigned ctrlId, QWidget* anchor, int side);
    // Moves every anchored picture after its anchor and repaints the old and new places.
    void RepositionImages();
    // Turns the picture controls (labels with a picture and a control id) into pictures drawn by the form: the
    // picture is the 32-bit alpha resource of the control's number (none when missing: nothing is drawn), the
    // control is hidden. Returns how many it made.
    int CreateStaticImages();
    const utTaskPanelDlgImage* FindImage(unsigned ctrlId) const;
    int GetImageCount() const { return static_cast<int>(m_images.size()); }

    // The alpha picture of resource `id`, or a null picture when the resource is missing or has no alpha channel.
    static QPixmap LoadPicture(unsigned id);

    // -- controls by number --------------------------------------------------------------------------------------
    static void SetControlId(QWidget* control, int id);
    // The control's number, -1 when it has none.
    static int GetControlId(const QWidget* control);
    // The form's control of that number, or null.
    QWidget* GetDlgItem(int id) const;
    // Adds a picture control (a label holding a blank picture of the rectangle's size) for CreateStaticImages.
    QLabel* AddPictureControl(int id, const QRect& rect, bool visible = true);
    // The same placed by `grid` in its cell (`row`, `column`), at the cell's top left: the picture follows the
    // place the grid gives it. Without a grid it stands at the form's top left.
    QLabel* AddPictureControl(int id, const QSize& size, QGridLayout* grid, int row, int column, bool visible = true);

    // The key handling of the forms: true when the key press was a shortcut of this form and was posted.
    virtual bool PreTranslateMessage(QKeyEvent* event);
    // Whether the key press matches a shortcut that would be posted (no main window: none does).
    bool MatchesAccelerator(const QKeyEvent* event) const;

protected:
    // Builds the controls of template `templateId`; the base makes none.
    virtual bool CreateControls(unsigned templateId);
    // After the controls exist: moves the data into them (UpdateData(false)) and makes the pictures. False when
    // the data could not be moved.
    virtual bool OnInitDialog();
    // Moves the form's data into the controls (`saveAndValidate` false) or back; false when a value is refused.
    virtual bool DoDataExchange(bool saveAndValidate);
    bool UpdateData(bool saveAndValidate);
    // Enter and Esc: nothing in the base.
    virtual void OnOK();
    virtual void OnCancel();
    // After the window is destroyed: the form deletes itself (deferred) only when its self-deleting flag is set.
    virtual void PostNcDestroy();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class utTaskPanelHostDialog;
    void Init();
    void UpdateBackgroundBrush();
    utTaskPanelDlgImage* Image(unsigned ctrlId);

    QColor m_brushColour;
    bool m_brushValid = false;
    fwTaskPanelGroupItem* m_hostItem = nullptr;
    bool m_fullPanel = false;
    bool m_taskPanelLook;
    COLORREF m_explicitColour = kNoColour;
    std::vector<utAccelerator> m_accelerators;
    std::vector<std::unique_ptr<utTaskPanelDlgImage>> m_images;
    QObject* m_placeWatcher = nullptr; // moves the pictures after their places in the layout
    bool m_selfDeleting = false;

    unsigned m_templateId;
    QPointer<QWidget> m_parentWindow;
    bool m_created = false;
    QPointer<QDialog> m_modalHost;
};
