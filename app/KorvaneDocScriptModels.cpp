/*
 * Gives a script access to a job's height models: it adds, groups and ungroups components, holds
 * back rebuilds, makes a simulation, samples and saves the composite, and describes the whole as
 * JSON. IsStep decides whether a line belongs here, and Step then runs it, so Step expects words
 * that IsStep accepted. Failures come back as false with a text in the problem argument, while an
 * operation that merely did not succeed returns true with a false or null result. The update lock
 * is the one thing kept between steps.
 */
#include "app/KorvaneDocScriptModels.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneJobFile.h"
#include "app/KorvaneModelManager.h"
#include "app/KorvaneModelUpdateLock.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geBox3.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/SimulationModel.h"
#include "util/utNumberScan.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/rlfDrawableRelief.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>

#include <cmath>
#include <functional>

namespace {

// Names accepted whatever their word count; "lock" and "save" are missing because IsStep accepts
// them only with a certain number of words.
const char* const kSteps[] = {"component", "group-components", "ungroup-components", "release",
                              "simulate",  "heights",          "composite",          "models"};

// JSON has no infinity or NaN, so such values become null.
QJsonValue Number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue(QJsonValue::Null);
}

QJsonValue Grid(const cmMeshModel* model)
{
    if (!model)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{
        {QStringLiteral("cellsX"), model->GetCellsX()},
        {QStringLiteral("cellsY"), model->GetCellsY()},
        {QStringLiteral("origin"), QJsonArray{Number(model->GetOriginX()), Number(model->GetOriginY())}},
        {QStringLiteral("cellSize"), QJsonArray{Number(model->GetCellSizeX()), Number(model->GetCellSizeY())}},
        {QStringLiteral("baseZ"), Number(model->GetBaseZ())}};
}

// Recurses through groups, so nested groups appear as nested "children"; a node that is not a
// group gets an empty array.
QJsonObject Component(const cmObjectNode& node)
{
    QJsonArray children;
    if (auto* group = fwDynamicCast<cmGroupNode>(&node))
        for (const cmObjectNode* child : group->GetChildren())
            children.push_back(Component(*child));
    return QJsonObject{{QStringLiteral("name"), node.name},
                       {QStringLiteral("mode"), node.combineMode},
                       {QStringLiteral("visible"), node.visible},
                       {QStringLiteral("children"), children}};
}

// The node of that name anywhere in the tree, or null.
cmObjectNode* FindNamed(const cmGroupNode& group, const QString& name)
{
    // Depth first, with a child tested before its own subtree, so among duplicate names the first
    // one met wins. The group passed in is not tested itself.
    for (cmObjectNode* child : group.GetChildren()) {
        if (child->name == name)
            return child;
        if (auto* sub = fwDynamicCast<cmGroupNode>(child))
            if (cmObjectNode* found = FindNamed(*sub, name))
                return found;
    }
    return nullptr;
}

// Returns null with the problem set on each failure: a file that does not open, an archive
// exception, or a model that loads but has no tiles.
std::unique_ptr<cmMeshModel> ReadModelFile(const QString& path, QString* problem)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    auto model = std::make_unique<cmMeshModel>();
    try {
        fwMemFile file(bytes.constData(), size_t(bytes.size()));
        fwArchive ar(&file, fwArchive::load);
        model->ReadFromArchive(ar);
    } catch (const fwException& e) {
        *problem = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!model->HasTiles()) {
        *problem = QStringLiteral("%1: no height model").arg(path);
        return nullptr;
    }
    return model;
}

// The model is serialised to memory first, so an archive exception returns false before the target
// file is touched.
bool WriteModelFile(cmMeshModel& model, const QString& path)
{
    std::vector<uint8_t> data;
    try {
        fwMemFile file;
        fwArchive ar(&file, fwArchive::store);
        model.WriteToArchive(ar);
        // The archive is closed before the bytes are taken from the memory file; keep this order.
        ar.Close();
        data = file.TakeData();
    } catch (const fwException&) {
        return false;
    }
    QSaveFile out(path);
    // A short write counts as failure, and without commit() QSaveFile leaves an existing target
    // unchanged.
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) == qint64(data.size()) &&
           out.commit();
}

} // namespace

