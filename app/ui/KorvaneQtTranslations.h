#pragma once
// Qt's own texts (file dialogs, message-box buttons, the standard context menus) in the program's language.

#include <QString>

class QCoreApplication;

// Installs Qt's Portuguese translations from `qtFolder` (Qt's translations folder when empty): Brazilian Portuguese
// as the fallback, European Portuguese over it where it has a text, and over both the program's own European
// texts for what only the Brazilian catalogue has, from `ownFolder` (the "translations" folder beside the
// executable when empty). Returns how many catalogues were installed.
int KorvaneInstallQtTranslations(QCoreApplication& app, const QString& qtFolder = {}, const QString& ownFolder = {});
