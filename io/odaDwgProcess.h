#pragma once
// The DWG front end: a DWG file is read by a separate Node.js process running our script dwg-entities.mjs
// over LibreDWG's WebAssembly build, started with an argument vector (no shell), a time limit and a cap on its
// output. Without node, the script or the package beside it the read fails naming what is missing.

#include "platform/dwg/odaDrawing.h"

#include <QByteArray>
#include <QString>

#include <memory_resource>

class odaDwgProcess
{
public:
    static constexpr int kTimeLimitMs = 120000;
    static constexpr qint64 kOutputCap = qint64(512) << 20;

    // DWG files start with their version code: "AC1001" to "AC1032", or "AC1.40" to "AC2.22" before those.
    static bool LooksLikeDwg(const QByteArray& bytes);
    // The script in the installation tree's "DWG" folder (or the build's), empty when there is none.
    static QString ScriptPath();
    // Overrides the script's place (tests); an empty text goes back to the installation's.
    static void SetScriptPath(const QString& path);

    // Reads the file into the drawing; false with LastError naming what failed.
    bool Read(const QString& path, odaDrawing& drawing, odaReaderHost& host,
              std::pmr::memory_resource* resource = nullptr);
    const QString& LastError() const { return m_error; }

    int timeLimitMs = kTimeLimitMs;
    qint64 outputCap = kOutputCap;

private:
    QString m_error;
};
