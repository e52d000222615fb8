#pragma once
// Window-layout states: where the main window, the 2D and 3D view frames and the floating layer, toolpath and
// note dialogs were. Each is a named record (visible, tool dialog, maximised, rectangle); the process keeps one
// list of them together with the monitors they were taken on. The list is saved to a settings section as text
// values and loaded back only while the monitors are the same; any unreadable record makes the whole load fail
// and keeps the list as it was.
//
// A record's text: "1|name|visible|tool dialog|maximised|left top right bottom|", the flags 0 or 1.

#include "view3d/y3dScreenLayout.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class vwmState
{
public:
    static constexpr int kVersion = 1;

    explicit vwmState(const QString& name = QString()) : name(name) {}

    QString name;
    bool visible = false;
    bool toolDialog = false;
    bool maximised = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    void CopyFrom(const vwmState& other) { *this = other; }
    // The record's text, and a record read from one (null for an empty or malformed text, or version 2 or more).
    QString ToText() const;
    static std::unique_ptr<vwmState> FromText(const QString& text);
    // Writes the text as the settings value section/key; false for an empty section or key.
    bool Save(const QString& section, const QString& key) const;
    // Reads one record from the settings (null when missing or malformed).
    static std::unique_ptr<vwmState> Read(const QString& section, const QString& key);
};

class vwmStateList
{
public:
    // Deletes every record and takes the monitors: the desktop's now, or those given.
    void Reset(const y3dScreenLayout* monitors = nullptr);
    // The first record of the name, compared case-blind (null for an empty name); with `create` a missing one is
    // appended empty.
    vwmState* FindState(const QString& name, bool create);
    // Copies the record into the list's record of its name (made when missing). False, storing nothing, for an
    // empty name or one holding "|", which the text form could not give back.
    bool StoreState(const vwmState& record);
    // "ScreenLayout", "WindowInfoCount" and "WindowInfo0".. of the section; false for an empty section, without
    // monitors, or at the first record that cannot be written.
    bool Save(const QString& section) const;
    // The records of the section when its monitors equal the list's; false (the list unchanged) for an empty
    // section, other monitors, or any record that is missing or malformed.
    bool Load(const QString& section);

    const std::vector<std::unique_ptr<vwmState>>& GetStates() const { return m_states; }
    const y3dScreenLayout* GetScreenLayout() const { return m_monitors.get(); }

private:
    std::vector<std::unique_ptr<vwmState>> m_states;
    std::unique_ptr<y3dScreenLayout> m_monitors;
};

// The process's list; the program resets it with the current monitors at start-up.
vwmStateList& vwmGetStateList();
