// drawing-build steps of contour objects, polylines, markers and bitmaps, and the operations on them: tabs, hit
// tests, joined, closed and broken copies, palettes and height models.

#include "drawing/umUndoRedoManager.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadBitmapImage.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadPolyline.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxDrawing2Undo.h"
#include "tools/kfxtool/kfxDrawingBuild.h"
#include "view3d/cmMeshModel.h"

#include <QImage>

#include <memory>

namespace {

QString BoolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Stores the message and returns false, so a step can report and leave in one statement. error
// must not be null.
bool Fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

// Reads count numbers starting at words[from]. For "tabs U 10 2 5" the positional words are U, 10,
// 2, 5, and from = 1, count = 3 gives out = {10, 2, 5}. Too few words fail before anything is
// written; a bad word fails after the earlier values have been stored, so out must not be used
// after false.
bool Numbers(const QStringList& words, int from, int count, double* out)
{
    if (words.size() < from + count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = words[from + i].toDouble(&ok);
        if (!ok)
            return false;
    }
    return true;
}

// Accepts exactly two numbers with one comma between them: "3,4.5" gives (3, 4.5), while "3" and
// "3,4,5" are refused. p is left untouched on failure.
bool Point(const QString& text, gePoint2& p)
{
    const QStringList xy = text.split(QLatin1Char(','));
    double v[2];
    if (xy.size() != 2 || !Numbers(xy, 0, 2, v))
        return false;
    p.Set(v[0], v[1]);
    return true;
}

// The words with id= replaced (or added).
kfxDrawingWords WithOption(const kfxDrawingWords& words, const QString& key, const QString& value)
{
    // The comparison includes the '=', so replacing id= does not also drop ids=. Every earlier
    // occurrence of the key goes, and the new one is put at the end.
    QStringList all;
    for (const QString& w : words.All())
        if (!w.startsWith(key + QLatin1Char('=')))
            all << w;
    // An empty value means removal: callers pass QString() to strip an option.
    if (!value.isEmpty())
        all << key + QLatin1Char('=') + value;
    return kfxDrawingWords(all);
}

// Adds the new object and, with [undo], records its creation.
bool AddNew(kfxDrawingContext& ctx, vcCadObject* obj, const kfxDrawingWords& words, int textId, QString* error)
{
    // An object that could not be added gets no undo state.
    if (!ctx.AddObject(obj, words, error))
        return false;
    // A creation is recorded after the object is in the drawing, in the history shared with the
    // undo and redo steps. textId is the default text number, which text= can replace.
    if (words.HasFlag(QStringLiteral("undo")))
        kfxDrawing2UndoManager().AddState(new umVectorCreateState(kfxDrawing2TextId(words, textId), obj));
    return true;
}

// Finds an object by id and casts it to T. Both failures return null, so callers test just the
// pointer: for an unknown id the message is left to FindObject, and for an object of another class
// it is made here, for example "U is not a bitmap".
template <class T> T* FindAs(kfxDrawingContext& ctx, const QString& idText, const char* what, QString* error)
{
    vcCadObject* obj = ctx.FindObject(idText, error);
    if (!obj)
        return nullptr;
    T* out = fwDynamicCast<T>(obj);
    if (!out)
        *error = QStringLiteral("%1 is not %2").arg(idText, QLatin1String(what));
    return out;
}

// contour FIXTURE [ids=U,...] [layer=NAME] [undo]
bool StepContour(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    // Flag words can appear among the positional words, so a line with nothing but "undo" would
    // otherwise be read as a file name.
    if (p.isEmpty() || p[0] == QLatin1String("undo"))
        return Fail(error, QStringLiteral("usage: contour FIXTURE [ids=U,...] [layer=NAME] [undo]"));
    vdContourFixture::ContourList contours;
    // The whole file is read before anything is added, so a fixture error leaves the drawing
    // unchanged.
    try {
        contours = vdContourFixture::ReadFile(p[0]);
    } catch (const vdContourFixtureError& e) {
        return Fail(error, QStringLiteral("%1: %2").arg(p[0], QString::fromStdString(e.what())));
    }
    // Ids are matched to contours by position. With ids=A,B and three contours, the first two get
    // id=A and id=B and the third gets no id= option. Empty parts are skipped, so "A,,B" still
    // gives B to the second contour.
    const QStringList ids = words.Value(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // ids= belongs to this step alone, so it is removed before the words are passed on for each
    // single object.
    const kfxDrawingWords base = WithOption(words, QStringLiteral("ids"), QString());
    for (size_t i = 0; i < contours.size(); ++i) {
        const QString id = i < size_t(ids.size()) ? ids[qsizetype(i)] : QString();
        // release() gives the contour to its new drawing object. With "undo" each contour gets a
        // creation state of its own, so a file of three contours adds three states. If one cannot
        // be added, the step stops there and those added before it stay.
        if (!AddNew(ctx, new vcCadContour(contours[i].release()), WithOption(base, QStringLiteral("id"), id), 293,
                    error))
            return false;
    }
    return true;
}
const kfxDrawingStep s_contour("contour", "contour FIXTURE [ids=U,...] [layer=NAME] [undo]", StepContour);

// polyline X,Y X,Y ... [id=U] [undo]
bool StepPolyline(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    // The unique_ptr frees the polyline if a later word turns out not to be a point; it is
    // released at the end, when the object is passed to AddNew.
    auto poly = std::make_unique<vcCadPolyline>();
    for (const QString& w : words.Positional()) {
        // The flag arrives among the positional words and must not be parsed as a point.
        if (w == QLatin1String("undo"))
            continue;
        gePoint2 p;
        if (!Point(w, p))
            return Fail(error, QStringLiteral("\"%1\" is not a point X,Y").arg(w));
        poly->AddPoint(p);
    }
    // No points at all is a usage error; a single point is accepted.
    if (poly->IsEmpty())
        return Fail(error, QStringLiteral("usage: polyline X,Y X,Y ... [id=U] [undo]"));
    return AddNew(ctx, poly.release(), words, 360, error);
}
const kfxDrawingStep s_polyline("polyline", "polyline X,Y X,Y ... [id=U] [undo]", StepPolyline);

// marker X Y LABEL [id=U] [style=S] [size=N] [undo]
bool StepMarker(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    double xy[2];
    if (p.size() < 3 || !Numbers(p, 0, 2, xy))
        return Fail(error, QStringLiteral("usage: marker X Y LABEL [id=U] [style=S] [size=N] [undo]"));
    // These defaults stand when the option is absent. An option that is present must parse, or the
    // step fails instead of falling back to them.
    qint64 style = 0;
    qint64 size = 5;
    if ((words.Has(QStringLiteral("style")) && !kfxParseInt(words.Value(QStringLiteral("style")), &style)) ||
        (words.Has(QStringLiteral("size")) && !kfxParseInt(words.Value(QStringLiteral("size")), &size)))
        return Fail(error, QStringLiteral("style= and size= take numbers"));
    auto* marker = new vcCadMarker(gePoint2(xy[0], xy[1]), p[2], int(style), int(size), 0, false, 200);
    // style= and size= have been used up here, so they are stripped; the other words, such as id=
    // and undo, go on to AddNew.
    kfxDrawingWords rest =
        WithOption(WithOption(words, QStringLiteral("style"), QString()), QStringLiteral("size"), QString());
    return AddNew(ctx, marker, rest, 293, error);
}
const kfxDrawingStep s_marker("marker", "marker X Y LABEL [id=U] [style=S] [size=N] [undo]", StepMarker);

// bitmap IMAGE X Y W H [id=U] [undo]
bool StepBitmap(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    // The image path is word 0 and the four numbers follow it, so "a.png 0 0 100 50" gives
    // position (0, 0), width 100 and height 50.
    double v[4];
    if (p.size() < 5 || !Numbers(p, 1, 4, v))
        return Fail(error, QStringLiteral("usage: bitmap IMAGE X Y W H [id=U] [undo]"));
    QImage image(p[0]);
    // QImage does not throw on a missing or unreadable file; it yields a null image, which has to
    // be tested.
    if (image.isNull())
        return Fail(error, QStringLiteral("\"%1\" is not an image").arg(p[0]));
    auto bitmap = std::make_unique<vcCadBitmap>(new vcCadBitmapImage(image), gePoint2(v[0], v[1]), v[2], v[3], p[0]);
    // A bitmap without an image after construction counts as not placed. It is still owned by the
    // unique_ptr here and is freed on return.
    if (!bitmap->GetImage())
        return Fail(error, QStringLiteral("the bitmap cannot be placed"));
    vcCadLayer* layer = ctx.Layers().GetBitmapLayer();
    // Bitmaps go on the drawing's bitmap layer: its name replaces any layer= given in the step.
    return AddNew(ctx, bitmap.release(), WithOption(words, QStringLiteral("layer"), layer->GetName()), 416, error);
}
const kfxDrawingStep s_bitmap("bitmap", "bitmap IMAGE X Y W H [id=U] [undo]", StepBitmap);

// tabs U SPACING MIN MAX [start]
bool StepTabs(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    // SPACING stays a double, while MIN and MAX are cut to whole numbers below, so 2.9 counts as
    // 2.
    double v[3];
    if (p.size() < 4 || !Numbers(p, 1, 3, v))
        return Fail(error, QStringLiteral("usage: tabs U SPACING MIN MAX [start]"));
    vcCadObject* obj = ctx.FindObject(p[0], error);
    if (!obj)
        return false;
    const bool fromStart = words.HasFlag(QStringLiteral("start"));
    bool result = false;
    // A contour and a group both offer this operation, so the object is tried as each in turn; any
    // other class is an error.
    if (auto* contour = fwDynamicCast<vcCadContour>(obj))
        result = contour->AddEvenlySpacedTabs(v[0], int(v[1]), int(v[2]), fromStart);
    else if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj))
        result = group->AddEvenlySpacedTabs(v[0], int(v[1]), int(v[2]), fromStart);
    else
        return Fail(error, QStringLiteral("%1 holds no contours").arg(p[0]));
    // A false result is written to the event and is not a failure of the step, so the build goes
    // on and the outcome can be compared.
    ctx.Event(QStringLiteral("tabs %1 %2").arg(p[0], BoolText(result)));
    return true;
}
const kfxDrawingStep s_tabs("tabs", "tabs U SPACING MIN MAX [start]", StepTabs);

