#pragma once
// Keeping a tool box form's button row in view: a form taller than the tool box shows its last row of push buttons
// (OK/Cancelar, Calcular/Fechar ...) at the bottom of the tool box's visible part, over a strip of the form's own
// background, while the rows above scroll; scrolled to the form's end the row is back at its own place. The buttons
// stay the form's children where its layout put them in the Tab order, so lookups and the keyboard are unchanged.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractButton;
class QScrollArea;
class QWidget;

class utPinnedButtons : public QObject
{
    Q_OBJECT
public:
    // The margin kept below the row (and above it, on the strip).
    static constexpr int kMargin = 4;

    // The push buttons of the form's last row (the form's own children that are shown, on the lowest row, with
    // nothing shown below them); empty when the form does not end in a row of push buttons.
    static QList<QAbstractButton*> FindButtonRow(QWidget* form);

    // Pins the form's button row inside `area` (the scroll area the form is shown in, at any depth); nothing when
    // the form has no button row. The object belongs to the form.
    static utPinnedButtons* Pin(QWidget* form, QScrollArea* area);

    // Places the row again (the area's scrolling, sizes and the form's layout call it themselves).
    void Update();
    // How far the row stands above its own place (0 when it is there).
    int GetLift() const { return m_lift; }
    QWidget* GetStrip() const { return m_strip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    utPinnedButtons(QWidget* form, QScrollArea* area, QList<QAbstractButton*> buttons);
    void Schedule();

    QWidget* m_form;
    QPointer<QWidget> m_viewport;       // the area's viewport (a plain widget pointer, safe while the area goes)
    QList<QPointer<QWidget>> m_buttons; // as widgets: events still come while a button is being destroyed
    QList<QRect> m_natural;             // where the layout put each button
    QWidget* m_strip = nullptr;
    int m_lift = 0;
    bool m_moving = false;
    bool m_scheduled = false;
};
