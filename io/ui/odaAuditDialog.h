#pragma once
// The audit dialog of the drawing import (resource 147, "DXF/DWG Audit info"): the information lines of an
// audited read in the summary list, the errors with their four texts in the errors list, and an OK button.
// Escape and the close box end it as OK does.

#include "io/odaAuditReport.h"

#include <QDialog>
#include <QList>

class QTreeWidget;

class odaAuditDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kResourceId = 147;
    static constexpr int kErrorListId = 1020;
    static constexpr int kSummaryListId = 1021;

    explicit odaAuditDialog(const QList<odaAuditReport>& reports, QWidget* parent = nullptr);

    QTreeWidget* SummaryList() const { return m_summary; }
    QTreeWidget* ErrorList() const { return m_errors; }

    // Empties both lists and adds the reports in the order they arrived.
    void Fill(const QList<odaAuditReport>& reports);

    void reject() override { accept(); }

private:
    QTreeWidget* m_summary;
    QTreeWidget* m_errors;
};

// Makes the import show its audit reports in this dialog, modal over the active window.
void odaInstallAuditDialog();
