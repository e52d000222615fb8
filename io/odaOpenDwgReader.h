#pragma once
// The drawing reader of the program: reads a DXF or DWG file, creates the target's layers from the drawing's
// layer table, hands the entities to the geometry sink and collects the audit reports.

#include "io/odaAuditReport.h"
#include "platform/dwg/odaDrawing.h"

#include <QList>
#include <QString>

#include <map>
#include <string>

class vcCadLayerManager;

class odaOpenDwgReader : public odaReaderHost
{
public:
    explicit odaOpenDwgReader(bool inchUnits = false);
    ~odaOpenDwgReader() override;

    // False for an empty path, a null target, an unreadable or damaged drawing; true once the drawing was read.
    bool ReadDrawing(const QString& path, vcCadLayerManager* target, bool audited);
    // The same on bytes already in memory.
    bool ReadBytes(const QByteArray& bytes, vcCadLayerManager* target, bool audited);

    void ImportLayers(const std::vector<odaLayerRecord>& layers) override;
    void AddReport(int kind, const std::string& name, const std::string& value, const std::string& validation,
                   const std::string& defaultValue) override;

    // The kit's warning with the question whether to go on, Yes and No; No ends the read.
    bool Warning(const std::string& text) override;

    const QList<odaAuditReport>& Reports() const { return m_reports; }
    // The last drawing's model-space entities by their DXF name, and those of them that were not taken.
    const std::map<std::string, long>& EntityCounts() const { return m_entityCounts; }
    const std::map<std::string, long>& NotImportedCounts() const { return m_notImportedCounts; }
    // Why the last read failed (for developer tools; never shown to the user).
    const QString& LastError() const { return m_lastError; }

    // 0.001 in a millimetre job, 0.00004 in an inch job: closure tolerance and chord deviation alike.
    double UnitTolerance() const { return m_inch ? 0.00004 : 0.001; }

private:
    // The drawing's layers, then its entities through a new geometry sink.
    void Draw(const odaDrawing& drawing);

    bool m_inch;
    vcCadLayerManager* m_target = nullptr;
    QList<odaAuditReport> m_reports;
    QString m_lastError;
    std::map<std::string, long> m_entityCounts;
    std::map<std::string, long> m_notImportedCounts;
};
