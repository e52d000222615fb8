#pragma once
// The handles of a contour object and the node and span operations of node editing.
//
// The list holds the object's own contour and a working copy of it. For span i it makes a node handle at the
// span's start (type 0 for the first span, 1 otherwise), then a handle at an arc's middle (3) or at a Bezier's
// two control points (4, 5); an open contour ends with a node handle at its end (2). Handles are moved
// freely; the working copy shows the edited outline while a drag runs, and the handles are written into the
// object's contour when the edit is committed. Every operation that changes the contour's structure leaves
// the handles stale: the node-editing tool builds them again afterwards.

#include "drawing/vcHandle.h"
#include "geometry/vdPtrList.h"

class vcCadContour;
class vcCadLayerManager;
class vdContour;
class vdSpan;
struct vcContextMenu;

namespace vcNodeType {
constexpr int kStart = 0;    // the first node of the contour
constexpr int kNode = 1;     // any other node at the start of a span
constexpr int kEnd = 2;      // the last node of an open contour
constexpr int kArcMid = 3;   // the middle of an arc span
constexpr int kControl1 = 4; // a Bezier's first control point, next to the span's start
constexpr int kControl2 = 5; // a Bezier's second control point, next to the span's end
} // namespace vcNodeType

// Undo texts and menu commands of node editing.
namespace vcNodeEdit {
constexpr int kUndoSmooth = 290;        // "Suavizar Ponto"
constexpr int kUndoDeletePoint = 291;   // "Apagar Ponto"
constexpr int kUndoCut = 292;           // "Cortar Vector"
constexpr int kUndoCreate = 293;        // "Criar Vector(es)"
constexpr int kUndoInsertPoint = 294;   // "Inserir Ponto"
constexpr int kUndoRemoveSpan = 295;    // "Remover Selecção"
constexpr int kUndoToBezier = 296;      // "Converter selecção numa Curva Bezier"
constexpr int kUndoToLine = 297;        // "Converter selecção numa Linha Recta"
constexpr int kUndoToArc = 298;         // "Converter selecção num Arco"
constexpr int kUndoNodeEdit = 299;      // "Edição de Nós"
constexpr int kUndoMoveNode = 300;      // "Mover Nó"
constexpr int kUndoStartPoint = 358;    // "Tornar Ponto Inicial"
constexpr int kUndoAlignY = 423;        // "Alinhar Nós em Y"
constexpr int kUndoAlignX = 424;        // "Alinhar Nós em X"
constexpr int kUndoNodePosition = 499;  // "Editar a Posição do Nó"

constexpr int kNodeMenu = 317;
constexpr int kSpanMenu = 142;
constexpr int kCmdDeletePoint = 33051;
constexpr int kCmdSmoothPoint = 33052;
constexpr int kCmdCutAtNode = 33053;
constexpr int kCmdStartPoint = 33070;
constexpr int kCmdCloseLine = 33096;
constexpr int kCmdCloseCurve = 33095;
constexpr int kCmdCloseMoveEnds = 33097;
constexpr int kCmdLeaveNodeEditing = 33098;
constexpr int kCmdToggleNodeEditing = 33076;
constexpr int kCmdNodeProperties = 33140;
constexpr int kCmdToLine = 32811;
constexpr int kCmdToArc = 32812;
constexpr int kCmdToBezier = 32813;
constexpr int kCmdInsertPoint = 32990;
constexpr int kCmdCutSpan = 33072;
constexpr int kCmdDeleteSpan = 33073;

// Two handle positions are one node for the operations on several selected nodes.
constexpr double kSameNode = 0.00001;
// A moved handle writes itself back only when it left its start by this much.
constexpr double kWriteBack = 1e-8;
// Squared length of the sum of two unit tangents above which a node between Beziers is smooth (about 1.15
// degrees between them).
constexpr double kSmoothSumSq = 3.99960001;
// A node found again after its spans were rebuilt.
constexpr double kFindAgain = 0.0001;
} // namespace vcNodeEdit

class vcContourHandleList;

class vcContourHandle : public vcHandle
{
    FW_DECLARE_DYNAMIC(vcContourHandle)
public:
    vcContourHandle(const gePoint2& position, int spanIndex, int type, POSITION spanInContour, POSITION spanInCopy);
    ~vcContourHandle() override;

    // Nodes: filled 0xDC0000 when smooth, else black; control points and XOR pictures as the base.
    void Draw(vcCadView* view, bool xorMode) override;
    // A Bezier control point moved alone with the smooth flag keeps its node smooth: the opposite control
    // point swings onto the line through the node, keeping its distance.
    void MoveBy(double dx, double dy, bool several, vcHandleList* list) override;
    void SetSelected(bool on, vcHandleList* list, bool withNeighbours) override;
    bool IsArcMidPoint() const override { return m_type == vcNodeType::kArcMid; }
    // Menu 317 on a node of a contour list; true when the contour changed.
    bool ShowContextMenu(vcHandleEditHost* host, vcHandleList* list, vcCadView* view, unsigned flags,
                         const QPoint& pixel, const gePoint2& world) override;
    // Keys C, D, P, S and X on a node; true when the key acted.
    bool OnKey(vcHandleEditHost* host, vcHandleList* list, vcCadView* view, unsigned key, unsigned flags) override;

    // The node menu with its greying and check mark.
    vcContextMenu BuildContextMenu(vcHandleEditHost* host, vcContourHandleList* list);
    // Runs a command of the node menu; true when the contour changed.
    bool RunMenuCommand(int command, vcHandleEditHost* host, vcContourHandleList* list, vcCadView* view,
                        unsigned flags);
    // Smooth on or off. Turning it on may rebuild the list's handles (this handle is then gone): the caller
    // must not touch the handle afterwards.
    static void ToggleSmooth(vcContourHandle* node, vcHandleEditHost* host, vcContourHandleList* list,
                             vcCadView* view, bool ctrl);
    // The node position dialog; true when it was confirmed with a change and the node moved.
    bool ShowProperties(vcHandleEditHost* host, vcContourHandleList* list);

