#include "util/ui/utFormFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char kWholeText[] = "utWholeText";
constexpr char kWrappedText[] = "utWrappedText";
constexpr char kRebreaking[] = "utRebreaking";

int WidestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The words of the text in lines no wider than the width (a word wider than that stands alone on its line).
QString BreakIntoLines(const QFontMetrics& metrics, const QString& text, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join(u'\n');
}

// Breaks the text of a check box or radio button wider than its cell; true when its text changed.
bool FitButton(QAbstractButton* button)
{
    const QString whole = utWholeButtonText(button);
    const QFontMetrics metrics(button->font());
    const int indicator = button->sizeHint().width() - WidestLine(metrics, button->text());
    const int room = button->width() - indicator;
    if (button->sizeHint().width() <= button->width() || room <= 0)
        return false;
    const QString broken = BreakIntoLines(metrics, whole, room);
    if (broken == button->text())
        return false;
    button->setProperty(kWholeText, whole);
    button->setProperty(kWrappedText, broken);
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(QString(whole).remove(u'&'));
    button->setText(broken);
    return true;
}

bool IsChoice(const QWidget* w)
{
    return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// A check box or radio button of a grid wider than its cell takes the empty cells to its right in its row; in a
// grid whose columns cannot get as narrow as the form, every button does.
void SpreadButtons(QGridLayout* grid, int width)
{
    const bool tooWide = grid->totalMinimumSize().width() > width;
    for (int i = grid->count() - 1; i >= 0; --i) {
        QWidget* w = grid->itemAt(i)->widget();
        if (!w || w->isHidden() || !qobject_cast<QAbstractButton*>(w))
            continue;
        if (!tooWide && !(IsChoice(w) && w->sizeHint().width() > w->width()))
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        int end = column + columns;
        while (end < grid->columnCount() && !grid->itemAtPosition(row, end))
            ++end;
        if (end == column + columns)
            continue;
        const Qt::Alignment alignment = grid->itemAt(i)->alignment();
        grid->removeWidget(w);
        grid->addWidget(w, row, column, rows, end - column, alignment);
    }
}

// The check boxes and radio buttons keep to the left of their cells at their own width: a click beside the text
// of a wide cell does not toggle them, and their text is broken only when the cell is narrower than the text.
void KeepChoicesLeft(QWidget* form)
{
    QList<QLayout*> layouts = form->findChildren<QLayout*>();
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (!IsChoice(button))
            continue;
        for (QLayout* layout : layouts) {
            const int index = layout->indexOf(button);
            if (index < 0)
                continue;
            const Qt::Alignment vertical = layout->itemAt(index)->alignment() & Qt::AlignVertical_Mask;
            layout->setAlignment(button, Qt::AlignLeft | vertical);
            break;
        }
    }
}

int HeightAt(QLayout* layout, int width)
{
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

void BreakChoices(QWidget* form)
{
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
        if (IsChoice(button) && !button->isHidden())
            FitButton(button);
}

// Breaks the choices' texts anew whenever the form's width changes (the tool box shows or hides its scroll bar):
// each starts again from its whole text, so a wider form shows it on one line again.
class ChoiceRebreaker : public QObject
{
public:
    explicit ChoiceRebreaker(QWidget* form) : QObject(form), m_form(form) { form->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_form || event->type() != QEvent::Resize || m_busy)
            return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() == resize->oldSize().width())
            return false;
        QLayout* layout = m_form->layout();
        if (!layout)
            return false;
        m_busy = true;
        for (QAbstractButton* button : m_form->findChildren<QAbstractButton*>()) {
            const QString whole = utWholeButtonText(button);
            if (IsChoice(button) && whole != button->text())
                button->setText(whole);
        }
        layout->invalidate();
        layout->setGeometry(QRect(QPoint(0, 0), resize->size()));
        BreakChoices(m_form);
        layout->invalidate();
        m_busy = false;
        return false;
    }

private:
    QWidget* m_form;
    bool m_busy = false;
};

} // namespace

QString utWholeButtonText(const QAbstractButton* button)
{
    if (!button)
        return QString();
    // A text written since it was broken is the whole text.
    if (button->property(kWrappedText).toString() == button->text() && button->property(kWholeText).isValid())
        return button->property(kWholeText).toString();
    return button->text();
}

void utWrapFormLabels(QWidget* form)
{
    if (!form)
        return;
    for (QLabel* label : form->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->pixmap().isNull())
            label->setWordWrap(true);
}

void utFitFormToWidth(QWidget* form, int width)
{
    if (!form || width <= 0)
        return;
    utWrapFormLabels(form);
    QLayout* layout = form->layout();
    if (!layout)
        return;
    KeepChoicesLeft(form);
    // A form whose columns cannot get narrower than the width gives up some of its margins and spacing.
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        layout->invalidate();
        if (grid->totalMinimumSize().width() > width) {
            const QMargins m = grid->contentsMargins();
            grid->setContentsMargins(std::min(m.left(), 4), m.top(), std::min(m.right(), 4), m.bottom());
            grid->setHorizontalSpacing(std::min(grid->horizontalSpacing(), 4));
        }
    }
    // Each pass lays the form out and breaks the button texts wider than the cells they got; breaking one may
    // give the others other cells.
    for (int pass = 0; pass < 4; ++pass) {
        layout->invalidate();
        const int height = HeightAt(layout, width);
        form->resize(width, height);
        layout->setGeometry(QRect(0, 0, width, height));
        if (auto* grid = qobject_cast<QGridLayout*>(layout))
            if (pass == 0) {
                SpreadButtons(grid, width);
                layout->invalidate();
                layout->setGeometry(QRect(0, 0, width, HeightAt(layout, width)));
            }
        bool changed = false;
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
            if (IsChoice(button) && !button->isHidden())
                changed = FitButton(button) || changed;
        if (!changed)
            break;
    }
    layout->invalidate();
    const int height = HeightAt(layout, width);
    form->resize(width, height);
    layout->setGeometry(QRect(0, 0, width, height));
    // An edit narrower than its text shows the text's start (a name reads from its first word).
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (!edit->hasFocus())
            edit->setCursorPosition(0);
    if (!form->property(kRebreaking).toBool()) {
        form->setProperty(kRebreaking, true);
        new ChoiceRebreaker(form);
    }
}

void utFitFormToParent(QWidget* form)
{
    if (form && form->parentWidget())
        utFitFormToWidth(form, form->parentWidget()->width());
}
