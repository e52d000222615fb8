/*
 * Builds, stores, draws, hit-tests and splits text laid out as lines along a base curve, and finds
 * merge fields in it. The curve has to exist before the first line, because that line is refused
 * without a contour to lie on. Drawing, hit tests and contour export go through m_lines and leave
 * the geometry to the line, while transforms gather in one matrix kept beside its inverse. The
 * block owns its lines, curve and arc data. Copies of a block or line pass through Serialize, so a
 * field left out there is lost in clones too.
 */
#include "drawing/txtBlock.h"

#include "drawing/txtArcText.h"
#include "drawing/txtAutoLayoutData.h"
#include "drawing/txtBaseCurve.h"
#include "drawing/txtChar.h"
#include "drawing/txtCurveWalker.h"
#include "drawing/txtCursorHitInfo.h"
#include "drawing/txtFont.h"
#include "drawing/txtLine.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/txtWord.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcCadView.h"
#include "drawing/vcReadOwned.h"
#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(txtBlock, vcCadObject, 1)

namespace {

constexpr size_t kCopyBuffer = 4096;

// A copy made by writing the object into a memory file and reading it back; null when anything fails.
template <class T> std::unique_ptr<T> CopyThroughMemory(const T* object, const char* context)
{
    try {
        fwMemFile file;
        {
            fwArchive ar(&file, fwArchive::store, kCopyBuffer);
            ar.WriteObject(object);
            // The writing archive is closed and gone before the file is rewound, so the reader
            // finds the complete data.
            ar.Close();
        }
        file.SeekToBegin();
        fwArchive ar(&file, fwArchive::load, kCopyBuffer);
        return std::unique_ptr<T>(vcReadOwnedObject<T>(ar, context));
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

txtBlock::txtBlock()
{
    Reset();
}

txtBlock::txtBlock(const QString& text, txtFont* font, double x, double y, const geVector2& direction, bool vertical)
{
    Reset();
    m_vertical = vertical;
    const gePoint2 start(x, y);
    // The direction is not normalised, so it should be a unit vector for the curve to be
    // kBaseLength long: (1, 0) from (10, 20) ends at (3010, 20).
    m_baseCurve = new txtBaseCurve(start, start + kBaseLength * direction);
    // Without a font the block is left with neither curve nor lines.
    if (m_baseCurve->GetSegmentCount() < 1 || !font) {
        delete m_baseCurve;
        m_baseCurve = nullptr;
        return;
    }
    if (text.isEmpty()) {
        AddLine(font);
        return;
    }
    // AddTextLine returns the start of the next line: for "AB", a line feed and "CD" it gives 3
    // and then -1, which ends the loop with two lines.
    for (int next = 0; next >= 0;)
        next = AddTextLine(text, next, font);
}

// The layout settings are copied, but not the curve source, the contour-following flag or the
// curve alignment, so the new block stands on its own copy of the curve. If the line cannot be
// copied, the block keeps the settings and has no lines.
txtBlock::txtBlock(const txtBlock* source, const txtLine* line)
{
    Reset();
    if (!source || !line)
        return;
    txtLine* copy = CopyThroughMemory(line, "txtBlock::txtBlock").release();
    if (source->m_baseCurve && source->m_baseCurve->GetContour())
        m_baseCurve = new txtBaseCurve(source->m_baseCurve->GetContour());
    m_hasTransform = source->m_hasTransform;
    m_transform = source->m_transform;
    m_inverse = source->m_inverse;
    m_justification = source->m_justification;
    m_rotateCharacters = source->m_rotateCharacters;
    m_vertical = source->m_vertical;
    if (source->m_arcText)
        m_arcText = new txtArcText(this, *source->m_arcText);
    if (!copy)
        return;
    copy->SetBlock(this);
    m_lines.push_back(copy);

    // LoadFromObject needs a non-const object because it adds missing keys, so splitting can write
    // parameters into the source block.
    txtBlock* src = const_cast<txtBlock*>(source);
    if (txtAutoLayoutData::Exists(src)) {
        txtAutoLayoutData data;
        QString text;
        data.LoadFromObject(src, &text);
        // The single line is placed at a point; fitting it would stretch it over the box meant for
        // the whole text.
        data.m_autoLayout = false;
        // Where the line lay in the source block: the split line stays there.
        data.m_anchor = line->GetJustifiedStartPoint(m_justification);
        data.m_height = copy->GetHeight();
        data.SaveToObject(this, copy->GetText());
        // The line is now the first one, and GetLineOffset leaves out the first line's spacing
        // here. The distance is therefore moved into the curve and the spacing cleared: with a
        // curve starting at (0, 0) and a line starting at (0, -15), the curve moves by (0, -15).
        if (copy->GetSpacing() > 0.0 && m_baseCurve && !m_baseCurve->GetPoints().empty()) {
            const gePoint2 start = line->GetStartPoint();
            const gePoint2 first = m_baseCurve->GetPoints().front();
            MoveBaseCurve(start.x - first.x, start.y - first.y);
            copy->SetSpacing(0.0);
        }
    }
    m_boundingBox.SetInvalid();
}

txtBlock::~txtBlock()
{
    DeleteLines();
    delete m_baseCurve;
    delete m_arcText;
}

void txtBlock::DeleteLines()
{
    for (txtLine* line : m_lines)
        delete line;
    m_lines.clear();
}

// Leaves the lines alone; a caller that wants them gone calls DeleteLines as well. The owned
// pointers must be null or valid on entry, since they are deleted here, and the constructors rely
// on the member initialisers for that.
void txtBlock::Reset()
{
    m_curveSourceId = UUID{};
    m_curveSourceModCount = -1;
    delete m_baseCurve;
    m_baseCurve = nullptr;
    m_hasTransform = false;
    m_transform = IdentityMatrix2D();
    m_inverse = IdentityMatrix2D();
    m_justification = 0;
    m_rotateCharacters = 1;
    delete m_arcText;
    m_arcText = nullptr;
    m_vertical = false;
    m_followsContour = false;
    m_curveAlignment = 0;
}

// --- building ----------------------------------------------------------------------------------------------

txtLine* txtBlock::AddLine(txtFont* font)
{
    if (!font)
        return nullptr;
    // The first line lies on the curve itself with spacing 0 and needs a usable curve. Later lines
    // are set 1.5 font heights from the one before, so a height of 10 gives 15.
    if (m_lines.empty())
        return AddEmptyLine(font) ? m_lines.front() : nullptr;
    auto* line = new txtLine(this, 1.5 * font->GetHeight(), font->GetDescription());
    m_lines.push_back(line);
    return line;
}

bool txtBlock::AddEmptyLine(txtFont* font)
{
    if (!font || !m_baseCurve)
        return false;
    // The clone only tests whether the curve has a contour that can be copied; it is dropped on
    // return.
    std::unique_ptr<txtBaseCurve> copy(m_baseCurve->Clone());
    if (!copy || !copy->GetContour())
        return false;
    m_lines.push_back(new txtLine(this, 0.0, font->GetDescription()));
    return true;
}

// The line joins the block before its characters are made. When a character fails, the line
// therefore stays with what it has so far, untrimmed, and the rest of the text is not built.
int txtBlock::AddTextLine(const QString& text, int start, txtFont* font)
{
    const int n = int(text.size());
    if (start < 0 || start >= n)
        return -1;
    txtLine* line = AddLine(font);
    if (!line)
        return -1;
    txtChar* previous = nullptr;
    int i = start;
    for (; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == 10 || unit == 13)
            break;
        // A half of a surrogate pair is no character of its own: the building ends there.
        if (QChar::isSurrogate(unit))
            return -1;
        txtChar* c = font->GetChar(int(unit), previous);
        if (!c)
            return -1;
        // The character has not been handed to the line yet, so it must be deleted here.
        if (!c->GetOutline()) {
            delete c;
            return -1;
        }
        if (!line->AddChar(c))
            return -1;
        previous = c;
    }
    line->TrimSpaceWords(true, true);
    if (i >= n)
        return -1;
    // A carriage return followed by a line feed counts as one break. In "A", CR, LF, "B" the break
    // is at 1 and the next line starts at 3.
    if (text[i].unicode() == 13 && i + 1 < n && text[i + 1].unicode() == 10)
        i += 2;
    else
        i += 1;
    // A break at the very end starts no further line, but two breaks in a row give an empty line
    // between them, because the next call stops at its first character.
    return i >= n ? -1 : i;
}

// --- queries -------------------------------------------------------------------------------------------------

txtLine* txtBlock::GetLine(int index) const
{
    if (index < 0 || index >= int(m_lines.size()))
        return nullptr;
    return m_lines[size_t(index)];
}

int txtBlock::IndexOf(const txtLine* line) const
{
    const auto it = std::find(m_lines.begin(), m_lines.end(), line);
    return it == m_lines.end() ? -1 : int(it - m_lines.begin());
}

bool txtBlock::CreateArcText()
{
    if (m_arcText)
        return true;
    auto* arc = new txtArcText(this);
    // An unusable arc is thrown away, so m_arcText is either null or was usable when created.
    if (arc->IsUnusable()) {
        delete arc;
        return false;
    }
    m_arcText = arc;
    return true;
}

// Adds up the spacings from the second line to the given one: spacings 0, 15, 15 put the third
// line at 30. A line that is not in the block gets the sum for all lines.
double txtBlock::GetLineOffset(const txtLine* line) const
{
    if (m_lines.empty())
        return 0.0;
    double offset = 0.0;
    if (line != m_lines.front()) {
        for (size_t i = 1; i < m_lines.size(); ++i) {
            offset += m_lines[i]->GetSpacing();
            if (m_lines[i] == line)
                break;
        }
    }
    // Only text that follows a contour counts the first line's spacing, which then acts as its
    // distance from the curve. The arc's base offset is used only when the contour does not apply.
    if (m_followsContour)
        offset += m_lines.front()->GetSpacing();
    else if (m_arcText)
        offset += m_arcText->GetBaseOffset();
    // Vertical text advances its lines to the opposite side, hence the sign.
    return m_vertical ? -offset : offset;
}

double txtBlock::GetMaxLineLength() const
{
    double length = 0.0;
    for (const txtLine* line : m_lines)
        length = std::max(length, line->GetLength());
    return length;
}

bool txtBlock::AllLinesBlank() const
{
    // A block without lines counts as blank, because all_of is true for an empty range.
    return std::all_of(m_lines.begin(), m_lines.end(), [](const txtLine* l) { return l->IsBlank(); });
}

// --- drawing-object operations -------------------------------------------------------------------------------

void txtBlock::Serialize(fwArchive& ar)
{
    // The base class data comes first, and the reading half below must take the fields in exactly
    // the order they are written. New fields go at the end, behind a higher kVersion and a version
    // test.
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion << int32_t(m_lines.size());
        for (const txtLine* line : m_lines)
            ar.WriteObject(line);
        ar << m_curveSourceId << m_curveSourceModCount;
        ar.WriteObject(m_baseCurve);
        ar << m_justification << m_rotateCharacters << m_hasTransform;
        SerializeMatrix3(m_transform, ar);
        SerializeMatrix3(m_inverse, ar);
        ar.WriteObject(m_arcText);
        ar << m_vertical << m_followsContour << m_curveAlignment;
        return;
    }
    int32_t version = 0, count = 0;
    ar >> version;
    // The unsigned comparison also rejects negative versions, since -1 becomes 4294967295.
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("txtBlock::Serialize - wrong version");
    ar >> count;
    if (count < 0)
        throw fwTextException("txtBlock::Serialize - bad line count");
    DeleteLines();
    // Besides freeing the old curve and arc, this sets the defaults that older versions rely on
    // for fields they do not contain.
    Reset();
    for (int32_t i = 0; i < count; ++i) {
        txtLine* line = vcReadOwnedObject<txtLine>(ar, "txtBlock::Serialize");
        if (!line)
            continue;
        // The line needs its pointer to the owning block set again after loading.
        line->SetBlock(this);
        m_lines.push_back(line);
    }
    ar >> m_curveSourceId >> m_curveSourceModCount;
    m_baseCurve = vcReadOwnedObject<txtBaseCurve>(ar, "txtBlock::Serialize");
    ar >> m_justification >> m_rotateCharacters >> m_hasTransform;
    SerializeMatrix3(m_transform, ar);
    SerializeMatrix3(m_inverse, ar);
    m_arcText = vcReadOwnedObject<txtArcText>(ar, "txtBlock::Serialize");
    if (m_arcText)
        m_arcText->SetBlock(this);
    // Data of version 1 ends before this flag, so the block stays horizontal; the two fields below
    // likewise keep their Reset values for versions that lack them.
    if (version >= 2)
        ar >> m_vertical;
    if (version >= 3)
        ar >> m_followsContour;
    if (version >= 4)
        ar >> m_curveAlignment;
    InvalidateBounds();
}

vcCadObject* txtBlock::Clone() const
{
    std::unique_ptr<txtBlock> copy = CopyThroughMemory(this, "txtBlock::Clone");
    if (!copy)
        return nullptr;
    // The copy gets an id of its own, so that the two blocks can be told apart.
    copy->CreateNewId();
    return copy.release();
}

void txtBlock::Transform(const geMatrix3& m)
{
    m_hasTransform = true;
    // The new matrix is applied after the earlier ones, so the order of the factors matters. Lines
    // and base curve keep their untransformed geometry, and the inverse must be renewed with each
    // change.
    m_transform = m * m_transform;
    m_transform.Invert(m_inverse);
    IncrementModificationCount();
    InvalidateBounds();
}

double txtBlock::ViewTolerance(const vcCadView* view, bool forTransform) const
{
    double tolerance = 0.01;
    // A sixth of the pick radius, turned from pixels into drawing units: radius 6 at scale 2 gives
    // 0.5. Without a usable view the tolerance is 0.01.
    if (view && view->GetScale() > 0.0 && view->GetPickRadius() > 0)
        tolerance = view->GetPickRadius() / 6.0 / view->GetScale();
    if (forTransform && m_hasTransform) {
        // The distance between two transformed points estimates the enlargement, and an enlarged
        // text needs a finer tolerance. They lie about 1.099 apart, so a fourfold scale gives k of
        // about 4.397 and turns 0.5 into about 0.114. A transform that collapses them leaves the
        // tolerance as it is.
        const gePoint2 a = m_transform * gePoint2(0.7777, 0.777);
        const gePoint2 b = m_transform * gePoint2(0.0, 0.0);
        const double k = std::hypot(a.x - b.x, a.y - b.y);
        if (k > 0.0)
            tolerance /= k;
    }
    return tolerance;
}

void txtBlock::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (!view)
        return;
    view->SetPen(colour, false, false);
    // The drag matrix is applied after the block's own transform, so the image starts from where
    // the text is shown.
    const geMatrix3 outer = m_hasTransform ? m * m_transform : m;
    const double tolerance = ViewTolerance(view, true);
    for (const txtLine* line : m_lines)
        line->Draw(view, tolerance, &outer, true);
}

