// Layers and their manager: where layers go, which layer is active, the special layers, the drawing and hit-test
// order of objects and layers, moving objects between layers, and the archives of layers and managers.

#include "vcDrawingBytes.h"
#include "vcRecordingView.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadSheet.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Objects that answer as a kind of their own and record what the layers ask of them.
class Probe : public vcCadObject
{
public:
    enum Kind
    {
        plain,
        preview,
        bitmap
    };
    Probe(QString name = QString(), Kind kind = plain, QStringList* log = nullptr)
        : m_name(std::move(name)), m_kind(kind), m_log(log)
    {
    }
    bool IsModelPreview() const override { return m_kind == preview; }
    // A preview answers true here as well as in IsModelPreview, because the test is for anything
    // but plain. Code that sorts objects therefore has to ask about previews before bitmaps; the
    // AddObjects test below depends on that.
    bool IsBitmap() const override { return m_kind != plain; }
    // The question is logged before it is answered, so the log also shows objects that were asked
    // and missed, and an object absent from it was skipped by the layer or the manager.
    bool HitTest(vCursorHitQuery*) override
    {
        if (m_log)
            *m_log << "hit? " + m_name;
        return hits;
    }
    // The layer and the parent may both be null, and each adds its suffix only when given, so a
    // plain "draw x on L" also shows that no parent was passed.
    void Draw(vcCadView*, vcCadLayer* layer, vcCadObject* parent) override
    {
        if (m_log)
            *m_log << "draw " + m_name + (layer ? " on " + layer->GetName() : "") + (parent ? " in group" : "");
    }
    // The matrix is logged through the third component of its first two rows, which is the
    // translation. The colour is written in base 16, so 0x646464 appears as 646464.
    void DrawDragImage(vcCadView*, const geMatrix3& m, COLORREF colour) override
    {
        if (m_log)
            *m_log << QStringLiteral("drag %1 at %2,%3 %4").arg(m_name).arg(m[0].z).arg(m[1].z).arg(colour, 0, 16);
    }
    // The box set by the test is handed over when the base class asks for a recalculation, so a
    // test must fill it before it requests any bounds.
    void CalculateBoundingBox() override { m_boundingBox = box; }
    const QString& Name() const { return m_name; }
    bool hits = false;
    geBox2 box;

private:
    QString m_name;
    Kind m_kind;
    // The log belongs to the test and has to outlive the drawing and hit-test calls. Null, the
    // default, records nothing.
    QStringList* m_log;
};

// The cast is unchecked, so this may be used only on lists whose objects are all Probes.
QString NameOf(const vcCadObject* obj)
{
    return static_cast<const Probe*>(obj)->Name();
}

// Lists the objects from head to tail. Drawing follows this order, while hit testing runs through
// it backwards.
QStringList Names(const vcCadLayer& layer)
{
    QStringList out;
    // GetNext returns the object at pos and moves pos on; pos becomes null after the last object,
    // which ends the loop. An empty list starts with null and yields an empty result.
    for (POSITION pos = layer.GetObjects().GetHeadPosition(); pos;)
        out << NameOf(vcCadObjectList::GetNext(pos));
    return out;
}

QStringList LayerNames(const vcCadLayerManager& manager)
{
    QStringList out;
    for (POSITION pos = manager.GetHeadPosition(); pos;)
        out << vcCadLayerManager::GetNext(pos)->GetName();
    return out;
}

// Writes each notification as one line that starts with the monitor's own name, so a log shared by
// several monitors shows the order of events as well as who received them first.
class Recorder : public vcCadLayerMonitor
{
public:
    // The base constructor attaches the monitor to the manager, so notifications are logged from
    // the declaration on. Tests declare it after the setup calls whose events they don't want to
    // see.
    Recorder(QString name, QStringList& log, vcCadLayerManager* manager)
        : vcCadLayerMonitor(manager), m_name(std::move(name)), m_log(log)
    {
    }
    void LayerAdded(vcCadLayer* l) override { m_log << m_name + " added " + l->GetName(); }
    void LayerRemoved(vcCadLayer* l) override { m_log << m_name + " removed " + l->GetName(); }
    void LayerChanged(vcCadLayer* l) override { m_log << m_name + " changed " + l->GetName(); }
    // The active layer can be null, so it is checked here, unlike in the other notifications.
    void ActiveLayerChanged(vcCadLayer* l) override { m_log << m_name + " active " + (l ? l->GetName() : "none"); }
    void LayersChanged() override { m_log << m_name + " layers"; }

private:
    QString m_name;
    // Held by reference: the list must be declared before the recorder so that it is destroyed
    // after it.
    QStringList& m_log;
};

// Makes a layer with its flags already set. They must be set before AddLayer, since that call
// looks at them to choose the place for position -1 and to decide whether the layer becomes
// active. The pointer is raw because the manager takes the layer over.
vcCadLayer* NewLayer(const char* name, bool bitmap = false, bool visible = true, bool system = false)
{
    auto* layer = new vcCadLayer(QString::fromUtf8(name));
    layer->SetBitmapLayer(bitmap);
    layer->SetVisible(visible);
    layer->SetSystemLayer(system);
    return layer;
}

TEST(LayerManager, AddingAtMinusOnePutsSpecialLayersFirstAndActivatesOrdinaryOnes)
{
    vcCadLayerManager manager;
    QStringList log;
    Recorder first("1", log, &manager), second("2", log, &manager);
    ASSERT_TRUE(manager.AddLayer(NewLayer("A"), -1));
    // A bitmap layer goes to the front and leaves the active layer alone: the order becomes B, A
    // and A stays active.
    ASSERT_TRUE(manager.AddLayer(NewLayer("B", true), -1));
    ASSERT_TRUE(manager.AddLayer(NewLayer("C"), -1));
    EXPECT_EQ(LayerNames(manager), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "C");
    // Every monitor gets one event before the next event starts, in the order the monitors were
    // attached. One add gives added, then layers, then active; B has no active lines because it
    // was not activated.
    EXPECT_EQ(log, (QStringList{"1 added A", "2 added A", "1 layers", "2 layers", "1 active A", "2 active A",
                                "1 added B", "2 added B", "1 layers", "2 layers", "1 added C", "2 added C", "1 layers",
                                "2 layers", "1 active C", "2 active C"}));
    // The manager already holds this layer, so a second add is refused, just as null is. The count
    // and order stay as they were.
    EXPECT_FALSE(manager.AddLayer(manager.PeekActiveLayer(), -1));
    EXPECT_FALSE(manager.AddLayer(nullptr, -1));
    second.Detach();
    EXPECT_EQ(manager.GetMonitorCount(), 1);
}

