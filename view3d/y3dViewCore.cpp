/*
 * Runs a 3D view: commands, mouse and key input change the camera or the shared view settings, and
 * Paint draws the list of drawables from them. Left-button, move and wheel events are offered to
 * registered callbacks and reach the arcball, pan or zoom only when none takes them. A change of
 * view ends in InvalidateView, which drops the kept image and asks for a repaint. InitialUpdate
 * attaches the view to its list, and Paint draws nothing until OnSize has brought a positive size.
 * Saving a picture is deferred: the command records the path and a later Paint writes the file.
 */
#include "view3d/y3dViewCore.h"

#include "geometry/y3dDrawable.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dImageSaver.h"
#include "view3d/y3dSimulationSettings.h"
#include "view3d/y3dViewHost.h"
#include "view3d/y3dViewSettings.h"

#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kStripCommands[5] = {y3dViewCore::cmdZoomToExtents, y3dViewCore::cmdIsoView,
                                        y3dViewCore::cmdPlanView, y3dViewCore::cmdViewAlongX,
                                        y3dViewCore::cmdViewAlongY};

} // namespace

y3dViewCore::y3dViewCore(y3dDrawableList* list) : drawables(list ? list : y3dGetDrawableList())
{
    y3dViewSettings& s = y3dGetViewSettings();
    savedOrthographic = s.orthographic;
    camera.SetOrthographic(s.orthographic);
    // Without the shaded background both colours become equal, which is how ToggleShadedBackground
    // and IsCommandChecked tell that it is off.
    if (!s.useShadedBackground) {
        s.topColour = s.savedTopColour;
        s.bottomColour = s.savedTopColour;
    }
    clearColour = s.topColour;
}

y3dViewCore::~y3dViewCore()
{
    // Another view may have attached itself to the list since; its pointer must then stay.
    if (drawables && drawables->GetView() == this)
        drawables->SetView(nullptr);
}

void y3dViewCore::InitialUpdate()
{
    const int style = y3dGetViewSettings().stripStyle;
    // Both styles make buttons 25 pixels wide: 75 / 3 and 125 / 5. Any other style leaves no
    // buttons, which StripCommandAt takes as no strip.
    if (style == 1) {
        overlayWidth = 75;
        overlayHeight = 20;
        overlayButtons = 3;
    } else if (style == 2) {
        overlayWidth = 125;
        overlayHeight = 20;
        overlayButtons = 5;
    } else {
        overlayWidth = overlayHeight = overlayButtons = 0;
    }
    if (drawables)
        drawables->SetView(this);
}

void y3dViewCore::OnSize(int cx, int cy)
{
    if (cx == width && cy == height)
        return;
    width = cx;
    height = cy;
    // The camera needs the new size before any fit. The kept image was made for the old size, so
    // it is dropped.
    camera.SetSize(cx, cy);
    image.reset();
    imageValid = false;
    // A window without area waits for its next real size; a fit would divide by zero.
    if (cx <= 0 || cy <= 0)
        return;
    if (!initialised) {
        initialised = true;
        SetStandardView(cmdPlanView);
        return;
    }
    ZoomToExtents();
}

void y3dViewCore::GetBackgroundColours(COLORREF& top, COLORREF& bottom) const
{
    const y3dViewSettings& s = y3dGetViewSettings();
    top = s.topColour;
    bottom = s.bottomColour;
}

y3dImageBuffer* y3dViewCore::GetImageBuffer()
{
    if (!image) {
        image = y3dImageBuffer::Create(width, height);
        imageValid = false;
    }
    return image.get();
}

void y3dViewCore::RestoreImageRect(const y3dPixelRect& r)
{
    if (!image)
        return;
    PresentImage(&r);
    imageValid = true;
}

void y3dViewCore::InvalidateView(bool erase)
{
    // Makes the next Paint draw the scene anew instead of copying the kept image. RequestRepaint
    // alone leaves that image in use.
    imageValid = false;
    RequestRepaint(erase);
}

void y3dViewCore::ResetBackground()
{
    y3dViewSettings& s = y3dGetViewSettings();
    s.topColour = s.savedTopColour;
    s.bottomColour = s.useShadedBackground ? s.savedBottomColour : s.savedTopColour;
    InvalidateView(true);
}

void y3dViewCore::ZoomToExtents()
{
    geBox3 box = drawables ? drawables->GetBoundingBox(shaded) : geBox3();
    // With nothing to show, a 100-unit cube about the origin gives the camera something to fit.
    if (box.IsInvalid())
        box = geBox3(gePoint3(-50, -50, -50), gePoint3(50, 50, 50));
    camera.panX = camera.panY = 0;
    camera.FitBox(box);
    InvalidateView(true);
}

