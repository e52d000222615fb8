#pragma once
// The trim form (template 607): explains the trim tool and holds its one option, whether the pieces cut by the
// tool are joined again when the tool is left. The option is one for the process, kept in the registry section
// "uiTrimForm" under "AutoJoinVectors".

#include "forms/ui/uiDrawingFormBase.h"

class QCheckBox;

class uiTrimForm : public uiDrawingFormBase
{
public:
    static constexpr int kAutoJoinBox = 1000;
    static constexpr int kAutoJoinText = 1900;

    explicit uiTrimForm(vcViewDocument* doc);
    ~uiTrimForm() override;

    // Button 2: the option is written, the form leaves the tool box (the trim tool rejoins as it is left).
    void OnClose();
    // A click on text 1900 inverts the option.
    void OnTextClicked();
    QCheckBox* AutoJoinBox() const;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
