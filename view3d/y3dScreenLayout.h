#pragma once
// The arrangement of the computer's monitors: one rectangle per monitor in the order the desktop lists them,
// and their union. The window-layout code stores it next to a saved window layout and restores that layout only
// while the monitors are still the same.

#include "platform/fw/fwObject.h"

#include <QRect>
#include <QString>

#include <vector>

class y3dScreenLayout : public fwObject
{
    FW_DECLARE_SERIAL(y3dScreenLayout)
public:
    // A monitor rectangle as the desktop gives it: left, top, right, bottom (right and bottom exclusive).
    struct Rect
    {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Rect&) const = default;
        bool IsEmpty() const { return right <= left || bottom <= top; }
    };

    y3dScreenLayout() = default;
    ~y3dScreenLayout() override;

    // The current monitors of the desktop (needs a GUI application; none without one).
    void Capture();
    // Adds one monitor to the layout and to the bounds.
    void AddMonitor(const Rect& r);
    void Clear();
    // The same monitors in the same order; the bounds are not compared.
    bool Equals(const y3dScreenLayout& other) const;

    // The text form: "1|count|bounds|monitor|...|".
    QString ToText() const;
    // Reads the text form, appending to the current contents; true only when every monitor was read.
    bool FromText(const QString& text);

    // Writes or reads the text form as the profile value section/key; false for an empty section or key.
    bool SaveToProfile(const QString& section, const QString& key) const;
    bool LoadFromProfile(const QString& section, const QString& key);

    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    const std::vector<Rect>& GetMonitors() const { return monitors; }
    const Rect& GetBounds() const { return bounds; }

private:
    std::vector<Rect> monitors;
    Rect bounds;
};
