#pragma once
// The tool database dialog: the view of mcToolDbEditor, which holds every rule. Picker mode (no tool given)
// shows the database's tools beside the editor and writes the list back on OK; edit mode edits a copy of one
// tool. Callers run it modally and take GetSelectedTool after OK.

#include "machining/mcToolDbEditor.h"

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class mcDrawVectorButton;
class mcTool;

class mcToolDatabaseDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog template.
    static constexpr int kTemplate = 272;

    explicit mcToolDatabaseDialog(const mcToolDbEditor::Options& options, QWidget* parent = nullptr);
    ~mcToolDatabaseDialog() override;

    // A copy of the chosen tool (the caller owns it), or null.
    mcTool* GetSelectedTool() const { return m_editor->GetSelectedTool(); }
    mcTool* FindToolByName(const QString& name) const { return m_editor->FindToolByName(name); }
    mcToolDbEditor& Editor() { return *m_editor; }

protected:
    void accept() override;
    void reject() override;

private:
    void Build();
    void Refresh();
    bool ShiftAndControl() const;

    std::unique_ptr<mcToolDbEditor> m_editor;
    bool m_refreshing = false;
    QListWidget* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_delete = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_units = nullptr;
    QComboBox* m_rates = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_ok = nullptr;
    std::map<int, QLineEdit*> m_fields;
    std::multimap<int, QWidget*> m_rowWidgets; // every control of an editor row
    std::vector<QWidget*> m_steps;             // the up-downs
    std::vector<QLabel*> m_unitLabels;         // "mm" or "polegadas" by the tool's units
    QLabel* m_cuttingHeading = nullptr;
    QLabel* m_picture = nullptr;
    int m_pictureId = -1;
    QLabel* m_angleLabel = nullptr;
    QLabel* m_tipLabel = nullptr;
    QLabel* m_stepoverLabel = nullptr;
    QLabel* m_passDepthLabel = nullptr;
    mcDrawVectorButton* m_profile = nullptr;
};