void y3dViewCore::SetStandardView(unsigned command)
{
    switch (command) {
    case cmdIsoView:
        camera.GetArcball().SetOrientation(CBallController::IsoOrientation());
        break;
    case cmdViewAlongX:
        camera.GetArcball().SetOrientation(CBallController::AlongXOrientation());
        break;
    case cmdViewAlongY:
        camera.GetArcball().SetOrientation(CBallController::AlongYOrientation());
        break;
    default:
        camera.GetArcball().SetOrientation(CBallController::PlanOrientation());
        break;
    }
    camera.panX = camera.panY = 0;
    // The orientation is set first because the fit reads it from the arcball.
    ZoomToExtents();
}

void y3dViewCore::Zoom(int direction, double step)
{
    camera.Zoom(direction, step);
    InvalidateView(true);
}

void y3dViewCore::ApplyViewTransform()
{
    camera.ApplyViewTransform();
}

void y3dViewCore::ToggleShaded()
{
    shaded = !shaded;
    InvalidateView(true);
    y3dViewSettings& s = y3dGetViewSettings();
    // The unshaded view is forced to orthographic on white, which overwrites the shared setting;
    // going back restores the projection remembered by the constructor.
    if (shaded) {
        s.orthographic = savedOrthographic;
        clearColour = s.topColour;
    } else {
        clearColour = RGB(255, 255, 255);
        s.orthographic = true;
    }
    camera.SetOrthographic(s.orthographic);
    ClearColourChanged();
    // The second fit uses the pixel mapping of the first.
    ZoomToExtents();
    ZoomToExtents();
}

void y3dViewCore::ToggleShadedBackground()
{
    y3dViewSettings& s = y3dGetViewSettings();
    s.topColour = s.savedTopColour;
    // Equal colours mean that the background is plain now. The top colour is reset first, so the
    // comparison uses the saved one.
    if (s.topColour == s.bottomColour) {
        s.bottomColour = s.savedBottomColour;
        s.useShadedBackground = true;
    } else {
        s.bottomColour = s.savedTopColour;
        s.useShadedBackground = false;
    }
    InvalidateView(true);
}

void y3dViewCore::SetWrapMode(int mode)
{
    y3dViewHost* host = y3dGetViewHost();
    if (!host || !host->SetWrapMode(mode))
        return;
    ZoomToExtents();
}

// Returns true for each id it knows, even when nothing had to change; false tells the caller that
// the id is not handled here.
bool y3dViewCore::OnCommand(unsigned id)
{
    y3dViewSettings& s = y3dGetViewSettings();
    y3dViewHost* host = y3dGetViewHost();
    const bool wrapping = host && host->GetWrapMode() != 0 && host->GetWrapCircumference() > 0.00001;
    switch (id) {
    case cmdZoomToExtents:
    case cmdZoomLimits:
        ZoomToExtents();
        return true;
    case cmdIsoView:
    case cmdPlanView:
    case cmdViewAlongX:
    case cmdViewAlongY:
        SetStandardView(id);
        return true;
    case cmdShadedView:
        ToggleShaded();
        return true;
    case cmdShadedBackground:
        ToggleShadedBackground();
        return true;
    case cmdLightFollowsView: {
        y3dSimulationSettings& sim = y3dGetSimulationSettings();
        sim.SetLightFollowsView(!sim.LightFollowsView());
        if (drawables)
            drawables->RedrawView();
        return true;
    }
    case cmdShowRapidMoves:
    case cmdShowPlungeMoves:
    case cmdShowRetractMoves:
    case cmdShowFeedMoves: {
        bool& flag = id == cmdShowRapidMoves     ? s.showRapidMoves
                     : id == cmdShowPlungeMoves  ? s.showPlungeMoves
                     : id == cmdShowRetractMoves ? s.showRetractMoves
                                                 : s.showFeedMoves;
        flag = !flag;
        if (drawables)
            drawables->RedrawView();
        return true;
    }
    case cmdShowOrigin: {
        const bool wasOn = s.drawOrigin;
        s.drawOrigin = !s.drawOrigin;
        // Hiding the axes asks for an erase, showing them does not. The kept image may stay valid,
        // because Paint draws the axes after copying it.
        RequestRepaint(wasOn);
        return true;
    }
    case cmdSaveShadedImage:
        OnSaveShadedImage();
        return true;
    case cmdWrapOff:
        if (wrapping)
            SetWrapMode(0);
        return true;
    case cmdWrapX:
        // Choosing the mode already set does nothing, which spares a refit that would discard the
        // current pan and zoom.
        if (!host || host->GetWrapMode() != 1)
            SetWrapMode(1);
        return true;
    case cmdWrapY:
        if (!host || host->GetWrapMode() != 2)
            SetWrapMode(2);
        return true;
    default:
        return false;
    }
}

