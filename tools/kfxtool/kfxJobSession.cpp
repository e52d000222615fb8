/*
 * Sets up a document that runs without a window and reports its state as JSON. The constructor
 * joins frame, view, document and job file, and the destructor takes them apart in reverse; in
 * between, commands work through the document and the job file while the frame and the sink
 * collect what they are sent. Dump gathers the whole report from the smaller reporting methods and
 * from further settings. Part of that state, such as the material block, the toolpaths and the
 * snap grid, is global and does not belong to the session, so two sessions in one process would
 * report the same values.
 */
#include "tools/kfxtool/kfxJobSession.h"

#include "app/KorvaneDocScriptModels.h"
#include "drawing/vcCadLayer.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utParameter.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"

#include <QJsonArray>

// The sink is set up in the initialiser list, before the document exists, so messages raised while
// the document is built can already be recorded. It points at m_messages, which must therefore
// stay declared before m_sink. The document is given the frame's address and the job file a
// reference to the document, which fixes the order in the body.
kfxJobSession::kfxJobSession() : m_sink(&m_messages)
{
    m_doc = std::make_unique<KorvaneCadDoc>(&m_frame);
    m_doc->AddView(&m_view);
    m_job = std::make_unique<KorvaneJobFile>(*m_doc);
    // Imports are off unless a command turns them on afterwards, as job-open does before it opens
    // its file.
    m_job->SetImportsAllowed(false);
}

// The job file goes first because it was built on the document. The view is taken off while the
// document still exists, and the document is gone before the view, sink and frame members are
// destroyed after this body.
kfxJobSession::~kfxJobSession()
{
    m_job.reset();
    m_doc->RemoveView(&m_view);
    m_doc.reset();
}

QJsonArray kfxJobSession::Layers() const
{
    QJsonArray layers;
    vcCadLayerManager* manager = m_doc->GetLayerManager();
    for (POSITION pos = manager->GetHeadPosition(); pos;) {
        const vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        QJsonObject item;
        item[QStringLiteral("name")] = layer->GetName();
        item[QStringLiteral("objects")] = layer->GetCount();
        layers.append(item);
    }
    return layers;
}

// Needs no session, since the toolpaths come from the global manager. Dump writes the toolpath's
// own fields into the item that already holds "kind"; the move lengths and lowest Z are added
// afterwards under "statistics".
QJsonArray kfxJobSession::Toolpaths()
{
    QJsonArray list;
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        mcToolpath* toolpath = manager.GetToolpath(i);
        QJsonObject item;
        item[QStringLiteral("kind")] = QStringLiteral("toolpath");
        toolpath->Dump(item);
        const mcMoveStatistics& stats = toolpath->GetMoveStatistics();
        QJsonObject s;
        s[QStringLiteral("feedLength")] = stats.m_feedLength;
        s[QStringLiteral("plungeLength")] = stats.m_plungeLength;
        s[QStringLiteral("retractLength")] = stats.m_retractLength;
        s[QStringLiteral("rapidLength")] = stats.m_rapidLength;
        s[QStringLiteral("lowestZ")] = stats.m_lowestZ;
        item[QStringLiteral("statistics")] = s;
        list.append(item);
    }
    return list;
}

QJsonArray kfxJobSession::Posted() const
{
    QJsonArray posted;
    for (unsigned id : m_frame.posted)
        posted.append(int(id));
    return posted;
}

QJsonArray kfxJobSession::Messages() const
{
    QJsonArray list;
    for (const utRecordingMessageSink::Message& m : m_messages.messages) {
        QJsonObject item;
        item[QStringLiteral("text")] = m.text;
        item[QStringLiteral("flags")] = int(m.flags);
        item[QStringLiteral("plain")] = m.plain;
        list.append(item);
    }
    return list;
}

// Code 0 stands for no error, and the string id and text are then not looked at.
QJsonValue kfxJobSession::Error() const
{
    if (m_job->GetLastCode() == 0)
        return QJsonValue::Null;
    QJsonObject error;
    error[QStringLiteral("stringId")] = int(m_job->GetLastStringId());
    error[QStringLiteral("code")] = m_job->GetLastCode();
    error[QStringLiteral("text")] = m_job->GetLastErrorText();
    return error;
}