TEST(LayerManager, PositionsAreZeroBasedAndClamped)
{
    struct Case
    {
        int position;
        QStringList order;
    };
    const Case cases[] = {
        {0, {"N", "A", "B", "C"}}, {1, {"A", "N", "B", "C"}}, {3, {"A", "B", "C", "N"}}, {99, {"A", "B", "C", "N"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // A fresh manager for each case, so that N is inserted into A, B, C and not into the
        // result of the case before.
        vcCadLayerManager manager;
        for (const char* name : {"A", "B", "C"})
            manager.AddLayer(NewLayer(name), -1);
        // A bitmap layer at a given position goes there too.
        ASSERT_TRUE(manager.AddLayer(NewLayer("N", true), c.position));
        EXPECT_EQ(LayerNames(manager), c.order);
        // The index reported for a layer id is zero-based too and agrees with the walk through the
        // list; for position 99 it is 3, after the clamp.
        EXPECT_EQ(manager.GetLayerIndex(manager.FindLayerWithName("N")->GetId()), c.order.indexOf("N"));
    }
}

TEST(LayerManager, AutomaticChoicesAvoidBitmapHiddenAndSystemLayers)
{
    vcCadLayerManager manager;
    // Neither of these two layers is activated on being added, one for being a bitmap layer and
    // the other for being hidden, so the manager holds layers and still has no active one.
    manager.AddLayer(NewLayer("img", true), -1);
    manager.AddLayer(NewLayer("hidden", false, false), -1);
    EXPECT_EQ(manager.PeekActiveLayer(), nullptr);
    // Null asks the manager to choose for itself. With no visible ordinary layer present it
    // settles for img, the head of the list, even though that is a bitmap layer.
    manager.SetActiveLayer(nullptr);
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "img");

    QStringList log;
    Recorder monitor("m", log, &manager);
    // A bitmap layer does not satisfy this call. It moves to the ordinary layer and makes it
    // visible first, which is why the changed event comes before the active one.
    manager.EnsureActiveLayer();
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "hidden");
    EXPECT_TRUE(manager.PeekActiveLayer()->IsVisible());
    EXPECT_EQ(log, (QStringList{"m changed hidden", "m active hidden"}));

    // An explicit choice takes any kind.
    manager.SetActiveLayer(manager.FindLayerWithName("img"));
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "img");
    // The explicit choice of img does not last through this call: it goes back to the ordinary
    // layer, which has been visible since the call above.
    manager.EnsureActiveLayer();
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "hidden");

    // Only special layers: a new "Camada 1" is made.
    vcCadLayerManager special;
    // Both special layers are created on request and neither becomes active, which leaves the
    // manager in the state where an ordinary layer has to be made.
    special.GetToolpathPreviewLayer(true);
    special.GetBitmapLayer();
    EXPECT_EQ(special.PeekActiveLayer(), nullptr);
    // PeekActiveLayer merely reports and may return null, while GetActiveLayer creates a layer
    // when there is no suitable one.
    vcCadLayer* made = special.GetActiveLayer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "Camada 1");
    // The preview layer was put at the front first and the bitmap layer then went in front of it;
    // the new ordinary layer was appended at the end.
    EXPECT_EQ(LayerNames(special), (QStringList{QString::fromUtf8("Camada da Imagem"),
                                                QString::fromUtf8("Previsão de percursos"), "Camada 1"}));
}

TEST(LayerManager, EmptyManagerMakesCamada1OnDemand)
{
    vcCadLayerManager manager;
    vcCadLayer* layer = manager.GetActiveLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), "Camada 1");
    EXPECT_EQ(manager.GetLayerCount(), 1);
    // The second call finds the layer made by the first and returns the same pointer, so repeated
    // calls don't pile up layers.
    EXPECT_EQ(manager.GetActiveLayer(), layer);
}

TEST(LayerManager, SpecialLayersAreMadeOnceWithTheirNamesAndIds)
{
    vcCadLayerManager manager;
    manager.AddLayer(NewLayer("A"), -1);
    // With false the call only looks, and returns null when the layer has not been made yet.
    EXPECT_EQ(manager.GetToolpathPreviewLayer(false), nullptr);
    vcCadLayer* preview = manager.GetToolpathPreviewLayer(true);
    ASSERT_NE(preview, nullptr);
    uint8_t bytes[16];
    // The id is fixed rather than generated, so it is compared byte by byte in its stored form.
    fwGuidToBytes(preview->GetId(), bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16),
              vcDrawingBytes().Hex("43726685 0213 854A B3AC C7BF39B332EC").bytes);
    EXPECT_TRUE(preview->IsSystemLayer());
    EXPECT_EQ(manager.GetToolpathPreviewLayer(false), preview);
    // Creating the preview layer must not take the active place from A, or new objects would land
    // among the previews.
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "A");
    vcCadLayer* bitmap = manager.GetBitmapLayer();
    EXPECT_TRUE(bitmap->IsBitmapLayer());
    EXPECT_EQ(manager.GetBitmapLayer(), bitmap);
    EXPECT_EQ(LayerNames(manager).first(), QString::fromUtf8("Camada da Imagem"));
    // The n-th layer counts only non-system layers.
    EXPECT_EQ(manager.GetLayerAt(0), bitmap);
    EXPECT_EQ(manager.GetLayerAt(1)->GetName(), "A");
    EXPECT_EQ(manager.GetLayerAt(2), nullptr);
}

TEST(LayerManager, RemovingTheActiveLayerChoosesAnother)
{
    vcCadLayerManager manager;
    manager.AddLayer(NewLayer("A"), -1);
    manager.AddLayer(NewLayer("B"), -1);
    QStringList log;
    Recorder monitor("m", log, &manager);
    // The removed layer is handed back to the caller, who now owns it; the unique_ptr frees it at
    // the end of the test.
    std::unique_ptr<vcCadLayer> removed(manager.RemoveLayer(manager.FindLayerWithName("B")));
    ASSERT_TRUE(removed);
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "A");
    // The replacement is announced before the removal, so a monitor hearing that B is gone has
    // already been told that A is active.
    EXPECT_EQ(log, (QStringList{"m active A", "m removed B", "m layers"}));
    // The manager no longer holds this layer, so the call returns null and the caller's ownership
    // is not affected.
    EXPECT_EQ(manager.RemoveLayer(removed.get()), nullptr);
    EXPECT_EQ(removed->GetManager(), nullptr);
}