// tab-at U X Y
bool StepTabAt(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    double v[2];
    if (p.size() < 3 || !Numbers(p, 1, 2, v))
        return Fail(error, QStringLiteral("usage: tab-at U X Y"));
    auto* contour = FindAs<vcCadContour>(ctx, p[0], "a contour object", error);
    if (!contour)
        return false;
    // AddTabAt returns the new tab or null; the event shows just whether a tab was made.
    ctx.Event(QStringLiteral("tab-at %1 %2").arg(p[0], BoolText(contour->AddTabAt(gePoint2(v[0], v[1])) != nullptr)));
    return true;
}
const kfxDrawingStep s_tabAt("tab-at", "tab-at U X Y", StepTabAt);

// hit X Y TOL [nodes] [spans]
bool StepHit(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    double v[3];
    if (p.size() < 3 || !Numbers(p, 0, 3, v))
        return Fail(error, QStringLiteral("usage: hit X Y TOL [nodes] [spans]"));
    // The flags build a bit mask. "nodes" alone tests nodes, "spans" alone tests spans, and both
    // or neither test the two together.
    int test = 0;
    if (words.HasFlag(QStringLiteral("nodes")))
        test |= vCursorHitQuery::kTestNodes;
    if (words.HasFlag(QStringLiteral("spans")))
        test |= vCursorHitQuery::kTestSpans;
    if (test == 0)
        test = vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans;
    vCursorHitQuery query(nullptr, gePoint2(v[0], v[1]), v[2], test);
    // The query has to report a hit, carry a result and name an object before the result is read.
    // Anything less is the ordinary outcome "hit none", not an error.
    if (!ctx.Layers().HitTest(&query) || !query.result || !query.result->m_object) {
        ctx.Event(QStringLiteral("hit none"));
        return true;
    }
    const vCursorHitInfo* info = query.result;
    // Coordinates are written with 17 significant digits, enough for a double to be read back with
    // exactly the same value.
    QString text = QStringLiteral("hit %1 %2 %3 %4")
                       .arg(info->m_kind)
                       .arg(kfxUuidText(info->m_object->GetId()))
                       .arg(info->m_point.x, 0, 'g', 17)
                       .arg(info->m_point.y, 0, 'g', 17);
    // Hits on contours add two fields at the end, the parameter and the span index, so the event
    // has four or six values after "hit".
    if (const auto* c = fwDynamicCast<const vcCadContourHitInfo>(info)) {
        // -1 stands for no span: it remains when the hit has no contour object, no geometry or no
        // span position.
        int span = -1;
        if (c->m_contour && c->m_contour->GetContourConst() && c->m_spanPosition)
            span = c->m_contour->GetContourConst()->IndexOf(vdContour::GetAt(c->m_spanPosition));
        // The stored position is turned into the span it refers to, and that into its index, since
        // a position itself means nothing in a text event.
        text += QStringLiteral(" %1 %2").arg(c->m_parameter, 0, 'g', 17).arg(span);
    }
    ctx.Event(text);
    return true;
}
const kfxDrawingStep s_hit("hit", "hit X Y TOL [nodes] [spans]", StepHit);

