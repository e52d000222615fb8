#pragma once
// The OpenGL window of the 3D view: a QOpenGLWidget (compatibility profile, depth buffer) around the view's core.
// It loads the camera's matrices with glLoadMatrixd, draws the image buffer of the background drawables, the
// toolpaths and the simple drawables with the fixed-function pipeline, the origin axes and the view-button
// strip, and turns Qt's mouse, wheel and key events into the view's messages. Make one only where
// CanCreateContext says an OpenGL context can be made.

#include "machining/mcToolpathDrawSink.h"
#include "view3d/triGLDrawing.h"
#include "view3d/y3dGLDrawing.h"
#include "view3d/y3dViewCore.h"

#include <QOpenGLWidget>

class y3dGraphicsWidget : public QOpenGLWidget,
                          public y3dViewCore,
                          public y3dGLDrawing,
                          public triGLDrawing,
                          public mcToolpathDrawSink
{
    Q_OBJECT
public:
    // The surface format of the view: compatibility profile, 24-bit depth, 8-bit alpha, double-buffered.
    static QSurfaceFormat ViewFormat();
    // True when a throwaway context of that format can be created and made current.
    static bool CanCreateContext();

    explicit y3dGraphicsWidget(y3dDrawableList* list = nullptr, QWidget* parent = nullptr);
    ~y3dGraphicsWidget() override;

    // The picture of the last frame as the window shows it.
    QImage GrabFrame();

    // mcToolpathDrawSink
    void SetPenColour(COLORREF colour) override { y3dGraphicsView::SetPenColour(colour); }
    void DrawPolyline(const gePoint3* points, int count) override;
    void DrawPointMarkers(const gePoint3* points, int halfSize, int count) override;
    bool ShowRapidMoves() const override;
    bool ShowPlungeMoves() const override;
    bool ShowRetractMoves() const override;
    bool UseLineDepthOffset() const override { return false; }
    void SetLineDepthTest(bool enable) override;

    // y3dGLDrawing
    void SetCapability(Capability capability, bool on) override;
    void SetPolygonFill(bool fill) override;
    void SetAlphaBlendFunction() override;
    void SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    void Begin(Primitive primitive) override;
    void Normal(const geVector3& n) override;
    void Vertex(const gePoint3& p) override;
    void End() override;

    // Restores the window, makes it active and raises it.
    void Activate();
    // The title of the window that holds the view.
    void SetFrameTitle(const QString& text);
    // The axis arrows of the older triangle models: length a, shaft, head width and head length as proportions b,
    // c, d of a, gap e before the letter, letter width f, height g and stroke proportion h.
    void DrawAxisArrowX(const gePoint3& origin, double a, double b, double c, double d, double e, double f, double g,
                        double h, COLORREF colour, bool filled) override;
    void DrawAxisArrowY(const gePoint3& origin, double a, double b, double c, double d, double e, double f, double g,
                        double h, COLORREF colour, bool filled) override;
    // triGLDrawing (y3dGraphicsWidgetModels.cpp)
    void PushTransform(const geMatrix4& m) override;
    void PopTransform() override;

    // The view's box outline and tool outline in the pen colour and grey.
    void DrawBoxOutline(const geBox3& box) override;
    void DrawToolOutline(const gePoint3* points, int count, const gePoint3& offset, y3dPixelRect* pixelRect);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    // y3dViewCore
    void RequestRepaint(bool erase) override;
    void SetMouseCapture(bool capture) override;
    void PresentImage(const y3dPixelRect* rect) override;
    void ClearColourChanged() override;
    void BeginFrame() override;
    void DrawOriginAxes(double a, double b, double c, double d) override;
    void DrawStrip() override;
    void EndFrame() override;
    bool ReadBackBuffer(std::vector<uint8_t>& rgb) override;
    QString AskSavePath(const QString& filter, const QString& defaultExtension, int& filterIndex) override;
    // y3dGraphicsView
    void SelectPen(COLORREF colour) override;
    void DrawLineStrip(const gePoint2* points, int n, double z, COLORREF colour) override;

private:
    unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
    void LoadMatrices();
    void BuildStrip();
    void DrawAxisArrow(bool alongX, const gePoint3& origin, double a, double b, double c, double d, double e, double f,
                       double g, double h, COLORREF colour, bool filled);

    // Uploads the rectangle (client pixels, inclusive) of the image buffer into the view's texture, all of it
    // when the texture does not match the buffer.
    void UploadImage(const y3dPixelRect& rect);
    void DrawImageTexture();

    bool inPaint = false;
    unsigned imageTexture = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    COLORREF pen = 0;
    std::vector<uint8_t> stripPixels;
};