TEST(LayerManager, NamesCompareExactly)
{
    vcCadLayerManager manager;
    manager.AddLayer(NewLayer("Cut"), -1);
    // An empty name matches nothing here, and neither does a name that differs only in case.
    EXPECT_EQ(manager.FindLayerWithName(""), nullptr);
    EXPECT_EQ(manager.FindLayerWithName("cut"), nullptr);
    EXPECT_NE(manager.FindLayerWithName("Cut"), nullptr);
    // Unlike FindLayerWithName, this creates the layer when the name is missing. As "cut" is not
    // "Cut", a second layer appears; the next call with the same name finds it and leaves the
    // count at 2.
    vcCadLayer* made = manager.GetLayerWithName("cut");
    EXPECT_EQ(manager.GetLayerCount(), 2);
    EXPECT_EQ(manager.GetLayerWithName("cut"), made);
}

TEST(Layer, PreviewsStandBeforeEveryOtherObject)
{
    vcCadLayer layer("L");
    auto* o1 = new Probe("o1");
    auto* o2 = new Probe("o2");
    auto* p1 = new Probe("p1", Probe::preview);
    auto* p2 = new Probe("p2", Probe::preview);
    auto* p0 = new Probe("p0", Probe::preview);
    // The second argument says whether the object takes the active sheet; false leaves its own
    // sheet index alone.
    layer.AddObject(o1, false);
    layer.AddObject(o2, false);
    // Adding appends within the object's group: p1 and p2 arrive last and still end up before o1
    // and o2, in the order they were added.
    layer.AddObject(p1, false);
    layer.AddObject(p2, false);
    EXPECT_EQ(Names(layer), (QStringList{"p1", "p2", "o1", "o2"}));
    // Inserting puts the object at the front of its group, so p0 goes ahead of p1.
    layer.InsertObject(p0, false);
    EXPECT_EQ(Names(layer), (QStringList{"p0", "p1", "p2", "o1", "o2"}));
    // True moves the object to the front of its own group. For o2 that is just behind the last
    // preview, not the head of the list.
    EXPECT_TRUE(layer.ReinsertObject(o2, true));
    EXPECT_EQ(Names(layer), (QStringList{"p0", "p1", "p2", "o2", "o1"}));
    // False moves it to the end of its group, so p0 stops behind p2 and stays ahead of the
    // ordinary o2.
    EXPECT_TRUE(layer.ReinsertObject(p0, false));
    EXPECT_EQ(Names(layer), (QStringList{"p1", "p2", "p0", "o2", "o1"}));
    // This object lives on the stack and is not in the layer. It has to be refused: had the layer
    // taken it, the layer would later try to free it.
    Probe stranger("x");
    EXPECT_FALSE(layer.ReinsertObject(&stranger, true));
    // Both ways in, AddObject for o1 and InsertObject for p0, write the layer's id into the
    // object.
    EXPECT_EQ(o1->GetLayerId(), layer.GetId());
    EXPECT_EQ(p0->GetLayerId(), layer.GetId());
    EXPECT_FALSE(layer.AddObject(nullptr, false));
}

// Two ordinary layers and `sheets` sheets of 10 x 10, the last one active.
std::pair<vcCadLayer*, vcCadLayer*> TwoLayersOnLastSheet(vcCadLayerManager& manager, const char* first,
                                                         const char* second, int sheets)
{
    auto* a = NewLayer(first);
    auto* b = NewLayer(second);
    // Both layers are visible and ordinary, so each is activated as it is added and the second one
    // ends up active. The AddObjects test relies on this.
    manager.AddLayer(a, -1);
    manager.AddLayer(b, -1);
    manager.SetupSheets(sheets, geBox2(gePoint2(0, 0), gePoint2(10, 10)), false);
    // Sheet indexes start at 0, so with 3 sheets the active one is 2, which differs from the index
    // 0 that new objects carry.
    manager.SetActiveSheet(sheets - 1);
    return {a, b};
}

TEST(Layer, MovingObjectsStampsTheTargetsSheet)
{
    vcCadLayerManager manager;
    auto [from, to] = TwoLayersOnLastSheet(manager, "from", "to", 3);
    auto* a = new Probe("a");
    auto* p = new Probe("p", Probe::preview);
    auto* b = new Probe("b");
    to->AddObject(new Probe("t"), false);
    from->AddObject(a, false);
    from->AddObject(p, false);
    from->AddObject(b, false);
    EXPECT_EQ(a->GetSheetIndex(), 0);
    EXPECT_TRUE(from->MoveObjectTo(b->GetId(), to));
    // The object was on sheet 0 and takes sheet 2 by moving, because that is the active sheet of
    // the target's manager.
    EXPECT_EQ(b->GetSheetIndex(), 2);
    EXPECT_TRUE(from->MoveAllObjectsTo(to));
    EXPECT_TRUE(from->IsEmpty());
    // The target held t and then b. Moving the rest brings p, a preview, which goes to the front,
    // and a, which is appended, giving p, t, b, a.
    EXPECT_EQ(Names(*to), (QStringList{"p", "t", "b", "a"}));
    EXPECT_EQ(a->GetLayerId(), to->GetId());
    EXPECT_EQ(a->GetSheetIndex(), 2);
    EXPECT_FALSE(from->MoveAllObjectsTo(nullptr));
    // The object has already left this layer, so its id is not found and nothing moves.
    EXPECT_FALSE(from->MoveObjectTo(a->GetId(), to));
}

