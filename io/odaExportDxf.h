#pragma once
// Writes the vectors of a job (or only the selected ones) to a DXF file: one layer record per job layer that
// has something to write, one polyline with bulges per contour. The file is written beside the target and
// renamed over it only once complete, so a failure leaves the old file.

#include <QString>
#include <QStringList>

class vcCadLayerManager;

struct odaExportSummary
{
    QString versionCode; // "AC1009", "AC1015", ...
    QStringList layers;  // the layer records written, in order
    int polylines = 0;
    double extMin[2] = {0.0, 0.0};
    double extMax[2] = {0.0, 0.0};
};

// The DXF version code of a version text ("ACAD12" .. "ACAD2007", case-sensitive; anything else "AC1009").
QString odaDxfVersionCode(const QString& versionText);

// True when the file was written. False without a word for an empty path, an empty version text, a tolerance
// of 0 or less or no layers; false with `message` set when the file could not be written, or for DWG output,
// which this build cannot write.
bool odaExportDxf(const QString& path, double tolerance, const QString& versionText, bool writeDwg, bool selectedOnly,
                  const vcCadLayerManager* layers, bool inchUnits = false, odaExportSummary* summary = nullptr,
                  QString* message = nullptr);