void txtBlock::Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent)
{
    if (!view)
        return;
    // Inside a parent the pen is left as it stands, so the text takes the pen already set.
    if (!parent) {
        SelectPen(view, layer);
        view->SetPen(view->GetPenColour(), false, false);
    }
    const double tolerance = ViewTolerance(view, true);
    for (const txtLine* line : m_lines)
        line->Draw(view, tolerance, nullptr, false);
}

bool txtBlock::HitTest(vCursorHitQuery* query)
{
    if (!query)
        return false;
    for (const txtLine* line : m_lines) {
        if (line->HitTest(query)) {
            // The first line that is hit decides; the block reports itself as the object found.
            query->result->m_object = this;
            return true;
        }
    }
    return false;
}

bool txtBlock::HitTestBox(const geBox2& box, bool touching, vcCadView* view)
{
    const double tolerance = ViewTolerance(view, false);
    bool any = false;
    for (const txtLine* line : m_lines) {
        const bool inside = line->HitTestBox(box, touching, tolerance);
        // Touching needs just one line to answer yes. Otherwise a single line with words outside
        // the box rules the block out, while a line without words cannot, and at least one line
        // must be inside.
        if (touching) {
            if (inside)
                return true;
            continue;
        }
        if (line->GetWordCount() > 0 && !inside)
            return false;
        any = any || inside;
    }
    return !touching && any;
}