TEST(LayerManager, HitTestsTheTopFirstAndImagesLast)
{
    QStringList log;
    vcCadLayerManager manager;
    auto* image = manager.GetBitmapLayer();
    image->SetName("img");
    auto* lower = NewLayer("lower");
    auto* upper = NewLayer("upper");
    auto* locked = NewLayer("locked");
    locked->SetLocked(true);
    manager.AddLayer(lower, -1);
    manager.AddLayer(upper, -1);
    manager.AddLayer(locked, -1);
    auto* picture = new Probe("picture", Probe::bitmap, &log);
    image->AddObject(picture, false);
    auto* first = new Probe("first", Probe::plain, &log);
    auto* second = new Probe("second", Probe::plain, &log);
    auto* hidden = new Probe("hidden", Probe::plain, &log);
    auto* otherSheet = new Probe("otherSheet", Probe::plain, &log);
    // Set to answer true if asked, like otherSheet below. Their absence from the log shows that
    // hidden objects and objects off the active sheet 0 are skipped without a question.
    hidden->SetFlag(vcCadObject::kStateVisible, false);
    otherSheet->SetSheetIndex(1);
    lower->AddObject(first, false);
    lower->AddObject(second, false);
    lower->AddObject(hidden, false);
    lower->AddObject(otherSheet, false);
    auto* top = new Probe("top", Probe::plain, &log);
    upper->AddObject(top, false);
    locked->AddObject(new Probe("lockedObject", Probe::plain, &log), false);
    // The objects top and lockedObject keep answering false. The locked one is missing from the
    // log as well, so locked layers are left out of the test altogether.
    for (Probe* p : {picture, first, second, hidden, otherSheet})
        p->hits = true;

    EXPECT_TRUE(manager.HitTest(nullptr));
    // Layers are asked from the last to the first, and objects in a layer from the tail to the
    // head. After top misses, second is asked before first because it lies above it; its hit ends
    // the search.
    EXPECT_EQ(log, (QStringList{"hit? top", "hit? second"}));
    log.clear();
    first->hits = second->hits = false;
    EXPECT_TRUE(manager.HitTest(nullptr));
    // With both lower objects missing, the search reaches the bitmap layer, which is asked after
    // the ordinary layers.
    EXPECT_EQ(log, (QStringList{"hit? top", "hit? second", "hit? first", "hit? picture"}));
    log.clear();
    // Hiding the layer removes its picture from the search, although the picture itself is still
    // visible and would answer true.
    image->SetVisible(false);
    EXPECT_FALSE(manager.HitTest(nullptr));
    EXPECT_EQ(log.last(), "hit? first");
}

TEST(Layer, DrawsUnselectedThenSelectedAndImagesOnlyInTheNormalPass)
{
    QStringList log;
    // This layer has no manager. It can still be drawn, and treats sheet 0 as the one on show, so
    // the object on sheet 3 is left out.
    vcCadLayer layer("L");
    auto* normal = new Probe("normal", Probe::plain, &log);
    auto* selected = new Probe("selected", Probe::plain, &log);
    auto* picture = new Probe("picture", Probe::bitmap, &log);
    auto* hiddenShown = new Probe("hiddenShown", Probe::plain, &log); // display flag 0x02 draws it anyway
    auto* hiddenNot = new Probe("hiddenNot", Probe::plain, &log);
    auto* elsewhere = new Probe("elsewhere", Probe::plain, &log);
    selected->SetFlag(vcCadObject::kStateSelected, true);
    // The picture is selected too, yet it belongs to the normal pass, so it must show up there and
    // be missing from the selected pass.
    picture->SetFlag(vcCadObject::kStateSelected, true);
    hiddenShown->SetFlag(vcCadObject::kStateVisible, false);
    hiddenNot->SetFlag(vcCadObject::kStateVisible, false);
    // The always-display flag is on by default. With it cleared, the hidden state takes effect and
    // the object is not drawn.
    hiddenNot->SetDisplayFlag(vcCadObject::kDisplayAlways, false);
    elsewhere->SetSheetIndex(3);
    for (Probe* p : {normal, selected, picture, hiddenShown, hiddenNot, elsewhere})
        layer.AddObject(p, false);
    vcRecordingView view;
    // The second argument picks the pass: false draws the unselected objects in list order, true
    // the selected ones.
    layer.Draw(&view, false);
    EXPECT_EQ(log, (QStringList{"draw normal on L", "draw picture on L", "draw hiddenShown on L"}));
    log.clear();
    layer.Draw(&view, true);
    EXPECT_EQ(log, QStringList{"draw selected on L"});
    log.clear();
    layer.SetVisible(false);
    layer.Draw(&view, false);
    EXPECT_TRUE(log.isEmpty());
}

TEST(LayerManager, AddObjectsSendsEachObjectToItsLayer)
{
    vcCadLayerManager manager;
    auto [own, active] = TwoLayersOnLastSheet(manager, "own", "active", 2);
    vcCadObjectList list(true);
    // An empty list and a null list are both refused with false, so a caller cannot read true as
    // "nothing to do".
    EXPECT_FALSE(manager.AddObjects(&list, true, false));
    EXPECT_FALSE(manager.AddObjects(nullptr, true, false));
    auto* mine = new Probe("mine");
    mine->SetLayerId(own->GetId());
    auto* lost = new Probe("lost");
    // No layer has this id, so the object falls back to the active layer instead of being dropped.
    lost->SetLayerId(vcTestId("99999999-9999-9999-9999-999999999999"));
    auto* picture = new Probe("picture", Probe::bitmap);
    auto* preview = new Probe("preview", Probe::preview);
    for (Probe* p : {mine, lost, picture, preview})
        list.AddTail(p);
    ASSERT_TRUE(manager.AddObjects(&list, true, false));
    // The list owns its objects, so they must be taken out of it as they are added; otherwise the
    // list and the layers would both free them.
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(Names(*own), QStringList{"mine"});
    // Preview was added after lost but goes to the front of the layer. It also answers true to
    // IsBitmap, and still lands here rather than in the bitmap layer.
    EXPECT_EQ(Names(*active), (QStringList{"preview", "lost"}));
    // There was no bitmap layer before the call, so it was created to receive the picture.
    EXPECT_EQ(Names(*manager.GetBitmapLayer()), QStringList{"picture"});
    EXPECT_EQ(mine->GetSheetIndex(), 1);

    auto* kept = new Probe("kept");
    kept->SetSheetIndex(0);
    list.AddTail(kept);
    // With false as the second argument the objects keep their sheet: kept stays on 0, while the
    // first call stamped mine with the active sheet 1.
    ASSERT_TRUE(manager.AddObjects(&list, false, true));
    EXPECT_EQ(kept->GetSheetIndex(), 0);
    EXPECT_EQ(kept->GetLayerId(), active->GetId());
}

