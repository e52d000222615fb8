#pragma once
// A component node: the base of the groups, instances and model nodes of the component tree (cmModelTree). A node
// is placed in its parent group by `transform`; its heights are folded into what lies below it by its combine
// mode, with its height scale and offset, its tilt and fade, and its colour rules. The base node itself holds no
// heights (GetLocalHeight answers the running height unchanged).
//
// Threads: the user-interface thread edits nodes; during a combination (cmModelTree::CombineIntoModel) several
// threads read the tree at once and nothing may change it.

#include "platform/fw/fwObject.h"
#include "view3d/cmObjectNodeProperties.h"

#include <QImage>

#include <memory>

class cmModelTree;
class geBox2;
class geMatrix3;

class cmObjectNode : public fwObject, public cmObjectNodeProperties
{
    FW_DECLARE_SERIAL(cmObjectNode)
public:
    // How far the walks up the parent chain go before the tree counts as broken.
    static constexpr int kMaxTreeDepth = 100;
    static constexpr int kArchiveVersion = 9;

    // A new node with a fresh UUID, named after its UUID text when `name` is empty.
    cmObjectNode();
    cmObjectNode(int combineMode, const QString& name);
    cmObjectNode(const cmObjectNode&) = delete;
    cmObjectNode& operator=(const cmObjectNode&) = delete;

    // --- the overridable operations, in their order ---
    ~cmObjectNode() override;
    void Serialize(fwArchive& ar) override;
    // The height at p in the parent's coordinates folded onto the running height z (cmObjectNodeHeights.cpp).
    virtual float GetHeight(const gePoint2& p, float z, COLORREF* colour, bool includeHidden, bool selectedOnly) const;
    // Invalidates `box` and recomputes it (ComputeBoundingBox).
    virtual void UpdateBoundingBox();
    // Places the node (own coordinates to the parent's); keeps scaleFactor and the tilt and fade planes in step;
    // with `updateTree` the whole tree's boxes are recomputed.
    virtual void SetTransform(const geMatrix3& m, bool updateTree);
    virtual void SetParent(cmGroupNode* parent);
    virtual bool ReferencesNode(const UUID& id) const;
    // A new copy of the node; null for the node classes that are not copied (the base, model nodes).
    virtual std::unique_ptr<cmObjectNode> Clone() const;
    virtual void CopyFrom(const cmObjectNode* src);
    // Bytes for the undo budget.
    virtual int GetMemorySize() const;
    // 0 and 1 always; 2 only with a texture; 3 only for groups. A refused 2 or 3 sets 0; other values change
    // nothing. True when the mode asked for was set.
    virtual bool SetColourMode(int mode);
    virtual bool HasModel() const;
    virtual bool IsTextureActive() const;
    virtual bool HasTexture() const;
    virtual bool SetTexture(const QString& path, const QString& name);
    virtual void RemoveTexture();
    virtual void GetTexturePath(QString& path) const;
    virtual void GetTextureName(QString& name) const;
    // Recomputes `localBox` and `box` and gives `box`.
    virtual void ComputeBoundingBox(geBox2& out);
    virtual void ResolveInstances();
    virtual void ReleaseInstances();
    // The height at a point of the node's own coordinates; the base answers z.
    virtual float GetLocalHeight(const gePoint2& local, float z, COLORREF* colour, bool includeHidden,
                                 bool selectedOnly) const;

    // --- tilt and fade: points in the parent's coordinates ---
    // False when a point is unset or the two coincide; the angle is clamped to -80..80 degrees.
    bool SetTilt(const gePoint2& start, const gePoint2& end, double angle);
    // False likewise; the amount is clamped to 0..1.
    bool SetFade(const gePoint2& start, const gePoint2& end, double amount);
    void GetTilt(gePoint2& start, gePoint2& end, double* angle) const;
    void GetFade(gePoint2& start, gePoint2& end, double* amount) const;

    // The effective height offset (baseHeight * scaleFactor), and setting it.
    float GetBaseHeight() const { return baseHeight * scaleFactor; }
    void SetBaseHeight(float h);
    // Identity placement and invalid boxes.
    void ResetPlacement();
    void SetId(const UUID& newId) { id = newId; }
    void SetUUIDParameter(const QString& parameterName, const UUID& value);
    // The UUID parameter, or `def` (also while there is no parameter list).
    UUID GetUUIDParameter(const QString& parameterName, const UUID& def) const;
    // The tree that holds the node (the first group up the parent chain whose tree is set), or null.
    cmModelTree* GetModelTree() const;

    // The folding step of every height query: h (unset: nothing changes) scaled, offset and combined with z.
    static float CombineHeight(float z, float h, int combineMode, float zScale, float offset, COLORREF nodeColour,
                               COLORREF* colour);
    // The node's fade (on h and offset) and tilt (on h) at a point of its own coordinates; nothing for unset h.
    void ApplyTiltAndFade(float* h, float* offset, const gePoint2& local) const;
    // A grey-scale picture of the node's heights in the job: an 8-bit palette image whose entry 0 (pure green,
    // alpha 0) marks pixels without height, row 0 at the bottom; `outBox` receives its placement. Null for an
    // empty or degenerate node or a broken tree. `pixelBudget` is the number of pixels to aim at.
    std::unique_ptr<QImage> CreatePreviewImage(int pixelBudget, geBox2& outBox, int border);

protected:
    // The box of the four corners of `local` mapped by m (invalid for an invalid box).
    static geBox2 PlaceBox(const geMatrix3& m, const geBox2& local);
    // The cmObjectNode part of every node's record.
    void SerializeNode(fwArchive& ar);

private:
    // Builds the tilt plane from points in own coordinates.
    void BuildTiltPlane(const gePoint2& p, const gePoint2& q);
    // The scale of `inverse` along the unit direction d.
    double InverseScaleAlong(const geVector2& d) const;
};
