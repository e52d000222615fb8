#pragma once
// The program's message box: every message to the user goes through it, most of them by string-table number.
// The texts are HTML (headings, line breaks, rules); the installed message sink shows them.

#include "util/utMessageSink.h"

#include <QString>

// Closes the splash window when it is showing, then shows `text` with the MB_* `flags` under `caption` (the
// product name when empty) and returns the id of the button pressed (IDOK, IDYES, IDNO, IDCANCEL, ...).
int utMessageBox(const QString& text, unsigned flags = MB_OK, const QString& caption = QString());

// utMessageBox of string `stringId` with the default caption; a number without a string shows
// "UNKNOWN STRING REQUESTED".
int utMessageBoxId(unsigned stringId, unsigned flags = MB_OK);

// utMessageBox with the check box "Não exibir esta mensagem outra vez." (string 243) below the message. A box
// closed with OK while the box was ticked is not shown again: the choice is kept in the settings under the message's
// number (section "MessageBoxes"), and later calls answer IDOK at once.
int utMessageBoxWithDontShowAgain(const QString& text, unsigned flags, unsigned number,
                                  const QString& caption = QString());

// The sink messages go to: the installed one, else the standard-error sink that answers IDOK.
utMessageSink& utCurrentMessageSink();
