/*
 * Saves and loads a job as a compound file of named storages, whose streams pass their content
 * through an fwArchive. WriteDocumentFile and ReadDocumentFile handle the storages in a fixed
 * order and stop at the first failure, which is reported with a numeric code. RunArchive turns
 * exceptions thrown by the content into a plain false. The data lives partly in m_doc and partly
 * in process-wide objects such as the material block and the toolpath manager, so loading a job
 * changes those too. OnOpenDocument sits on top and chooses between reading a job and importing a
 * drawing.
 */
#include "app/KorvaneJobFile.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneModelManager.h"
#include "app/KorvaneProgramIdentity.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageBox.h"
#include "util/utOleStreamFile.h"
#include "util/utProfile.h"
#include "util/utSSFile.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Whether any value that SimulationShadingSettings::Save writes differs.
bool ShadingSettingsDiffer(const KorvaneShadingSettings& a, const KorvaneShadingSettings& b)
{
    return a.materialIndex != b.materialIndex || a.inlayColour != b.inlayColour ||
           a.materialColour != b.materialColour || a.toolpathColour != b.toolpathColour || a.fillMode != b.fillMode ||
           a.animate != b.animate || a.drawTool != b.drawTool;
}

// STGM_CREATE replaces whatever has the name already, and is used for the file as a whole; the
// storages and streams inside it are made with kWriteMode. OLE wants elements below the root
// opened with STGM_SHARE_EXCLUSIVE.
constexpr uint32_t kCreateFileMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr uint32_t kWriteMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr uint32_t kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr unsigned kJobMessageStyle = MB_USERICON;
// The version of the stream "ObjectData" (the model manager).
constexpr int32_t kModelObjectsVersion = 1;
const char* const kPemmardMessage = "This program does not support loading data from Pemmard files";

