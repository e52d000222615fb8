#pragma once
// Objects bound together so that they select, move and draw as one. The group owns its children, in drawing
// order; toolpath outlines derive from it.

#include "drawing/vcCadObject.h"

#include <vector>

class vcCadLayer;
class vcCadObjectList;

class vcCadObjectGroup : public vcCadObject
{
    FW_DECLARE_SERIAL(vcCadObjectGroup)
public:
    static constexpr int32_t kVersion = 1;

    vcCadObjectGroup();
    // Deletes the children.
    ~vcCadObjectGroup() override;

    // Version 1: version, child count, the children as references. Reading accepts only 1.
    void Serialize(fwArchive& ar) override;

    // --- slots of the base -------------------------------------------------------------------------------------
    // New ids for the group and, through their own CreateNewId, for every child.
    void CreateNewId() override;
    vcCadObject* Clone() const override;
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    // The first child that hits; the hit record then names this group.
    bool HitTest(vCursorHitQuery* query) override;
    bool HitTestBox(const geBox2& box, bool precise, vcCadView* view) override;
    bool AddContourCopy(vdContourGroup* group, double tolerance, bool* flag) override;
    vcCadObject* FindObject(const UUID& id) override;
    void SetSheetIndex(int sheet) override;
    // True only when every child answers true (an empty group does).
    bool GetStateFlag20() const override;
    void SetStateFlag20(bool on) override;
    bool GetStateFlag40() const override;
    void SetStateFlag40(bool on) override;
    // Only for groups of contours: the candidate nearest to p among the children's answers.
    const vdSnapPoint* FindSnapPoint(const gePoint2& p, double tolerance, int option1, int option2, int option3,
                                     int option4) override;
    void CalculateBoundingBox() override;

    // --- the group's own operations ------------------------------------------------------------------------------
    // Appends the child (owned from now on); false for null.
    bool AddObject(vcCadObject* obj);
    // The other group's attributes and a clone of each of its children; false when a clone fails.
    bool CopyFrom(const vcCadObjectGroup* other);
    // Appends the children's ids; with deep, child groups are descended into instead of listed.
    bool GetMemberIds(std::vector<UUID>& ids, bool deep) const;
    int CountTabs() const;
    bool AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool fromStart);
    // A non-empty group whose children are all contours or groups of contours only.
    bool IsContoursOnly() const;
    // Moves the children to the target layer (or their own layers), see the source; the empty group is left to
    // the caller.
    virtual bool Ungroup(vcCadLayer* target, bool recursive, bool toOwnLayers, vcCadObjectList* result);

    int GetCount() const { return int(m_children.size()); }
    const std::vector<vcCadObject*>& GetChildren() const { return m_children; }
    // Takes the first child out (null when empty); the caller owns it.
    vcCadObject* RemoveHead();

private:
    void DrawChildDragImages(vcCadView* view, const geMatrix3& m, COLORREF colour);

    std::vector<vcCadObject*> m_children;
};
