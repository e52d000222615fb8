#pragma once
// The text and text-in-area form (templates 344 "Criar Texto" and 279 "Texto em Área"): typed text in a
// TrueType or single-line font, placed at an anchor with a height or laid out into a box, built by the drawing
// model through uiTextAutoLayoutLogic. While it is shown the text entry tool is current and gives it the clicked
// anchor; selecting a text loads it for editing, and a text of the other kind asks the main window (command 33055)
// for the other form.

#include "forms/ui/uiDrawingFormBase.h"
#include "forms/ui/uiTextAutoLayoutLogic.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class uiFontPreviewCombo;

class uiTextAutoLayoutForm : public uiDrawingFormBase, public vcTextEntryForm
{
public:
    uiTextAutoLayoutForm(vcViewDocument* doc, bool autoLayout);
    ~uiTextAutoLayoutForm() override;

    int TemplateId() const;
    int CaptionId() const;

    // -- the text entry tool --------------------------------------------------------------------------------------
    vcTextEntryForm* GetTextEntryForm() override { return this; }
    bool IsAutoLayout() const override { return m_logic.IsAutoLayout(); }
    geBox2 GetTextBox() const override { return m_logic.settings.m_box; }
    void SetTextPosition(double x, double y) override;

    // -- data exchange --------------------------------------------------------------------------------------------
    void ReadControls() override;
    void WriteControls() override;
    bool UpdateControls() override;
    // "Aplicar": the number fields checked, then the logic's Apply.
    uiTextAutoLayoutLogic::ApplyResult OnApply();
    // The loaded settings shown: the font chosen by kind, the text, the controls, the box redrawn.
    void ShowSettings(const QString& text);
    // The font of the present kind chosen in its list (with the fallbacks).
    void SelectFont();

    void SelectionChanged() override;
    void SelectionTransformed() override;
    void SelectionCleared() override;

    const uiTextAutoLayoutLogic& Logic() const { return m_logic; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    uiFontPreviewCombo* TrueTypeList() const { return m_trueType; }
    QComboBox* SingleLineList() const { return m_singleLine; }
    QComboBox* List(int id) const;
    QCheckBox* Check(int id) const;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;

private:
    // One selected text block, or null.
    txtBlock* SelectedBlock() const;
    // The block loaded and shown when it is of the form's kind; false (nothing changed) when it is not or
    // cannot be loaded; *otherKind tells which.
    bool LoadAndShow(txtBlock* block, bool* otherKind);
    void OnLargeEdit();
    void OnFontKind(bool trueType);

    uiTextAutoLayoutLogic m_logic;
    QPlainTextEdit* m_text = nullptr;
    uiFontPreviewCombo* m_trueType = nullptr;
    QComboBox* m_singleLine = nullptr;
    QComboBox* m_vertical = nullptr;
    QComboBox* m_horizontal = nullptr;
    bool m_initialising = false;
    bool m_busy = false;
};
