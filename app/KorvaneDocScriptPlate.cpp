/*
 * Drives the plate production dialog from script words and places text blocks read from files.
 * Step dispatches on the first word. A plate step makes the dialog at first use, sets its controls
 * in a fixed order, presses the calculate button and reads the shown results into JSON. The dialog
 * stays between steps, so a later plate step goes on from the values left in it until CloseForm or
 * the destructor ends it. Failures return false with the problem text set, and controls changed
 * before the failure keep their new values.
 */
#include "app/KorvaneDocScriptPlate.h"

#include "app/KorvaneCadDoc.h"
#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBlock.h"
#include "drawing/txtKorvaneFontInfo.h"
#include "drawing/txtKorvaneFontList.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/ui/uiPlateProductionDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace {

using Dlg = uiPlateProductionDialog;

// Succeeds when the text has exactly count comma-separated finite numbers. A bad part leaves the
// earlier ones in the vector ("300,abc" leaves 300), so the values count only after true.
bool Numbers(const QString& text, int count, std::vector<double>* values)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return false;
    values->clear();
    for (const QString& p : parts) {
        bool ok = false;
        const double v = p.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        values->push_back(v);
    }
    return true;
}

// Types the text into the edit as a user does: the text changes and the edit reports an edit.
void Type(QWidget* widget, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return;
    edit->setText(text);
    // setText emits textChanged but not textEdited, which Qt keeps for user input, so handlers of
    // the latter need this emit.
    emit edit->textEdited(text);
}

// Sets the box to the state with a click when it differs.
void Tick(QWidget* widget, bool on)
{
    auto* box = qobject_cast<QAbstractButton*>(widget);
    // click() also emits clicked, which setChecked would not. A box already in the wanted state
    // gets no click, and a disabled one keeps its state.
    if (box && box->isChecked() != on && box->isEnabled())
        box->click();
}

void Choose(QWidget* widget, int index)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (!combo)
        return;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated. Sent by hand, it reaches its handlers even when the
    // index was already the current one.
    emit combo->activated(index);
}

} // namespace

KorvaneDocScriptPlate::KorvaneDocScriptPlate(KorvaneCadDoc* doc, PathFn path) : m_doc(doc), m_path(std::move(path)) {}

// Defined here because the header only forward declares the dialog, and unique_ptr needs the
// complete type to delete it.
KorvaneDocScriptPlate::~KorvaneDocScriptPlate()
{
    CloseForm();
}

void KorvaneDocScriptPlate::CloseForm()
{
    // The window is destroyed before its object is released. With no dialog open the call does
    // nothing.
    if (m_dialog) {
        m_dialog->DestroyWindow();
        m_dialog.reset();
    }
}

// The words must not be empty. An unknown command also returns true, so the caller has to look at
// handled before it takes the step as done.
bool KorvaneDocScriptPlate::Step(const QStringList& words, QJsonValue* result, QString* problem, bool* handled)
{
    const QString& command = words[0];
    *handled = true;
    if (command == QLatin1String("plate"))
        return PlateStep(words, result, problem);
    if (command == QLatin1String("text-at"))
        return TextAt(words, problem);
    if (command == QLatin1String("close-form"))
        CloseForm();
    *handled = false;
    return true;
}

