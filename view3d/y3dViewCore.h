#pragma once
// The 3D view without its window: the camera and its fits, the standard views and display commands, the mouse and
// wheel handling with the callback lists, the view-button strip, the image buffer with its validity, the saving of
// the shaded image, and the painting sequence. The OpenGL widget (view3d/ui) derives from it and supplies the
// window operations through the protected hooks; a core without a widget renders its background drawables into
// the image buffer on the processor alone.

#include "geometry/y3dGraphicsView.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dViewCamera.h"

#include <QString>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

class y3dDrawableList;

class y3dViewCore : public y3dGraphicsView
{
public:
    // Mouse flags of the mouse messages.
    enum MouseFlag
    {
        mkLButton = 0x0001,
        mkRButton = 0x0002,
        mkShift = 0x0004,
        mkControl = 0x0008,
        mkMButton = 0x0010,
    };
    // The view's commands.
    enum Command : unsigned
    {
        cmdZoomToExtents = 32800,
        cmdZoomLimits = 33047,
        cmdIsoView = 32977,
        cmdPlanView = 32978,
        cmdViewAlongX = 33045,
        cmdViewAlongY = 33046,
        cmdShadedView = 32869,
        cmdShadedBackground = 32870,
        cmdLightFollowsView = 32889,
        cmdShowRapidMoves = 32906,
        cmdShowPlungeMoves = 32907,
        cmdShowRetractMoves = 32908,
        cmdShowFeedMoves = 32909,
        cmdShowOrigin = 32916,
        cmdSaveShadedImage = 33122,
        cmdWrapOff = 33256,
        cmdWrapX = 33258,
        cmdWrapY = 33257,
    };
    // The event record handed to the mouse callbacks: the wheel delta (0 for buttons and moves), then 1.0.
    struct MouseEvent
    {
        int32_t wheelDelta = 0;
        float one = 1.0f;
    };
    using MouseCallback = bool (*)(y3dViewCore* view, unsigned flags, int x, int y, const MouseEvent* event,
                                   void* userData);
    using KeyCallback = bool (*)(y3dViewCore* view, unsigned key, unsigned repeat, unsigned flags, void* userData);
    struct y3dViewEventCBRecord
    {
        MouseCallback callback = nullptr;
        void* userData = nullptr;
    };
    struct y3dViewKeyEventCBRecord
    {
        KeyCallback callback = nullptr;
        void* userData = nullptr;
    };
    enum MouseList
    {
        leftDownList,
        leftUpList,
        moveList,
        wheelList,
    };

    // A view of `list` (the process-wide drawable list when null).
    explicit y3dViewCore(y3dDrawableList* list = nullptr);
    ~y3dViewCore() override;

    // Attaches the view to its drawable list (the window's initial update).
    void InitialUpdate();
    // A size message of the client area; the first valid size sets the plan view.
    void OnSize(int cx, int cy);
    bool IsInitialised() const { return initialised; }

    // Runs a command of the view; false for an id the view does not know.
    bool OnCommand(unsigned id);
    // The tick state of a command's menu entry.
    bool IsCommandChecked(unsigned id) const;

