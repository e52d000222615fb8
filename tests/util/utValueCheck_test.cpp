// The value checks of the forms' number fields: which texts hold one finite number, which numbers each rule takes
// within the job's limits, the messages that name the field, and the check of a form's fields in Tab order with
// the message shown and the focus kept on the field that failed.

#include "util/ui/utNumberField.h"
#include "util/utMessageBox.h"
#include "util/utValueCheck.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

TEST(ValueCheck, OnlyTextsHoldingOneFiniteNumberAreNumbers)
{
    struct Case
    {
        const char* text;
        // Empty means that the text must be refused.
        std::optional<double> value;
    };
    // Blanks around a number are allowed, blanks inside it are not. The decimal sign is the point,
    // so 1,5 is refused. 1e308 still fits a double and passes here, whereas 1e400 overflows and
    // counts as no number. Words such as nan and inf are refused although common number parsers
    // accept them.
    const Case cases[] = {
        {"12.5", 12.5},   {"  -3 ", -3.0},     {"+0.25", 0.25}, {"1e3", 1000.0},   {".5", 0.5},
        {"1e308", 1e308}, {"0", 0.0},          {"", {}},        {"   ", {}},       {"abc", {}},
        {"nan", {}},      {"NaN", {}},         {"inf", {}},     {"-Infinity", {}}, {"1e400", {}},
        {"-1e400", {}},   {"12abc", {}},       {"1,5", {}},     {"0x10", {}},      {"1.5.2", {}},
        {"--1", {}},      {"3 4", {}},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = utParseFiniteNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(got.has_value(), c.value.has_value()) << c.text;
        // Compares values only when both sides have one; a difference in presence has already been
        // reported above.
        if (got && c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

TEST(ValueCheck, EachRuleTakesItsValuesWithinTheJobsLimits)
{
    // A job 300 wide and 18 thick: lengths up to 300 000, depths up to 18 000.
    const utValueLimits job = utValueLimits::ForJob(300.0, 18.0);
    // Field values are in thousandths of the job's unit: 300 * 1000 and 18 * 1000.
    EXPECT_DOUBLE_EQ(job.length, 300000.0);
    EXPECT_DOUBLE_EQ(job.depth, 18000.0);
    // A size of zero or less is no usable limit, so each side falls back to the same fixed limit
    // instead of refusing every value.
    const utValueLimits unsized = utValueLimits::ForJob(0.0, -1.0);
    EXPECT_DOUBLE_EQ(unsized.length, utValueLimit::kUnsizedLengthLimit);
    EXPECT_DOUBLE_EQ(unsized.depth, utValueLimit::kUnsizedLengthLimit);

    struct Case
    {
        utValueRule rule;
        double value;
        utValueFault fault;
    };
    // The default rule takes either sign and measures the magnitude against the length limit:
    // -250000 passes below 300000, while 300001 * 1000 = 300001000 is too large.
    const utValueRule number{};
    // The limit itself is still allowed: 18000 passes and 18000.5 does not. NaN and infinity are
    // reported as not a number, before any size matters. A negative value under kPositive is
    // reported as Zero, and only kNotNegative answers Negative.
    const Case cases[] = {
        {utValueRules::kCutDepth, 5.0, utValueFault::None},
        // A negative depth is the same depth downwards.
        {utValueRules::kCutDepth, -5.0, utValueFault::None},
        {utValueRules::kCutDepth, 0.0, utValueFault::Zero},
        {utValueRules::kCutDepth, 18000.0, utValueFault::None},
        {utValueRules::kCutDepth, 18000.5, utValueFault::TooLarge},
        {utValueRules::kCutDepth, 1e308, utValueFault::TooLarge},
        {utValueRules::kCutDepth, -1e308, utValueFault::TooLarge},
        {utValueRules::kCutDepth, std::nan(""), utValueFault::NotANumber},
        {utValueRules::kCutDepth, HUGE_VAL, utValueFault::NotANumber},
        {utValueRules::kDepth, 0.0, utValueFault::None},
        {utValueRules::kDepth, 20000.0, utValueFault::TooLarge},
        {number, -250000.0, utValueFault::None},
        {number, 300001.0 * 1000.0, utValueFault::TooLarge},
        {utValueRules::kPositive, 0.0, utValueFault::Zero},
        {utValueRules::kPositive, -1.0, utValueFault::Zero},
        {utValueRules::kNotNegative, 0.0, utValueFault::None},
        {utValueRules::kNotNegative, -0.5, utValueFault::Negative},
    };
    // Kind and sign are printed because a rule has no name to show when a case fails.
    for (const Case& c : cases)
        EXPECT_EQ(utCheckValue(c.value, c.rule, job), c.fault) << c.value << " rule " << c.rule.kind << c.rule.sign;
}

TEST(ValueCheck, MessagesNameTheFieldAndTheLimit)
{
    const utValueLimits job = utValueLimits::ForJob(300.0, 18.0);
    // The message opens with the field's name and a colon, so the user can tell which field is
    // meant.
    const QString notNumber = utValueFaultMessage(utValueFault::NotANumber, QStringLiteral("Profundidade (C)"),
                                                  utValueRules::kCutDepth, job);
    EXPECT_TRUE(notNumber.startsWith(QStringLiteral("Profundidade (C):"))) << qPrintable(notNumber);
    const QString tooDeep =
        utValueFaultMessage(utValueFault::TooLarge, QStringLiteral("Profundidade (C)"), utValueRules::kCutDepth, job);
    // The limit appears as plain digits, without a separator between the thousands.
    EXPECT_TRUE(tooDeep.contains(QStringLiteral("18000"))) << qPrintable(tooDeep);
    // No fault gives an empty text, not a message that all is well.
    EXPECT_TRUE(utValueFaultMessage(utValueFault::None, QStringLiteral("X"), utValueRule{}, job).isEmpty());
}

struct FormFixture
{
    QWidget form;
    // Needs the grid that the constructor installs; the cast does not check for it. Fields must be
    // added in the order in which Tab should visit them, as Qt's default Tab order follows the
    // creation of the widgets.
    QLineEdit* AddField(const QString& label, int row)
    {
        auto* grid = static_cast<QGridLayout*>(form.layout());
        auto* name = new QLabel(label, &form);
        auto* edit = new QLineEdit(&form);
        // Ties the label to its edit field, which also makes the letter after & a key that jumps
        // to the field.
        name->setBuddy(edit);
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    }
    // The form owns the layout, as it owns the labels and edits made with it as parent.
    FormFixture() { new QGridLayout(&form); }
};

TEST(NumberFields, TheFirstBadFieldInTabOrderGetsItsMessageAndKeepsTheFocus)
{
    utRecordingMessageSink messages;
    // Sends messages to the recorder instead of opening a box that would wait for a click.
    // Declared after the recorder, so it is destroyed before the object it points to.
    utScopedMessageSink scoped(&messages);
    FormFixture f;
    QLineEdit* start = f.AddField(QStringLiteral("Cota Inicial (D):"), 0);
    // The & only marks the shortcut letter. The messages checked below show the name without it.
    QLineEdit* cut = f.AddField(QStringLiteral("Profundidade (&C):"), 1);
    QLineEdit* name = f.AddField(QStringLiteral("Nome:"), 2);
    QLineEdit* hidden = f.AddField(QStringLiteral("Escondido"), 3);
    QLineEdit* off = f.AddField(QStringLiteral("Desligado"), 4);
    auto* spin = new QSpinBox(&f.form); // its own line edit is the box's, not a field
    static_cast<QGridLayout*>(f.form.layout())->addWidget(spin, 5, 0);
    // The two depth fields differ in one point: the start depth may be 0, the cut depth may not.
    utSetFieldRule(start, utValueRules::kDepth);
    utSetFieldRule(cut, utValueRules::kCutDepth);
    // A text field is exempt from the number check; otherwise "Perfil 1" would fail every case.
    utMarkTextField(name);
    // The hidden and the disabled field both get texts that are no numbers, so the passing cases
    // prove that these fields are skipped.
    hidden->hide();
    off->setEnabled(false);
    // The fields must be visible to be checked and to take the focus.
    f.form.show();
    const utValueLimits job = utValueLimits::ForJob(300.0, 18.0);

    start->setText(QStringLiteral("0"));
    name->setText(QStringLiteral("Perfil 1"));
    hidden->setText(QStringLiteral("abc"));
    off->setText(QStringLiteral("Nenhuma"));
    struct Case
    {
        const char* cut;
        bool passes;
    };
    // All cases go into the cut depth while the other fields stay acceptable. 1e308 is a valid
    // number but far above 18000, and -3 passes because a negative depth means the same depth
    // downwards.
    const Case cases[] = {{"5", true}, {"0", false}, {"1e400", false}, {"abc", false}, {"nan", false},
                          {"inf", false}, {"1e308", false}, {"-3", true}};
    for (const Case& c : cases) {
        messages.messages.clear();
        cut->setText(QString::fromLatin1(c.cut));
        // Puts the focus on another field first, so that finding it on the cut depth afterwards is
        // the work of the check.
        start->setFocus();
        EXPECT_EQ(utCheckNumberFields(&f.form, job), c.passes) << c.cut;
        if (c.passes) {
            EXPECT_TRUE(messages.messages.empty()) << c.cut;
            continue;
        }
        // Stops here unless there is exactly one message, since the next line reads the first.
        ASSERT_EQ(messages.messages.size(), 1u) << c.cut;
        EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Profundidade (C):")))
            << qPrintable(messages.messages[0].text);
        // Where no window of the application can get the focus, as on some test platforms, the
        // focus part cannot be judged and is let through.
        EXPECT_TRUE(cut->hasFocus() || !QApplication::focusWindow()) << c.cut;
        // The whole text is selected, so typing a new value replaces the bad one.
        EXPECT_EQ(cut->selectedText(), cut->text()) << c.cut;
    }
    // The start depth comes first in Tab order: its fault is the one reported.
    messages.messages.clear();
    start->setText(QStringLiteral("x"));
    // Both fields are bad now. A single message shows that the check stops at the first fault
    // instead of reporting each.
    cut->setText(QStringLiteral("y"));
    EXPECT_FALSE(utCheckNumberFields(&f.form, job));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Cota Inicial (D):")));
}

} // namespace
