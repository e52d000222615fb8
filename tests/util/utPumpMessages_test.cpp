/*
 * Checks that one utPumpMessages call delivers the events already posted and returns 1, and that a
 * posted quit request makes it return 0 once, after which the next call returns 1 again.
 */
#include "util/utPumpMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {
class Counter : public QObject
{
public:
    int events = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++events;
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

TEST(PumpMessages, DispatchesWaitingEvents)
{
    Counter counter;
    // postEvent takes ownership, so each event must come from new and is not deleted here.
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    EXPECT_EQ(utPumpMessages(), 1);
    EXPECT_EQ(counter.events, 2);
    // An empty queue returns at once.
    EXPECT_EQ(utPumpMessages(), 1);
    EXPECT_EQ(counter.events, 2);
}

TEST(PumpMessages, QuitRequestIsReportedAndLeftToTheMainLoop)
{
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
    EXPECT_EQ(utPumpMessages(), 0);
    EXPECT_EQ(utPumpMessages(), 1);
}