    int GetType() const { return m_type; }
    bool IsNode() const { return m_type >= vcNodeType::kStart && m_type <= vcNodeType::kEnd; }
    bool IsSmooth() const { return m_smooth; }
    void SetSmooth(bool on) { m_smooth = on; }
    POSITION GetSpanPosition() const { return m_spanInContour; }
    POSITION GetCopyPosition() const { return m_spanInCopy; }

private:
    int m_type;
    bool m_smooth = false;
    POSITION m_spanInContour;
    POSITION m_spanInCopy;
};

class vcContourHandleList : public vcHandleList
{
    FW_DECLARE_DYNAMIC(vcContourHandleList)
public:
    // Builds the handles of the object's contour (see Rebuild).
    vcContourHandleList(vcCadContour* object, vdContour* contour);
    ~vcContourHandleList() override;

    bool IsIncomplete() const override { return m_copy == nullptr; }
    void Draw(vcCadView* view, bool xorMode) override;
    // Also finds the smooth nodes again when several handles are selected.
    void StoreStart() override;
    void Clear() override;
    bool ShowSpanMenu(vcHandleEditHost* host, vcCadView* view, const vCursorHitQuery& hit,
                      const QPoint& pixel) override;
    bool OnSpanKey(vcHandleEditHost* host, vcCadView* view, const vCursorHitQuery& hit, unsigned key,
                   unsigned flags) override;
    // Straightens and removes across the selected nodes (see the source); true when the contour changed.
    bool MergeSelected() override;
    // Smooths the selected nodes, or takes the smooth flag off those that have it; true when any changed.
    bool SmoothSelected() override;
    // A node selected with its neighbours takes the control points that touch it.
    virtual void OnHandleSelected(vcContourHandle* handle, bool selected, bool withNeighbours);

    // The working copy and the handles made again from the contour; false (and no handles) without a copy.
    bool Rebuild();
    // Writes every handle that left its start into its span, of the working copy or of the contour; false for
    // a handle of an unknown type, or when there is nothing to write into.
    bool ApplyHandles(bool toWorkingCopy);
    bool IsClosed() const;
    // The handles before and after, round the ends of a closed contour; null past the ends of an open one.
    vcContourHandle* PrevHandle(const vcHandle* handle) const;
    vcContourHandle* NextHandle(const vcHandle* handle) const;
    // The spans before and after a node, of the working copy or of the contour; true when both exist.
    bool GetAdjacentSpans(const vcContourHandle* node, vdSpan** prev, vdSpan** next, bool inWorkingCopy) const;
    bool IsSmoothNode(const vcContourHandle* node) const;
    void DetectSmoothNodes();
    // Sets the control points beside the node on one line through it; the node (or, after lines were turned
    // into Beziers and the handles rebuilt, the node found again), null when it cannot be smoothed.
    vcContourHandle* SmoothNode(vcContourHandle* node, bool bothCurves, vcHandleEditHost* host, bool nested);
    // Whether the node operations can act on the node now.
    bool CanDeleteNode(const vcContourHandle* node) const;
    bool CanCutAtNode(const vcContourHandle* node) const;
    bool CanSetStartPoint(const vcContourHandle* node) const;
    bool DeleteNode(vcContourHandle* node);
    // Splits an open contour at the node (the new object, on the layers) or opens a closed one there (null);
    // *cut tells whether anything happened.
    vcCadContour* CutAtNode(vcContourHandle* node, vcCadLayerManager* layers, bool* cut);
    bool SetStartPoint(vcContourHandle* node);
    // A node at the hit's parameter of the hit span; *newSpan receives the span that starts at it.
    bool InsertNodeAt(vcHandleEditHost* host, const vCursorHitQuery& hit, bool makeStart, vdSpan** newSpan);
    bool ConvertSpanToLine(vcHandleEditHost* host, const vCursorHitQuery& hit);
    bool ConvertSpanToArc(vcHandleEditHost* host, const vCursorHitQuery& hit);
    bool ConvertSpanToBezier(vcHandleEditHost* host, const vCursorHitQuery& hit);

    // The span menu with its greying, and its commands; true when the contour changed.
    vcContextMenu BuildSpanMenu(vcHandleEditHost* host, const vCursorHitQuery& hit);
    bool RunSpanCommand(int command, vcHandleEditHost* host, const vCursorHitQuery& hit);

    vcCadContour* GetContourObject() const;
    vdContour* GetContour() const { return m_contour; }
    vdContour* GetWorkingCopy() const { return m_copy; }
    vcContourHandle* GetContourHandle(int index) const;

private:
    // The span of the hit when it lies on this list's object, else null.
    vdSpan* HitSpan(const vCursorHitQuery& hit) const;
    // The span of the hit cut at a new node: a closed contour opens there, an open one is split into a new
    // object (recorded). The caller records the modification first.
    bool CutSpan(vcHandleEditHost* host, const vCursorHitQuery& hit);
    // The span removed, possibly splitting the contour into a new object (recorded).
    bool DeleteSpan(vcHandleEditHost* host, const vCursorHitQuery& hit);
    void MarkChanged();
    void DeleteCopy();

    vdContour* m_contour = nullptr; // the object's own
    vdContour* m_copy = nullptr;    // owned
    std::vector<gePoint2> m_lineEnds; // the control point lines of a Draw
};
