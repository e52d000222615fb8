#pragma once
// What the measure form shows of the measure tool: its read-out fields (each named as its label without the
// colon, pairs as "Primeiro Ponto X"), which of them are shown and enabled, and its four pictures. The form's
// window copies this into its controls; the developer tool prints it.

#include "geometry/gePoint2.h"

#include <QString>

#include <vector>

class vcMeasureTool;

class vcMeasureReadout
{
public:
    // The groups that are shown and hidden together.
    enum Group : int
    {
        kPointGroup = 0,
        kSpanGroup = 1,   // kind, length, start and end
        kCentreGroup = 2, // an arc's centre
        kRadiusGroup = 3, // an arc's radius
        kVectorGroup = 4  // area, perimeter and span count of the clicked span's vector
    };
    // The pictures of a line, a Bezier, an arc and the vector data.
    static constexpr int kLinePicture = 373, kBezierPicture = 374, kArcPicture = 375, kVectorPicture = 376;

    struct Field
    {
        int id;
        QString name;
        int group;
        QString text;
        bool shown = true;
        bool enabled = true;
    };
    struct Picture
    {
        int id;
        bool shown = false;
    };

    explicit vcMeasureReadout(bool inMM);

    // The form opens: point mode, pictures hidden, point fields empty, contour groups hidden.
    void Init();
    // The mode radios "Medir entre 2 Pontos" and "Propriedades do Contorno/Selecção".
    void PointMode();
    void ContourMode();
    // The tool reported a click or a move.
    void MeasureChanged(const vcMeasureTool& tool);

    const std::vector<Field>& Fields() const { return m_fields; }
    const std::vector<Picture>& Pictures() const { return m_pictures; }
    const Field* Find(int id) const;
    const Field* Find(const QString& name) const;

    // The texts of the values, as the fields show them.
    QString LengthText(double v) const;   // with the unit
    QString NumberText(double v) const;   // without
    QString AngleText(double dx, double dy) const;
    QString AreaText(bool open, double area) const;
    QString PerimeterText(double v) const;

private:
    Field* Get(int id);
    void Set(int id, const QString& text);
    void EmptyGroup(int group);
    void EmptyContourFields();
    // Distance, angle, X and Y distances and the first point of the line.
    void ShowLine(const gePoint2& first, const gePoint2& second);
    void ShowGroup(int group, bool shown);
    void EnableGroups(bool points, bool enabled);
    void ShowPicture(int id, bool shown);
    void HidePictures();

    bool m_inMM;
    std::vector<Field> m_fields;
    std::vector<Picture> m_pictures;
};