QJsonValue KorvaneDescribeModels(const KorvaneModelManager* manager)
{
    if (!manager)
        return QJsonValue(QJsonValue::Null);
    QJsonArray components;
    // The root itself is not listed, only what hangs below it.
    for (const cmObjectNode* child : manager->GetRoot().GetChildren())
        components.push_back(Component(*child));
    QJsonArray records;
    for (const auto& record : manager->GetRecords())
        records.push_back(QJsonObject{
            {QStringLiteral("node"), record->node ? QJsonValue(record->node->name) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("useCount"), record->useCount}});
    const COLORREF c = manager->GetMaterialColour();
    return QJsonObject{{QStringLiteral("composite"), Grid(manager->GetCompositeModel())},
                       {QStringLiteral("working"), Grid(manager->PeekWorkingModel())},
                       {QStringLiteral("simulation"), Grid(manager->GetSimulationModel())},
                       {QStringLiteral("components"), components},
                       {QStringLiteral("records"), records},
                       {QStringLiteral("compositeBaseZ"), Number(manager->GetCompositeBaseZ())},
                       {QStringLiteral("materialTextureName"), manager->GetMaterialTextureName()},
                       {QStringLiteral("materialColour"), QJsonArray{GetRValue(c), GetGValue(c), GetBValue(c)}}};
}

KorvaneDocScriptModels::KorvaneDocScriptModels(KorvaneCadDoc* doc, std::function<QString(const QString&)> path)
    : m_doc(doc), m_path(std::move(path))
{
}

// Defined here, where KorvaneModelUpdateLock is a complete type, because the header only declares
// it and unique_ptr needs the full type to delete it.
KorvaneDocScriptModels::~KorvaneDocScriptModels() = default;

bool KorvaneDocScriptModels::IsStep(const QStringList& words)
{
    if (words.isEmpty())
        return false;
    // "lock" with a layer name is the layer step.
    if (words[0] == QLatin1String("lock") || words[0] == QLatin1String("save"))
        return words[0] == QLatin1String("lock") ? words.size() == 1 : words.size() == 2;
    for (const char* step : kSteps)
        if (words[0] == QLatin1String(step))
            return true;
    return false;
}

bool KorvaneDocScriptModels::SelectPreviews(const QStringList& names, QString* problem)
{
    KorvaneModelManager* manager = m_doc->GetModelManager();
    // The old selection goes first, so the group operations see just the named components. If a
    // later name fails, the previews already added stay selected.
    m_doc->ClearSelection();
    for (const QString& name : names) {
        cmObjectNode* node = manager ? FindNamed(manager->GetRoot(), name) : nullptr;
        if (!node) {
            *problem = QStringLiteral("%1: no such component").arg(name);
            return false;
        }
        // The tree holds nodes but the selection holds drawing objects, so the node's id is used
        // to find the object that stands for it.
        vcCadObject* preview = manager->FindPreviewOf(node->id);
        if (!preview) {
            *problem = QStringLiteral("%1: the component has no preview").arg(name);
            return false;
        }
        m_doc->GetSelection()->AddTail(preview);
    }
    return true;
}