// Adds a copy made from `source` with the id of id=, on the source's layer; the event "WORD NEWID true|false".
bool AddCopy(kfxDrawingContext& ctx, const char* word, vcCadContour* copy, const vcCadObject* source,
             const kfxDrawingWords& words, QString* error)
{
    const QString id = words.Value(QStringLiteral("id"));
    // A null copy means the operation gave no result. The event then shows the requested id and
    // false, and the step still succeeds.
    if (!copy) {
        ctx.Event(QStringLiteral("%1 %2 false").arg(QLatin1String(word), id));
        return true;
    }
    // The copy takes its attributes from the source first; the selected flag is cleared after
    // that, so a copy of a selected object does not start out selected.
    copy->CopyAttributes(source);
    copy->SetFlag(vcCadObject::kStateSelected, false);
    vcCadLayer* layer = ctx.Layers().GetLayerWithId(source->GetLayerId());
    // The options are built afresh instead of passing on the step's words, so KIND and flags such
    // as reverse-first do not reach AddObject. Without a source layer just the id is given.
    kfxDrawingWords options({QStringLiteral("id=") + id});
    if (layer)
        options = kfxDrawingWords({QStringLiteral("id=") + id, QStringLiteral("layer=") + layer->GetName()});
    // The object is added directly and not through AddNew, so these copies record no undo state.
    if (!ctx.AddObject(copy, options, error))
        return false;
    // The id is read back from the added object, so the event shows the one it really has.
    ctx.Event(QStringLiteral("%1 %2 true").arg(QLatin1String(word), kfxUuidText(copy->GetId())));
    return true;
}

