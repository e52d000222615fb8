/*
 * Checks how a command id travels from Post to a handler: Post only queues it, and the event loop
 * later runs the handler set for that id or else the default one, while Execute answers at once
 * whether the command could run. The handlers write the ids into a local vector, so the order of
 * running can be compared with the order of posting. The QAction of an id is checked against the
 * same string source and state rule.
 */
#include "platform/widgets/fwCommandRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>

TEST(fwCommandRegistry, SplitsPromptAndTooltip)
{
    // Only the first line break splits: "a\nb\nc" gives the prompt "a" and the tooltip "b\nc", and
    // a text without a break serves as both.
    const struct
    {
        const char* text;
        const char* prompt;
        const char* tooltip;
    } cases[] = {{"Cria um trabalho novo\nNovo", "Cria um trabalho novo", "Novo"},
                 {"Apenas", "Apenas", "Apenas"},
                 {"", "", ""},
                 {"a\nb\nc", "a", "b\nc"}};
    for (const auto& c : cases) {
        const fwCommandText text = fwSplitCommandString(QString::fromUtf8(c.text));
        EXPECT_EQ(text.prompt, QString::fromUtf8(c.prompt)) << c.text;
        EXPECT_EQ(text.tooltip, QString::fromUtf8(c.tooltip)) << c.text;
    }
}

TEST(fwCommandRegistry, PostedCommandsRunLaterInTheirOrder)
{
    fwCommandRegistry registry([](unsigned id) { return id == 7 ? QStringLiteral("Faz sete\nSete") : QString(); });
    std::vector<unsigned> ran;
    bool enabled = true;
    // The rule captures enabled by reference, so clearing the flag further down changes its answer
    // without setting the handler again.
    registry.SetHandler(
        7, [&](unsigned id) { ran.push_back(id); },
        [&] {
            return fwCommandRegistry::State{enabled, true, true};
        });
    registry.SetDefaultHandler([&](unsigned id) {
        ran.push_back(id);
        if (id == 1)
            registry.Post(3); // posted while running: after everything queued before it
    });
    EXPECT_TRUE(registry.Post(1));
    EXPECT_TRUE(registry.Post(7));
    EXPECT_TRUE(registry.Post(2));
    EXPECT_TRUE(ran.empty()); // nothing runs inside the call that posted
    QCoreApplication::processEvents();
    // A second pass, so that 3, queued while 1 was running, is run even if the first pass leaves
    // it.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<unsigned>{1, 7, 2, 3}));

    // One action per id, captioned from its string; its rule disables the command.
    QAction* action = registry.Action(7);
    EXPECT_EQ(action, registry.Action(7));
    EXPECT_EQ(action->text(), QStringLiteral("Faz sete"));
    EXPECT_EQ(action->toolTip(), QStringLiteral("Sete"));
    enabled = false;
    registry.UpdateActions();
    EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(action->isChecked());
    ran.clear();
    EXPECT_FALSE(registry.Execute(7));
    EXPECT_TRUE(ran.empty());
}

TEST(fwCommandRegistry, NothingIsPostedWithoutAHandler)
{
    fwCommandRegistry registry({});
    EXPECT_FALSE(registry.Post(5));
    EXPECT_FALSE(registry.Execute(5));
    {
        auto* doomed = new fwCommandRegistry({});
        int runs = 0;
        doomed->SetDefaultHandler([&](unsigned) { ++runs; });
        EXPECT_TRUE(doomed->Post(1));
        delete doomed; // a queued command of a registry that went runs nowhere
        QCoreApplication::processEvents();
        EXPECT_EQ(runs, 0);
    }
}
