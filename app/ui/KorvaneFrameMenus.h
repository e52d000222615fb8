#pragma once
// The main frame's menus and keys: menu 128 (no job open), menu 129 (a job open) and accelerator table 128. Menu
// texts keep their "&" mnemonics and the shortcut text after a tab; the keys themselves come from the table.

#include <QKeySequence>
#include <QString>

#include <vector>

class QMenu;
class QMenuBar;

struct KorvaneMenuEntry
{
    enum class Kind
    {
        Command,
        Separator,
        Popup
    };
    Kind kind = Kind::Command;
    int id = 0;
    QString text;
    std::vector<KorvaneMenuEntry> children; // popups
};

// The popups of menu 128 and of menu 129, in order.
const std::vector<KorvaneMenuEntry>& KorvaneMenu128();
const std::vector<KorvaneMenuEntry>& KorvaneMenu129();

struct KorvaneAccelerator
{
    QKeySequence keys;
    int commandId;
};

// Accelerator table 128: 41 keys.
const std::vector<KorvaneAccelerator>& KorvaneAcceleratorTable128();

// Replaces every "Kerfix Pro" in the captions of the bar's popups and entries, recursively (case-sensitive).
void KorvaneReplaceProductName(QMenuBar* bar, const QString& productName);
void KorvaneReplaceProductName(QMenu* menu, const QString& productName);
// A caption with every "Kerfix Pro" replaced.
QString KorvaneWithProductName(QString caption, const QString& productName);
