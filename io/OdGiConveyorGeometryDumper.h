#pragma once
// The geometry sink of the drawing reader: turns the primitives of a drawing into contour objects on the
// target's layers. Consecutive primitives of one layer that meet end to start join into one contour; a layer
// switch ends the chain.

#include "platform/dwg/odaGeometrySink.h"

#include <string>
#include <unordered_map>
#include <vector>

class vcCadLayer;
class vcCadLayerManager;
class vdContour;

class OdGiConveyorGeometryDumper : public odaGeometrySink
{
public:
    static constexpr double kChainGap = 0.001;
    static constexpr double kPolylineClosingGap = 0.00001;

    // Creates the layer "DXF Data" when the target has no layer yet. `closureTolerance` is that of every new
    // contour (0.001 mm or 0.00004 in).
    OdGiConveyorGeometryDumper(vcCadLayerManager* target, double closureTolerance);
    ~OdGiConveyorGeometryDumper() override;

    void StartContour(double x, double y);
    void FinishContour();

    void SetLayer(const std::string& name) override;
    void LwPolyline(const std::vector<odaVertex>& vertices, bool closed, const odaVector3& normal,
                    const odaMatrix2* transformation) override;
    void PolylineOutput(const std::vector<odaPoint2>& points) override;
    void ArcThreePoints(const odaPoint2& start, const odaPoint2& middle, const odaPoint2& end) override;
    void ArcCentre(const odaPoint2& centre, double radius, const odaVector3& normal, const odaPoint2& startDirection,
                   double sweep) override;
    void Circle(const odaPoint2& centre, double radius) override;
    void CircleThreePoints(const odaPoint2& a, const odaPoint2& b, const odaPoint2& c) override;
    void Shell(const std::vector<odaPoint2>& vertices, const std::vector<odaShellFace>& faces) override;

    // Whether a normal mirrors its plane in x (the arbitrary axis rule).
    static bool IsMirrored(const odaVector3& normal);

private:
    void AddToActiveLayer(vdContour* contour);

    vcCadLayerManager* m_target;
    double m_tolerance;
    vdContour* m_current = nullptr;
    bool m_named = false;
    std::string m_lastName; // of the last SetLayer
    std::vector<odaVertex> m_mapped; // the vertices of the last polyline that was moved
    std::unordered_map<std::string, vcCadLayer*> m_layerOfName; // the target's layer of each name looked up
    int m_layersSeen = -1;                                      // the target's layer count then
};
