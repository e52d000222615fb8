#pragma once
// A context menu as the 2D tools and the node handles build it: its resource number and its items with their
// command, text, greying and check mark. The view's window turns it into a real menu at a client pixel and
// answers with the command chosen.

#include <QString>

#include <vector>

struct vcMenuItem
{
    int id = 0; // 0 for a separator
    QString text;
    bool enabled = true;
    bool checked = false;
    bool inLayerMenu = false; // an item of the "Mover para Camada" submenu
};

struct vcContextMenu
{
    int resource = 221;
    QString layerMenuCaption;
    std::vector<vcMenuItem> items;
    const vcMenuItem* Find(int id) const;
    // Appends an enabled item (0 and an empty text for a separator).
    void Add(int id, const QString& text);
    // Greys or checks the item of the command (nothing when absent).
    void SetEnabled(int id, bool enabled);
    void SetChecked(int id, bool checked);
};
