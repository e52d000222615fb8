#pragma once
// The job file (".krf"): a compound file of four storages, each stream written and read through an archive of
// its own, so object numbering starts again in every stream.
//
//   "VersionData"  / "Version"                                   the version record (DocVersionInfo)
//   "VectorData"   / "MaterialSize", "DocumentData", "2dDataV2"   material block, document data block, drawing
//   "ModelObjects" / "ObjectData"                                 the model manager (null: this program has none)
//   "Toolpaths"    / "ToolpathData", "ToolpathPosData", "Simulation"
//
// Reading follows the order version, sibling-product check, vector data, toolpaths, model objects; the first
// failure ends it with its code (KorvaneJobFile::ReportFileError, string 151). What was read before a failure stays
// in the document and the process-wide objects. Writing goes to a temporary file beside the target, which takes
// the target's place only when every storage was written and the file closed (utSSFile); any failure leaves the
// old file as it was and reports its code with string 150.
//
// Every length and count read is checked against the bytes left by the archive and by the readers of the classes.

#include "strategies/SimulationSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class KorvaneCadDoc;
class fwArchive;
class mcMaterialBlock;
class utSSFile;
struct StreamStep;

// The version record of a job file, read first and handed to every file error report.
struct DocVersionInfo
{
    static constexpr int32_t kRecordVersion = 1;
    static constexpr int32_t kLayoutTag = -10;
    static constexpr int32_t kLayoutVersion = 2;

    QString productName;
    QString buildVersion;
    QString programVersion;
    QString buildDate;
    QString edition;
    QString reserved1;
    QString reserved2;
    int32_t reservedValue = 0;

    // This program's record: product name, "5.513  ", "Dec 15 2009", " ", empty reserved texts, 0, "5.504  ".
    static DocVersionInfo Current();
};

// The process-wide shading settings and the "Simulation" stream are the simulation's (strategies).
using KorvaneShadingSettings = SimulationShadingSettings;
inline KorvaneShadingSettings& KorvaneGetShadingSettings()
{
    return GetShadingSettings();
}

class KorvaneJobFile
{
public:
    // File error strings and the version hint.
    static constexpr unsigned kWriteFailedString = 150; // "Falha ao criar ficheiro"
    static constexpr unsigned kReadFailedString = 151;  // "Falha a abrir o ficheiro"
    static constexpr unsigned kNewerVersionString = 278;
    static constexpr unsigned kWrittenByString = 277; // "O ficheiro foi escrito pela versão %s"
    static constexpr unsigned kSiblingProductString = 712;
    static constexpr int32_t kDocumentDataVersion = 10;
    static constexpr int32_t kDocumentDataReadVersion = 11;
    // Commands the application posts after an open.
    static constexpr unsigned kStartupPanelCommand = 33143;
    static constexpr unsigned kDefaultLayoutCommand = 33250;
    static constexpr unsigned kShowNotesCommand = 33255;

    explicit KorvaneJobFile(KorvaneCadDoc& doc) : m_doc(doc) {}

    // KorvaneCadDoc::ReadDocumentFile and WriteDocumentFile.
    bool ReadDocumentFile(const QString& path);
    bool WriteDocumentFile(const QString& path);
    // KorvaneCadDoc::OnOpenDocument for a job file or an imported vector file. With imports off (tools without a
    // window, whose drawing import needs the keyboard state of a GUI application) every file is read as a job.
    bool OnOpenDocument(const QString& path);
    // A path whose name ends in ".krf" (any case) is a job's, whatever its bytes: it is never imported.
    static bool HasJobExtension(const QString& path);
    // Whether the file at `path`, a job's by its name or its bytes, can be opened as a job before the open job
    // is closed: the compound file opens, its version record (when it has one) reads and it holds "VectorData".
    // Otherwise the file error is shown (string 151 with code 1, 2002, 2003 or 2) and the answer is false. A file
    // that is neither (a drawing to import) passes.
    static bool CheckJobFileOpens(const QString& path);
    void SetImportsAllowed(bool allowed) { m_importsAllowed = allowed; }

    bool WriteVersionData(utSSFile& file, const QString& path);
    bool ReadVersionData(utSSFile& file, const QString& path, DocVersionInfo& info);
    // The version record of "VersionData/Version" into `info`: 0 when it was read or the file has none, else the
    // file error code (2002 the storage or stream does not open, 2003 the record does not read).
    static int ReadVersionRecord(utSSFile& file, DocVersionInfo& info);
    bool WriteVectorData(utSSFile& file, const QString& path);
    bool ReadVectorData(utSSFile& file, int32_t& version, const QString& path, const DocVersionInfo& info,
                        mcMaterialBlock& block, bool component);
    bool WriteModelObjects(utSSFile& file, const QString& path);
    bool ReadModelObjects(utSSFile& file, const QString& path, const DocVersionInfo& info);
    bool WriteToolpaths(utSSFile& file, const QString& path);
    bool ReadToolpaths(utSSFile& file, const QString& path, const DocVersionInfo& info);

    static void SerializeVersionInfo(fwArchive& ar, DocVersionInfo& info);
    void DoSerialize(fwArchive& ar, int32_t& version);
    void SerializeCadData(fwArchive& ar);
    static bool IsValidForLoadingComponent(fwArchive& ar, int32_t& version);

    // The file error text (string id, path, code and the newer-version hint of the record).
    static QString ComposeFileError(const DocVersionInfo* info, const QString& path, unsigned stringId, int code);
    // Shows it in the program's message box (style 0x80, default caption).
    static void ReportFileError(const DocVersionInfo* info, const QString& path, unsigned stringId, int code);

    // The last error reported through this object (0 for none) and its string.
    int GetLastCode() const { return m_lastCode; }
    unsigned GetLastStringId() const { return m_lastStringId; }
    const QString& GetLastErrorText() const { return m_lastText; }
    // The record read by the last ReadDocumentFile, and whether the open was refused without a code.
    const DocVersionInfo& GetVersionInfo() const { return m_info; }
    bool WasRefused() const { return m_refused; }
    // The document data version the last read met (1 before the block was read).
    int32_t GetDocumentDataVersion() const { return m_documentDataVersion; }

private:
    // Creates the storage (its code on failure) and writes the streams in order, then climbs back.
    bool WriteStorage(utSSFile& file, const QString& path, const QString& storage, int storageCode,
                      const std::vector<StreamStep>& steps);
    void Report(const DocVersionInfo* info, const QString& path, unsigned stringId, int code);

    KorvaneCadDoc& m_doc;
    DocVersionInfo m_info;
    int m_lastCode = 0;
    unsigned m_lastStringId = 0;
    QString m_lastText;
    bool m_refused = false;
    int32_t m_documentDataVersion = 1;
    bool m_importsAllowed = true;
};

// KorvaneApp::OpenDocumentFile's part after the open job was closed: the document's open, then command 33143
// (start-up panel) always and, when the job opened, 33250 (default window layout) and, for notes beginning with
// ".", 33255 (show the notes). True when the document holds the job.
bool KorvaneOpenDocumentFile(KorvaneJobFile& job, KorvaneCadDoc& doc, const QString& path);
