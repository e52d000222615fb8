#pragma once
// The Cancel button of the status-bar progress bar: a small picture button. A click beeps (3000 Hz, 250 ms) and
// sets the cancelled flag, which is never cleared again.

#include <QAbstractButton>
#include <QPixmap>

class uiCancelButton : public QAbstractButton
{
    Q_OBJECT
public:
    // The button's control id in the status bar.
    static constexpr int kControlId = 123;
    // The resource numbers of its faces.
    static constexpr unsigned kUpFace = 196;
    static constexpr unsigned kDownFace = 197;

    explicit uiCancelButton(QWidget* parent = nullptr);

    bool IsCancelled() const { return m_cancelled != 0; }
    int GetCancelledFlag() const { return m_cancelled; }

    // Loads the faces (the built-in ones for a missing resource).
    void LoadBitmaps(unsigned up, unsigned down);
    // Sizes the button to its up face.
    void SizeToContent();

    QSize sizeHint() const override;

    // The built-in faces, 15 by 15 pixels: a raised (up) or pressed (down) square with a red cross.
    static QPixmap BuiltInFace(bool down);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    int m_cancelled = 0;
    QPixmap m_up;
    QPixmap m_down;
};
