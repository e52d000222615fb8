#pragma once
// A toolpath made of child toolpaths machined one after the other with one tool (the V-bit and prism carving
// calculators build their results this way). It has no move stream of its own: drawing, boxes, statistics,
// transforms, output and simulation go through the children, and the children can be reordered to shorten the
// rapid moves between them. Each child starts where the one before it ends (its start record and first rapid are
// rewritten with mcToolpath::SetStartPoint).
//
// Walks (OutputMoves, Simulate) go through the leaf toolpaths depth first with one walk context whose child
// position counts the leaves handed out, so a walk stopped by the caller's stop mode resumes where it stopped,
// also inside nested composites.

#include "machining/mcToolpath.h"

#include <memory>
#include <vector>

class mcCompositeToolpath : public mcToolpath
{
    FW_DECLARE_SERIAL(mcCompositeToolpath)

public:
    static constexpr int32_t kVersion = 1;

    // For reading: as the base, no children.
    mcCompositeToolpath();
    // As the base; no children.
    mcCompositeToolpath(const QString& name, mcTool* tool, const mcToolpathPosData& setup, fwObject* entityGroup);
    // The children are deleted from the last to the first.
    ~mcCompositeToolpath() override;

    // --- children ------------------------------------------------------------------------------------------
    // Appends and owns the child, which is first made to start where the last child ends; the statistics are
    // invalidated. False (nothing taken) for a null child or the composite itself.
    bool AddToolpath(mcToolpath* child);
    int GetCount() const { return int(m_children.size()); }
    mcToolpath* GetChild(int index) const;
    const std::vector<mcToolpath*>& GetChildren() const { return m_children; }

    // Orders the children to shorten the rapids between them (mcTPO_Optimiser with the strategy, from the
    // composite's home position) and chains them again. With recurse, child composites are ordered the same way
    // and, with orderSegments, the machining segments of every other child are reordered inside it. The start
    // point is not used. False when a segment could not be made (the order is kept) or a child composite failed.
    bool OptimiseOrder(int strategy, const mcMovePoint& start, bool recurse, bool orderSegments);
    // Child composites are replaced, in place, by their children (one level deep) and deleted.
    void Flatten();
    // The name the prism carving calculator uses for Flatten.
    void FlattenChildren() { Flatten(); }

    // --- overrides -----------------------------------------------------------------------------------------
    void Serialize(fwArchive& ar) override;
    void InvalidateBoundingBox() override;
    bool Draw(y3dGraphicsView* view) override;
    void ComputeBoundingBox() override;
    void Transform(const geMatrix3& matrix) override;
    // Every child, and the composite's own setup, take the new setup.
    void ChangeSafeZ(const mcToolpathPosData& setup, double depthShift) override;
    bool Simulate(cmMeshModel* model, y3dGraphicsView* view, mcToolpathOutput* output, mcToolpathOutputContext* context,
                  bool flag) override;
    void ComputeMoveStatistics(mcMoveStatistics& stats) const override;
    // True when there is no child.
    bool IsEmpty() const override;
    // Null: the moves are the children's.
    uint8_t* GetMoves() const override;
    mcMovePoint GetLastPoint() const override;
    mcMovePoint GetFirstPoint() const override;
    bool OutputMoves(mcToolpathOutput* output, bool firstToolpath, mcToolpathOutputContext* context) override;
    geBox2 GetXYExtents() const override;
    void Scale(double factor) override;
    void ClampMinZ(double z) override;

    void Dump(QJsonObject& out) const override;

private:
    // The home position of the composite's setup.
    mcMovePoint HomePosition() const;
    // Every child starts at the previous child's last point, the first at the home position.
    void ChainChildren();
    // The child starts at the point; a child composite's own children are chained from there.
    static void StartChildAt(mcToolpath* child, const mcMovePoint& point);
    // The toolpaths with streams of their own, depth first.
    void CollectLeaves(std::vector<mcToolpath*>& leaves) const;
    // The context of a walk that begins at this composite (header from the composite, child position at the first
    // child); null when the composite has no tool to fill the header from.
    std::unique_ptr<mcToolpathOutputContext> MakeWalkContext(mcToolpathOutput* output);
    bool DrawChildMarkers(mcToolpathDrawSink* sink);

    std::vector<mcToolpath*> m_children; // owned, in machining order
    bool m_invalidating = false;
};