// Whether the current storage holds a child of that name (compared without regard to case, as the file does).
bool HasChild(const utSSFile& file, const QString& name, bool storage)
{
    // The kind has to match as well as the name, so a stream called "Toolpaths" does not count as
    // the storage. The reading methods use this to tell an optional part that is absent from one
    // that is there but fails to open.
    for (const utSSFile::Entry& e : file.GetEntries())
        if (e.isStorage == storage && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Runs `body` on an archive of the open stream; any exception aborts the archive and closes the stream. True
// when the body ran through and (storing) the bytes were flushed.
// A job's streams run to megabytes: the archive moves them in pieces of this size (a few system calls a
// stream rather than one every 4 KB), and written, a stream that fills its buffer grows it up to the second
// size: every write to the file on disk costs the system as much as a few hundred kilobytes of its bytes.
constexpr size_t kJobArchiveBuffer = size_t(128) << 10;
constexpr size_t kJobArchiveGrowTo = size_t(4) << 20;

// The failure's own text is dropped here, so a caller learns of it through the return value and
// adds its own code.
bool RunArchive(utOleStreamFile& stream, fwArchive::Mode mode, const std::function<void(fwArchive&)>& body)
{
    fwArchive ar(&stream, mode, kJobArchiveBuffer, kJobArchiveGrowTo);
    try {
        body(ar);
        // The archive closes before the stream because its buffered bytes still have to go there.
        // A failure while flushing is thrown inside the try and so counts as a failure of the
        // content.
        ar.Close();
        stream.Close();
        return true;
    } catch (const std::exception&) {
    } catch (...) {
    }
    ar.Abort();
    stream.Close();
    return false;
}

void ReadText(fwArchive& ar, QString& text)
{
    ar >> text;
}

} // namespace

// One stream of a storage: its name, the code of a stream that cannot be made (writing) or is missing (reading),
// the code of its content failing, and the content.
struct StreamStep
{
    const char* stream;
    int streamCode;
    int contentCode;
    // The bodies capture locals of the calling method by reference, so a list of steps must be run
    // before that method returns.
    std::function<void(fwArchive&)> body;
};

// --- version record ---------------------------------------------------------------------------------------------

DocVersionInfo DocVersionInfo::Current()
{
    DocVersionInfo info;
    info.edition = GetVersionSuffix();
    info.productName = GetKorvaneProductName();
    // The minor number is padded to three digits: major 5 and minor 7 give "5.007 " followed by
    // the edition. ComposeFileError parses this form back into two numbers, so the leading
    // "major.minor" has to stay.
    info.buildVersion = QString::asprintf("%d.%03d ", kAppVersionMajor, GetBuildVersionMinor()) + info.edition;
    info.programVersion = QString::asprintf("%d.%03d ", kAppVersionMajor, GetAppVersionMinor()) + info.edition;
    info.buildDate = QStringLiteral("Dec 15 2009");
    return info;
}

void KorvaneJobFile::SerializeVersionInfo(fwArchive& ar, DocVersionInfo& info)
{
    // The order of the fields is the file format, and the loading half below must read them in the
    // same order. Fields are filled one by one, so when a later read throws, info keeps those
    // already read and the error report can still use them.
    if (ar.IsStoring()) {
        ar << DocVersionInfo::kRecordVersion << info.productName << info.buildVersion << info.buildDate << info.edition
           << info.reserved1 << info.reserved2 << DocVersionInfo::kLayoutTag << DocVersionInfo::kLayoutVersion
           << info.reservedValue << info.programVersion;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > DocVersionInfo::kRecordVersion)
        throw fwTextException("KorvaneCadDoc::SerializeVersionInfo - wrong version");
    ReadText(ar, info.productName);
    ReadText(ar, info.buildVersion);
    ReadText(ar, info.buildDate);
    ReadText(ar, info.edition);
    ReadText(ar, info.reserved1);
    ReadText(ar, info.reserved2);
    // Two layouts share this position. A record with the layout tag goes on with a layout version,
    // the reserved value and the program version; in one without the tag, the integer just read is
    // itself the reserved value and no program version follows.
    const int32_t next = ar.ReadInt32();
    if (next == DocVersionInfo::kLayoutTag) {
        ar.ReadInt32(); // the layout version, which nothing tests
        info.reservedValue = ar.ReadInt32();
        ReadText(ar, info.programVersion);
    } else {
        info.reservedValue = next;
        info.programVersion.clear();
    }
}

// --- shading settings and the material setup --------------------------------------------------------------------

// The stream "ToolpathPosData" over the process-wide material setup the toolpath forms share; read, the setup
// takes the job's units at once (the material block was read before it).
static void SerializeMaterialSetup(fwArchive& ar)
{
    // On loading, the units must be fetched after the stream is read; fetched earlier, the values
    // just read would not be covered.
    SerializeToolpathPosData(ar);
    if (!ar.IsStoring())
        GetToolpathPosData(nullptr);
}

// --- error report -----------------------------------------------------------------------------------------------

QString KorvaneJobFile::ComposeFileError(const DocVersionInfo* info, const QString& path, unsigned stringId, int code)
{
    // The arg call applies to the "Code %1" literal alone, so a path that contains "%1" is left as
    // it is.
    QString text = kfxLoadString(stringId) + QStringLiteral("\r\n") + path + QStringLiteral("\r\nCode %1").arg(code);
    // Without a known build version there is nothing to compare, and the text stops at the path
    // and the code.
    if (!info || info->buildVersion.isEmpty())
        return text;
    text += QStringLiteral("\r\n\r\n");
    // "%d.%d": optional blanks, a signed number, a point, a signed number.
    static const QRegularExpression versionPattern(QStringLiteral("^\\s*([+-]?\\d+)\\.\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = versionPattern.match(info->buildVersion);
    if (!m.hasMatch())
        return text;
    bool okMajor = false;
    bool okMinor = false;
    const long long major = m.captured(1).toLongLong(&okMajor);
    const long long minor = m.captured(2).toLongLong(&okMinor);
    // A number with too many digits for 64 bits clears its flag, and the message then goes out
    // without the version note.
    if (!okMajor || !okMinor)
        return text;
    // The parts are compared as whole numbers, not as a decimal fraction. With a program at 5.012,
    // a job from 5.100 or 6.001 is newer, while one from 4.900 is not.
    if (major > kAppVersionMajor || (major == kAppVersionMajor && minor > GetBuildVersionMinor())) {
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // product name is not taken for a place marker.
        const QString writtenBy = info->programVersion.isEmpty()
                                      ? info->buildVersion
                                      : QStringLiteral("%1 %2").arg(info->productName, info->programVersion);
        QString line = kfxLoadString(kWrittenByString);
        // The resource string carries a printf-style "%s", which arg would not fill, hence the
        // replacement by hand.
        line.replace(QLatin1String("%s"), writtenBy);
        text += kfxLoadString(kNewerVersionString) + QStringLiteral("\r\n\r\n") + line + QStringLiteral("\r\n");
    }
    return text;
}

void KorvaneJobFile::ReportFileError(const DocVersionInfo* info, const QString& path, unsigned stringId, int code)
{
    // Shows the message without touching m_lastCode, m_lastStringId or m_lastText, which suits a
    // check that is not part of a load or save.
    utMessageBox(ComposeFileError(info, path, stringId, code), kJobMessageStyle);
}

void KorvaneJobFile::Report(const DocVersionInfo* info, const QString& path, unsigned stringId, int code)
{
    // The code, string and text are stored before the box is shown, so they already describe this
    // failure while the box is open.
    m_lastCode = code;
    m_lastStringId = stringId;
    m_lastText = ComposeFileError(info, path, stringId, code);
    utMessageBox(m_lastText, kJobMessageStyle);
}

// --- document data and drawing ----------------------------------------------------------------------------------

bool KorvaneJobFile::IsValidForLoadingComponent(fwArchive& ar, int32_t& version)
{
    // Reads just the head of "DocumentData" and leaves the rest of the stream unread, so the
    // document's parameters, guides and grid stay as they are. Failure is signalled by an
    // exception; the return value is true whenever the method returns.
    if (ar.IsStoring())
        throw fwTextException("KorvaneCadDoc::IsValidForLoadingComponent - invalid call - 1726");
    version = ar.ReadInt32();
    if (version > kDocumentDataVersion)
        throw fwTextException("KorvaneCadDoc::IsValidForLoadingComponent - wrong version");
    if (version >= 4) {
        uint8_t flag = 0;
        ar >> flag;
        ar.ReadInt32();
    }
    return true;
}

void KorvaneJobFile::DoSerialize(fwArchive& ar, int32_t& version)
{
    // The byte and the integer after the version are fixed fillers that version 4 introduced. The
    // loading half skips them to stay in step with the stream, so they cannot be left out here.
    if (ar.IsStoring()) {
        version = kDocumentDataVersion;
        ar << version << uint8_t(0) << int32_t(0);
        m_doc.ParametersSerialize(ar);
        ar.WriteObject(m_doc.GetGuideManager());
        ar.WriteObject(m_doc.GetSnapGrid());
        return;
    }
    // The version goes to the caller's variable before it is checked, so ReadVectorData can record
    // it even when it is refused. Each later block depends on it: 4 adds the fillers, 5 the
    // parameters, 6 the guides and 7 the snap grid. A version 5 stream therefore ends after the
    // parameters, and the guides and grid are left alone.
    version = ar.ReadInt32();
    if (version > kDocumentDataReadVersion || version < 1)
        throw fwTextException("KorvaneCadDoc::DoSerialize - wrong version");
    if (version >= 4) {
        uint8_t flag = 0;
        ar >> flag;
        ar.ReadInt32();
    }
    if (version >= 5)
        m_doc.ParametersSerialize(ar);
    // The objects read stay alive until the block is read through: a later reference of this archive may name them.
    std::unique_ptr<vcGuideLineManager> guides;
    if (version >= 6) {
        guides.reset(ar.ReadObjectOf<vcGuideLineManager>());
        // An object that is not new was already handed out by this archive, so this pointer must
        // not delete it; release gives it up before the throw destroys the unique_ptr.
        if (guides && !ar.LastObjectWasNew()) {
            guides.release();
            throw fwTextException("KorvaneCadDoc::DoSerialize - guides named twice");
        }
        // The guides read take the place of the document's own (the document keeps its manager object).
        if (vcGuideLineManager* own = m_doc.GetGuideManager()) {
            own->DeleteAllGuides();
            if (guides) {
                own->SetShown(guides->IsShown());
                for (int i = 0; i < guides->GetCount(); ++i) {
                    const vcGuideLine* g = guides->GetAt(i);
                    // The manager that was read is destroyed at the end of this method, so the
                    // document gets guides of its own, with position, angle, id and lock carried
                    // over.
                    auto* copy = new vcGuideLine(g->GetPosition().x, g->GetPosition().y, g->GetAngle());
                    copy->SetId(g->GetId());
                    copy->SetLocked(g->IsLocked());
                    own->AddGuide(copy);
                }
            }
        }
    }
    if (version >= 7) {
        // The grid's values are the process's: reading the object sets them.
        std::unique_ptr<vcSnapGrid> grid(ar.ReadObjectOf<vcSnapGrid>());
        // The same ownership rule as for the guides, but a repeated reference is accepted here
        // because the object itself is not used further.
        if (grid && !ar.LastObjectWasNew())
            grid.release();
    }
}

void KorvaneJobFile::SerializeCadData(fwArchive& ar)
{
    if (ar.IsStoring()) {
        // The leading number is the version of this block. Loading refuses a greater one, so a
        // change of the layer layout that old readers cannot follow needs a higher number in both
        // halves.
        ar << int32_t(1);
        m_doc.GetLayerManager()->Serialize(ar);
        return;
    }
    if (ar.ReadInt32() > 1)
        throw fwTextException("KorvaneCadDoc::SerializeCadData - wrong version");
    m_doc.GetLayerManager()->Serialize(ar);
}

// --- writing ----------------------------------------------------------------------------------------------------

bool KorvaneJobFile::WriteVersionData(utSSFile& file, const QString& path)
{
    // The early returns leave the storage open; WriteDocumentFile then aborts the whole file. On
    // success CloseStorage has to run, so that the next storage is made beside this one and not
    // inside it.
    if (!file.CreateStorage(QStringLiteral("VersionData"), true, kWriteMode)) {
        Report(nullptr, path, kWriteFailedString, 2000);
        return false;
    }
    utOleStreamFile stream;
    if (!file.CreateStream(QStringLiteral("Version"), stream, kWriteMode)) {
        Report(nullptr, path, kWriteFailedString, 2002);
        return false;
    }
    // A local copy is needed because SerializeVersionInfo takes a changeable reference for both
    // directions.
    DocVersionInfo info = DocVersionInfo::Current();
    if (!RunArchive(stream, fwArchive::store, [&](fwArchive& ar) { SerializeVersionInfo(ar, info); })) {
        Report(nullptr, path, kWriteFailedString, 2003);
        return false;
    }
    file.CloseStorage();
    return true;
}

bool KorvaneJobFile::WriteVectorData(utSSFile& file, const QString& path)
{
    // DoSerialize sets this through its reference; when writing, the value is not used afterwards.
    int32_t version = 0;
    // The names must match those that ReadVectorData opens. The two codes of a step separate a
    // stream that could not be made from content that failed: 101 against 102 for "DocumentData".
    const std::vector<StreamStep> steps = {
        {"MaterialSize", 202, 203, [](fwArchive& ar) { mcGetMaterialBlock().Serialize(ar); }},
        {"DocumentData", 101, 102, [&](fwArchive& ar) { DoSerialize(ar, version); }},
        {"2dDataV2", 3, 103, [&](fwArchive& ar) { SerializeCadData(ar); }},
    };
    return WriteStorage(file, path, QStringLiteral("VectorData"), 2, steps);
}

bool KorvaneJobFile::WriteStorage(utSSFile& file, const QString& path, const QString& storage, int storageCode,
                                  const std::vector<StreamStep>& steps)
{
    if (!file.CreateStorage(storage, true, kWriteMode)) {
        Report(nullptr, path, kWriteFailedString, storageCode);
        return false;
    }
    for (const StreamStep& step : steps) {
        // A new stream object for each step; RunArchive closes it whether or not the body
        // succeeds.
        utOleStreamFile stream;
        if (!file.CreateStream(QString::fromLatin1(step.stream), stream, kWriteMode)) {
            Report(nullptr, path, kWriteFailedString, step.streamCode);
            return false;
        }
        if (!RunArchive(stream, fwArchive::store, step.body)) {
            Report(nullptr, path, kWriteFailedString, step.contentCode);
            return false;
        }
    }
    file.CloseStorage();
    return true;
}

bool KorvaneJobFile::WriteModelObjects(utSSFile& file, const QString& path)
{
    if (!file.CreateStorage(QStringLiteral("ModelObjects"), true, kWriteMode)) {
        Report(nullptr, path, kWriteFailedString, 7);
        return false;
    }
    utOleStreamFile stream;
    if (!file.CreateStream(QStringLiteral("ObjectData"), stream, kWriteMode)) {
        Report(nullptr, path, kWriteFailedString, 108);
        return false;
    }
    KorvaneModelManager* manager = m_doc.GetModelManager();
    // The number in front lets ReadModelObjects refuse a newer layout before it tries to read the
    // object.
    if (!RunArchive(stream, fwArchive::store, [manager](fwArchive& ar) {
            ar << int32_t(kModelObjectsVersion);
            ar.WriteObject(manager);
        })) {
        Report(nullptr, path, kWriteFailedString, 109);
        return false;
    }
    file.CloseStorage();
    return true;
}

bool KorvaneJobFile::WriteToolpaths(utSSFile& file, const QString& path)
{
    // The reading codes of these streams are one higher: content of "ToolpathData" fails with 9
    // here and with 10 in ReadToolpaths. A code therefore has meaning only together with the read
    // or write message it appears in.
    const std::vector<StreamStep> steps = {
        {"ToolpathData", 8, 9, [](fwArchive& ar) { mcGetToolpathManager().Serialize(ar); }},
        {"ToolpathPosData", 10, 11, [](fwArchive& ar) { SerializeMaterialSetup(ar); }},
        {"Simulation", 12, 13, [](fwArchive& ar) { KorvaneGetShadingSettings().Serialize(ar); }},
    };
    return WriteStorage(file, path, QStringLiteral("Toolpaths"), 7, steps);
}

bool KorvaneJobFile::WriteDocumentFile(const QString& path)
{
    m_lastCode = 0;
    const QFileInfo target(path);
    // This changes the working directory of the whole process to the job's folder, and it is not
    // set back afterwards.
    QDir::setCurrent(target.absolutePath());
    // The file is built beside the target and takes its place only when complete (utSSFile::Close): a failure
    // at any step leaves the user's old file as it was.
    utSSFile file;
    if (!file.CreateInOnePass(target.absoluteFilePath(), kCreateFileMode)) {
        Report(nullptr, path, kWriteFailedString, 1);
        return false;
    }
    // The first method that returns false stops the chain and has already reported its code, so
    // all that is left is to drop the partly built file.
    if (!WriteVersionData(file, path) || !WriteVectorData(file, path) || !WriteModelObjects(file, path) ||
        !WriteToolpaths(file, path)) {
        file.Abort();
        return false;
    }
    // The new file takes the old one's place in this call, so its result decides whether the save
    // succeeded. A failure shares code 1 with a file that could not be created.
    if (!file.Close()) {
        Report(nullptr, path, kWriteFailedString, 1);
        return false;
    }
    // Reached only after the file is in place: a save that failed keeps the document's earlier
    // path and its modified flag.
    m_doc.SetPathName(path);
    m_doc.SetModifiedFlag(false);
    return true;
}

// --- reading ----------------------------------------------------------------------------------------------------

int KorvaneJobFile::ReadVersionRecord(utSSFile& file, DocVersionInfo& info)
{
    // A job without this storage counts as success, with info left as the caller made it. The
    // method returns its code and shows nothing, so that ReadVersionData can record the failure
    // while CheckJobFileOpens just displays it.
    if (!HasChild(file, QStringLiteral("VersionData"), true))
        return 0;
    if (!file.OpenStorage(QStringLiteral("VersionData"), kReadMode))
        return 2002;
    utOleStreamFile stream;
    if (!file.OpenStream(QStringLiteral("Version"), stream, kReadMode))
        return 2002;
    if (!RunArchive(stream, fwArchive::load, [&](fwArchive& ar) { SerializeVersionInfo(ar, info); }))
        return 2003;
    file.CloseStorage();
    return 0;
}

bool KorvaneJobFile::ReadVersionData(utSSFile& file, const QString& path, DocVersionInfo& info)
{
    const int code = ReadVersionRecord(file, info);
    // With 2003 the stream was opened and info may be partly filled, enough perhaps to say that a
    // newer program wrote the job. With 2002 nothing was read, so no record is passed.
    if (code != 0)
        Report(code == 2003 ? &info : nullptr, path, kReadFailedString, code);
    return code == 0;
}

bool KorvaneJobFile::ReadVectorData(utSSFile& file, int32_t& version, const QString& path, const DocVersionInfo& info,
                                    mcMaterialBlock& block, bool component)
{
    if (!file.OpenStorage(QStringLiteral("VectorData"), kReadMode)) {
        Report(&info, path, kReadFailedString, 2);
        return false;
    }
    if (HasChild(file, QStringLiteral("MaterialSize"), false)) {
        utOleStreamFile stream;
        // The stream is read only if it opened, and both failures share code 203. The data goes
        // into the caller's block, which need not be the process-wide one.
        if (!file.OpenStream(QStringLiteral("MaterialSize"), stream, kReadMode) ||
            !RunArchive(stream, fwArchive::load, [&](fwArchive& ar) { block.Serialize(ar); })) {
            Report(&info, path, kReadFailedString, 203);
            return false;
        }
    }
    // Without this stream version keeps the value the caller set. ReadDocumentFile starts it at 1,
    // so a job that lacks "DocumentData" is refused below just like one that states version 1.
    if (HasChild(file, QStringLiteral("DocumentData"), false)) {
        utOleStreamFile stream;
        const bool read = file.OpenStream(QStringLiteral("DocumentData"), stream, kReadMode) &&
                          RunArchive(stream, fwArchive::load, [&](fwArchive& ar) {
                              if (component)
                                  IsValidForLoadingComponent(ar, version);
                              else
                                  DoSerialize(ar, version);
                          });
        // Set before the result is tested, so the version is on record for a failed read too.
        m_documentDataVersion = version;
        if (!read) {
            Report(&info, path, kReadFailedString, 102);
            return false;
        }
    }
    // For a component the material and the version are enough: the drawing is not read, and
    // neither the test for version 1 nor the refusal below applies.
    if (component) {
        file.CloseStorage();
        return true;
    }
    if (version == 1) {
        // A document of the older product: refused, so that nothing is opened that a Save could overwrite.
        utPlainMessageBox(QString::fromLatin1(kPemmardMessage));
        file.CloseStorage();
        // Marks a refusal as distinct from a failed read: m_lastCode stays 0, since Report is not
        // called.
        m_refused = true;
        return false;
    }
    // Unlike the two streams above, the drawing is required, so its absence is an error.
    utOleStreamFile stream;
    if (!file.OpenStream(QStringLiteral("2dDataV2"), stream, kReadMode)) {
        Report(&info, path, kReadFailedString, 3);
        return false;
    }
    if (!RunArchive(stream, fwArchive::load, [&](fwArchive& ar) { SerializeCadData(ar); })) {
        Report(nullptr, path, kReadFailedString, 103);
        return false;
    }
    file.CloseStorage();
    return true;
}

bool KorvaneJobFile::ReadToolpaths(utSSFile& file, const QString& path, const DocVersionInfo& info)
{
    // A job may lack the whole storage, but once it exists each of its three streams must open and
    // read through.
    if (!HasChild(file, QStringLiteral("Toolpaths"), true))
        return true;
    if (!file.OpenStorage(QStringLiteral("Toolpaths"), kReadMode)) {
        Report(&info, path, kReadFailedString, 9);
        return false;
    }
    KorvaneShadingSettings& shading = KorvaneGetShadingSettings();
    const StreamStep steps[] = {
        {"ToolpathData", 9, 10, [](fwArchive& ar) { mcGetToolpathManager().Serialize(ar); }},
        {"ToolpathPosData", 11, 12, [](fwArchive& ar) { SerializeMaterialSetup(ar); }},
        {"Simulation", 13, 14,
         [&](fwArchive& ar) {
             // The settings file is loaded first, so that the copy in loaded reflects the file and
             // not changes made in memory since.
             shading.Load();
             const KorvaneShadingSettings loaded = shading;
             try {
                 shading.Serialize(ar);
             } catch (...) {
                 // The animate and drawTool choices belong to the user and not to the job, so they
                 // are put back after a failure as well as after success. RunArchive then catches
                 // the rethrown exception.
                 shading.animate = loaded.animate;
                 shading.drawTool = loaded.drawTool;
                 throw;
             }
             // This has to come before the comparison: with both flags equal again, a job that
             // differs in nothing else does not cause a save of the settings.
             shading.animate = loaded.animate;
             shading.drawTool = loaded.drawTool;
             // The settings file is written only when the job brought other values than those it holds.
             if (ShadingSettingsDiffer(shading, loaded))
                 shading.Save();
         }},
    };
    for (const StreamStep& step : steps) {
        utOleStreamFile stream;
        if (!file.OpenStream(QString::fromLatin1(step.stream), stream, kReadMode)) {
            Report(&info, path, kReadFailedString, step.streamCode);
            return false;
        }
        if (!RunArchive(stream, fwArchive::load, step.body)) {
            Report(&info, path, kReadFailedString, step.contentCode);
            return false;
        }
    }
    file.CloseStorage();
    return true;
}

bool KorvaneJobFile::ReadModelObjects(utSSFile& file, const QString& path, const DocVersionInfo& info)
{
    // The storage is optional, and a job without it leaves the document's present model manager in
    // place.
    if (!HasChild(file, QStringLiteral("ModelObjects"), true))
        return true;
    if (!file.OpenStorage(QStringLiteral("ModelObjects"), kReadMode)) {
        Report(&info, path, kReadFailedString, 501);
        return false;
    }
    utOleStreamFile stream;
    if (!file.OpenStream(QStringLiteral("ObjectData"), stream, kReadMode)) {
        Report(&info, path, kReadFailedString, 501);
        return false;
    }
    // The present manager goes before the new one is read; a failure leaves the job without one.
    m_doc.SetModelManager(nullptr);
    // Declared outside the lambda because the object must outlive the archive and be passed on
    // afterwards.
    std::unique_ptr<KorvaneModelManager> manager;
    const bool read = RunArchive(stream, fwArchive::load, [&manager](fwArchive& ar) {
        if (ar.ReadInt32() > kModelObjectsVersion)
            throw fwTextException("KorvaneCadDoc::ReadModelObjects - wrong version");
        manager.reset(ar.ReadObjectOf<KorvaneModelManager>());
        if (manager && !ar.LastObjectWasNew())
            throw fwTextException("KorvaneCadDoc::ReadModelObjects - damaged model stream");
    });
    if (!read) {
        Report(&info, path, kReadFailedString, 502);
        return false;
    }
    // The stream may hold no manager at all, in which case the document is given a null one.
    // Otherwise the records are checked before the document takes ownership.
    if (manager)
        manager->ValidateRecords();
    m_doc.SetModelManager(std::move(manager));
    file.CloseStorage();
    return true;
}

bool KorvaneJobFile::ReadDocumentFile(const QString& path)
{
    // What an earlier open left behind is cleared first, so these members describe this attempt
    // alone. Reading goes straight into the document and the process-wide objects, and a failure
    // part-way does not bring back what they held before.
    m_info = DocVersionInfo();
    m_lastCode = 0;
    m_refused = false;
    m_documentDataVersion = 1;
    utSSFile file;
    if (!file.Open(path, kReadMode)) {
        Report(nullptr, path, kReadFailedString, 1);
        return false;
    }
    // A job without "MaterialSize" has no material.
    mcMaterialBlock& block = mcGetMaterialBlock();
    {
        mcMaterialBlock empty;
        // The units and the Z origin outlive the old material: OnOpenDocument needs both when it
        // has to make a block itself.
        empty.SetUnits(block.IsInMM(), false);
        empty.SetZOrigin(block.GetZOrigin());
        block = empty;
    }
    if (!ReadVersionData(file, path, m_info))
        return false;
    // The test comes before any drawing data is read. It closes the file and marks a refusal, not
    // an error with a code.
    if (m_info.productName.contains(QLatin1String("Tenzar"))) {
        utMessageBox(kfxLoadString(kSiblingProductString), kJobMessageStyle);
        file.Close();
        m_refused = true;
        return false;
    }
    int32_t version = 1;
    // The order matters: "VectorData" brings the material block, whose units the material setup in
    // "Toolpaths" takes over. Each method reports its own failure.
    if (!ReadVectorData(file, version, path, m_info, block, false) || !ReadToolpaths(file, path, m_info) ||
        !ReadModelObjects(file, path, m_info))
        return false;
    file.Close();

    // A simulation needs both a toolpath and material to cut; without either, the 3D view is not
    // asked for.
    if (mcGetToolpathManager().GetCount() > 0 && m_doc.IsMaterialBlockDefined()) {
        if (KorvaneDocFrame* frame = m_doc.GetFrame())
            frame->SimulateToolpath();
        m_doc.PostCommand(int(KorvaneCadDoc::kShow3dViewCommand));
    }
    if (KorvaneModelManager* manager = m_doc.GetModelManager())
        manager->UpdateCompositeModel(false, false);
    m_doc.PostCommand(int(KorvaneCadDoc::kDocumentNameCommand));
    // Asked for after the 3D view, so that the 2D view is the later request.
    m_doc.PostCommand(int(KorvaneCadDoc::kShow2dViewCommand));
    // Comes last, so that none of the direct calls above can leave the freshly opened job marked
    // as modified.
    m_doc.SetModifiedFlag(false);
    return true;
}

bool KorvaneJobFile::OnOpenDocument(const QString& path)
{
    // Ends without a message, unlike the failures inside ReadDocumentFile.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    geBox2 extents;
    bool imported = false;
    // All three conditions must hold for an import. A file ending in ".krf" that is not a compound
    // file therefore goes to ReadDocumentFile and gets its error there, as does a drawing when
    // imports are not allowed.
    if (m_importsAllowed && !utSSFile::IsStorageFile(path) && !HasJobExtension(path)) {
        // A vector file becomes a new job through an import: the PostScript one for a path holding one of its
        // extensions anywhere (the test is case-sensitive, so ".Eps" goes to the drawing import), the drawing
        // import for any other.
        bool postScript = false;
        // As the whole path is searched, "/art.pdf/plan.dxf" also goes to the PostScript import.
        for (const char* extension : {".eps", ".EPS", ".ai", ".AI", ".pdf", ".PDF"})
            postScript = postScript || path.contains(QLatin1String(extension));
        if (postScript ? !m_doc.AddImportedObjects(path, QString(), &extents, nullptr)
                       : !m_doc.ImportDxfDwg(path, QString(), &extents, false))
            return false;
        imported = true;
    } else if (!ReadDocumentFile(path)) {
        return false;
    }
    KorvaneDocFrame* frame = m_doc.GetFrame();
    // A document may have no frame; the rest of the opening works without one.
    if (frame) {
        frame->SetStartupMode(false);
        frame->ShowDrawingTab(true);
    }
    mcMaterialBlock& block = mcGetMaterialBlock();
    if (!m_doc.IsMaterialBlockDefined()) {
        // The block is sized from the extents that the import filled in; an invalid box gives
        // nothing to size it from.
        if (extents.IsInvalid())
            return false;
        const bool inMM = block.IsInMM();
        // Drawing extents from (10, 20) to (110, 70) in millimetres give a block of 100 by 50 by
        // 25 with its corner at (10, 20); in inches the third size is 1.
        block.SetBlock(inMM, extents.XLength(), extents.YLength(), inMM ? 25.0 : 1.0, BLC,
                       gePoint2(extents.MinX(), extents.MinY()), block.GetZOrigin());
        if (frame)
            frame->ShowOpenedJobSetupForm(imported);
    }
    // The sheets over the material; an unset block keeps their size and origin.
    const geBox3& box = block.GetBox();
    if (block.IsUnset())
        m_doc.GetLayerManager()->SetSheetArea(gePoint2(), 0.0, 0.0);
    else
        m_doc.GetLayerManager()->SetSheetArea(gePoint2(box.MinX(), box.MinY()), box.XLength(), box.YLength());
    m_doc.PostCommand(int(KorvaneCadDoc::kZoomToWorkAreaCommand));
    return true;
}

bool KorvaneJobFile::HasJobExtension(const QString& path)
{
    // Looks at the end of the path alone: "Part.KRF" is a job, "part.krf.dxf" is not.
    return path.endsWith(QLatin1String(".krf"), Qt::CaseInsensitive);
}

bool KorvaneJobFile::CheckJobFileOpens(const QString& path)
{
    // True here means that there is nothing to object to, not that the file can be read: a missing
    // file or a drawing passes, and OnOpenDocument deals with it.
    if (!QFileInfo::exists(path) || (!HasJobExtension(path) && !utSSFile::IsStorageFile(path)))
        return true;
    utSSFile file;
    if (!file.Open(path, kReadMode)) {
        ReportFileError(nullptr, path, kReadFailedString, 1);
        return false;
    }
    DocVersionInfo info;
    // Reads into a local record and leaves the document as it is, so this can run before the
    // current job is given up.
    if (const int code = ReadVersionRecord(file, info)) {
        ReportFileError(code == 2003 ? &info : nullptr, path, kReadFailedString, code);
        return false;
    }
    // Checks that the storage is there without opening it. Damage further inside shows up only
    // when the job is really read.
    if (!HasChild(file, QStringLiteral("VectorData"), true)) {
        ReportFileError(&info, path, kReadFailedString, 2);
        return false;
    }
    file.Close();
    return true;
}

bool KorvaneOpenDocumentFile(KorvaneJobFile& job, KorvaneCadDoc& doc, const QString& path)
{
    const bool opened = job.OnOpenDocument(path);
    // Posted whether or not the file opened, while the layout and the notes below depend on
    // success.
    doc.PostCommand(int(KorvaneJobFile::kStartupPanelCommand));
    if (opened) {
        doc.PostCommand(int(KorvaneJobFile::kDefaultLayoutCommand));
        // A leading point in the notes text is the sign to show them on opening: ".Check clamps"
        // does, "Check clamps" does not.
        if (doc.GetString(QStringLiteral("Notes"), QString(), false).startsWith(QLatin1Char('.')))
            doc.PostCommand(int(KorvaneJobFile::kShowNotesCommand));
    }
    return opened;
}
