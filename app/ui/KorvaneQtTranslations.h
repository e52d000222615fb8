#pragma once
// Qt's own texts (file dialogs, message-box buttons, the standard context menus) in the program's language.

class QCoreApplication;

// Installs Qt's Portuguese translations found in `folder` (Qt's translations folder when empty): Brazilian
// Portuguese as the fallback, European Portuguese over it where it has a text. Returns how many were installed.
int KorvaneInstallQtTranslations(QCoreApplication& app, const char* folder = nullptr);
