/*
 * Both methods ignore their arguments and ring the same QApplication bell.
 */
#include "util/ui/utQtSoundSink.h"

#include <QApplication>

void utQtSoundSink::Beep(unsigned, unsigned)
{
    QApplication::beep();
}

void utQtSoundSink::MessageBeep(unsigned)
{
    QApplication::beep();
}