TEST(LayerManager, ObjectsAcrossLayers)
{
    vcCadLayerManager manager;
    auto* a = NewLayer("a");
    auto* b = NewLayer("b");
    manager.AddLayer(a, -1);
    manager.AddLayer(b, -1);
    auto* x = new Probe("x");
    auto* y = new Probe("y");
    auto* z = new Probe("z");
    x->SetNumericId(7);
    a->AddObject(x, false);
    b->AddObject(y, false);
    b->AddObject(z, false);
    EXPECT_EQ(manager.GetObjectCount(), 3);
    EXPECT_EQ(manager.FindObjectWithId(y->GetId()), y);
    EXPECT_EQ(manager.FindObjectWithNumericId(7), x);
    EXPECT_EQ(manager.FindObjectWithNumericId(-1), nullptr); // y and z hold -1
    // The objects stay in their layers, so the list must not own them. Its head is z, the first id
    // asked for, although x stands in the earlier layer.
    std::unique_ptr<vcCadObjectList> left(manager.GetObjectListWithIds({z->GetId(), x->GetId()}));
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->IsOwning());
    EXPECT_EQ(left->GetHead(), z);
    EXPECT_EQ(manager.GetObjectCount(), 3);
    // When there is nothing to return the result is null, not an empty list. That holds for an
    // empty set of ids and for ids that match no object, so callers must check the pointer.
    EXPECT_EQ(manager.GetObjectListWithIds({}), nullptr);
    EXPECT_EQ(manager.GetObjectListWithIds({vcTestId("99999999-9999-9999-9999-999999999999")}), nullptr);
    // This variant takes the objects out of their layers and gives them to an owning list. The
    // count drops from 3 to 1, and z and x are freed with the list.
    std::unique_ptr<vcCadObjectList> taken(manager.CreateObjectListWithIds({z->GetId(), x->GetId()}));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->IsOwning());
    EXPECT_EQ(taken->GetHead(), z);
    EXPECT_EQ(manager.GetObjectCount(), 1);
    // Removing an object hands it back to the caller, hence the delete below. The second call no
    // longer finds it and returns false.
    EXPECT_TRUE(manager.RemoveObject(y));
    EXPECT_FALSE(manager.RemoveObject(y));
    delete y;
}

TEST(LayerManager, BoundingBoxesOfTheActiveSheetAndColours)
{
    vcCadLayerManager manager;
    auto* shown = NewLayer("shown");
    auto* hidden = NewLayer("hidden", false, false);
    manager.AddLayer(shown, -1);
    manager.AddLayer(hidden, -1);
    manager.SetupSheets(2, geBox2(), false);
    // Each object is one unit wide, from x to x + 1, so the bounds show which objects were
    // counted.
    const auto add = [](vcCadLayer* layer, double x, int sheet, bool visible) {
        auto* p = new Probe("p");
        p->box = geBox2(gePoint2(x, 0), gePoint2(x + 1, 1));
        p->SetSheetIndex(sheet);
        p->SetFlag(vcCadObject::kStateVisible, visible);
        layer->AddObject(p, false);
    };
    add(shown, 0, 0, true);
    add(shown, 10, 0, false);
    add(shown, 20, 1, true);
    add(hidden, -10, 0, true);
    geBox2 visibleOnly, all;
    manager.GetBoundingBox(visibleOnly, true);
    manager.GetBoundingBox(all, false);
    // Of the four objects only the one at 0 remains: 10 is hidden itself, 20 is on the other sheet
    // and -10 is in a hidden layer.
    EXPECT_EQ(visibleOnly, geBox2(gePoint2(0, 0), gePoint2(1, 1)));
    // Counting hidden objects and layers stretches the box from -10 to 11. The object at 20 is
    // still left out, because the active sheet limits the result in both modes.
    EXPECT_EQ(all, geBox2(gePoint2(-10, 0), gePoint2(11, 1)));
    manager.SetActiveSheet(1);
    geBox2 sheet1;
    manager.GetBoundingBox(sheet1, true);
    EXPECT_EQ(sheet1, geBox2(gePoint2(20, 0), gePoint2(21, 1)));

    // Colour components are clamped to 0..1 and truncated; not-a-number counts as 0.
    QStringList log;
    Recorder monitor("m", log, &manager);
    shown->SetColour(1.5, 0.5, std::nan(""));
    // The value 0.5 gives 127.5, cut to 127, and 0.999 gives 254.745, cut to 254 below; rounding
    // would have given 128 and 255. The 1.5 is first clamped to 1, giving 255.
    EXPECT_EQ(shown->GetColour(), RGB(255, 127, 0));
    shown->SetColour(-1.0, 1.0, 0.999);
    EXPECT_EQ(shown->GetColour(), RGB(0, 255, 254));
    // One call sends one changed event, not one for each colour component.
    EXPECT_EQ(log, (QStringList{"m changed shown", "m changed shown"}));
}

// --- sheets ------------------------------------------------------------------------------------------------

TEST(Sheets, GridOfFiveSheets)
{
    vcCadLayerManager manager;
    ASSERT_TRUE(manager.SetupSheets(5, geBox2(gePoint2(0, 0), gePoint2(100, 50)), false));
    const vcCadSheetManager& sheets = manager.GetSheetManager();
    ASSERT_EQ(sheets.GetSheetCount(), 5);
    // The gap is 0.05 of the longer side, 5, so columns are 105 apart and rows 55. Sheet 0 stands
    // one column right of the origin; the others fill two columns from the next row up. Sheet 4 is
    // the fourth of these: column 1, row 2, at 105, 110.
    const double expected[5][2] = {{105, 0}, {0, 55}, {105, 55}, {0, 110}, {105, 110}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const vcCadSheet* sheet = sheets.GetSheet(i);
        EXPECT_EQ(sheet->GetGap(), 5.0);
        EXPECT_EQ(sheet->GetPlacement()[0].z, expected[i][0]);
        EXPECT_EQ(sheet->GetPlacement()[1].z, expected[i][1]);
        // The label is centred under the sheet.
        EXPECT_EQ(sheet->GetLabelPosition().x, expected[i][0] + 50);
        EXPECT_EQ(sheet->GetLabelPosition().y, expected[i][1] - 2.5);
    }
    geBox2 box;
    manager.GetSheetsBoundingBox(box);
    // The box starts at the origin, where no sheet of the grid is placed, and covers two columns,
    // 100 + 5 + 100 = 205, by three rows, 3 * 50 + 2 * 5 = 160.
    EXPECT_EQ(box, geBox2(gePoint2(0, 0), gePoint2(205, 160)));
    // The point lies within sheet 0, which is the active sheet here. It is reported with true and
    // passed over with false.
    EXPECT_EQ(manager.SheetAt(gePoint2(150, 20), true), 0);
    EXPECT_EQ(manager.SheetAt(gePoint2(150, 20), false), -1);
    EXPECT_EQ(manager.SheetAt(gePoint2(50, 80), false), 1);
    EXPECT_EQ(manager.SheetAt(gePoint2(105, 80), false), -1); // on an edge: not strictly inside
    EXPECT_EQ(manager.SheetAt(gePoint2(), true), -1);
}

