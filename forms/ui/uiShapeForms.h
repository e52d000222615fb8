#pragma once
// The windows of the rectangle and ellipse form (templates 234 and 425) and of the circle (236), polygon (478)
// and star (479) forms. Each shows its model's values, hands them to the shape tool of its kind while shown,
// creates a shape from them or rebuilds the one selected shape of its kind ("Criar" / "Aplicar").

#include "forms/fmShapeForms.h"
#include "forms/ui/uiDrawingFormBase.h"

class RectangleEllipseForm : public uiDrawingFormBase
{
public:
    // Anchor radios in the order of the anchor index: top left, top right, bottom right, bottom left, centre.
    static constexpr int kAnchorIds[5] = {1090, 1091, 1093, 1092, 1094};

    RectangleEllipseForm(vcViewDocument* doc, bool rectangleMode);

    RectangleEllipseModel* GetRectangleEllipse() override { return &m_model; }
    RectangleEllipseModel& Model() { return m_model; }
    void ReadControls() override;
    void WriteControls() override;
    bool UpdateControls() override;
    void SelectionChanged() override;
    // Button 1.
    void OnBnClickedOk();

protected:
    bool CreateControls(unsigned templateId) override;
    // A selection that is not one editable shape of the kind is cleared.
    bool OnInitDialog() override;

private:
    RectangleEllipseModel m_model;
};

class uiCircleForm : public uiDrawingFormBase
{
public:
    explicit uiCircleForm(vcViewDocument* doc);

    CircleModel* GetCircle() override { return &m_model; }
    CircleModel& Model() { return m_model; }
    void ReadControls() override;
    void WriteControls() override;
    bool UpdateControls() override;
    void SelectionChanged() override;
    // Button 1: beeps for an empty edit or a size of 0 or less.
    void Apply(bool selectNew);
    // The radio "Raio" (0) or "Diâmetro" (1).
    void SetUseDiameter(int on);

protected:
    bool CreateControls(unsigned templateId) override;

private:
    CircleModel m_model;
};

// The polygon and star forms share their layout; the star adds its inner radius percent.
class uiPolygonForm : public uiDrawingFormBase
{
public:
    explicit uiPolygonForm(vcViewDocument* doc);

    PolygonModel* GetPolygon() override { return &m_model; }
    PolygonModel& Model() { return m_model; }
    void ReadControls() override;
    void WriteControls() override;
    bool UpdateControls() override;
    void SelectionChanged() override;
    void OnOk();

protected:
    bool CreateControls(unsigned templateId) override;

private:
    PolygonModel m_model;
};

class uiStarForm : public uiDrawingFormBase
{
public:
    explicit uiStarForm(vcViewDocument* doc);

    StarModel* GetStar() override { return &m_model; }
    StarModel& Model() { return m_model; }
    void ReadControls() override;
    void WriteControls() override;
    bool UpdateControls() override;
    void SelectionChanged() override;
    void OnOk();

protected:
    bool CreateControls(unsigned templateId) override;

private:
    StarModel m_model;
};
