#pragma once
// "Apagar Camada": what to do with the objects of a layer that is being deleted. "Mover conteúdo para ..." (the
// first choice) takes the layer chosen in the combo of the other ordinary layers, sorted by name, as the target;
// "Apagar conteúdo" leaves the target null (the objects go with the layer). OK with the move chosen and no layer
// chosen keeps the dialog open.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class vcCadLayer;
class vcCadLayerManager;

class uiLayerDeleteDialog : public QDialog
{
public:
    static constexpr int kTemplate = 421;

    uiLayerDeleteDialog(vcCadLayer* layer, vcCadLayerManager* layers, QWidget* parent = nullptr);

    // Where the objects go: null means they are deleted.
    vcCadLayer* GetTarget() const { return m_target; }

    QComboBox* LayerCombo() const { return m_combo; }
    QRadioButton* MoveRadio() const { return m_move; }
    QRadioButton* DeleteRadio() const { return m_delete; }
    QPushButton* OkButton() const { return m_ok; }

    void OnOK();

private:
    void FillCombo();
    void UpdateControls();

    vcCadLayer* m_layer;
    vcCadLayerManager* m_layers;
    vcCadLayer* m_target = nullptr;
    QLabel* m_comboLabel;
    QComboBox* m_combo;
    QRadioButton* m_move;
    QRadioButton* m_delete;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
