#pragma once
// The post-processor section of the forms that save toolpaths (the save-toolpath form and quick engrave): the
// post-processor list, the output to a device with its driver and printer choice, and the save button. The
// widgets mirror the controls the toolpath saver keeps; every change goes through the saver.

#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;
class mcToolpathSaver;
class utParameterList;

// The save-file dialog of a saver: `filter` is "description|*.ext||", `fileName` the suggested name; asks before
// overwriting. False when cancelled.
bool ChooseMachineFile(QWidget* owner, const QString& defaultExtension, const QString& fileName, const QString& filter,
                       QString& path);
// The printer choice of a saver: one of the installed printers, with its driver. False when cancelled or when no
// printer is installed.
bool ChooseOutputPrinter(QWidget* owner, QString& deviceName, QString& driverName);

// The open job's named parameters (null without a job) and file path, as a saver hands them to the post-processor.
utParameterList* SaverDocumentParameters();
QString SaverDocumentPath();

class ToolpathSaverControls : public QObject
{
    Q_OBJECT
public:
    struct Texts
    {
        QString postCaption;
        QString deviceCheck;
        QString saveButton;
    };

    // Adds the widgets to the grid from `row` on (three columns) and binds them to the saver.
    ToolpathSaverControls(QWidget* form, mcToolpathSaver* saver, QGridLayout* grid, int row, const Texts& texts);
    ~ToolpathSaverControls() override;

    // The list of post-processors and the selected one from the saver.
    void FillCombo();
    // Every widget's visibility, enabling, check and text from the saver's controls.
    void Sync();

    // Runs when the save button is clicked.
    std::function<void()> saveClicked;

    QComboBox* Combo() const { return m_combo; }
    QCheckBox* DeviceCheck() const { return m_device; }
    QLabel* DeviceName() const { return m_deviceName; }
    QPushButton* PrinterButton() const { return m_printer; }
    QPushButton* SaveButton() const { return m_save; }
    // The row after the section.
    int NextRow() const { return m_nextRow; }

private:
    mcToolpathSaver* m_saver;
    QLabel* m_caption = nullptr;
    QComboBox* m_combo = nullptr;
    QCheckBox* m_device = nullptr;
    QLabel* m_deviceCaption = nullptr;
    QLabel* m_deviceName = nullptr;
    QPushButton* m_printer = nullptr;
    QPushButton* m_save = nullptr;
    int m_nextRow = 0;
    int m_syncing = 0;
};