// join U1 U2 KIND [reverse-first] [in-order] id=U
bool StepJoin(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    // ok carries both checks: the word is converted just when there are enough words, and toInt
    // then overwrites ok with its own result.
    bool ok = p.size() >= 3;
    const int kind = ok ? p[2].toInt(&ok) : 0;
    // id= is required because the event names the copy by it, even when no copy is made.
    if (!ok || !words.Has(QStringLiteral("id")))
        return Fail(error, QStringLiteral("usage: join U1 U2 KIND [reverse-first] [in-order] id=U"));
    auto* first = FindAs<vcCadContour>(ctx, p[0], "a contour object", error);
    // The second object is looked up just when the first was found, so the message about the first
    // is not overwritten.
    auto* second = first ? FindAs<vcCadContour>(ctx, p[1], "a contour object", error) : nullptr;
    if (!second)
        return false;
    vcCadContour* joined = first->CreateJoinedCopy(second, words.HasFlag(QStringLiteral("reverse-first")),
                                                   words.HasFlag(QStringLiteral("in-order")), kind);
    // The first contour is the source, so the joined copy takes its attributes and its layer. Both
    // originals are left for the caller to deal with.
    return AddCopy(ctx, "join", joined, first, words, error);
}
const kfxDrawingStep s_join("join", "join U1 U2 KIND [reverse-first] [in-order] id=U", StepJoin);

// closed-copy U KIND id=U
bool StepClosedCopy(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    bool ok = p.size() >= 2;
    const int kind = ok ? p[1].toInt(&ok) : 0;
    if (!ok || !words.Has(QStringLiteral("id")))
        return Fail(error, QStringLiteral("usage: closed-copy U KIND id=U"));
    auto* source = FindAs<vcCadContour>(ctx, p[0], "a contour object", error);
    if (!source)
        return false;
    // The source object stays in the drawing next to its closed copy, which AddCopy places on the
    // same layer.
    return AddCopy(ctx, "closed-copy", source->CreateClosedCopy(kind), source, words, error);
}
const kfxDrawingStep s_closedCopy("closed-copy", "closed-copy U KIND id=U", StepClosedCopy);

// break U SPAN [delete]
bool StepBreak(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    bool ok = p.size() >= 2;
    const int span = ok ? p[1].toInt(&ok) : 0;
    if (!ok)
        return Fail(error, QStringLiteral("usage: break U SPAN [delete]"));
    auto* contour = FindAs<vcCadContour>(ctx, p[0], "a contour object", error);
    if (!contour)
        return false;
    // An object without geometry and an index without a span both end in null and share one
    // message.
    vdSpan* s = contour->GetContour() ? contour->GetContour()->GetSpan(span) : nullptr;
    if (!s)
        return Fail(error, QStringLiteral("%1 has no span %2").arg(p[0]).arg(span));
    // The layer manager is passed along with the span because the break can produce a second
    // object. "delete" is handed on as a flag.
    vcCadContour* piece = contour->BreakAtSpan(s, words.HasFlag(QStringLiteral("delete")), &ctx.Layers());
    // A null piece is a normal outcome and is written as "none"; otherwise the event gives the id
    // of the new piece.
    ctx.Event(QStringLiteral("break %1 %2").arg(p[0], piece ? kfxUuidText(piece->GetId()) : QStringLiteral("none")));
    return true;
}
const kfxDrawingStep s_break("break", "break U SPAN [delete]", StepBreak);