    void OnLButtonDown(unsigned flags, int x, int y);
    void OnLButtonUp(unsigned flags, int x, int y);
    void OnRButtonDown(unsigned flags, int x, int y);
    void OnRButtonUp(unsigned flags, int x, int y);
    void OnMouseMove(unsigned flags, int x, int y);
    // x and y in client coordinates; true (handled).
    bool OnMouseWheel(unsigned flags, int delta, int x, int y);
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);

    // The callback lists (the view owns the records).
    void AddMouseCallback(MouseList list, MouseCallback callback, void* userData);
    void AddKeyCallback(KeyCallback callback, void* userData);

    // The command of the view-button strip under the point, or 0.
    unsigned StripCommandAt(int x, int y) const;
    // The strip's buttons one by one: their number (0 without a strip), the command of button `index` (0 out of
    // range), its rectangle in client coordinates (false out of range or before the view has a size), and a press
    // of it as a click on it gives: the command goes to the view host, or runs here without one.
    int GetStripButtonCount() const { return overlayButtons > 0 ? std::min(overlayButtons, 5) : 0; }
    unsigned GetStripCommand(int index) const;
    bool GetStripButtonRect(int index, int& left, int& top, int& buttonWidth, int& buttonHeight) const;
    bool PressStripButton(int index);
    int GetStripWidth() const { return overlayWidth; }
    int GetStripHeight() const { return overlayHeight; }
    void SetStripShown(bool shown) { overlayShown = shown; }
    bool IsStripShown() const { return overlayShown; }

    void ZoomToExtents();
    void SetStandardView(unsigned command);
    void Zoom(int direction, double step);
    void ApplyViewTransform();

    // The painting sequence (the window's paint): saved image or full background rendering, the other
    // drawables, the origin axes, a pending save, the strip, the swap. False when nothing was painted.
    bool Paint();
    // Chooses the file of the shaded image (through AskSavePath) and arranges the save for the next paint.
    void OnSaveShadedImage();
    // Image type of a file name by its extension: 1 BMP, 3 JPEG, 2 GIF, 0 other.
    static int ImageTypeOfPath(const QString& path);
    bool IsSavePending() const { return savePending; }

    y3dViewCamera& GetCamera() { return camera; }
    const y3dViewCamera& GetCamera() const { return camera; }
    y3dDrawableList* GetDrawableList() const { return drawables; }
    bool IsImageValid() const { return imageValid; }
    bool IsLeftDown() const { return leftDown; }
    bool IsRightDown() const { return rightDown; }
    COLORREF GetClearColour() const { return clearColour; }

    // y3dGraphicsView
    bool IsShaded() const override { return shaded; }
    y3dImageBuffer* GetImageBuffer() override;
    void RestoreImageRect(const y3dPixelRect& r) override;
    void ClipRectToClient(y3dPixelRect& r) const override { camera.ClipRectToClient(r); }
    void ClampRect(int& x0, int& y0, int& x1, int& y1) const override { camera.ClampRect(x0, y0, x1, y1); }
    void InvalidateView(bool erase) override;
    void ProjectPoint(const gePoint3& p, int out[2]) const override { camera.ProjectPoint(p, out); }
    bool ProjectBox(const geBox3& box, y3dPixelRect& r, bool clip) const override
    {
        return camera.ProjectBox(box, r, clip);
    }
    void PixelToWorld(int x, int y, gePoint3& p) const override { camera.PixelToWorld(x, y, p); }
    gePoint3 UnprojectPixel(int x, int y, double planeZ) const override { return camera.UnprojectPixel(x, y, planeZ); }
    gePoint3 EyeToWorld(const gePoint3& p) const override { return camera.EyeToWorld(p); }
    geVector3 GetViewDirection() const override { return camera.GetViewDirection(); }
    bool IsOrthographic() const override { return camera.IsOrthographic(); }
    bool IsDragging() const override { return leftDown || rightDown; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void GetBackgroundColours(COLORREF& top, COLORREF& bottom) const override;
    void ResetBackground();

protected:
    // Window operations of the widget; the core alone has no window.
    virtual void RequestRepaint(bool /*erase*/) {}
    virtual void SetMouseCapture(bool /*capture*/) {}
    // Shows the rectangle of the image buffer (null: the whole buffer).
    virtual void PresentImage(const y3dPixelRect* /*rect*/) {}
    // The clear colour changed.
    virtual void ClearColourChanged() {}
    // The painting steps that need OpenGL.
    virtual void BeginFrame() {}
    virtual void DrawOriginAxes(double, double, double, double) {}
    virtual void DrawStrip() {}
    virtual void EndFrame() {}
    // The back buffer as RGB rows bottom first (width x height x 3 bytes); false when it cannot be read.
    virtual bool ReadBackBuffer(std::vector<uint8_t>& /*rgb*/) { return false; }
    // The save dialog: the chosen path (empty: cancelled) and the filter index chosen.
    virtual QString AskSavePath(const QString& /*filter*/, const QString& /*defaultExtension*/, int& /*filterIndex*/)
    {
        return QString();
    }
    void SelectPen(COLORREF) override {}
    void DrawLineStrip(const gePoint2*, int, double, COLORREF) override {}

    bool SaveImageNow();

    y3dDrawableList* drawables;
    int width = -1;
    int height = -1;
    bool initialised = false;
    y3dViewCamera camera;
    std::unique_ptr<y3dImageBuffer> image;
    bool imageValid = false;
    bool shaded = true;
    bool leftDown = false;
    bool rightDown = false;
    int lastX = 0;
    int lastY = 0;
    bool captured = false;
    int overlayWidth = 0;
    int overlayHeight = 0;
    int overlayButtons = 0;
    int overlayRight = 5;
    int overlayTop = 7;
    bool overlayShown = true;
    bool savePending = false;
    QString savePath;
    int saveType = 1;
    bool savedOrthographic = false;
    COLORREF clearColour = 0;
    std::list<y3dViewEventCBRecord> mouseCallbacks[4];
    std::list<y3dViewKeyEventCBRecord> keyCallbacks;

private:
    bool OfferMouse(MouseList list, unsigned flags, int x, int y, int delta);
    void ToggleShaded();
    void ToggleShadedBackground();
    void SetWrapMode(int mode);
};