bool y3dViewCore::IsCommandChecked(unsigned id) const
{
    const y3dViewSettings& s = y3dGetViewSettings();
    const y3dViewHost* host = y3dGetViewHost();
    const int mode = host ? host->GetWrapMode() : 0;
    const bool wrapping = host && mode != 0 && host->GetWrapCircumference() > 0.00001;
    switch (id) {
    case cmdShadedView:
        return shaded;
    case cmdShadedBackground:
        return s.topColour != s.bottomColour;
    case cmdLightFollowsView:
        return IsLightFollowingView();
    case cmdShowRapidMoves:
        return s.showRapidMoves;
    case cmdShowPlungeMoves:
        return s.showPlungeMoves;
    case cmdShowRetractMoves:
        return s.showRetractMoves;
    case cmdShowFeedMoves:
        return s.showFeedMoves;
    case cmdShowOrigin:
        return s.drawOrigin;
    case cmdWrapOff:
        return !wrapping;
    case cmdWrapX:
        return mode == 1;
    case cmdWrapY:
        return mode == 2;
    default:
        return false;
    }
}

unsigned y3dViewCore::StripCommandAt(int x, int y) const
{
    if (overlayButtons <= 0 || width <= 0)
        return 0;
    const int left = width - overlayRight - overlayWidth;
    if (x < left || x > width - overlayRight || y < overlayTop || y > overlayTop + overlayHeight)
        return 0;
    // With three buttons in 75 pixels each is 25 wide, so a click 60 pixels from the left gives 60
    // / 25 = 2, the plan view. The overlayButtons test above keeps the divisor from being zero.
    const int index = (x - left) / (overlayWidth / overlayButtons);
    if (index < 0 || index > 4)
        return 0;
    return kStripCommands[index];
}

unsigned y3dViewCore::GetStripCommand(int index) const
{
    return index >= 0 && index < GetStripButtonCount() ? kStripCommands[index] : 0;
}

bool y3dViewCore::GetStripButtonRect(int index, int& left, int& top, int& buttonWidth, int& buttonHeight) const
{
    if (index < 0 || index >= GetStripButtonCount() || width <= 0)
        return false;
    buttonWidth = overlayWidth / overlayButtons;
    buttonHeight = overlayHeight;
    // The same right-aligned layout as in StripCommandAt; change both together, or clicks no
    // longer match the rectangles reported here. In a 75-pixel strip button 1 starts 25 pixels in.
    left = width - overlayRight - overlayWidth + index * buttonWidth;
    top = overlayTop;
    return true;
}

bool y3dViewCore::PressStripButton(int index)
{
    const unsigned command = GetStripCommand(index);
    if (!command)
        return false;
    y3dViewHost* host = y3dGetViewHost();
    // Run here only when there is no host or it does not take the command, so it is not carried
    // out twice.
    if (!host || !host->PostCommand(command))
        OnCommand(command);
    return true;
}

void y3dViewCore::AddMouseCallback(MouseList list, MouseCallback callback, void* userData)
{
    mouseCallbacks[list].push_back({callback, userData});
}

void y3dViewCore::AddKeyCallback(KeyCallback callback, void* userData)
{
    keyCallbacks.push_back({callback, userData});
}

bool y3dViewCore::OfferMouse(MouseList list, unsigned flags, int x, int y, int delta)
{
    MouseEvent event;
    event.wheelDelta = delta;
    // Asked in the order they were added; the first to return true takes the event and the rest
    // are not called.
    for (const y3dViewEventCBRecord& r : mouseCallbacks[list])
        if (r.callback && r.callback(this, flags, x, y, &event, r.userData))
            return true;
    return false;
}