bool KorvaneDocScriptModels::Step(const QStringList& words, const QString& rest, QJsonValue* result, QString* problem)
{
    const QString& step = words[0];
    KorvaneModelManager* manager = m_doc->GetModelManager();
    // "models" can do without a manager, as it then describes null, and "save" works on the
    // document alone.
    if (!manager && step != QLatin1String("models") && step != QLatin1String("save")) {
        *problem = QStringLiteral("the job has no model manager");
        return false;
    }
    if (step == QLatin1String("component")) {
        if (words.size() < 2) {
            *problem = QStringLiteral("component MODEL [mode=M] [name=TEXT]");
            return false;
        }
        int mode = 0;
        // The default name drops only the last suffix: "leaf.v2.bin" gives "leaf.v2".
        QString name = QFileInfo(words[1]).completeBaseName();
        for (int i = 2; i < words.size(); ++i) {
            bool ok = false;
            if (words[i].startsWith(QLatin1String("mode="))) {
                mode = words[i].mid(5).toInt(&ok);
                if (!ok || mode < 0 || mode > 4) {
                    *problem = QStringLiteral("%1: a combine mode of 0 to 4").arg(words[i]);
                    return false;
                }
            } else if (words[i].startsWith(QLatin1String("name="))) {
                // The name is cut from the raw line so that it may hold several words, which means
                // name= has to come last. "component a.bin mode=2 name=Big leaf" gives mode 2 and
                // the name "Big leaf".
                name = rest.mid(rest.indexOf(QLatin1String("name=")) + 5);
                break;
            } else {
                *problem = QStringLiteral("%1: not a word of component").arg(words[i]);
                return false;
            }
        }
        // The model stays owned by this branch and is destroyed at its end; AddComponent gets a
        // bare pointer.
        std::unique_ptr<cmMeshModel> model = ReadModelFile(m_path(words[1]), problem);
        if (!model)
            return false;
        cmObjectNode* node = manager->AddComponent(model.get(), mode, true, name, 0);
        *result = QJsonObject{{QStringLiteral("component"), node ? QJsonValue(node->name) : QJsonValue()}};
    } else if (step == QLatin1String("group-components") || step == QLatin1String("ungroup-components")) {
        // Only grouping splits at commas, so a group whose name holds a comma can still be
        // ungrouped. Names are not trimmed: "A, B" looks for " B".
        const QStringList names =
            step == QLatin1String("group-components") ? rest.split(QLatin1Char(',')) : QStringList{rest};
        // An empty line skips SelectPreviews, which leaves the problem empty and brings up the
        // usage text below. This relies on the caller passing in an empty problem.
        if (rest.isEmpty() || !SelectPreviews(names, problem)) {
            if (problem->isEmpty())
                *problem = QStringLiteral("%1 NAME...").arg(step);
            return false;
        }
        *result = step == QLatin1String("group-components") ? manager->GroupSelectedComponents() != nullptr
                                                            : manager->UngroupSelectedComponents();
    } else if (step == QLatin1String("lock")) {
        // Read before the lock is made, since afterwards it would no longer show whether rebuilds
        // were already suspended.
        const bool started = !manager->IsSuspended();
        // Held in the member so that it outlasts this step, until "release" or the end of this
        // object.
        m_lock = std::make_unique<KorvaneModelUpdateLock>(manager, true, false);
        *result = started;
    } else if (step == QLatin1String("release")) {
        *result = m_lock ? m_lock->Release() : false;
        // Dropped after Release has answered, so a second "release" gives false.
        m_lock.reset();
    } else if (step == QLatin1String("simulate")) {
        // GetModelGrid fills the box and the cell counts, and CreateSimulation runs only if it
        // succeeded.
        geBox3 box;
        int cellsX = 0;
        int cellsY = 0;
        *result = GetModelGrid(box, cellsX, cellsY, 0) &&
                  manager->CreateSimulation(cellsX, cellsY, box.XLength(), box.YLength(), box.MinX(), box.MinY(), 0.0);
    } else if (step == QLatin1String("heights")) {
        QJsonArray heights;
        const rlfDrawableRelief* composite = manager->GetCompositeModel();
        // Each word is one point, such as "10,20.5" for x 10 and y 20.5. One bad point fails the
        // whole step and no heights are returned; no points give an empty array.
        for (const QString& point : words.mid(1)) {
            const QStringList xy = point.split(QLatin1Char(','));
            double x = 0.0;
            double y = 0.0;
            if (xy.size() != 2 || !utScanDouble(QStringView(xy[0]), x) || !utScanDouble(QStringView(xy[1]), y) ||
                !std::isfinite(x) || !std::isfinite(y)) {
                *problem = QStringLiteral("%1: a point X,Y").arg(point);
                return false;
            }
            // A missing composite is given the unset height too, so both cases turn into null on
            // the next line.
            const float h = composite ? composite->GetHeightAt(x, y) : kComponentUnsetHeight;
            heights.push_back(h == kComponentUnsetHeight ? QJsonValue(QJsonValue::Null) : Number(h));
        }
        *result = heights;
    } else if (step == QLatin1String("composite")) {
        if (words.size() != 2) {
            *problem = QStringLiteral("composite OUT");
            return false;
        }
        // No composite gives the result false, not a failed step.
        rlfDrawableRelief* composite = manager->GetCompositeModel();
        *result = composite && WriteModelFile(*composite, m_path(words[1]));
    } else if (step == QLatin1String("save")) {
        KorvaneJobFile job(*m_doc);
        *result = job.WriteDocumentFile(m_path(words[1]));
    } else {
        *result = KorvaneDescribeModels(manager);
    }
    return true;
}
