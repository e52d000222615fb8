/*
 * Builds a small drawing session without a screen and feeds mouse events to the current tool. Open
 * must succeed first: it takes its options from the arguments, loads the contours into the active
 * layer and ties document, view and host together. The mouse calls then convert drawing points to
 * screen points through that view, and the tool's undo states pass through the recording document,
 * which notes them before handing them on. Fixture writes the drawing's contours back as text, so
 * the result can be compared.
 */
#include "tools/kfxtool/kfxToolSession.h"

#include "drawing/umUndoRedoState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxUndoKinds.h"
#include "util/utUnits.h"
#include "view2d/vcCadTool.h"

#include <cmath>

bool kfxRecordingDocument::AddUndoState(umUndoRedoState* state)
{
    // A null state is not recorded but still passed on. Kind and text id are read before the base
    // class receives the state; it is not touched here afterwards.
    if (state) {
        m_states.append(QJsonArray{kfxUndoKind(state), state->GetTextId()});
        m_textIds.append(state->GetTextId());
    }
    return vcStandInDocument::AddUndoState(state);
}

QJsonArray kfxRecordingDocument::TakeStates()
{
    // Empties only the list of pairs; the list of text ids keeps growing for the whole session.
    QJsonArray taken = m_states;
    m_states = QJsonArray();
    return taken;
}

bool kfxReadNumberOption(const QStringList& args, qsizetype& i, double& value, int& status)
{
    const QString name = args[i];
    bool ok = false;
    // Moves the index on to the value, so the caller's loop continues behind it. With no argument
    // left, the flag stays false and the same error is given.
    if (i + 1 < args.size())
        value = args[++i].toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        status = kfxFail(QStringLiteral("%1 needs a number").arg(name));
        return false;
    }
    return true;
}

bool kfxToolSession::Open(QStringList& args, int& status)
{
    // Collects what is not a common option. The caller's list is replaced only at the end, so
    // after a failure it is unchanged.
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--inch")) {
            inch = true;
        } else if (args[i] == QLatin1String("--pick")) {
            if (!kfxReadNumberOption(args, i, pick, status))
                return false;
            if (!(pick > 0.0) || pick > 1e6) {
                status = kfxFail(QStringLiteral("--pick needs a distance above 0"));
                return false;
            }
        } else {
            rest.append(args[i]);
        }
    }
    if (rest.isEmpty()) {
        status = kfxFail(QStringLiteral("a fixture file is needed"));
        return false;
    }
    utSetInMM(!inch);
    doc.SetInMM(!inch);
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(rest.takeFirst());
    } catch (const vdContourFixtureError& e) {
        status = kfxFail(QString::fromStdString(e.what()));
        return false;
    }
    vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
    for (auto& c : contours) {
        // The contour is released from its smart pointer into the new object, which is then added
        // to the layer.
        auto* obj = new vcCadContour(c.release());
        obj->SetFlag(vcCadObject::kStateVisible | vcCadObject::kStateSnap, true);
        layer->AddObject(obj, false);
    }
    // The view's pick radius (4 pixels) makes the pick distance at this scale.
    doc.SetView(&view);
    view.SetHost(&host);
    view.SetDocument(&doc);
    view.SetClientSize(800, 600);
    // The scale is pixels per drawing unit: with a radius of 4 pixels and the default pick
    // distance of 0.4 it is 10.
    view.Mapping().SetScale(view.GetPickRadius() / pick);
    geBox2 box;
    doc.GetLayerManager()->GetBoundingBox(box, false);
    // An empty drawing has no valid box, so the origin falls back to zero.
    view.Mapping().SetOrigin(box.IsInvalid() ? gePoint2(0.0, 0.0) : box.BLC());
    // Called once scale and origin are both set, so the view takes up the finished mapping.
    view.MappingChanged();
    // Hands back the arguments without the common options and the fixture path, for the command to
    // read.
    args = rest;
    return true;
}

QString kfxToolSession::Fixture()
{
    // Holds borrowed pointers; the contours still belong to the drawing while they are written.
    std::vector<const vdContour*> list;
    vcCadLayerManager* layers = doc.GetLayerManager();
    for (POSITION lp = layers->GetHeadPosition(); lp;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(lp);
        // GetNext returns the object and advances the position, which becomes null after the last
        // one. Objects that are not contours, or have none, are left out.
        for (POSITION op = layer->GetObjects().GetHeadPosition(); op;)
            if (auto* c = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(op)))
                if (c->GetContourConst())
                    list.push_back(c->GetContourConst());
    }
    return QString::fromStdString(vdContourFixture::Write(list));
}

void kfxToolSession::Move(const gePoint2& p, unsigned flags)
{
    // Without a current tool the event is dropped.
    if (vcCadTool* tool = doc.GetToolManager()->GetCurrentTool())
        tool->OnMouseMove(&view, flags, view.WorldToScreen(p), p);
}

void kfxToolSession::Press(const gePoint2& p, unsigned flags)
{
    // The left button's flag is added for the press but not for the release, as in Windows mouse
    // messages, where a button just let go no longer counts as down.
    if (vcCadTool* tool = doc.GetToolManager()->GetCurrentTool())
        tool->OnLButtonDown(&view, flags | kMkLButton, view.WorldToScreen(p), p);
}

void kfxToolSession::Release(const gePoint2& p, unsigned flags)
{
    if (vcCadTool* tool = doc.GetToolManager()->GetCurrentTool())
        tool->OnLButtonUp(&view, flags, view.WorldToScreen(p), p);
}

void kfxToolSession::Click(const gePoint2& p, unsigned flags)
{
    // The current tool is looked up anew for each half, so if the press changes the tool, the
    // release goes to the new one.
    Press(p, flags);
    Release(p, flags);
}

bool kfxReadPointStep(const QString& step, int index, gePoint2& p, QStringList& words, int& status)
{
    QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool okX = false, okY = false;
    if (w.size() >= 3) {
        p.x = w[1].toDouble(&okX);
        p.y = w[2].toDouble(&okY);
    }
    // Too few words leave both flags false, so they end here as well. The bound of 1e12 on either
    // side keeps out absurd coordinates.
    if (!okX || !okY || !std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 1e12 ||
        std::abs(p.y) > 1e12) {
        status = kfxFail(QStringLiteral("step %1: \"%2\" needs two numbers X Y").arg(index).arg(step));
        return false;
    }
    words = w.mid(3);
    return true;
}