// The words are all parsed before a control is touched, so an unknown word changes no control,
// though the dialog may already have been made. After that the order matters: boxes are set before
// the edits that depend on them, and the variables come after the data import.
bool KorvaneDocScriptPlate::PlateStep(const QStringList& words, QJsonValue* result, QString* problem)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *problem = QStringLiteral("the forms need a widget application");
        return false;
    }
    if (!m_dialog) {
        // The selection is needed only to make the dialog; later plate steps reuse the open one
        // without this test.
        if (m_doc->GetSelection()->IsEmpty()) {
            *problem = QStringLiteral("the plate dialog needs a selection");
            return false;
        }
        m_dialog = std::make_unique<Dlg>(m_doc);
        m_closed = false;
        // The callback just records the request, so the dialog is not deleted from inside its own
        // call. The flag is cleared beforehand, as an earlier dialog may have set it.
        m_dialog->closeRequested = [this] { m_closed = true; };
        if (!m_dialog->Create(Dlg::IDD, nullptr)) {
            m_dialog.reset();
            *problem = QStringLiteral("the plate dialog cannot be made");
            return false;
        }
        // The dialog may refuse its template at once (message 485) and close itself.
        QCoreApplication::processEvents();
        if (m_closed) {
            CloseForm();
            return true;
        }
    }
    Dlg& d = *m_dialog;
    // An empty text means the word was absent and its controls stay as they are. A repeated key
    // keeps its last value, while var= words add up.
    bool headings = false, link = false, toolpaths = false;
    QString data, separator, sheet, plate, margins, spacing, count;
    QStringList variables;
    for (int i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        // Takes all after the first "=", so "var=Name:field=2" yields "Name:field=2".
        const QString value = w.section(QLatin1Char('='), 1);
        if (w == QLatin1String("headings"))
            headings = true;
        else if (w == QLatin1String("link"))
            link = true;
        else if (w == QLatin1String("toolpaths"))
            toolpaths = true;
        else if (w.startsWith(QLatin1String("data=")))
            data = value;
        else if (w.startsWith(QLatin1String("separator=")))
            separator = value;
        else if (w.startsWith(QLatin1String("sheet=")))
            sheet = value;
        else if (w.startsWith(QLatin1String("plate=")))
            plate = value;
        else if (w.startsWith(QLatin1String("margins=")))
            margins = value;
        else if (w.startsWith(QLatin1String("spacing=")))
            spacing = value;
        else if (w.startsWith(QLatin1String("count=")))
            count = value;
        else if (w.startsWith(QLatin1String("var=")))
            variables.append(value);
        else {
            *problem = QStringLiteral("unknown word \"%1\"").arg(w);
            return false;
        }
    }
    std::vector<double> v;
    if (!data.isEmpty()) {
        const QString path = m_path(data);
        // Stands in for the file question of the import button. The path is captured by value
        // because the callback stays in the dialog after this step.
        d.chooseImportFile = [path](QWidget*) { return path; };
        qobject_cast<QPushButton*>(d.GetDlgItem(Dlg::IDC_IMPORT))->click();
    }
    if (!separator.isEmpty()) {
        bool ok = false;
        const int kind = separator.toInt(&ok);
        if (!ok || kind < 0 || kind > 3) {
            *problem = QStringLiteral("a separator is 0 to 3");
            return false;
        }
        // Relies on the four separator buttons having consecutive ids in the order of K.
        qobject_cast<QAbstractButton*>(d.GetDlgItem(Dlg::IDC_SEP_COMMA + kind))->click();
    }
    Tick(d.GetDlgItem(Dlg::IDC_HEADINGS), headings);
    // Checks both numbers before typing either, then types the parts as written: "600,400" puts
    // "600" and "400" into the two edits. An empty text passes and leaves them alone.
    auto pair = [&](const QString& text, int first, int second, const char* what) {
        if (text.isEmpty())
            return true;
        if (!Numbers(text, 2, &v)) {
            *problem = QStringLiteral("%1 needs two numbers").arg(QLatin1String(what));
            return false;
        }
        const QStringList parts = text.split(QLatin1Char(','));
        Type(d.GetDlgItem(first), parts[0]);
        Type(d.GetDlgItem(second), parts[1]);
        return true;
    };
    if (!pair(sheet, Dlg::IDC_SHEET_WIDTH, Dlg::IDC_SHEET_HEIGHT, "sheet") ||
        !pair(plate, Dlg::IDC_PLATE_WIDTH, Dlg::IDC_PLATE_HEIGHT, "plate"))
        return false;
    // Set before the margins, so that the enabled test in the loop sees the edits as this box
    // leaves them.
    Tick(d.GetDlgItem(Dlg::IDC_LINK_MARGINS), link);
    if (!margins.isEmpty()) {
        if (!Numbers(margins, 4, &v)) {
            *problem = QStringLiteral("margins needs four numbers");
            return false;
        }
        const QStringList parts = margins.split(QLatin1Char(','));
        // The margin ids must be consecutive in the order L, R, T, B. Four values are required
        // even if some edits are disabled and skipped.
        for (int i = 0; i < 4; ++i)
            if (d.GetDlgItem(Dlg::IDC_MARGIN_LEFT + i)->isEnabled())
                Type(d.GetDlgItem(Dlg::IDC_MARGIN_LEFT + i), parts[i]);
    }
    if (!pair(spacing, Dlg::IDC_SPACING_X, Dlg::IDC_SPACING_Y, "spacing"))
        return false;
    if (count == QLatin1String("auto")) {
        Tick(d.GetDlgItem(Dlg::IDC_AUTO_CALCULATE), true);
    } else if (!count.isEmpty()) {
        // Only the number of parts is checked here; the counts are typed as they stand.
        const QStringList parts = count.split(QLatin1Char(','));
        if (parts.size() != 2) {
            *problem = QStringLiteral("count needs NX,NY or auto");
            return false;
        }
        Tick(d.GetDlgItem(Dlg::IDC_AUTO_CALCULATE), false);
        Type(d.GetDlgItem(Dlg::IDC_PLATES_X), parts[0]);
        Type(d.GetDlgItem(Dlg::IDC_PLATES_Y), parts[1]);
    }
    Tick(d.GetDlgItem(Dlg::IDC_CREATE_TOOLPATHS), toolpaths);
    auto* list = qobject_cast<QTableWidget*>(d.GetDlgItem(Dlg::IDC_VARIABLES));
    for (const QString& setting : variables) {
        // "Serial:counter=1,5" splits into the name "Serial" and the setting "counter=1,5", whose
        // value is "1,5". The name ends at the first colon.
        const QString name = setting.section(QLatin1Char(':'), 0, 0);
        const QString how = setting.section(QLatin1Char(':'), 1);
        int row = -1;
        // The loop runs to the end, so of two rows with one name the last is taken.
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text() == name)
                row = r;
        if (row < 0) {
            *problem = QStringLiteral("the dialog shows no variable \"%1\"").arg(name);
            return false;
        }
        // The controls below act on the selected row, so the row must be selected before they are
        // set.
        list->selectRow(row);
        const QString value = how.section(QLatin1Char('='), 1);
        if (how == QLatin1String("none")) {
            Choose(d.GetDlgItem(Dlg::IDC_FIELD), 0);
        } else if (how.startsWith(QLatin1String("field="))) {
            bool ok = false;
            const int field = value.toInt(&ok);
            auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(Dlg::IDC_FIELD));
            // Entry 0 is no field and entry 1 the counter, so field K sits at K + 2. With 5
            // entries, field 2 is the last one accepted: 2 + 2 = 4, while 3 + 2 = 5 is refused.
            if (!ok || field < 0 || field + 2 >= combo->count()) {
                *problem = QStringLiteral("the data has no field %1").arg(value);
                return false;
            }
            Choose(combo, field + 2);
        } else if (how.startsWith(QLatin1String("counter="))) {
            const QStringList parts = value.split(QLatin1Char(','));
            if (parts.size() != 2) {
                *problem = QStringLiteral("a counter needs START,INC");
                return false;
            }
            Choose(d.GetDlgItem(Dlg::IDC_FIELD), 1);
            qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_COUNTER_START))->setText(parts[0]);
            qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_COUNTER_INCREMENT))->setText(parts[1]);
        } else if (how.startsWith(QLatin1String("number="))) {
            const QStringList parts = value.split(QLatin1Char(','));
            if (parts.size() != 2) {
                *problem = QStringLiteral("a number needs DIGITS,DECIMALS");
                return false;
            }
            // A disabled kind list keeps its choice; the digits and decimals are set either way.
            if (d.GetDlgItem(Dlg::IDC_KIND)->isEnabled())
                Choose(d.GetDlgItem(Dlg::IDC_KIND), 1);
            qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_DIGITS))->setText(parts[0]);
            qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_DECIMALS))->setText(parts[1]);
        } else {
            *problem = QStringLiteral("unknown variable setting \"%1\"").arg(setting);
            return false;
        }
    }
    // The last variable's edits are read as its selection is left.
    list->clearSelection();
    qobject_cast<QPushButton*>(d.GetDlgItem(Dlg::IDC_CALCULATE))->click();

    QJsonObject r;
    // toInt gives 0 for a text that is not a whole number, so an empty edit is reported as 0.
    r[QStringLiteral("plates")] = QJsonArray{qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_PLATES_X))->text().toInt(),
                                             qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_PLATES_Y))->text().toInt()};
    r[QStringLiteral("records")] = qobject_cast<QLineEdit*>(d.GetDlgItem(Dlg::IDC_RECORDS))->text().toInt();
    QJsonArray shown;
    for (int row = 0; row < list->rowCount(); ++row)
        shown.append(QJsonArray{list->item(row, 0)->text(), list->item(row, 1)->text()});
    r[QStringLiteral("variables")] = shown;
    *result = r;
    return true;
}