namespace {

// Copies of a character's contours placed by m, each handed to add; false when a copy cannot be made.
template <class Add> bool CopyPlaced(const txtChar* c, const geMatrix3& m, Add add)
{
    const vdContourGroup* outline = c->GetOutline();
    // A character without an outline adds nothing but still counts as success, so that the walk
    // goes on.
    if (!outline)
        return true;
    for (POSITION pos = outline->GetHeadPosition(); pos;) {
        std::unique_ptr<vdContour> copy(vdContourGroup::GetNext(pos)->Clone());
        if (!copy)
            return false;
        copy->Transform(m);
        // The contour belongs to add from here on, which must delete it when it cannot store it.
        if (!add(copy.release()))
            return false;
    }
    return true;
}

} // namespace

bool txtBlock::AddContourCopy(vdContourGroup* group, double, bool* flag)
{
    if (!group)
        return false;
    auto add = [group](vdContour* c) {
        if (group->AddTail(c))
            return true;
        delete c;
        return false;
    };
    try {
        // All characters go into the one group, unlike AddCharacterContours, which makes a group
        // per character. Contours added before a failure stay in the group.
        for (const txtLine* line : m_lines) {
            const bool done = line->Walk(
                [&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) { return CopyPlaced(c, m, add); });
            if (!done)
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The flag is only ever cleared here, never set, so the caller gives it its starting value.
    if (flag && !GetStateFlag20())
        *flag = false;
    return true;
}

bool txtBlock::AddCharacterContours(vdContourGroupList* groups) const
{
    if (!groups)
        return false;
    try {
        for (const txtLine* line : m_lines) {
            const bool done = line->Walk([&](txtWord*, txtChar* c, const geMatrix3& m, const gePoint2&) {
                // Characters with nothing to draw get no group, so the list can be shorter than
                // the text.
                if (!c->GetOutline() || c->GetOutline()->IsEmpty())
                    return true;
                auto group = std::make_unique<vdContourGroup>(true);
                auto add = [&group](vdContour* copy) {
                    if (group->AddTail(copy))
                        return true;
                    delete copy;
                    return false;
                };
                if (!CopyPlaced(c, m, add))
                    return false;
                // The group is handed over only once its contours are complete; on an earlier
                // failure the unique_ptr frees it.
                groups->AddTail(group.release());
                return true;
            });
            if (!done)
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void txtBlock::CalculateBoundingBox()
{
    m_boundingBox.SetInvalid();
    for (const txtLine* line : m_lines)
        m_boundingBox.Merge(line->GetBoundingBox());
    // The arc handles count only while the block is selected, so the box depends on the selection
    // as well as on the text.
    if (IsSelected() && m_arcText)
        m_boundingBox.Merge(m_arcText->GetHandleBox());
}

vcCadObjectList* txtBlock::SplitIntoLines() const
{
    if (m_lines.empty())
        return nullptr;
    auto list = std::make_unique<vcCadObjectList>(true);
    for (const txtLine* line : m_lines) {
        // Empty lines are left out: three lines with an empty one in the middle give two blocks.
        if (line->GetWordCount() == 0)
            continue;
        auto* block = new txtBlock(this, line);
        if (!list->AddTail(block))
            delete block;
    }
    if (list->IsEmpty())
        return nullptr;
    return list.release();
}

void txtBlock::MoveBaseCurve(double dx, double dy)
{
    if (m_baseCurve)
        m_baseCurve->Transform(TranslationMatrix2D(geVector2(dx, dy)));
}

// --- merge fields --------------------------------------------------------------------------------------------

bool txtBlock::ParseVariableAt(const txtPosition& p, txtPosition* start, txtPosition* end, QString* name) const
{
    // A field is a name between double exclamation marks (code 33), all on one line. For
    // "!!Date!!" the start is the first mark, the end is the last one and the name is "Date".
    const txtChar* c = p.GetChar(this);
    if (!c || c->GetCode() != 33)
        return false;
    txtPosition q = p;
    if (!q.Next(this) || !q.IsSameLine(p) || q.GetChar(this)->GetCode() != 33)
        return false;
    QString collected;
    for (;;) {
        if (!q.Next(this) || !q.IsSameLine(p))
            return false;
        const int code = q.GetChar(this)->GetCode();
        // The first mark after the opening pair ends the name and must be followed by a second
        // one, so a name cannot contain an exclamation mark: "!!a!b!!" is refused here.
        if (code == 33)
            break;
        collected.append(QChar(char16_t(code)));
    }
    if (!q.Next(this) || !q.IsSameLine(p) || q.GetChar(this)->GetCode() != 33)
        return false;
    // Blanks around the name are dropped, and a name of blanks alone is no field. The outputs are
    // written only after all the tests, so a failed call leaves them untouched.
    collected = collected.trimmed();
    if (collected.isEmpty())
        return false;
    if (start)
        *start = p;
    if (end)
        *end = q;
    if (name)
        *name = collected;
    return true;
}

// Tries each position from p onwards. When a field is found, p moves to its last mark so that the
// next call goes on from there; otherwise p is unchanged. The caller owns the returned variable.
txtVariable* txtBlock::FindNextVariable(txtPosition* p) const
{
    if (!p || !p->IsValid())
        return nullptr;
    txtPosition q = *p;
    do {
        txtPosition start, end;
        QString name;
        if (ParseVariableAt(q, &start, &end, &name)) {
            *p = end;
            return new txtVariable(name, GetId(), start, end, txtVariable::kText);
        }
    } while (q.Next(this));
    return nullptr;
}

bool txtBlock::CollectVariables(txtVariableList* list) const
{
    if (!list)
        return false;
    txtPosition p;
    if (!p.SetToFirst(this))
        return false;
    // The loop ends because each find moves p at least four characters on, from the first to the
    // last mark of a field as short as "!!x!!". Text without fields still returns true.
    while (txtVariable* variable = FindNextVariable(&p)) {
        if (!list->Add(variable)) {
            // A variable the list refuses still belongs to this method; those added earlier stay
            // in the list.
            delete variable;
            return false;
        }
    }
    return true;
}