// brightness U B
bool StepBrightness(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    bool ok = p.size() >= 2;
    const int b = ok ? p[1].toInt(&ok) : 0;
    if (!ok)
        return Fail(error, QStringLiteral("usage: brightness U B"));
    auto* bitmap = FindAs<vcCadBitmap>(ctx, p[0], "a bitmap", error);
    if (!bitmap)
        return false;
    // The number is passed on as parsed, with no range check in this step. No event is written;
    // the effect shows in the bitmap's dumped fields.
    bitmap->SetBrightness(b);
    return true;
}
const kfxDrawingStep s_brightness("brightness", "brightness U B", StepBrightness);

// threshold U LEVEL GREY
bool StepThreshold(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    double v[2];
    if (p.size() < 3 || !Numbers(p, 1, 2, v))
        return Fail(error, QStringLiteral("usage: threshold U LEVEL GREY"));
    auto* bitmap = FindAs<vcCadBitmap>(ctx, p[0], "a bitmap", error);
    if (!bitmap)
        return false;
    // LEVEL is passed as a double, while GREY is cut to a whole number, so 127.8 becomes 127.
    bitmap->Threshold(v[0], int(v[1]));
    return true;
}
const kfxDrawingStep s_threshold("threshold", "threshold U LEVEL GREY", StepThreshold);

// reduce U N
bool StepReduce(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    bool ok = p.size() >= 2;
    const int n = ok ? p[1].toInt(&ok) : 0;
    if (!ok)
        return Fail(error, QStringLiteral("usage: reduce U N"));
    auto* bitmap = FindAs<vcCadBitmap>(ctx, p[0], "a bitmap", error);
    if (!bitmap)
        return false;
    ctx.Event(QStringLiteral("reduce %1 %2").arg(p[0]).arg(bitmap->ReduceColours(n)));
    // The event carries the value ReduceColours returns, not the N that was asked for.
    return true;
}
const kfxDrawingStep s_reduce("reduce", "reduce U N", StepReduce);

// height-model U RATIO OUT: the model's archive block (length word, then the block) written to OUT.
bool StepHeightModel(kfxDrawingContext& ctx, const kfxDrawingWords& words, QString* error)
{
    const QStringList p = words.Positional();
    double ratio = 0.0;
    // Numbers fills a single value here, so the address of ratio serves as an array of one.
    if (p.size() < 3 || !Numbers(p, 1, 1, &ratio))
        return Fail(error, QStringLiteral("usage: height-model U RATIO OUT"));
    auto* bitmap = FindAs<vcCadBitmap>(ctx, p[0], "a bitmap", error);
    if (!bitmap)
        return false;
    std::unique_ptr<cmMeshModel> model = bitmap->CreateHeightModel(ratio);
    // No model is reported as false and ends the step before OUT is opened, so no file is written
    // in that case.
    if (!model) {
        ctx.Event(QStringLiteral("height-model %1 false").arg(p[0]));
        return true;
    }
    fwDiskFile file;
    if (!file.Open(p[2].toStdString(), fwDiskFile::modeCreate))
        return Fail(error, QStringLiteral("\"%1\" cannot be written").arg(p[2]));
    // Writing and closing the archive both lie inside the try, so an error raised by either
    // becomes the message of the step.
    try {
        // The archive refers to file and is destroyed at the end of the try block, before
        // file.Close() below. Keep this nesting: the archive must not outlive the open file.
        fwArchive ar(&file, fwArchive::store);
        model->WriteToArchive(ar);
        ar.Close();
    } catch (const std::exception& e) {
        return Fail(error, QString::fromUtf8(e.what()));
    }
    file.Close();
    // Reported after the file has been closed, so the event with the cell counts stands for a
    // finished write.
    ctx.Event(QStringLiteral("height-model %1 %2 %3").arg(p[0]).arg(model->GetCellsX()).arg(model->GetCellsY()));
    return true;
}
const kfxDrawingStep s_heightModel("height-model", "height-model U RATIO OUT", StepHeightModel);

} // namespace