bool KorvaneDocScriptPlate::TextAt(const QStringList& words, QString* problem)
{
    if (words.size() < 5 || words.size() > 6 || (words.size() == 6 && !words[5].startsWith(QLatin1String("ttf=")))) {
        *problem = QStringLiteral("text-at FILE X Y H [ttf=FONT]");
        return false;
    }
    QFile file(m_path(words[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("\"%1\" cannot be opened").arg(words[1]);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    // Line ends become "\n" and those at the end are dropped, so "A\r\nB\r\n" gives two lines and
    // no empty third.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    double v[3];
    // Reads X, Y and H from words 2 to 4, each finite and at most 1e9 in size.
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = words[i + 2].toDouble(&ok);
        if (!ok || !std::isfinite(v[i]) || std::abs(v[i]) > 1e9) {
            *problem = QStringLiteral("not a number: %1").arg(words[i + 2]);
            return false;
        }
    }
    if (!(v[2] > 0.0)) {
        *problem = QStringLiteral("the height must be above 0");
        return false;
    }
    txtAutoLayoutData settings;
    if (words.size() == 6) {
        settings.m_useTrueType = true;
        settings.m_fontName = m_path(words[5].mid(4));
    } else {
        const txtKorvaneFontList& fonts = txtKorvaneFontList::Instance();
        // GetAt(0) needs a loaded font, and this step loads none itself.
        if (fonts.GetCount() == 0) {
            *problem = QStringLiteral("no single-line font is loaded: name a ttf=FONT");
            return false;
        }
        settings.m_useTrueType = false;
        settings.m_fontName = fonts.GetAt(0)->name;
    }
    settings.m_autoLayout = false;
    settings.m_anchor = gePoint2(v[0], v[1]);
    settings.m_height = v[2];
    txtBlock* block = settings.CreateTextBlock(text);
    if (!block) {
        *problem = QStringLiteral("no text block could be made of \"%1\"").arg(words[1]);
        return false;
    }
    vcCadLayer* layer = m_doc->GetLayerManager()->GetActiveLayer();
    // The block belongs to this function until AddObject succeeds, so it is deleted here both
    // without a layer and on a refusal.
    if (!layer || !layer->AddObject(block, true)) {
        delete block;
        *problem = QStringLiteral("no active layer");
        return false;
    }
    return true;
}
