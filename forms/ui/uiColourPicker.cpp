/*
 * Shows a colour on a button and lets a click replace it. The click runs Choose, which asks the
 * chooser shared by all pickers, or the standard colour dialog when that is empty, and then
 * updates the button before calling OnAccepted.
 */
#include "forms/ui/uiColourPicker.h"

#include "util/ui/utColourButton.h"
#include "util/ui/utQColor.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Starts empty and is shared by every picker, so SetChooser affects existing ones too.
uiColourPicker::Chooser& CurrentChooser()
{
    static uiColourPicker::Chooser chooser;
    return chooser;
}

bool DialogChooser(COLORREF current, const QString& title, COLORREF* chosen, QWidget* parent)
{
    const QColor c = QColorDialog::getColor(utToQColor(current), parent, title);
    if (!c.isValid())
        return false;
    *chosen = utFromQColor(c);
    return true;
}

} // namespace

uiColourPicker::uiColourPicker(const QString& text, QWidget* parent)
    : QWidget(parent), m_button(new utColourButton(this)), m_label(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(m_label);
    layout->addStretch();
    m_button->setAccessibleName(text);
    m_button->setMinimumSize(24, 16);
    m_label->setBuddy(m_button);
    m_button->SetColour(m_colour);
    connect(m_button, &QAbstractButton::clicked, this, [this] { Choose(); });
}

// Does not call OnAccepted, so an owner can set the colour without triggering its own handler.
void uiColourPicker::SetColour(COLORREF colour)
{
    m_colour = colour;
    m_button->SetColour(colour);
}

void uiColourPicker::Choose()
{
    COLORREF chosen = m_colour;
    const Chooser& chooser = CurrentChooser();
    const bool ok = chooser ? chooser(m_colour, m_label->text(), &chosen)
                            : DialogChooser(m_colour, m_label->text(), &chosen, window());
    if (!ok)
        return;
    // Stored before the handler runs, so GetColour there returns the new colour.
    SetColour(chosen);
    if (OnAccepted)
        OnAccepted(chosen);
}

void uiColourPicker::SetChooser(Chooser chooser)
{
    CurrentChooser() = std::move(chooser);
}
