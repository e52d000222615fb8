#pragma once
// "Adicionar Nova Camada": the modal dialog that creates a layer. It offers the first free name "Camada 1" to
// "Camada 100", black and visible. OK refuses an empty name (453), a name in use (454) and white, the background
// colour (455), each leaving the dialog open; otherwise the layer is added at the end of the ordinary layers (a
// visible one becomes active), its creation recorded for undo (457), and it is hidden when the visible box is off.

#include "util/utColour.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class uiColourPicker;
class vcCadLayer;
class vcViewDocument;

class uiLayerNewDialog : public QDialog
{
public:
    static constexpr int kTemplate = 420;
    static constexpr unsigned kNoNameString = 453;
    static constexpr unsigned kNameInUseString = 454;
    static constexpr unsigned kWhiteString = 455;
    static constexpr unsigned kCreateUndoString = 457;
    static constexpr unsigned kDefaultNameString = 463; // "Camada %d"
    static constexpr int kMaxDefaultNumber = 100;
    static constexpr COLORREF kWhite = 0xFFFFFF;

    explicit uiLayerNewDialog(vcViewDocument* doc, QWidget* parent = nullptr);

    // "Camada %d" for the first of 1 .. 100 that names no layer; empty without a document or when all exist.
    static QString DefaultName(vcViewDocument* doc);
    const QString& GetDefaultName() const { return m_defaultName; }
    // The layer OK made (null before, or after Cancel).
    vcCadLayer* GetCreatedLayer() const { return m_created; }

    QLineEdit* NameEdit() const { return m_name; }
    uiColourPicker* ColourPicker() const { return m_colour; }
    QCheckBox* VisibleBox() const { return m_visible; }
    QPushButton* OkButton() const { return m_ok; }

    // OK: the checks and the creation above.
    void OnOK();

private:
    vcViewDocument* m_doc;
    QString m_defaultName;
    vcCadLayer* m_created = nullptr;
    QLineEdit* m_name;
    uiColourPicker* m_colour;
    QCheckBox* m_visible;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
