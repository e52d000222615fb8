#pragma once
// A named tool list beside the job document's own: the document's interactive tools are the 2D view's
// (vcCadToolManager::CreateStandardTools, held by KorvaneCadDoc); this table gives their names, classes and
// construction values in the document's order, and a shell that keeps a tool list of its own (links to the view's
// tools, made by the factory it installs) builds it from the table. Without a factory an entry is a plain named
// tool that keeps its values and does nothing.
//
// KorvaneDocToolManager is such a list: the first tool added becomes current, switching deactivates the old tool
// and activates the new one, and the tools are deleted with the list.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class vcCadView;

// One entry of the document's tool table: the name the document looks the tool up by, its class and the values
// the class takes at construction (passed through unchanged).
struct KorvaneDocToolSpec
{
    const char* name;
    const char* className;
    std::vector<int> values;
};

class KorvaneDocTool
{
public:
    explicit KorvaneDocTool(const KorvaneDocToolSpec& spec);
    virtual ~KorvaneDocTool();
    KorvaneDocTool(const KorvaneDocTool&) = delete;
    KorvaneDocTool& operator=(const KorvaneDocTool&) = delete;

    const QString& GetName() const { return m_name; }
    bool IsNamed(const QString& name) const { return m_name == name; }
    const QString& GetClassName() const { return m_className; }
    const std::vector<int>& GetValues() const { return m_values; }

    virtual void Activate(vcCadView* view);
    virtual void Deactivate(vcCadView* view);
    // Feedback before (true) or after (false) the drawing's objects.
    virtual void DrawFeedback(vcCadView* view, bool before);
    // After an undo (true) or a redo (false).
    virtual void OnUndoRedo(bool undo);
    // The tool is of the select tool's class.
    virtual bool IsSelectTool() const;
    // The select tool's transform mode and its setter (mode, value); the stand-in keeps the mode.
    virtual bool GetTransformMode() const { return m_transformMode; }
    virtual void SetTransformMode(bool mode, int value);
    // The tool flag that point snapping tests.
    bool GetPointSnapping() const { return m_pointSnapping; }
    void SetPointSnapping(bool on) { m_pointSnapping = on; }
    bool IsActive() const { return m_active; }

private:
    QString m_name;
    QString m_className;
    std::vector<int> m_values;
    bool m_transformMode = false;
    bool m_pointSnapping = false;
    bool m_active = false;
};

// Makes the tool of a table entry; null stands for "make the stand-in".
using KorvaneDocToolFactory = std::function<std::unique_ptr<KorvaneDocTool>(const KorvaneDocToolSpec& spec)>;

// The factory that new documents use (the 2D view installs its own); an empty function restores the stand-ins.
void KorvaneSetDocToolFactory(KorvaneDocToolFactory factory);
const KorvaneDocToolFactory& KorvaneGetDocToolFactory();

class KorvaneDocToolManager
{
public:
    // The document's tools in the order they are made: name, class, construction values.
    static const std::vector<KorvaneDocToolSpec>& DocumentTools();

    KorvaneDocToolManager() = default;
    ~KorvaneDocToolManager();
    KorvaneDocToolManager(const KorvaneDocToolManager&) = delete;
    KorvaneDocToolManager& operator=(const KorvaneDocToolManager&) = delete;

    // Takes the tool; the first tool added becomes current. False for null.
    bool AddTool(std::unique_ptr<KorvaneDocTool> tool);
    KorvaneDocTool* GetCurrentTool() const { return m_current; }
    KorvaneDocTool* FindTool(const QString& name) const;
    // Deactivates the current tool and activates the named one with the view; false when no tool has the name.
    bool SetCurrentTool(const QString& name, vcCadView* view);
    int GetCount() const { return int(m_tools.size()); }
    KorvaneDocTool* GetTool(int index) const;
    // Deletes every tool (in the order they were added); no tool is current afterwards.
    void DeleteAll();

private:
    std::vector<std::unique_ptr<KorvaneDocTool>> m_tools;
    KorvaneDocTool* m_current = nullptr;
};