// Only reads, so it can be called after a failed open as well; the "error" entry then tells what
// went wrong.
QJsonObject kfxJobSession::Dump() const
{
    QJsonObject root;
    const DocVersionInfo& info = m_job->GetVersionInfo();
    QJsonObject version;
    version[QStringLiteral("productName")] = info.productName;
    version[QStringLiteral("buildVersion")] = info.buildVersion;
    version[QStringLiteral("buildDate")] = info.buildDate;
    version[QStringLiteral("edition")] = info.edition;
    version[QStringLiteral("reservedValue")] = info.reservedValue;
    version[QStringLiteral("programVersion")] = info.programVersion;
    root[QStringLiteral("version")] = version;

    const mcMaterialBlock& block = mcGetMaterialBlock();
    QJsonObject material;
    material[QStringLiteral("inMM")] = block.IsInMM();
    QJsonArray box;
    // An unset block has no usable extents, so "box" stays an empty array. Otherwise it holds six
    // numbers, the three minimums and then the three maximums.
    if (!block.IsUnset()) {
        const geBox3& b = block.GetBox();
        for (double v : {b.MinX(), b.MinY(), b.MinZ(), b.MaxX(), b.MaxY(), b.MaxZ()})
            box.append(v);
    }
    material[QStringLiteral("box")] = box;
    material[QStringLiteral("xyOrigin")] = int(block.GetXYOrigin());
    material[QStringLiteral("zOrigin")] = int(block.GetZOrigin());
    root[QStringLiteral("materialBlock")] = material;
    root[QStringLiteral("documentDataVersion")] = m_job->GetDocumentDataVersion();

    QJsonObject parameters;
    // Each parameter dumps itself into a scratch object, of which only "value" is kept under the
    // parameter's name. Should two share a name, the later one replaces the earlier.
    for (const utParameter* p : m_doc->GetParameterList()) {
        QJsonObject item;
        p->Dump(item);
        parameters[p->GetName()] = item.value(QStringLiteral("value"));
    }
    root[QStringLiteral("parameters")] = parameters;

    QJsonObject guides;
    // The document may have no guide manager. Each use tests for that, and the report then reads
    // not visible, count 0 and no lines, so its keys are the same either way.
    const vcGuideLineManager* guideManager = m_doc->GetGuideManager();
    guides[QStringLiteral("visible")] = guideManager && guideManager->IsShown();
    guides[QStringLiteral("count")] = guideManager ? guideManager->GetCount() : 0;
    QJsonArray lines;
    for (int i = 0; guideManager && i < guideManager->GetCount(); ++i) {
        const vcGuideLine* guide = guideManager->GetAt(i);
        QJsonObject line;
        line[QStringLiteral("point")] = QJsonArray{guide->GetPosition().x, guide->GetPosition().y};
        line[QStringLiteral("angle")] = guide->GetAngle();
        line[QStringLiteral("locked")] = guide->IsLocked();
        lines.append(line);
    }
    guides[QStringLiteral("lines")] = lines;
    root[QStringLiteral("guides")] = guides;
    QJsonObject grid;
    grid[QStringLiteral("visible")] = vcSnapGrid::IsVisible();
    grid[QStringLiteral("snapOn")] = vcSnapGrid::IsSnapOn();
    grid[QStringLiteral("spacing")] = vcSnapGrid::GetSpacing();
    root[QStringLiteral("snapGrid")] = grid;
    root[QStringLiteral("layers")] = Layers();
    root[QStringLiteral("modelManager")] = KorvaneDescribeModels(m_doc->GetModelManager());
    root[QStringLiteral("toolpaths")] = Toolpaths();

    // The global record that RunJobNew and kfxOpenOrMakeJob fill from "Material" for a new job.
    const mcToolpathPosData& setup = ToolpathPosDataRecord();
    QJsonObject pos;
    pos[QStringLiteral("inMM")] = setup.m_inMM;
    pos[QStringLiteral("safeZGap")] = setup.m_safeZGap;
    pos[QStringLiteral("startZGap")] = setup.m_startZGap;
    pos[QStringLiteral("home")] =
        QJsonArray{double(setup.m_homeX), double(setup.m_homeY), double(setup.m_homeZ), double(setup.m_homeA)};
    root[QStringLiteral("toolpathPosData")] = pos;

    const KorvaneShadingSettings& shading = KorvaneGetShadingSettings();
    QJsonObject simulation;
    simulation[QStringLiteral("fillMode")] = shading.fillMode;
    // QJsonValue has no constructor for unsigned integers, so the colours are passed as qint64.
    simulation[QStringLiteral("inlayColour")] = qint64(shading.inlayColour);
    simulation[QStringLiteral("materialColour")] = qint64(shading.materialColour);
    simulation[QStringLiteral("toolpathColour")] = qint64(shading.toolpathColour);
    simulation[QStringLiteral("materialIndex")] = shading.materialIndex;
    root[QStringLiteral("simulation")] = simulation;
    root[QStringLiteral("posted")] = Posted();
    // Collected near the end, so a message raised while the values above were being read is
    // included too.
    root[QStringLiteral("messages")] = Messages();
    root[QStringLiteral("error")] = Error();
    return root;
}
