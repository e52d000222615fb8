#pragma once
// The program's side of the 3D view: the position read-out in the main frame's status bar, the keys held now,
// messages, view commands posted to the main frame, and the rotary wrap through the open job.

#include "view3d/y3dViewHost.h"

class KorvaneApp;

class KorvaneApp3dViewHost : public y3dViewHost
{
public:
    explicit KorvaneApp3dViewHost(KorvaneApp& app) : m_app(app) {}

    // Pane 2 of the status bar: "X:%8.4f Y:%8.4f Z:%8.4f", or "X:%8.4f Y:%8.4f " with xyOnly; cleared for
    // show false.
    void SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly) override;
    // Shift, Ctrl and Alt as the keyboard holds them now.
    int GetModifierKeys() const override;
    void ShowMessage(const QString& text) override;
    bool PostCommand(unsigned commandId) override;
    // A wrapped job whose wrap parameters cannot be read keeps the mode; else the process-wide wrap takes the
    // mode (its diameter from the material) and the job's material drawables follow.
    bool SetWrapMode(int mode) override;
    int GetWrapMode() const override;
    double GetWrapCircumference() const override;

    // The open job is wrapped round a rotary axis; its wrap parameters (false without a job or when it is not
    // wrapped); the job's material drawables matched to the machine.
    bool IsDocumentWrapped() const;
    bool GetDocumentWrapParameters(double* diameter, bool* zOnSurface, bool* alongX) const;
    void UpdateDocumentMaterialDrawables() const;

private:
    KorvaneApp& m_app;
};
