/*
 * Draws the 3D view in fixed-function OpenGL and passes Qt's input on to the view core. A frame
 * starts in paintGL, which hands over to the core's Paint; the core draws through the virtual
 * methods implemented here, with BeginFrame clearing the buffers and loading the camera. The image
 * buffer reaches the window as one texture, filled by UploadImage and drawn by DrawImageTexture.
 * The drawing methods need a current context: Qt provides it inside paintGL, elsewhere it must be
 * made current first. OpenGL state outlives each call, so methods that replace matrices put them
 * back and leave the modelview stack selected.
 */
#include "view3d/ui/y3dGraphicsWidget.h"

#include "view3d/ui/y3dViewAccessible.h"

#include "geometry/geMatrix4.h"
#include "view3d/y3dViewHost.h"
#include "view3d/y3dViewSettings.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>

namespace {

void Colour(COLORREF c)
{
    glColor4ub(GLubyte(GetRValue(c)), GLubyte(GetGValue(c)), GLubyte(GetBValue(c)), 255);
}

// glLoadMatrixd reads its sixteen doubles column by column, which is why the elements are fetched
// transposed.
void LoadMatrix(const geMatrix4& m)
{
    double e[16];
    m.GetTransposedElements(e);
    glLoadMatrixd(e);
}

// A line strip, like a value outside the enumeration, leaves the switch and gets the final return.
GLenum ToGL(y3dGLDrawing::Primitive p)
{
    switch (p) {
    case y3dGLDrawing::triangles:
        return GL_TRIANGLES;
    case y3dGLDrawing::quads:
        return GL_QUADS;
    case y3dGLDrawing::lineStrip:
        break;
    }
    return GL_LINE_STRIP;
}

} // namespace

// The compatibility profile matters because the drawing relies on glBegin, the matrix stacks and
// glDrawPixels, which a core profile lacks.
QSurfaceFormat y3dGraphicsWidget::ViewFormat()
{
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    f.setAlphaBufferSize(8);
    f.setRedBufferSize(8);
    f.setGreenBufferSize(8);
    f.setBlueBufferSize(8);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return f;
}

