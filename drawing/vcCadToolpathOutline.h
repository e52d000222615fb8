#pragma once
// A group of vectors standing for one or more toolpaths read from the sibling product's project files: the
// boundary vectors of the toolpaths as its children, optionally a shaded picture of the toolpath in a rectangular
// frame, and the UUIDs of the toolpaths. Transforming the outline transforms those toolpaths with it.

#include "drawing/vcCadObjectGroup.h"
#include "platform/fw/fwGuid.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class vcCadContour;

class vcCadToolpathOutline : public vcCadObjectGroup
{
    FW_DECLARE_SERIAL(vcCadToolpathOutline)

public:
    static constexpr int32_t kVersion = 2;
    // The stored picture's image type: a Windows bitmap.
    static constexpr int32_t kImageTypeBmp = 1;
    // Pixels of this colour (and palette index 0) are transparent.
    static constexpr COLORREF kTransparentColour = RGB(0, 255, 0);

    // An empty group: no ids, no picture, no frame, picture only, highlight 0.
    vcCadToolpathOutline();
    ~vcCadToolpathOutline() override;

    // The group part, then version 2: the ids, picture only, the frame, the picture as BMP bytes, the highlight.
    void Serialize(fwArchive& ar) override;
    // The group's; an outline is not copied by Clone (CopyOutline makes the copy).
    void CreateNewId() override;
    vcCadObject* Clone() const override;
    // Moves only: false for rotation, rescaling and stretching.
    bool CanTransform(int kind) const override;
    // The children and the frame, the toolpaths it stands for, and the picture (quarter turns and mirrors).
    void Transform(const geMatrix3& m) override;
    void DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour) override;
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override;
    // The children first; then an opaque pixel of the picture inside the frame.
    bool HitTest(vCursorHitQuery* query) override;
    void CalculateBoundingBox() override;

    void AddToolpathId(const UUID& id) { m_toolpathIds.push_back(id); }
    // The id at the index; the nil UUID outside the list.
    UUID GetToolpathId(int index) const;
    int GetToolpathIdCount() const { return int(m_toolpathIds.size()); }
    // Takes the picture; false (the picture deleted) for a null picture, an unset corner or a size of 0 or less.
    bool SetImage(QImage* picture, const gePoint2& corner, double width, double height, bool pictureOnly);
    const QImage* GetImage() const { return m_picture.get(); }
    const vcCadContour* GetFrame() const { return m_frame.get(); }
    bool IsPictureOnly() const { return m_pictureOnly; }
    int32_t GetHighlight() const { return m_highlight; }
    // A new outline with copies of the children, the picture, the frame, the flag and the highlight (no ids).
    vcCadToolpathOutline* CopyOutline() const;
    // Recolours the picture for the selection state (0 grey, 1 selected, 2 selected while transforming).
    void UpdateHighlight();
    // Whether the document's select tool is in its transform mode (set by the application).
    static void SetSelectToolTransforming(bool transforming);

private:
    bool IsTransparent(int x, int y) const;

    std::vector<UUID> m_toolpathIds;
    std::unique_ptr<QImage> m_picture;
    std::unique_ptr<vcCadContour> m_frame;
    bool m_pictureOnly = true;
    int32_t m_highlight = 0;
};