TEST(Sheets, ColumnsRiseWhenTheSquareIsShort)
{
    struct Case
    {
        int count;
        int index;
        double x, y;
    };
    // Sheets of 10 x 20 (gap 1): 7 sheets round sqrt(6) down to 2 columns, raised to 3.
    const Case cases[] = {{7, 6, 22, 42}, {7, 4, 0, 42}, {2, 1, 0, 21}, {10, 9, 22, 63}, {1, 0, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        vcCadSheetManager sheets(true);
        // The gap is 0.05 of 20, so the steps are 11 across and 21 up. With 7 sheets in 3 columns,
        // index 6 is the sixth after sheet 0: column 2, row 2, at 22, 42. Index 4 opens that row
        // at 0, 42.
        sheets.Layout(gePoint2(0, 0), 10, 20, 0.05);
        ASSERT_TRUE(sheets.SetSheetCount(c.count));
        EXPECT_EQ(sheets.GetSheet(c.index)->GetPlacement()[0].z, c.x);
        EXPECT_EQ(sheets.GetSheet(c.index)->GetPlacement()[1].z, c.y);
    }
    vcCadSheet lone(3);
    // Bad sizes become 1 x 1; an index beyond the count lays out as one of one sheet, in one column.
    lone.Layout(gePoint2(0, 0), -1, 5, 0.5, 2);
    EXPECT_EQ(lone.GetGap(), 0.5);
    EXPECT_EQ(lone.GetPlacement()[0].z, 0.0);
    // The size 1 and the gap 0.5 make a step of 1.5, and in a single column sheet 3 stands in row
    // 3: 3 * 1.5 = 4.5.
    EXPECT_EQ(lone.GetPlacement()[1].z, 4.5);
}

TEST(Sheets, ActiveSheetAndSheetObjects)
{
    vcCadLayerManager manager;
    QStringList log;
    auto* layer = NewLayer("L");
    manager.AddLayer(layer, -1);
    Recorder monitor("m", log, &manager);
    // A count of zero is refused. The log is cleared afterwards so that the check below sees just
    // the events of the valid setup.
    EXPECT_FALSE(manager.SetupSheets(0, geBox2(), false));
    log.clear();
    ASSERT_TRUE(manager.SetupSheets(3, geBox2(gePoint2(0, 0), gePoint2(100, 50)), false));
    EXPECT_TRUE(manager.SetActiveSheet(0));
    EXPECT_FALSE(manager.SetActiveSheet(3));
    EXPECT_FALSE(manager.SetActiveSheet(-1));
    // The single line comes from SetupSheets. Choosing the sheet that is already active succeeds
    // without an event, and an index out of range fails without one.
    EXPECT_EQ(log, QStringList{"m layers"});
    EXPECT_TRUE(manager.SetActiveSheet(2));
    auto* stamped = new Probe("stamped");
    // True stamps the object with the active sheet 2; the next object is added with false and
    // stays on sheet 0.
    layer->AddObject(stamped, true);
    layer->AddObject(new Probe("kept"), false);
    EXPECT_EQ(stamped->GetSheetIndex(), 2);
    // Only objects off sheet 0 count here, which is why the answer turns false below while kept is
    // still in the layer.
    EXPECT_TRUE(manager.HasObjectsOnSheets());
    vcCadObjectList removed(true);
    // The objects off sheet 0 move into the given list, which owns them here and frees them. The
    // manager then goes back to a single sheet, with sheet 0 active.
    EXPECT_TRUE(manager.DeleteSheetObjects(&removed));
    EXPECT_EQ(removed.GetHead(), stamped);
    EXPECT_EQ(Names(*layer), QStringList{"kept"});
    EXPECT_EQ(manager.GetActiveSheet(), 0);
    EXPECT_EQ(manager.GetSheetManager().GetSheetCount(), 1);
    EXPECT_FALSE(manager.HasObjectsOnSheets());

    // Setting up again with deletion deletes the objects off sheet 0 itself.
    manager.SetupSheets(2, geBox2(), false);
    manager.SetActiveSheet(1);
    layer->AddObject(new Probe("gone"), true);
    ASSERT_TRUE(manager.SetupSheets(4, geBox2(), true));
    EXPECT_EQ(Names(*layer), QStringList{"kept"});
    // An invalid box kept the origin and size.
    EXPECT_EQ(manager.GetSheetManager().GetWidth(), 100.0);
    EXPECT_EQ(manager.GetSheetManager().GetOrigin().x, 0.0);
}

TEST(Sheets, DrawsOutlinesLabelsAndTheOtherSheetsObjects)
{
    QStringList log;
    vcCadLayerManager manager;
    auto* layer = NewLayer("L");
    manager.AddLayer(layer, -1);
    vcRecordingView view;
    manager.DrawSheets(&view, "Folha %d", "Folha por Defeito"); // origin unset: nothing
    EXPECT_TRUE(view.calls.isEmpty());

    manager.SetupSheets(2, geBox2(gePoint2(0, 0), gePoint2(100, 50)), false);
    auto* onSheet1 = new Probe("s1", Probe::plain, &log);
    onSheet1->SetSheetIndex(1);
    auto* hidden = new Probe("hidden", Probe::plain, &log);
    hidden->SetSheetIndex(1);
    hidden->SetFlag(vcCadObject::kStateVisible, false);
    layer->AddObject(onSheet1, false);
    layer->AddObject(hidden, false);
    layer->AddObject(new Probe("s0", Probe::plain, &log), false);
    // A pen of its own is set before the log is cleared, so that the last recorded call can show
    // it being restored after the sheets are drawn.
    view.SetPen(RGB(1, 2, 3), true, false);
    view.calls.clear();
    view.SetClientHeight(100);
    view.SetScale(1.0);
    manager.DrawSheets(&view, "Folha %d", "");
    // Sheet 0 is active: its place in the grid is crossed out, and its label goes under the page
    // at the origin. View y runs downwards: label y 52.5 rounds to 53, giving 100 - 53 = 47, and
    // -2.5 rounds to -3, giving 103. The restored pen reads 030201 because a COLORREF keeps red in
    // the low byte.
    EXPECT_EQ(view.calls, (QStringList{"pen C8C8C8 solid", "polyline plain 105,0 205,0 205,50 105,50 105,0",
                                       "polyline plain 105,0 205,50", "polyline plain 205,0 105,50",
                                       "polyline plain 0,55 100,55 100,105 0,105 0,55",
                                       "text \"Folha 1\" 50 47 3 969696 transparent",
                                       "text \"Folha 0\" 50 103 3 969696 transparent", "pen 030201 dotted"}));
    // Only the visible object of the other sheet is drawn, shifted to that sheet's place at 0,55.
    // The object on the active sheet is left to the normal drawing of the layers.
    EXPECT_EQ(log, QStringList{"drag s1 at 0,55 646464"});
}

// --- archives ----------------------------------------------------------------------------------------------

const UUID kLayerId = vcTestId("a1a2a3a4-b1b2-c1c2-d1d2-e1e2e3e4e5e6");
const UUID kObjectId = vcTestId("01010101-0202-0303-0404-050505050505");

vcDrawingBytes ObjectBlock(const UUID& layer, int sheet)
{
    vcDrawingBytes b;
    // Only the layer id and the sheet index, the last field, vary between tests; the rest must
    // match what a default object writes, since WritesVersion4 compares byte by byte.
    b.I32(5).Id(kObjectId).Id(layer).U32(0).I32(0).U32(0x82).U32(0x2A).I32(0).I32(-1).Null().I32(sheet);
    return b;
}

// A layer record up to its objects.
vcDrawingBytes LayerHead(int32_t version, const char* name, int32_t count)
{
    vcDrawingBytes b;
    b.NewClass("vcCadLayer").I32(version).Id(kLayerId).Text(QString::fromUtf8(name)).U32(0x0000FF).I32(4);
    // These two bytes are the locked and snappable flags. The count is written as given and need
    // not match what follows, which lets a test claim objects that are not there.
    b.U8(1).U8(0).I32(count);
    return b;
}

template <class T> std::unique_ptr<T> Load(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes.data(), bytes.size());
    fwArchive ar(&file, fwArchive::load);
    return std::unique_ptr<T>(ar.template ReadObjectOf<T>());
}