// Creating the context is not enough, since making it current can still fail; both are tried on an
// offscreen surface, so no window appears. The surface takes the format the context really got,
// which may differ from the one requested.
bool y3dGraphicsWidget::CanCreateContext()
{
    QOpenGLContext context;
    context.setFormat(ViewFormat());
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

y3dGraphicsWidget::y3dGraphicsWidget(y3dDrawableList* list, QWidget* parent) : QOpenGLWidget(parent), y3dViewCore(list)
{
    // The format has to be set before the widget is first shown, because Qt creates the context
    // with it then.
    setFormat(ViewFormat());
    // Without tracking, Qt reports moves only while a button is held; OnMouseMove is also to get
    // the others.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    y3dInstallViewAccessibility();
    setAccessibleName(QStringLiteral("Vista 3D"));
    setCursor(Qt::ArrowCursor);
    InitialUpdate();
    BuildStrip();
}

y3dGraphicsWidget::~y3dGraphicsWidget()
{
    // A texture can be deleted only with its context current, and Qt does not arrange that for a
    // destructor.
    makeCurrent();
    if (imageTexture)
        glDeleteTextures(1, &imageTexture);
    doneCurrent();
}

// grabFramebuffer renders the view again before reading it, so the call runs a paint and is
// costly.
QImage y3dGraphicsWidget::GrabFrame()
{
    return grabFramebuffer();
}

// The pixels are RGBA, four bytes each, in rows without padding. DrawStrip passes them to OpenGL
// with the current overlayWidth and overlayHeight, so a change of either, or of overlayButtons,
// needs another call here before the next drawing. Without buttons the early return also avoids a
// division by zero.
void y3dGraphicsWidget::BuildStrip()
{
    // The strip of view buttons: one framed, half-transparent square per command, with a light centre mark.
    stripPixels.assign(size_t(std::max(overlayWidth, 0)) * size_t(std::max(overlayHeight, 0)) * 4, 0);
    if (overlayButtons <= 0)
        return;
    const int bw = overlayWidth / overlayButtons;
    for (int y = 0; y < overlayHeight; ++y) {
        for (int x = 0; x < overlayWidth; ++x) {
            uint8_t* p = &stripPixels[(size_t(y) * size_t(overlayWidth) + size_t(x)) * 4];
            const int bx = x % bw;
            const bool frame = bx == 0 || bx == bw - 1 || y == 0 || y == overlayHeight - 1;
            // The mark is a block of 5 by 5 pixels: in a square 24 pixels wide, bw / 2 is 12 and
            // columns 10 to 14 belong to it.
            const bool mark = std::abs(bx - bw / 2) <= 2 && std::abs(y - overlayHeight / 2) <= 2;
            const uint8_t v = frame ? 60 : mark ? 240 : 150;
            p[0] = p[1] = v;
            // Blue is raised by 40 for a cool tint and capped, as the mark's 240 + 40 = 280 would
            // wrap to 24 in a byte.
            p[2] = uint8_t(std::min(255, v + 40));
            // DrawStrip blends with this alpha: the frame covers the scene fully, the rest lets
            // about a third of it through.
            p[3] = frame ? 255 : 170;
        }
    }
}

// Qt calls this with the context current before the first resize or paint. Alignment 1 tells
// OpenGL that pixel rows follow each other without padding. The depth test starts off, and drawing
// code switches it on through SetCapability or SetLineDepthTest.
void y3dGraphicsWidget::initializeGL()
{
    const COLORREF c = GetClearColour();
    glClearColor(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 0.0f);
    glClearDepth(1.0);
    glDisable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
}

void y3dGraphicsWidget::resizeGL(int w, int h)
{
    OnSize(w, h);
    glViewport(0, 0, w, h);
}

void y3dGraphicsWidget::LoadMatrices()
{
    const y3dViewCamera& c = GetCamera();
    glMatrixMode(GL_PROJECTION);
    // DBL_MAX in the first element marks a matrix that has not been set; the identity then stays
    // in its place, here and for the modelview matrix below.
    if (c.GetProjection()[0].x != DBL_MAX)
        LoadMatrix(c.GetProjection());
    else
        glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {1.0f, 1.0f, -100.0f, 0.0f};
    glEnable(GL_LIGHT0);
    // OpenGL transforms a light position by the modelview matrix in force at this call. Setting it
    // while that is the identity, before the camera is loaded, fixes the light to the viewer, so
    // it does not turn with the model. The fourth component 0 makes it a direction instead of a
    // point.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    if (c.GetModelView()[0].x != DBL_MAX)
        LoadMatrix(c.GetModelView());
}

void y3dGraphicsWidget::paintGL()
{
    // PresentImage reads this flag to tell whether the context is already current and whether
    // drawing now would land in the frame.
    inPaint = true;
    Paint();
    inPaint = false;
}

void y3dGraphicsWidget::BeginFrame()
{
    const COLORREF c = GetClearColour();
    // The colour is set again for each frame, so ClearColourChanged needs only to ask for a
    // repaint and no current context.
    glClearColor(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f, 0.0f);
    // QWidget has width and height too, so the core's members must be named with their class; the
    // bare names would be ambiguous.
    glViewport(0, 0, y3dViewCore::width, y3dViewCore::height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    LoadMatrices();
}

void y3dGraphicsWidget::EndFrame()
{
    // No buffer swap is needed here, because Qt puts the finished frame on the screen after
    // paintGL returns.
    glFlush();
}

// The erase flag is ignored, since BeginFrame clears the whole window anyway. update() only
// schedules a paint, and several requests before it runs become one.
void y3dGraphicsWidget::RequestRepaint(bool)
{
    update();
}

void y3dGraphicsWidget::SetMouseCapture(bool capture)
{
    if (capture)
        grabMouse();
    else
        releaseMouse();
}

void y3dGraphicsWidget::ClearColourChanged()
{
    update();
}

// A null rectangle stands for the whole image, but then the pixels are uploaded only if the
// texture's size differs from the buffer's. Pixels changed in a buffer of the same size must
// therefore be announced with a rectangle, or the old texture is shown.
void y3dGraphicsWidget::PresentImage(const y3dPixelRect* rect)
{
    if (!image)
        return;
    if (rect) {
        // A rendered rectangle: only it goes to the texture. Outside a paint the context is made current for the
        // upload and the window shows the texture on its next frame.
        if (!inPaint)
            makeCurrent();
        UploadImage(*rect);
        if (!inPaint) {
            doneCurrent();
            update();
            return;
        }
    } else if (textureWidth != image->GetWidth() || textureHeight != image->GetHeight()) {
        // The corners are inclusive: an image of 800 by 600 gives 0, 0, 799, 599.
        UploadImage({0, 0, image->GetWidth() - 1, image->GetHeight() - 1});
    }
    if (inPaint)
        DrawImageTexture();
}

// Needs a current context and an image. The texture is created on first use and allocated again,
// with the whole buffer, when its size differs; otherwise just the rectangle is replaced.
void y3dGraphicsWidget::UploadImage(const y3dPixelRect& rect)
{
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    if (!imageTexture)
        glGenTextures(1, &imageTexture);
    glBindTexture(GL_TEXTURE_2D, imageTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (textureWidth != w || textureHeight != h) {
        // The default minifying filter expects mipmaps, and a texture without them would count as
        // incomplete and not be drawn. Nearest sampling also keeps the pixels sharp.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->GetData());
        textureWidth = w;
        textureHeight = h;
    } else {
        // Clamping keeps the read inside the buffer. A rectangle wholly outside shrinks to the
        // nearest edge row or column; one whose edges are still reversed after clamping is
        // skipped.
        const int left = std::clamp(rect.left, 0, w - 1);
        const int right = std::clamp(rect.right, 0, w - 1);
        const int top = std::clamp(rect.top, 0, h - 1);
        const int bottom = std::clamp(rect.bottom, 0, h - 1);
        if (left <= right && top <= bottom) {
            // Window row y is buffer row h - y - 1: the rectangle's lowest buffer row is that of its bottom.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, left);
            // With h = 600, top = 100 and bottom = 149, the copy starts at buffer row 450 and
            // takes 50 rows; the last, 499, is window row 100.
            glPixelStorei(GL_UNPACK_SKIP_ROWS, h - bottom - 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, left, h - bottom - 1, right - left + 1, bottom - top + 1, GL_RGBA,
                            GL_UNSIGNED_BYTE, image->GetData());
            // The unpack settings are shared by later pixel transfers. Left in place, they would
            // make the next full upload and the glDrawPixels in DrawStrip read from wrong offsets.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws the texture under a projection of one unit per pixel with the origin at the bottom left,
// where the buffer's first row belongs. The quad has the texture's size, not the window's, so the
// image is not stretched while the two differ. With the depth test off nothing is written to the
// depth buffer, so the image cannot hide the scene drawn after it.
void y3dGraphicsWidget::DrawImageTexture()
{
    if (!imageTexture)
        return;
    const int w = y3dViewCore::width;
    const int h = y3dViewCore::height;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Saves the enable flags, the texture settings and the current colour that the following lines
    // change; the matrices have their own stacks.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, imageTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(0, 0);
    glTexCoord2d(1, 0);
    glVertex2d(textureWidth, 0);
    glTexCoord2d(1, 1);
    glVertex2d(textureWidth, textureHeight);
    glTexCoord2d(0, 1);
    glVertex2d(0, textureHeight);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Each axis is drawn as two half arrows, one in each plane it shares with another axis. For a = 1,
// b = 10, c = 2, d = 3 the points along u and v are (0,0), (14,0), (11,3), (11,1), (1,1): tip,
// barb, shaft edge and the diagonal, where the other axis's half arrow in that plane ends too.
void y3dGraphicsWidget::DrawOriginAxes(double a, double b, double c, double d)
{
    const geVector3 axes[3] = {geVector3(1, 0, 0), geVector3(0, 1, 0), geVector3(0, 0, 1)};
    const int pairs[6][2] = {{0, 2}, {0, 1}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
    const COLORREF colours[3] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
    for (const auto& pr : pairs) {
        const geVector3& u = axes[pr[0]];
        const geVector3& v = axes[pr[1]];
        Colour(colours[pr[0]]);
        const gePoint3 o(0, 0, 0);
        const gePoint3 pts[5] = {o, o + (a + b + d) * u, o + (a + b) * u + (a + c) * v, o + (a + b) * u + a * v,
                                 o + a * u + a * v};
        glBegin(GL_LINE_STRIP);
        for (const gePoint3& p : pts)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
}

void y3dGraphicsWidget::DrawStrip()
{
    if (overlayButtons <= 0 || y3dViewCore::width <= 0 || y3dViewCore::height <= 0)
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // With identity matrices the position runs from -1 to 1. The strip ends 5 pixels from the
    // right edge and 7 below the top: for a window 800 wide and a strip of 120, x is 675 / 800 * 2
    // - 1 = 0.6875. If the window is too small and the position falls outside that range, OpenGL
    // marks it invalid and glDrawPixels draws nothing.
    glRasterPos2d(double(y3dViewCore::width - 5 - overlayWidth) / y3dViewCore::width * 2 - 1,
                  (1 - double(7 + overlayHeight) / y3dViewCore::height) * 2 - 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawPixels(overlayWidth, overlayHeight, GL_RGBA, GL_UNSIGNED_BYTE, stripPixels.data());
    glDisable(GL_BLEND);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Fills rgb with width * height * 3 bytes, bottom row first, as glReadPixels delivers them. The
// buffer is allocated one row and one column larger and cut to size after the read. An empty view
// or a failed allocation returns false.
bool y3dGraphicsWidget::ReadBackBuffer(std::vector<uint8_t>& rgb)
{
    if (y3dViewCore::width <= 0 || y3dViewCore::height <= 0)
        return false;
    try {
        rgb.assign(size_t(y3dViewCore::width + 1) * size_t(y3dViewCore::height + 1) * 3, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // At the default alignment of 4, a row of 801 pixels would take 2404 bytes instead of 2403 and
    // shift the rows after it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glReadPixels(0, 0, y3dViewCore::width, y3dViewCore::height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPopClientAttrib();
    rgb.resize(size_t(y3dViewCore::width) * size_t(y3dViewCore::height) * 3);
    return glGetError() == GL_NO_ERROR;
}

QString y3dGraphicsWidget::AskSavePath(const QString& filter, const QString& defaultExtension, int& filterIndex)
{
    // The program's filter ("text|pattern|...||") as Qt's ("text;;text").
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // The patterns at odd positions are dropped, as Qt takes them from the parentheses in the
    // text. "Text (*.x)|*.x||" splits into four parts, the last two empty, and yields one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultExtension);
    // filterIndex counts from 1. It is updated only when a file is chosen; cancelling returns an
    // empty string and leaves it alone.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().front();
}

// Only remembers the colour. The methods that use the pen set it themselves before drawing,
// because other drawing changes OpenGL's current colour in between.
void y3dGraphicsWidget::SelectPen(COLORREF colour)
{
    pen = colour;
}

void y3dGraphicsWidget::DrawLineStrip(const gePoint2* points, int n, double z, COLORREF colour)
{
    Colour(colour);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i)
        glVertex3d(points[i].x, points[i].y, z);
    glEnd();
}

void y3dGraphicsWidget::DrawPolyline(const gePoint3* points, int count)
{
    if (!points || count < 2)
        return;
    Colour(pen);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL reads the points straight from the caller's array, so gePoint3 must begin with x, y
    // and z as consecutive doubles; the stride skips whatever follows them.
    glVertexPointer(3, GL_DOUBLE, sizeof(gePoint3), points);
    glDrawArrays(GL_LINE_STRIP, 0, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void y3dGraphicsWidget::DrawPointMarkers(const gePoint3* points, int halfSize, int count)
{
    if (!points || count < 2)
        return;
    // Crosses in window pixels over the scene.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are exchanged so that y grows downwards, as in the window pixels that
    // ProjectPoint returns.
    glOrtho(0, y3dViewCore::width, y3dViewCore::height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    Colour(pen);
    for (int i = 0; i < count; ++i) {
        int p[2];
        ProjectPoint(points[i], p);
        const int x = p[0];
        const int y = p[1];
        const int s = halfSize;
        // One strip draws both bars by passing through the centre: at (100, 50) with halfSize 4 it
        // covers x 96 to 104 and y 46 to 54.
        glBegin(GL_LINE_STRIP);
        glVertex2i(x - s, y);
        glVertex2i(x, y);
        glVertex2i(x, y + s);
        glVertex2i(x, y - s);
        glVertex2i(x, y);
        glVertex2i(x + s, y);
        glEnd();
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

bool y3dGraphicsWidget::ShowRapidMoves() const
{
    return y3dGetViewSettings().showRapidMoves;
}

bool y3dGraphicsWidget::ShowPlungeMoves() const
{
    return y3dGetViewSettings().showPlungeMoves;
}

bool y3dGraphicsWidget::ShowRetractMoves() const
{
    return y3dGetViewSettings().showRetractMoves;
}

void y3dGraphicsWidget::SetLineDepthTest(bool enable)
{
    if (enable)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void y3dGraphicsWidget::SetCapability(Capability capability, bool on)
{
    // Two-sided lighting is a light model parameter, which glEnable does not accept, so it is
    // handled apart from the others.
    if (capability == twoSidedLighting) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? GL_TRUE : GL_FALSE);
        return;
    }
    const GLenum cap = capability == lighting         ? GL_LIGHTING
                       : capability == colourMaterial ? GL_COLOR_MATERIAL
                       : capability == blending       ? GL_BLEND
                                                      : GL_DEPTH_TEST;
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The mode stays until it is set again, so code that chooses lines must return to fill before
// solid faces are drawn.
void y3dGraphicsWidget::SetPolygonFill(bool fill)
{
    glPolygonMode(GL_FRONT_AND_BACK, fill ? GL_FILL : GL_LINE);
}

void y3dGraphicsWidget::SetAlphaBlendFunction()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void y3dGraphicsWidget::SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    glColor4ub(r, g, b, a);
}

// Until End, OpenGL accepts only vertex data such as Normal, Vertex and SetColour; a state change
// like SetCapability in between is an error.
void y3dGraphicsWidget::Begin(Primitive primitive)
{
    glBegin(ToGL(primitive));
}

void y3dGraphicsWidget::Normal(const geVector3& n)
{
    glNormal3d(n.x, n.y, n.z);
}

void y3dGraphicsWidget::Vertex(const gePoint3& p)
{
    glVertex3d(p.x, p.y, p.z);
}

void y3dGraphicsWidget::End()
{
    glEnd();
}

// The 16 corners make 15 segments, which cover the 12 edges with three uprights drawn twice, so a
// single strip suffices.
void y3dGraphicsWidget::DrawBoxOutline(const geBox3& box)
{
    if (box.IsInvalid())
        return;
    auto corner = [&](int x, int y, bool upper) {
        return gePoint3(x ? box.MaxX() : box.MinX(), y ? box.MaxY() : box.MinY(), upper ? box.MaxZ() : box.MinZ());
    };
    // L00 L10 L11 L01 L00 U00 U10 L10 U10 U11 L11 U11 U01 L01 U01 U00
    const int order[16][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                              {1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    Colour(pen);
    glBegin(GL_LINE_STRIP);
    for (const auto& o : order) {
        const gePoint3 p = corner(o[0], o[1], o[2] != 0);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}

void y3dGraphicsWidget::DrawToolOutline(const gePoint3* points, int count, const gePoint3& offset,
                                        y3dPixelRect* pixelRect)
{
    if (!points || count < 2)
        return;
    glColor3d(0.4, 0.4, 0.4);
    glBegin(GL_LINE_STRIP);
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const gePoint3 p(points[i].x + offset.x, points[i].y + offset.y, points[i].z + offset.z);
        glVertex3d(p.x, p.y, p.z);
        // The rectangle starts at the first point's pixel and grows to hold each further one:
        // (100, 200) and (140, 180) give left 100, top 180, right 140, bottom 200. With fewer than
        // two points it is left untouched.
        if (pixelRect) {
            int px[2];
            ProjectPoint(p, px);
            if (first)
                *pixelRect = {px[0], px[1], px[0], px[1]};
            pixelRect->left = std::min(pixelRect->left, px[0]);
            pixelRect->right = std::max(pixelRect->right, px[0]);
            pixelRect->top = std::min(pixelRect->top, px[1]);
            pixelRect->bottom = std::max(pixelRect->bottom, px[1]);
            first = false;
        }
    }
    glEnd();
    update();
}

void y3dGraphicsWidget::Activate()
{
    QWidget* frame = window();
    // Raising or activating a minimized window does not restore it, so that comes first.
    if (frame->isMinimized())
        frame->showNormal();
    frame->raise();
    frame->activateWindow();
    setFocus();
}

void y3dGraphicsWidget::SetFrameTitle(const QString& text)
{
    window()->setWindowTitle(text);
}

void y3dGraphicsWidget::DrawAxisArrowX(const gePoint3& origin, double a, double b, double c, double d, double e,
                                       double f, double g, double h, COLORREF colour, bool filled)
{
    DrawAxisArrow(true, origin, a, b, c, d, e, f, g, h, colour, filled);
}

void y3dGraphicsWidget::DrawAxisArrowY(const gePoint3& origin, double a, double b, double c, double d, double e,
                                       double f, double g, double h, COLORREF colour, bool filled)
{
    DrawAxisArrow(false, origin, a, b, c, d, e, f, g, h, colour, filled);
}

// Draws the arrow in the plane z = origin.z. With a = 100, b = 0.1, c = 0.3 and d = 0.2 the shaft
// is 10 wide and ends at 80, where a head 30 wide begins and runs to the tip at 100.
void y3dGraphicsWidget::DrawAxisArrow(bool alongX, const gePoint3& origin, double a, double b, double c, double d,
                                      double e, double f, double g, double h, COLORREF colour, bool filled)
{
    const double sw = a * b;
    const double hw = a * c;
    const double hl = a * d;
    const double arrow[9][2] = {{0, 0}, {0, sw / 2},       {a - hl, sw / 2},  {a - hl, hw / 2},
                                {a, 0}, {a - hl, -hw / 2}, {a - hl, -sw / 2}, {0, -sw / 2},
                                {0, 0}};
    // The Y arrow uses the same offsets with x and y exchanged.
    auto at = [&](double u, double v) {
        // Exchanging x and y mirrors the shape, so the filled Y arrow winds the opposite way to
        // the X arrow; face culling would treat the two differently.
        return alongX ? gePoint3(origin.x + u, origin.y + v, origin.z) : gePoint3(origin.x + v, origin.y + u, origin.z);
    };
    auto vertex = [&](int k) {
        const gePoint3 p = at(arrow[k][0], arrow[k][1]);
        glVertex3d(p.x, p.y, p.z);
    };
    Colour(colour);
    if (filled) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Under lighting the current colour counts only while colour material is enabled. It is
        // disabled again afterwards, so a caller that had it on must enable it anew.
        glEnable(GL_COLOR_MATERIAL);
        Colour(colour);
        glBegin(GL_QUADS);
        glNormal3d(0, 0, 1);
        for (int k : {7, 6, 2, 1})
            vertex(k);
        glEnd();
        glBegin(GL_TRIANGLES);
        glNormal3d(0, 0, 1);
        for (int k : {5, 4, 3})
            vertex(k);
        glEnd();
        glDisable(GL_COLOR_MATERIAL);
    } else {
        glBegin(GL_LINE_STRIP);
        for (int k = 0; k < 9; ++k)
            vertex(k);
        glEnd();
    }
    // The letter, as a line strip of corner offsets from its start.
    const double w = f;
    const double t = f * h;
    const double v = g;
    glBegin(GL_LINE_STRIP);
    if (alongX) {
        const gePoint3 s(origin.x + a + e, origin.y - v / 2, origin.z);
        // For w = 10, v = 20 and t = 2 the outline goes up the left side through (4, 10), dips to
        // (5, 11) between the upper arms, and returns on the right through (6, 10) and (5, 9).
        const double xs[13][2] = {
            {0, 0}, {w / 2 - t / 2, v / 2}, {0, v}, {t, v},     {w / 2, v / 2 + t / 2}, {w - t, v},
            {w, v}, {w / 2 + t / 2, v / 2}, {w, 0}, {w - t, 0}, {w / 2, v / 2 - t / 2}, {t, 0},
            {0, 0}};
        for (const auto& o : xs)
            glVertex3d(s.x + o[0], s.y + o[1], s.z);
    } else {
        const gePoint3 s(origin.x - w / 2, origin.y + a + e, origin.z);
        // The Y has no notch on the right: its long arm runs straight from (w, v) down to (t, 0).
        const double ys[9][2] = {
            {0, 0}, {w / 2 - t / 2, v / 2}, {0, v}, {t, v}, {w / 2, v / 2 + t / 2}, {w - t, v}, {w, v}, {t, 0}, {0, 0}};
        for (const auto& o : ys)
            glVertex3d(s.x + o[0], s.y + o[1], s.z);
    }
    glEnd();
}

unsigned y3dGraphicsWidget::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const
{
    unsigned f = 0;
    if (buttons & Qt::LeftButton)
        f |= mkLButton;
    if (buttons & Qt::RightButton)
        f |= mkRButton;
    if (buttons & Qt::MiddleButton)
        f |= mkMButton;
    if (modifiers & Qt::ShiftModifier)
        f |= mkShift;
    if (modifiers & Qt::ControlModifier)
        f |= mkControl;
    return f;
}

// Qt's buttons() already includes the button just pressed, while on release it no longer holds the
// one let go. The second press of a double click arrives here too, through QWidget's default
// handler. Middle presses send no message and show only as a flag.
void y3dGraphicsWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const unsigned f = MouseFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(f, p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(f, p.x(), p.y());
}

void y3dGraphicsWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const unsigned f = MouseFlags(e->buttons(), e->modifiers());
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(f, p.x(), p.y());
    else if (e->button() == Qt::RightButton)
        OnRButtonUp(f, p.x(), p.y());
}

void y3dGraphicsWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), p.x(), p.y());
}

void y3dGraphicsWidget::wheelEvent(QWheelEvent* e)
{
    const QPoint p = e->position().toPoint();
    // A usual wheel notch gives 120. Purely sideways scrolling has 0 here and sends nothing, yet
    // the event is accepted so that it does not pass to the parent.
    const int delta = e->angleDelta().y();
    if (delta != 0)
        OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()), delta, p.x(), p.y());
    e->accept();
}

void y3dGraphicsWidget::keyPressEvent(QKeyEvent* e)
{
    // The key code is Qt's own, not a Windows virtual key, and the second argument is 1 for an
    // automatic repeat. The base handler called next ignores ordinary keys, so they also reach the
    // parent widget.
    OnKeyDown(unsigned(e->key()), e->isAutoRepeat() ? 1u : 0u, MouseFlags(Qt::NoButton, e->modifiers()));
    QOpenGLWidget::keyPressEvent(e);
}