void y3dViewCore::OnLButtonDown(unsigned flags, int x, int y)
{
    // The strip comes before the callbacks, so they do not see clicks on it and no drag starts
    // there.
    if (const unsigned command = StripCommandAt(x, y)) {
        for (int i = 0; i < GetStripButtonCount(); ++i)
            if (GetStripCommand(i) == command)
                PressStripButton(i);
        return;
    }
    if (OfferMouse(leftDownList, flags, x, y, 0))
        return;
    camera.GetArcball().MouseDown(x, y);
    // Capture keeps the moves and the release of the drag coming when the pointer leaves the
    // window.
    SetMouseCapture(true);
    captured = true;
    lastX = x;
    lastY = y;
    leftDown = true;
    ApplyViewTransform();
    InvalidateView(true);
}

void y3dViewCore::OnLButtonUp(unsigned flags, int x, int y)
{
    if (OfferMouse(leftUpList, flags, x, y, 0))
        return;
    camera.GetArcball().MouseUp(x, y);
    leftDown = false;
    // The right button may still be dragging, so capture ends only when both are up.
    if (!rightDown) {
        SetMouseCapture(false);
        captured = false;
    }
    ApplyViewTransform();
    InvalidateView(true);
}

void y3dViewCore::OnRButtonDown(unsigned, int x, int y)
{
    lastX = x;
    lastY = y;
    rightDown = true;
    SetMouseCapture(true);
    captured = true;
}

void y3dViewCore::OnRButtonUp(unsigned, int x, int y)
{
    lastX = x;
    lastY = y;
    rightDown = false;
    if (!leftDown) {
        SetMouseCapture(false);
        captured = false;
        InvalidateView(true);
    }
}

void y3dViewCore::OnMouseMove(unsigned flags, int x, int y)
{
    if (OfferMouse(moveList, flags, x, y, 0))
        return;
    const bool l = flags & mkLButton;
    const bool r = flags & mkRButton;
    const bool m = flags & mkMButton;
    const bool ctrl = flags & mkControl;
    enum
    {
        none,
        rotate,
        pan,
        zoom
    } mode = none;
    // Pan is tested first because its combinations contain the others: left with Ctrl pans instead
    // of rotating, and both buttons pan instead of zooming.
    if (m || (l && r) || ((l || r) && ctrl))
        mode = pan;
    else if (r)
        mode = zoom;
    else if (l)
        mode = rotate;

    switch (mode) {
    case rotate:
        camera.GetArcball().MouseMove(x, y);
        lastX = x;
        lastY = y;
        break;
    case pan:
        if (width > 0 && height > 0) {
            // Pan is a share of the window: 80 pixels to the right in a width of 800 adds 0.1. y
            // is subtracted because window rows count downwards.
            camera.panX += double(x - lastX) / width;
            camera.panY -= double(y - lastY) / height;
        }
        lastX = x;
        lastY = y;
        // Restarts the arcball drag here, so that a rotation following without a new click goes on
        // from this point instead of jumping.
        camera.GetArcball().MouseDown(x, y);
        break;
    case zoom: {
        const int dy = y - lastY;
        // n reaches 1 at a tenth of the height. In a 400-pixel window that is 40 pixels, so the
        // 5-pixel limit acts first; n matters only at heights of 50 or less.
        const int n = height > 0 ? int(std::abs(dy) / double(height) * 10) : 0;
        if (n > 0 || std::abs(dy) > 5) {
            // Moving up zooms in. lastY moves on only with a step, so slow movements add up until
            // they pass the limit.
            camera.Zoom(dy <= 0 ? 1 : -1, 0.1);
            InvalidateView(true);
            lastX = x;
            lastY = y;
        }
        break;
    }
    case none:
        break;
    }
    // Without capture or a drag button this is hovering: the list gets the position and the view
    // transform is not rebuilt.
    if (!captured || mode == none) {
        if (drawables)
            drawables->PickPoint(this, x, y);
        return;
    }
    ApplyViewTransform();
    InvalidateView(true);
    if (mode == pan) {
        const gePoint3 p = UnprojectPixel(width / 2, height / 2, 0);
        const geBox3 box = drawables ? drawables->GetBoundingBox(shaded) : geBox3();
        // If the point in the middle of the window lies in the box, give or take 1% of its longest
        // side, it becomes the centre and replaces the pan. Later rotations then turn about what
        // is in view.
        if (!p.IsInvalid() && !box.IsInvalid() && box.IsInsideOrOn(p, 0.01 * box.MaxLength())) {
            camera.SetCentre(p);
            camera.panX = camera.panY = 0;
        }
    }
}

