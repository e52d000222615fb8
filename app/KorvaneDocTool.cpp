/*
 * Keeps a list of named tools with one of them current, next to the fixed table from which such a
 * list can be built. A tool made straight from a table entry only records its values, its mode and
 * whether it is active. The installed factory is merely stored and handed out here; whoever builds
 * the list has to call it and fall back to the plain tool on null.
 */
#include "app/KorvaneDocTool.h"

namespace {

// A function-local static is built on first use, so the factory can be set even while other
// globals are still being initialised.
KorvaneDocToolFactory& Factory()
{
    static KorvaneDocToolFactory factory;
    return factory;
}

} // namespace

KorvaneDocTool::KorvaneDocTool(const KorvaneDocToolSpec& spec)
    : m_name(QString::fromLatin1(spec.name)), m_className(QString::fromLatin1(spec.className)), m_values(spec.values)
{
    // The select tool's first value is its transform mode.
    if (IsSelectTool() && !m_values.empty())
        m_transformMode = m_values[0] != 0;
}

KorvaneDocTool::~KorvaneDocTool() = default;

void KorvaneDocTool::Activate(vcCadView*)
{
    m_active = true;
}

void KorvaneDocTool::Deactivate(vcCadView*)
{
    m_active = false;
}

void KorvaneDocTool::DrawFeedback(vcCadView*, bool) {}

void KorvaneDocTool::OnUndoRedo(bool) {}

bool KorvaneDocTool::IsSelectTool() const
{
    return m_className == QLatin1String("vcSelectTool");
}

void KorvaneDocTool::SetTransformMode(bool mode, int)
{
    m_transformMode = mode;
}

void KorvaneSetDocToolFactory(KorvaneDocToolFactory factory)
{
    Factory() = std::move(factory);
}

const KorvaneDocToolFactory& KorvaneGetDocToolFactory()
{
    return Factory();
}

const std::vector<KorvaneDocToolSpec>& KorvaneDocToolManager::DocumentTools()
{
    // Name and class can differ: two entries share vcDrawPolylineTool and are told apart by name
    // and values.
    static const std::vector<KorvaneDocToolSpec> tools = {
        {"vcSelectTool", "vcSelectTool", {0, 1}},
        {"vcHandleEditTool", "vcHandleEditTool", {}},
        {"vcDrawRectangleTool", "vcDrawRectangleTool", {319}},
        {"vcDrawEllipseTool", "vcDrawEllipseTool", {320}},
        {"vcDrawCircleTool", "vcDrawCircleTool", {321}},
        {"vcDrawPolygonTool", "vcDrawPolygonTool", {477}},
        {"vcDrawStarTool", "vcDrawStarTool", {478}},
        {"vcTxtEntryTool", "vcTxtEntryTool", {}},
        {"vcTextEditTool", "vcTxtKernTool", {}},
        {"vcToolpathTabTool", "vcToolpathTabTool", {}},
        {"vcZoomTool", "vcZoomTool", {325}},
        {"vcPanTool", "vcPanTool", {326}},
        {"vcDrawPolylineTool", "vcDrawPolylineTool", {257, 327, 0}},
        {"vcDrawSmoothPolylineTool", "vcDrawPolylineTool", {256, 328, 1}},
        {"vcBitmapSelectTool", "vcBitmapSelectTool", {}},
        {"vcMeasureTool", "vcMeasureTool", {}},
        {"vcFilletTool", "vcFilletTool", {}},
        {"vcNestTool", "vcNestTool", {}},
        {"vcTrimTool", "vcTrimTool", {}},
    };
    return tools;
}

KorvaneDocToolManager::~KorvaneDocToolManager()
{
    DeleteAll();
}

bool KorvaneDocToolManager::AddTool(std::unique_ptr<KorvaneDocTool> tool)
{
    if (!tool)
        return false;
    m_tools.push_back(std::move(tool));
    // The first tool becomes current without Activate being called.
    if (!m_current)
        m_current = m_tools.back().get();
    return true;
}

KorvaneDocTool* KorvaneDocToolManager::FindTool(const QString& name) const
{
    // With duplicate names the tool added first is found.
    for (const auto& tool : m_tools)
        if (tool->IsNamed(name))
            return tool.get();
    return nullptr;
}

bool KorvaneDocToolManager::SetCurrentTool(const QString& name, vcCadView* view)
{
    // Looked up before anything is switched, so an unknown name leaves the current tool active.
    // Naming the current tool deactivates and reactivates it.
    KorvaneDocTool* next = FindTool(name);
    if (!next)
        return false;
    if (m_current)
        m_current->Deactivate(view);
    m_current = next;
    m_current->Activate(view);
    return true;
}

KorvaneDocTool* KorvaneDocToolManager::GetTool(int index) const
{
    return index >= 0 && index < int(m_tools.size()) ? m_tools[size_t(index)].get() : nullptr;
}

void KorvaneDocToolManager::DeleteAll()
{
    m_current = nullptr;
    // Reset one by one to fix the order of deletion, which clear() does not promise.
    for (auto& tool : m_tools)
        tool.reset();
    m_tools.clear();
}