// Returns the exception text, so a test can compare an exact message or just check that it differs
// from "no error", which stands for a load that succeeded.
template <class T> std::string LoadError(const std::vector<uint8_t>& bytes)
{
    try {
        Load<T>(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(LayerArchive, WritesVersion4)
{
    vcCadLayer layer("Corte");
    layer.SetId(kLayerId);
    layer.SetColour(0x0000FF);
    layer.SetReserved(4);
    layer.SetLocked(true);
    layer.SetSnappable(false);
    layer.SetSystemLayer(true);
    auto* obj = new vcCadObject;
    obj->SetId(kObjectId);
    obj->SetSheetIndex(3);
    // Despite the true, the object keeps sheet 3, as a layer without a manager has no active sheet
    // to stamp. The layer id is still written into it.
    layer.AddObject(obj, true);
    vcDrawingBytes expected = LayerHead(4, "Corte", 1);
    // Version 4 ends with three bytes after the objects: visible, bitmap, system.
    expected.NewClass("vcCadObject").Append(ObjectBlock(kLayerId, 3)).U8(1).U8(0).U8(1);
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&layer);
        // Closing flushes the archive into the file, so the bytes are complete before they are
        // compared.
        ar.Close();
    }
    EXPECT_EQ(file.Data(), expected.bytes);
}

TEST(LayerArchive, ReadsOlderVersionsWithDefaults)
{
    struct Case
    {
        int32_t version;
        bool visible, bitmap, system;
    };
    // Version 2 added the visible byte, 3 the bitmap byte and 4 the system byte. A missing byte
    // means visible, not a bitmap and not a system layer. The record stores visible as 0 and the
    // others as 1, the opposite of those defaults, so a skipped byte would show.
    const Case cases[] = {{0, true, false, false},
                          {1, true, false, false},
                          {2, false, false, false},
                          {3, false, true, false},
                          {4, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        vcDrawingBytes b = LayerHead(c.version, "Velha", 1);
        // An object naming another layer gets this one; its sheet stays its own.
        b.NewClass("vcCadObject").Append(ObjectBlock(vcTestId("ffffffff-ffff-ffff-ffff-ffffffffffff"), 4));
        if (c.version > 1)
            b.U8(0);
        if (c.version > 2)
            b.U8(1);
        if (c.version > 3)
            b.U8(1);
        const auto layer = Load<vcCadLayer>(b.bytes);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->GetName(), "Velha");
        EXPECT_EQ(layer->GetId(), kLayerId);
        EXPECT_EQ(layer->GetColour(), 0x0000FFu);
        EXPECT_TRUE(layer->IsLocked());
        EXPECT_FALSE(layer->IsSnappable());
        EXPECT_EQ(layer->IsVisible(), c.visible);
        EXPECT_EQ(layer->IsBitmapLayer(), c.bitmap);
        EXPECT_EQ(layer->IsSystemLayer(), c.system);
        ASSERT_EQ(layer->GetCount(), 1);
        EXPECT_EQ(layer->GetObjects().GetHead()->GetLayerId(), kLayerId);
        EXPECT_EQ(layer->GetObjects().GetHead()->GetSheetIndex(), 4);
    }
}

TEST(LayerArchive, RefusesBadRecords)
{
    // Versions are limited at both ends: 5 is past the newest, and a negative one is refused with
    // the same message.
    EXPECT_EQ(LoadError<vcCadLayer>(LayerHead(5, "x", 0).bytes), "vcCadLayer::Serialize - wrong version");
    EXPECT_EQ(LoadError<vcCadLayer>(LayerHead(-2, "x", 0).bytes), "vcCadLayer::Serialize - wrong version");
    // The count promises 100000 objects and the data ends at once, so reading has to fail rather
    // than return a layer with fewer objects. A negative count fails too.
    EXPECT_NE(LoadError<vcCadLayer>(LayerHead(4, "x", 100000).bytes), "no error");
    EXPECT_NE(LoadError<vcCadLayer>(LayerHead(4, "x", -1).bytes), "no error");
    vcDrawingBytes foreign = LayerHead(4, "x", 1);
    // A known class, but not one that can stand in a list of objects, so the load must not accept
    // it.
    foreign.NewClass("vcCadLayerManager");
    EXPECT_NE(LoadError<vcCadLayer>(foreign.bytes), "no error");
}

// A manager record: version 2, three layers (ordinary, bitmap, system) and the sheets.
vcDrawingBytes ManagerRecord(int32_t managerVersion, int32_t sheetsVersion)
{
    vcDrawingBytes b;
    b.I32(managerVersion).I32(3);
    b.NewClass("vcCadLayer").I32(4).Id(vcTestId("00000001-0000-0000-0000-000000000000")).Text("Corte");
    b.U32(0).I32(0).U8(0).U8(1).I32(0).U8(1).U8(0).U8(0);
    // The number refers to a class already met. Classes and objects share one numbering from 1:
    // the layer class is 1, the three layers are 2 to 4, and the sheet class is therefore 5, as
    // used further down.
    b.OldClass(1).I32(4).Id(vcTestId("00000002-0000-0000-0000-000000000000")).Text("Imagem");
    b.U32(0).I32(0).U8(0).U8(1).I32(0).U8(1).U8(1).U8(0);
    b.OldClass(1).I32(4).Id(vcTestId("00000003-0000-0000-0000-000000000000")).Text("Sistema");
    b.U32(0).I32(0).U8(0).U8(1).I32(0).U8(1).U8(0).U8(1);
    // Version 1 ends after the layers; the part about the sheets follows from version 2 on.
    if (managerVersion > 1) {
        // After the version come the origin 10, 20, the size 100 x 50 and the gap ratio 0.1.
        b.I32(sheetsVersion).F64(10).F64(20).F64(100).F64(50).F64(0.1);
        b.F64(1).F64(0).F64(0).F64(0).F64(1).F64(0).F64(0).F64(0).F64(1);
        b.I32(2);
        // A version 2 sheet ends with its gap, here 10. The next one is version 1 and stops after
        // the label position, so both layouts are read from one record.
        b.NewClass("vcCadSheet").I32(2).I32(0).Translation(110, 0).F64(60).F64(15).F64(10);
        b.OldClass(5).I32(1).I32(1).Translation(0, 60).F64(50).F64(55);
    }
    return b;
}

void ReadManager(vcCadLayerManager& manager, const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes.data(), bytes.size());
    fwArchive ar(&file, fwArchive::load);
    // The manager is read straight through Serialize, because its record starts with the version
    // and carries no class header.
    manager.Serialize(ar);
}

