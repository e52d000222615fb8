#pragma once
// Labels and buttons that show their text in a variant of the dialog's font: bold, italic, underlined, struck
// out, or another height. The forms' section headings are CBoldCtrl<QLabel>; check boxes and radio buttons whose
// text is bold are CBoldCtrl<QRadioButton> or CBoldCtrl<QCheckBox>. The font is derived from the font the control
// gets from its dialog when it is made and whenever it is put into another parent.

#include <QEvent>
#include <QFont>
#include <QWidget>

enum CFontFlags
{
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8
};

// The variant of a font: the add flags turned on, then the remove flags turned off (bold removed is the normal
// weight); a height above 0 replaces the pixel height.
inline QFont CDerivedFont(QFont f, int add, int remove, int height)
{
    if (add & kFontBold)
        f.setWeight(QFont::Bold);
    if (add & kFontItalic)
        f.setItalic(true);
    if (add & kFontUnderline)
        f.setUnderline(true);
    if (add & kFontStrikeOut)
        f.setStrikeOut(true);
    if (remove & kFontBold)
        f.setWeight(QFont::Normal);
    if (remove & kFontItalic)
        f.setItalic(false);
    if (remove & kFontUnderline)
        f.setUnderline(false);
    if (remove & kFontStrikeOut)
        f.setStrikeOut(false);
    if (height > 0)
        f.setPixelSize(height);
    return f;
}

template <class Base>
class CFontCtrl : public Base
{
public:
    template <class... Args>
    explicit CFontCtrl(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        ApplyFont();
    }

    void SetFontFlags(int add, int remove, int height = 0)
    {
        m_add = add;
        m_remove = remove;
        m_height = height;
        ApplyFont();
    }
    int AddFlags() const { return m_add; }
    int RemoveFlags() const { return m_remove; }

    // The derived font of the dialog's font; with no flags and no height the control keeps the dialog's font.
    void ApplyFont()
    {
        const QWidget* parent = this->parentWidget();
        const QFont base = parent ? parent->font() : this->font();
        if (!m_add && !m_remove && m_height == 0) {
            this->setFont(base);
            return;
        }
        this->setFont(CDerivedFont(base, m_add, m_remove, m_height));
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ParentChange)
            ApplyFont();
        return Base::event(e);
    }

    int m_add = 0;
    int m_remove = 0;
    int m_height = 0;
};

template <class Base, int Add, int Remove>
class CFontCtrlEx : public CFontCtrl<Base>
{
public:
    template <class... Args>
    explicit CFontCtrlEx(Args&&... args) : CFontCtrl<Base>(std::forward<Args>(args)...)
    {
        this->SetFontFlags(Add, Remove);
    }
};

template <class Base>
using CBoldCtrl = CFontCtrlEx<Base, kFontBold, 0>;