bool y3dViewCore::OnMouseWheel(unsigned flags, int delta, int x, int y)
{
    if (OfferMouse(wheelList, flags, x, y, delta))
        return true;
    const bool ctrl = (flags & mkControl) || (y3dModifierKeys() & y3dViewHost::ctrlKey);
    // Only the sign of delta counts. From a visible width of 100, zooming in gives 80, or 60 with
    // Ctrl; zooming out gives 120 or 140.
    const double step = ctrl ? 0.4 : 0.2;
    camera.Zoom(delta, step);
    // In perspective a zoom acts through scale and pan, which enter the model-view only here.
    ApplyViewTransform();
    InvalidateView(true);
    return true;
}

void y3dViewCore::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    for (const y3dViewKeyEventCBRecord& r : keyCallbacks)
        if (r.callback && r.callback(this, key, repeat, flags, r.userData))
            return;
}

bool y3dViewCore::Paint()
{
    if (!initialised)
        return false;
    BeginFrame();
    bool full = true;
    // The kept image is copied only in the shaded view and while nothing has invalidated it; full
    // is then false to tell the list so.
    if (shaded && image && imageValid) {
        PresentImage(nullptr);
        imageValid = true;
        full = false;
    }
    if (drawables) {
        SetPenColour(RGB(150, 150, 50));
        drawables->DrawAll(this, full);
        const y3dViewSettings& s = y3dGetViewSettings();
        if (s.drawOrigin) {
            // The axes follow the zoom and so keep about the same size on screen. With a larger
            // visible extent of 100, sz is 4 and the sizes are 0.6, 2.4, 0.6 and 1.2.
            const double sz = 0.04 * std::max(camera.visibleWidth, camera.visibleHeight);
            DrawOriginAxes(0.15 * sz, 0.6 * sz, 0.15 * sz, 0.3 * sz);
        }
        // Saved before DrawStrip, so that the buttons do not appear in the picture, and before
        // EndFrame, while the frame is still in the back buffer.
        if (savePending)
            SaveImageNow();
        savePending = false;
        if (overlayShown)
            DrawStrip();
    }
    EndFrame();
    return true;
}

int y3dViewCore::ImageTypeOfPath(const QString& path)
{
    // The suffix is lower-cased, so A.JPG gives 3; anything else, jpeg included, gives 0. These
    // codes differ from the filter index in OnSaveShadedImage, where 2 is jpg and 3 is gif.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return 1;
    if (ext == QLatin1String("jpg"))
        return 3;
    if (ext == QLatin1String("gif"))
        return 2;
    return 0;
}

void y3dViewCore::OnSaveShadedImage()
{
    const QString filter = kfxLoadString(226) + QStringLiteral(" (*.bmp)|*.bmp|") + kfxLoadString(227) +
                           QStringLiteral(" (*.jpg)|*.jpg|") + kfxLoadString(228) + QStringLiteral(" (*.gif)|*.gif|") +
                           QStringLiteral("|");
    int t = utGetProfileInt(QStringLiteral("SaveImage"), QStringLiteral("ImageType"), 1);
    const QString ext = t == 2 ? QStringLiteral("jpg") : t == 3 ? QStringLiteral("gif") : QStringLiteral("bmp");
    int index = t;
    const QString path = AskSavePath(filter, ext, index);
    if (path.isEmpty())
        return;
    // The extension of the returned path decides the format, not the chosen filter.
    const int type = ImageTypeOfPath(path);
    if (type == 0) {
        utMessageBoxId(224, 128);
        return;
    }
    saveType = type;
    savePending = true;
    savePath = path;
    utWriteProfileInt(QStringLiteral("SaveImage"), QStringLiteral("ImageType"), index);
    // The file is written during Paint, when a drawn frame can be read back.
    RequestRepaint(false);
}

bool y3dViewCore::SaveImageNow()
{
    savePending = false;
    if (savePath.isEmpty())
        return false;
    std::vector<uint8_t> rgb;
    QString error;
    // The tests run left to right, so an empty window reads nothing back, and the last one makes
    // sure that Save gets a full picture: 800 x 400 needs 960000 bytes. The size_t casts keep the
    // product from overflowing int.
    bool ok = width > 0 && height > 0 && ReadBackBuffer(rgb) && rgb.size() >= size_t(width) * size_t(height) * 3;
    if (ok)
        ok = y3dImageSaver::Save(savePath, saveType, rgb.data(), width, height, &error);
    if (!ok) {
        // The user chose a file and expects a picture there: say that none was written.
        utMessageBox(QStringLiteral("Não foi possível guardar a imagem em \"%1\".%2")
                         .arg(savePath, error.isEmpty() ? QString() : QStringLiteral("<br>") + error),
                     128);
    }
    return ok;
}