TEST(LayerManagerArchive, ReadingAddsEveryLayerAtMinusOne)
{
    vcCadLayerManager manager;
    ReadManager(manager, ManagerRecord(2, 1).bytes);
    // The layers are stored as Corte, Imagem, Sistema. Each special one goes to the front as it is
    // read, so the later one ends up first; Corte is ordinary and becomes active.
    EXPECT_EQ(LayerNames(manager), (QStringList{"Sistema", "Imagem", "Corte"}));
    EXPECT_EQ(manager.PeekActiveLayer()->GetName(), "Corte");
    EXPECT_EQ(manager.GetActiveSheet(), 0);
    const vcCadSheetManager& sheets = manager.GetSheetManager();
    EXPECT_EQ(sheets.GetOrigin().x, 10.0);
    EXPECT_EQ(sheets.GetHeight(), 50.0);
    EXPECT_EQ(sheets.GetGapRatio(), 0.1);
    ASSERT_EQ(sheets.GetSheetCount(), 2);
    EXPECT_EQ(sheets.GetSheet(0)->GetGap(), 10.0);
    EXPECT_EQ(sheets.GetSheet(1)->GetGap(), 0.0); // version 1 of a sheet has no gap
    EXPECT_EQ(sheets.GetSheet(1)->GetPlacement()[1].z, 60.0);
    EXPECT_EQ(sheets.GetSheet(1)->GetLabelPosition().y, 55.0);

    // The same record written back reads the same (layers in the manager's order).
    fwMemFile out;
    {
        fwArchive ar(&out, fwArchive::store);
        manager.Serialize(ar);
        ar.Close();
    }
    vcCadLayerManager again;
    ReadManager(again, out.Data());
    // The two special layers change places again: Sistema is read first, and Imagem is then put in
    // front of it. Ordinary layers keep their order.
    EXPECT_EQ(LayerNames(again), (QStringList{"Imagem", "Sistema", "Corte"}));
}

TEST(LayerManagerArchive, Version1HasNoSheets)
{
    vcCadLayerManager manager;
    ReadManager(manager, ManagerRecord(1, 1).bytes);
    EXPECT_EQ(manager.GetLayerCount(), 3);
    // With nothing stored about sheets the manager keeps its defaults: one sheet and an origin
    // that is not set.
    EXPECT_EQ(manager.GetSheetManager().GetSheetCount(), 1);
    EXPECT_TRUE(manager.GetSheetManager().GetOrigin().IsInvalid());
}

TEST(LayerManagerArchive, BadRecordsLeaveTheManagerAsItWas)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    auto truncated = ManagerRecord(2, 1).bytes;
    // Five bytes off the end cut into the last eight-byte number, so the failure comes after the
    // layers and the first sheet have been read.
    truncated.erase(truncated.end() - 5, truncated.end());
    auto badSheet = ManagerRecord(2, 1).bytes;
    // The second sheet's version (its first field after the class back-reference).
    const size_t at = badSheet.size() - (2 + 4 + 4 + 72 + 16);
    // Counted back from the end: a 2-byte class reference, the 4-byte version and index, nine
    // doubles of placement and two of label. Adding 2 steps over the reference to the low byte of
    // the version, turning 1 into 3.
    badSheet[at + 2] = 3;
    const Case cases[] = {
        {"manager version 3", ManagerRecord(3, 1).bytes, "vcCadLayerManager::Serialize - wrong version"},
        {"sheet manager version 2", ManagerRecord(2, 2).bytes, "vcCadSheetManager::Serialize - wrong version"},
        {"sheet manager version 0", ManagerRecord(2, 0).bytes, "vcCadSheetManager::Serialize - wrong version"},
        {"sheet version 3", badSheet, "vcCadSheet::Serialize - wrong version"},
        {"truncated", truncated, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vcCadLayerManager manager;
        // An existing layer makes a half-finished read visible: any layer added, removed or put in
        // front before the failure would change the list of names.
        manager.AddLayer(NewLayer("Mine"), -1);
        QStringList log;
        Recorder monitor("m", log, &manager);
        std::string error = "no error";
        try {
            ReadManager(manager, c.bytes);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // A null message means that some error is expected but its text is not fixed, as for the
        // truncated record.
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error, "no error");
        EXPECT_EQ(LayerNames(manager), QStringList{"Mine"});
        // Even records that fail in the sheets, after three good layers, send no event. Everything
        // must be read before the first layer is handed to the manager.
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(manager.GetSheetManager().GetSheetCount(), 1);
    }
}

} // namespace
