#pragma once
// The colour picker of the layer forms: a swatch button with its text beside it; a click opens the colour dialog
// with the current colour, and accepting a colour there changes the picker and tells its owner
// (OnAccepted). Cancelling the dialog changes nothing. The default colour is the one the dialog's reset would offer.

#include "util/utColour.h"

#include <QWidget>

#include <functional>

class QLabel;
class utColourButton;

class uiColourPicker : public QWidget
{
public:
    // How a colour is chosen: the starting colour and the dialog's title in, true with the chosen colour out.
    using Chooser = std::function<bool(COLORREF current, const QString& title, COLORREF* chosen)>;

    uiColourPicker(const QString& text, QWidget* parent = nullptr);

    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);
    COLORREF GetDefaultColour() const { return m_default; }
    void SetDefaultColour(COLORREF colour) { m_default = colour; }
    utColourButton* Button() const { return m_button; }

    // Runs the chooser as a click does: a chosen colour is taken and OnAccepted called.
    void Choose();

    // Replaces the colour dialog (tests choose without a window); an empty chooser restores the dialog.
    static void SetChooser(Chooser chooser);

    // The owner's handler of an accepted colour.
    std::function<void(COLORREF)> OnAccepted;

private:
    utColourButton* m_button;
    QLabel* m_label;
    COLORREF m_colour = 0;
    COLORREF m_default = 0;
};
