// The job file written and read through the job document: the round trip of a job with vectors, a group, two
// layers, guides, notes and a toolpath; the storages and streams as olefile lists them; files made by hand with
// damaged, missing or refused parts and their codes; the error text; a save that fails keeping the old file.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneJobFile.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "strategies/ToolpathPosSetup.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "tests/jobfile/HandCompoundFile.h"
#include "util/utMessageSink.h"
#include "util/utOleStreamFile.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utSSFile.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Each square is read from its own fixture text, with 10 added to the x for each one: Squares(2,
// 100.0) passes 100 and 110. The group comes back as a bare pointer with no owner, so the caller
// has to hand it on, as the callers here do to AddContours.
vdContourGroup* Squares(int count, double x0)
{
    auto* group = new vdContourGroup(true);
    for (int i = 0; i < count; ++i) {
        vdContourFixture::ContourList list =
            vdContourFixture::Read(SquareFixture(x0 + 10.0 * i, 0.0, 5.0).toStdString());
        // release() gives up the list's ownership. Without it the contour would be deleted with
        // the list at the end of this pass and the group would keep a dangling pointer.
        group->AddTail(list.front().release());
    }
    return group;
}

// A document with a recording frame and message sink; the job's material block set.
struct Job
{
    // Members are built in the order they are declared, not in the order written here: messages
    // before the sink that points to it, frame before doc, doc before file. Moving a declaration
    // can hand out a pointer to a member not yet built. Destruction runs the other way, so file
    // goes before the doc it refers to.
    Job() : sink(&messages), doc(&frame), file(doc)
    {
        // The block is not a member but a shared object reached through a function, so building
        // any Job sets it anew to 300 x 200 x 18.
        mcGetMaterialBlock().SetBlock(true, 300.0, 200.0, 18.0, BLC, gePoint2(0.0, 0.0), Z_BOTTOM);
    }
    // The toolpath manager is shared too and outlives the Job. Emptying it here keeps one job's
    // toolpaths out of the next one's counts, and since a destructor's body runs before its
    // members go, the document still exists at that moment.
    ~Job() { mcGetToolpathManager().DeleteAllToolpaths(); }

    utRecordingMessageSink messages;
    utScopedMessageSink sink;
    KorvaneRecordingDocFrame frame;
    KorvaneCadDoc doc;
    KorvaneJobFile file;
};

// Counts are keyed by layer name, so two layers of the same name would show as one entry. A group
// counts as one object however many contours it holds.
std::map<QString, int> ObjectCounts(KorvaneCadDoc& doc)
{
    std::map<QString, int> counts;
    vcCadLayerManager* layers = doc.GetLayerManager();
    for (POSITION pos = layers->GetHeadPosition(); pos;) {
        // GetNext returns the layer at pos and moves pos on, which is why the for header has no
        // step of its own.
        const vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        counts[layer->GetName()] = layer->GetCount();
    }
    return counts;
}

// A file that can't be opened gives the same empty array as an empty file, so a caller comparing
// two results should first check that one of them has bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the job of the round trip into `job` and writes it to `path`.
void WriteRichJob(Job& job, const QString& path)
{
    KorvaneCadDoc& doc = job.doc;
    // With the second argument false the three squares stay three objects; with true, as in the
    // call for the second layer below, the squares become one group. The round trip relies on
    // this: it expects 3 objects on one layer and 1 on the other.
    doc.AddContours(Squares(3, 0.0), false, false, 0, false, nullptr, -1);
    vcCadLayer* second = doc.GetLayerManager()->GetLayerWithName(QStringLiteral("Letras"));
    // The squares added next go to the active layer, so the switch has to come before that call
    // and after the first one.
    doc.GetLayerManager()->SetActiveLayer(second);
    doc.AddContours(Squares(2, 100.0), true, false, 0, false, nullptr, -1);
    doc.SetString(QStringLiteral("Notes"), QStringLiteral("ver a peça"));
    // The order matters to the readers of this job: the guide at 90 degrees goes in first, and the
    // round trip looks for a vertical one at index 0.
    doc.GetGuideManager()->AddGuide(new vcGuideLine(12.5, 0.0, 90.0));
    doc.GetGuideManager()->AddGuide(new vcGuideLine(0.0, 40.0, 0.0));
    // Spacing, snapping and the toolpath position record are shared state, not part of this
    // document. They keep these values after the Job is gone, so a test that wants to see them
    // read back must change them in between.
    vcSnapGrid::SetSpacing(2.5);
    vcSnapGrid::SetSnapOn(true);
    ToolpathPosDataRecord().SetSafeZGap(7.5);
    // release() hands the toolpath to the shared manager, and the Job's destructor removes it from
    // there. A failed ASSERT leaves this helper alone; the calling test goes on.
    ASSERT_TRUE(mcGetToolpathManager().AddToolpath(MakeSquareToolpath(QStringLiteral("Perfil")).release()));
    ASSERT_TRUE(job.file.WriteDocumentFile(path)) << job.file.GetLastErrorText().toStdString();
}

TEST(KorvaneJobFile, RoundTripKeepsDrawingToolpathsAndSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("peça.krf");
    // Declared outside the block so that the counts outlive the first Job and can be compared with
    // those of the second.
    std::map<QString, int> written;
    {
        // The block ends this Job before the second one is built. Both use the one toolpath
        // manager, so with the first still alive its toolpath would be there when the file is
        // read.
        Job job;
        WriteRichJob(job, path);
        written = ObjectCounts(job.doc);
        // A successful save does more than write: it clears the modified flag, takes the path as
        // the document's own and makes the file's folder the current directory.
        EXPECT_FALSE(job.doc.IsModified());
        EXPECT_EQ(job.doc.GetPathName(), path);
        EXPECT_EQ(QDir::currentPath(), dir.path());
    }
    // Values unlike the saved ones, so that 2.5, snapping on and 7.5 further down can have come
    // from nowhere but the file.
    vcSnapGrid::SetSpacing(9.0);
    vcSnapGrid::SetSnapOn(false);
    ToolpathPosDataRecord().SetSafeZGap(3.0);
    mcGetMaterialBlock() = mcMaterialBlock();

    Job job;
    ASSERT_TRUE(KorvaneOpenDocumentFile(job.file, job.doc, path)) << job.file.GetLastErrorText().toStdString();
    EXPECT_TRUE(job.messages.messages.empty());
    EXPECT_EQ(ObjectCounts(job.doc), written);
    EXPECT_EQ(written[QStringLiteral("Camada 1")], 3);
    // The two squares were added as one group, hence 1 here and 2 for the group's own count below.
    EXPECT_EQ(written[QStringLiteral("Letras")], 1);
    vcCadLayer* letters = job.doc.GetLayerManager()->FindLayerWithName(QStringLiteral("Letras"));
    ASSERT_NE(letters, nullptr);
    // The cast gives null when the layer's first object is something other than a group, which the
    // ASSERT catches before the pointer is used.
    auto* group = dynamic_cast<vcCadObjectGroup*>(letters->GetObjects().GetHead());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 2);
    EXPECT_EQ(job.doc.GetString(QStringLiteral("Notes"), QString(), false), QStringLiteral("ver a peça"));
    ASSERT_EQ(job.doc.GetGuideManager()->GetCount(), 2);
    // The order of the guides survives the file: the first one added, at 90 degrees, is still the
    // first.
    EXPECT_EQ(job.doc.GetGuideManager()->GetAt(0)->GetKind(), vcGuideLine::kVertical);
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 2.5);
    EXPECT_TRUE(vcSnapGrid::IsSnapOn());
    EXPECT_DOUBLE_EQ(ToolpathPosDataRecord().GetSafeZGap(), 7.5);
    const mcMaterialBlock& block = mcGetMaterialBlock();
    EXPECT_TRUE(block.IsInMM());
    EXPECT_DOUBLE_EQ(block.GetWidth(), 300.0);
    EXPECT_DOUBLE_EQ(block.GetThickness(), 18.0);
    EXPECT_EQ(block.GetZOrigin(), Z_BOTTOM);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetName(), QStringLiteral("Perfil"));
    EXPECT_EQ(job.file.GetDocumentDataVersion(), 10);
    // The record holds two version texts, the build near its start and the program version at its
    // end. They differ, so a reader that mixed them up would fail here. The trailing blanks are
    // part of both texts.
    EXPECT_EQ(job.file.GetVersionInfo().buildVersion, QStringLiteral("5.513  "));
    EXPECT_EQ(job.file.GetVersionInfo().programVersion, QStringLiteral("5.504  "));
    // Toolpaths with a material block are simulated; the application's commands follow the document's.
    EXPECT_TRUE(job.frame.log.contains(QStringLiteral("SimulateToolpath")));
    // The whole list is compared, order included. The hand-made files below that open have no
    // "Toolpaths" storage and give the same list without the leading 32917.
    EXPECT_EQ(job.frame.posted, (std::vector<unsigned>{32917, 32922, 32918, 33047, 33143, 33250}));
}

// The storages and streams as olefile (an outside reader) finds them, and the version stream's bytes.
TEST(KorvaneJobFile, OlefileListsEveryStorageAndStream)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.krf");
    Job job;
    WriteRichJob(job, path);
    // The script prints one JSON object: each path with its entry type, two streams as hex, and
    // under "root" the storages in the order of their directory entries. The root entry has a type
    // of its own and so is left out of that list.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, olefile
f = olefile.OleFileIO(sys.argv[1])
out = {"/".join(e): f.get_type(e) for e in f.listdir(streams=True, storages=True)}
out["version"] = f.openstream("VersionData/Version").read().hex()
out["model"] = f.openstream("ModelObjects/ObjectData").read().hex()
out["root"] = [f.direntries[i].name for i in range(len(f.direntries)) if f.direntries[i] is not None and f.direntries[i].entry_type == olefile.STGTY_STORAGE]
print(json.dumps(out))
)"),
                                                 path});
    // This also fails when the interpreter can't be started, so the test needs python3 at this
    // path with the olefile module installed.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that isn't JSON gives an empty object. Every lookup then yields 0 or an empty text
    // and the checks below fail rather than crash.
    const QJsonObject found = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const char* storages[] = {"VersionData", "VectorData", "ModelObjects", "Toolpaths"};
    // An entry missing from the file has no key, and toInt() makes that 0, which is neither the
    // storage type 1 nor the stream type 2.
    for (const char* s : storages)
        EXPECT_EQ(found[s].toInt(), 1) << s; // STGTY_STORAGE
    const char* streams[] = {"VersionData/Version",       "VectorData/MaterialSize", "VectorData/DocumentData",
                             "VectorData/2dDataV2",       "ModelObjects/ObjectData", "Toolpaths/ToolpathData",
                             "Toolpaths/ToolpathPosData", "Toolpaths/Simulation"};
    for (const char* s : streams)
        EXPECT_EQ(found[s].toInt(), 2) << s; // STGTY_STREAM
    // int32 1, then "Kerfix Pro" as a tagged UTF-16 text.
    EXPECT_TRUE(found["version"].toString().startsWith("01000000fffeff0a4b00650072006600690078002000500072006f00"))
        << found["version"].toString().toStdString();
    // The version record ends with the tag -10, layout 2, reserved 0 and "5.504  ".
    EXPECT_TRUE(found["version"].toString().endsWith("f6ffffff0200000000000000fffeff0735002e0035003000340020002000"))
        << found["version"].toString().toStdString();
    // Version 1, then the model manager as a new object of its class.
    EXPECT_TRUE(found["model"].toString().startsWith("01000000ffff010013004b6f7276616e654d6f64656c4d616e61676572"))
        << found["model"].toString().left(80).toStdString();
    // The storages stand in the directory in the writing order.
    EXPECT_EQ(found["root"].toArray(), (QJsonArray{"VersionData", "VectorData", "ModelObjects", "Toolpaths"}));

    // libolecf's reader accepts the file and finds every stream.
    QProcess info;
    // Looked up through PATH, unlike the interpreter above; if the tool isn't installed, the wait
    // below fails.
    info.start(QStringLiteral("olecfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(60000));
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    const QString listing = QString::fromUtf8(info.readAllStandardOutput());
    // The listing is searched for the bare stream name: "VersionData/Version" becomes "Version (".
    // The blank and bracket keep "Version" from matching inside "VersionData". Each name in the
    // array needs its slash, since strchr gives null without one.
    for (const char* s : streams)
        EXPECT_TRUE(listing.contains(QString::fromLatin1(std::strchr(s, '/') + 1) + QStringLiteral(" ("))) << s;
}

// Writes the version record field by field in the order the reader takes them. The product and
// build come early, so they are known when a later part of the file fails and the error text has
// to name them.
void Version(fwArchive& ar, const QString& product, const QString& build, bool older = false)
{
    ar << int32_t(1) << product << build << QStringLiteral("Dec 15 2009") << QStringLiteral(" ") << QString()
       << QString();
    // Here another number stands where the tag -10 would be, and the record ends there, without
    // layout, reserved field or program version. The case table expects such a file to open all
    // the same.
    if (older) {
        ar << int32_t(77);
        return;
    }
    // As little-endian bytes -10 is f6ffffff, the start of the ending that the olefile test looks
    // for.
    ar << int32_t(-10) << int32_t(2) << int32_t(0) << QStringLiteral("5.600  ");
}

// Uses a block of its own, so the shared one stays as it is. The signature is that of a
// StreamBody, which lets the case tables name the function directly.
void Material(fwArchive& ar)
{
    mcMaterialBlock block;
    block.SetBlock(true, 100.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
    block.Serialize(ar);
}

// Writes as much as the version calls for: version 3 is the four bytes of the number and nothing
// else, 4 adds a byte and an int32, 5 and up add the parameter list. Guides and snap grid, which
// come after these in versions 6 and 7, are left to the caller.
void DocData(fwArchive& ar, int32_t version)
{
    ar << version;
    if (version >= 4)
        ar << uint8_t(0) << int32_t(0);
    if (version >= 5) {
        utParameterObject parameters; // an empty list
        parameters.ParametersSerialize(ar);
    }
}

// The drawing stream is the number 1 and then the layer manager. The damaged drawing in the case
// table keeps that 1 and replaces the manager with counts its bytes can't back.
void CadData(fwArchive& ar)
{
    ar << int32_t(1);
    vcCadLayerManager layers;
    layers.Serialize(ar);
}

TEST(KorvaneJobFile, DamagedMissingAndRefusedPartsGiveTheirCodesAndOpenNothing)
{
    // The parts a case isn't about are written well, so that the reader gets as far as the part
    // under test and the code can be laid to that part.
    const StreamBody goodVersion = [](fwArchive& ar) { Version(ar, "Kerfix Pro", "5.513  "); };
    const StreamBody docData3 = [](fwArchive& ar) { DocData(ar, 3); };
    // One hand-made file and what opening it must give. The cases are filled in by position, so a
    // new field belongs at the end or has to be added to every case.
    struct Case
    {
        // More than a label: a refused case whose name starts with "Pemmard" is checked against a
        // different message from the other refused one.
        const char* name;
        // Written in this order. Streams of one storage may follow each other as separate entries,
        // since the writer opens a storage that already exists instead of creating it again.
        std::vector<HandStream> streams;
        // Cases that open carry -1, which is not compared with anything; for them the loop checks
        // that the last code is 0.
        int code;  // 0: refused without a code
        bool hint; // the newer-version lines follow the code
        bool opens;
    };
    const std::vector<Case> cases = {
        {"no VersionData, older document data",
         {{"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData}},
         -1,
         false,
         true},
        {"older version layout",
         {{"VersionData", "Version", [](fwArchive& ar) { Version(ar, "Kerfix Pro", "5.513 ", true); }},
          {"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData}},
         -1,
         false,
         true},
        {"no VectorData", {{"VersionData", "Version", goodVersion}}, 2, false, false},
        {"truncated version record",
         {{"VersionData", "Version", [](fwArchive& ar) { ar << int32_t(1) << uint8_t(0xFF); }}},
         2003,
         false,
         false},
        {"document data 12 from a newer build",
         {{"VersionData", "Version", [](fwArchive& ar) { Version(ar, "Kerfix Pro", "5.600  "); }},
          {"VectorData", "DocumentData", [](fwArchive& ar) { DocData(ar, 12); }}},
         102,
         true,
         false},
        {"truncated document data",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "DocumentData", [](fwArchive& ar) { ar << int32_t(10) << uint8_t(0); }}},
         102,
         false,
         false},
        {"no drawing stream",
         {{"VersionData", "Version", goodVersion}, {"VectorData", "DocumentData", docData3}},
         3,
         false,
         false},
        {"drawing layer count beyond the bytes",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", [](fwArchive& ar) { ar << int32_t(1) << int32_t(2) << int32_t(2000000000); }}},
         103,
         false,
         false},
        {"Toolpaths without ToolpathData",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData},
          {"Toolpaths", "", nullptr}},
         9,
         false,
         false},
        {"Toolpaths without Simulation",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData},
          {"Toolpaths", "ToolpathData",
           [](fwArchive& ar) {
               // A fresh manager writes an empty toolpath list, whatever the shared manager holds
               // at the time. The stream is then good, and the missing "Simulation" is what fails.
               mcToolpathManager m;
               m.Serialize(ar);
           }},
          {"Toolpaths", "ToolpathPosData", [](fwArchive& ar) { SerializeToolpathPosData(ar); }}},
         13,
         false,
         false},
        {"material setup of version 2",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData},
          {"Toolpaths", "ToolpathData",
           [](fwArchive& ar) {
               // Again an empty but valid list, so that reading gets past it to the position data,
               // whose version 2 is refused.
               mcToolpathManager m;
               m.Serialize(ar);
           }},
          {"Toolpaths", "ToolpathPosData", [](fwArchive& ar) { ar << int32_t(2); }}},
         12,
         false,
         false},
        {"model stream of version 2",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData},
          {"ModelObjects", "ObjectData", [](fwArchive& ar) { ar << int32_t(2) << uint16_t(0); }}},
         502,
         false,
         false},
        {"no ObjectData",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "MaterialSize", Material},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData},
          {"ModelObjects", "", nullptr}},
         501,
         false,
         false},
        {"Pemmard document data",
         {{"VersionData", "Version", goodVersion},
          {"VectorData", "DocumentData", [](fwArchive& ar) { DocData(ar, 1); }},
          {"VectorData", "2dDataV2", CadData}},
         0,
         false,
         false},
        {"Pemmard without DocumentData",
         {{"VersionData", "Version", goodVersion}, {"VectorData", "2dDataV2", CadData}},
         0,
         false,
         false},
        {"the sibling product",
         {{"VersionData", "Version", [](fwArchive& ar) { Version(ar, "Tenzar 3D", "5.513  "); }},
          {"VectorData", "DocumentData", docData3},
          {"VectorData", "2dDataV2", CadData}},
         0,
         false,
         false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to each failure message below; without it a failure in the loop
        // wouldn't tell which file it was.
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("hand.krf");
        WriteHandFile(path, c.streams);
        // A new Job for each case, built after the file is written, so its recorded messages and
        // commands come from this one open.
        Job job;
        const bool opened = KorvaneOpenDocumentFile(job.file, job.doc, path);
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            // A good open leaves 0, and so does a refusal; the return value and WasRefused tell
            // the two apart.
            EXPECT_EQ(job.file.GetLastCode(), 0);
            EXPECT_TRUE(job.messages.messages.empty());
            EXPECT_EQ(job.frame.posted, (std::vector<unsigned>{32922, 32918, 33047, 33143, 33250}));
            continue;
        }
        // Nothing opened: only the start-up panel's command, one message.
        EXPECT_EQ(job.frame.posted.back(), 33143u);
        // 33250 ends the list of commands after a good open, so its absence shows that the failure
        // path didn't run on into the normal one.
        EXPECT_EQ(std::count(job.frame.posted.begin(), job.frame.posted.end(), 33250u), 0);
        // Has to be an ASSERT, because the next line takes the first message without looking at
        // the size.
        ASSERT_EQ(job.messages.messages.size(), 1u);
        const utRecordingMessageSink::Message& m = job.messages.messages[0];
        EXPECT_EQ(job.file.GetLastCode(), c.code == 0 ? 0 : c.code);
        if (c.code == 0) {
            EXPECT_TRUE(job.file.WasRefused());
            if (QString(c.name).startsWith("Pemmard")) {
                EXPECT_TRUE(m.plain);
                EXPECT_EQ(m.text, "This program does not support loading data from Pemmard files");
            } else {
                EXPECT_EQ(m.text, "Os ficheiros do Tenzar não podem ser abertos por este programa");
                EXPECT_EQ(m.flags, 0x80u);
            }
            continue;
        }
        EXPECT_EQ(m.flags, 0x80u);
        // The first arg() fills %1 with the path, the second %2 with the code. For the missing
        // drawing stream the last line reads "Code 3".
        const QString head = QStringLiteral("Falha a abrir o ficheiro\r\n%1\r\nCode %2").arg(path).arg(c.code);
        EXPECT_TRUE(m.text.startsWith(head)) << m.text.toStdString();
        // Checked both ways. Of the cases with a code, the one with build 5.600 must show the
        // newer-version lines, and those with 5.513 must not.
        EXPECT_EQ(m.text.contains("versão mais recente"), c.hint) << m.text.toStdString();
    }
}

TEST(KorvaneJobFile, ErrorTextTellsOfNewerBuilds)
{
    DocVersionInfo info;
    const QString path = QStringLiteral("/tmp/a.krf");
    const QString head = QStringLiteral("Falha a abrir o ficheiro\r\n/tmp/a.krf\r\nCode 102");
    // Neither a missing record nor one without a build version says anything about the writer, so
    // the text ends after the code.
    EXPECT_EQ(KorvaneJobFile::ComposeFileError(nullptr, path, 151, 102), head);
    EXPECT_EQ(KorvaneJobFile::ComposeFileError(&info, path, 151, 102), head);
    info.buildVersion = QStringLiteral("5.513  ");
    // A known build that isn't newer adds the line breaks and no words.
    EXPECT_EQ(KorvaneJobFile::ComposeFileError(&info, path, 151, 102), head + "\r\n\r\n");
    info.buildVersion = QStringLiteral("5.600  ");
    info.productName = QStringLiteral("Kerfix Pro");
    info.programVersion = QStringLiteral("5.601  ");
    // Cuts off the part already checked, so the tests below see just what the newer build adds.
    const QString tail = KorvaneJobFile::ComposeFileError(&info, path, 151, 102).mid(head.size());
    EXPECT_TRUE(tail.startsWith("\r\n\r\nEste ficheiro foi escrito por uma versão mais recente do programa"))
        << tail.toStdString();
    EXPECT_TRUE(tail.endsWith("\r\n\r\nO ficheiro foi escrito pela versão Kerfix Pro 5.601  \r\n"))
        << tail.toStdString();
    // Without a program version the last line falls back to the build version and drops the
    // product name too: "Kerfix Pro 5.601" becomes plain "5.600".
    info.programVersion.clear();
    EXPECT_TRUE(KorvaneJobFile::ComposeFileError(&info, path, 151, 102).endsWith("pela versão 5.600  \r\n"));
    // No trailing blanks this time, and still recognised as newer.
    info.buildVersion = QStringLiteral("6.001");
    // The number before the code picks the first line: 150 for a failed save, 151 for a failed
    // open. The newer-version lines are added to either.
    EXPECT_TRUE(KorvaneJobFile::ComposeFileError(&info, path, 150, 1).startsWith("Falha ao criar ficheiro\r\n"));
    EXPECT_TRUE(KorvaneJobFile::ComposeFileError(&info, path, 150, 1).contains("mais recente"));
}

// A guide whose writing fails, so that the save stops half-way through "VectorData".
class FailingGuide : public vcGuideLine
{
public:
    FailingGuide() : vcGuideLine(1.0, 1.0, 90.0) {}
    // Fails on writing and reads like any other guide. The exception must be caught inside the
    // save, which reports it as a false result with code 102.
    void Serialize(fwArchive& ar) override
    {
        if (ar.IsStoring())
            throw fwTextException("disk gone");
        vcGuideLine::Serialize(ar);
    }
};

TEST(KorvaneJobFile, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("job.krf");
    Job job;
    WriteRichJob(job, path);
    // Taken after the good save; the failed one must leave exactly these bytes.
    const QByteArray before = ReadAll(path);
    // ReadAll gives an empty array for an unreadable file too, so without this check two failed
    // reads would pass as an unchanged file.
    ASSERT_FALSE(before.isEmpty());
    // The good save cleared the flag. Setting it again makes it visible that a failed save leaves
    // the document marked as changed.
    job.doc.SetModifiedFlag(true);
    job.doc.GetGuideManager()->AddGuide(new FailingGuide);
    EXPECT_FALSE(job.file.WriteDocumentFile(path));
    EXPECT_EQ(job.file.GetLastCode(), 102);
    // 150 is the text for saving, so the message speaks of creating the file rather than opening
    // it.
    EXPECT_EQ(job.file.GetLastStringId(), 150u);
    ASSERT_FALSE(job.messages.messages.empty());
    EXPECT_TRUE(job.messages.messages.back().text.startsWith("Falha ao criar ficheiro\r\n" + path + "\r\nCode 102"));
    EXPECT_TRUE(job.doc.IsModified());
    EXPECT_EQ(ReadAll(path), before);
    // Hidden files are listed as well, so a leftover temporary file in the job's folder would show
    // up under any name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.krf"});

    // A folder that does not exist: code 1.
    EXPECT_FALSE(job.file.WriteDocumentFile(dir.filePath("none/job.krf")));
    // The failing guide is still in the document, yet the code is 1 and not 102: the save gives up
    // at creating the file, before the guide's turn comes.
    EXPECT_EQ(job.file.GetLastCode(), 1);
}

// Document data of version 6 brings guides and leaves the snap grid; version 11 reads like 10.
TEST(KorvaneJobFile, DocumentDataVersionsSixAndEleven)
{
    const StreamBody version = [](fwArchive& ar) { Version(ar, "Kerfix Pro", "5.513  "); };
    auto docData = [](int32_t v) {
        // The inner function is called later, when the file is written and the outer call is over.
        // It therefore holds a copy of v; a reference would dangle.
        return [v](fwArchive& ar) {
            DocData(ar, v);
            vcGuideLineManager guides;
            guides.AddGuide(new vcGuideLine(3.0, 0.0, 90.0));
            // WriteObject stores the manager as an object of its class, not just its contents as a
            // direct Serialize call would.
            ar.WriteObject(&guides);
            if (v >= 7) {
                // The spacing belongs to the class and not to the grid object, so the way to write
                // a grid of 4.0 is to change the shared value for a moment and put it back.
                const double kept = vcSnapGrid::GetSpacing();
                vcSnapGrid::SetSpacing(4.0);
                vcSnapGrid grid;
                ar.WriteObject(&grid);
                vcSnapGrid::SetSpacing(kept);
            }
        };
    };
    // 6 lies below the limit of 7 for the snap grid. 11 is one above the 10 this program writes
    // and still reads, while the case table has 12 refused with code 102.
    for (int32_t v : {6, 11}) {
        SCOPED_TRACE(v);
        QTemporaryDir dir;
        const QString path = dir.filePath("v.krf");
        vcSnapGrid::SetSpacing(3.25);
        WriteHandFile(path, {{"VersionData", "Version", version},
                             {"VectorData", "MaterialSize", Material},
                             {"VectorData", "DocumentData", docData(v)},
                             {"VectorData", "2dDataV2", CadData}});
        // Sets the starting point for the read, whatever writing the file did to the shared
        // spacing. It differs from the file's 4.0 on purpose.
        vcSnapGrid::SetSpacing(3.25);
        Job job;
        // A horizontal guide already in the document. After the read there must be one guide and
        // it must be vertical, so the file's guides replace this one instead of joining it.
        job.doc.GetGuideManager()->AddGuide(new vcGuideLine(0.0, 9.0, 0.0));
        ASSERT_TRUE(job.file.ReadDocumentFile(path)) << job.file.GetLastErrorText().toStdString();
        EXPECT_EQ(job.file.GetDocumentDataVersion(), v);
        ASSERT_EQ(job.doc.GetGuideManager()->GetCount(), 1); // the read guides replace the document's
        EXPECT_EQ(job.doc.GetGuideManager()->GetAt(0)->GetKind(), vcGuideLine::kVertical);
        // Version 6 has no grid in its stream, so the 3.25 set above stays; version 11 brings 4.0.
        EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), v == 6 ? 3.25 : 4.0);
    }
}

// The simulation settings of a job become the registry's, but for the user's animate and draw-tool choices.
TEST(KorvaneJobFile, SimulationSettingsKeepTheUsersAnimateAndDrawTool)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.krf");
    {
        Job job;
        // The settings are shared and go into the file with the save, so they have to be set
        // before WriteRichJob is called.
        KorvaneShadingSettings& shading = KorvaneGetShadingSettings();
        shading.animate = true;
        shading.drawTool = true;
        shading.fillMode = 2;
        shading.materialColour = 0x123456;
        WriteRichJob(job, path);
    }
    // The user's choices are turned to the opposite of the job's, so the checks below can tell
    // which side won: false is the user's, fill mode 2 the job's.
    utWriteProfileBool("Shading", "AnimateSimulation", false);
    utWriteProfileBool("Shading", "DrawTool", false);
    utWriteProfileInt("Shading", "SimulationFillMode", 0);
    // The value in memory is changed as well as the stored one, so that a 2 afterwards must come
    // from the file.
    KorvaneGetShadingSettings().fillMode = 0;
    Job job;
    ASSERT_TRUE(job.file.ReadDocumentFile(path)) << job.file.GetLastErrorText().toStdString();
    const KorvaneShadingSettings& shading = KorvaneGetShadingSettings();
    EXPECT_FALSE(shading.animate);
    EXPECT_FALSE(shading.drawTool);
    EXPECT_EQ(shading.fillMode, 2);
    EXPECT_EQ(shading.materialColour, 0x123456u);
    // The default passed is the opposite of what is expected, so a missing key fails the check
    // instead of passing by way of the default. The -1 for the numbers below does the same.
    EXPECT_FALSE(utGetProfileBool("Shading", "AnimateSimulation", true));
    EXPECT_FALSE(utGetProfileBool("Shading", "DrawTool", true));
    EXPECT_EQ(utGetProfileInt("Shading", "SimulationFillMode", -1), 2);
    EXPECT_EQ(utGetProfileInt("Shading", "MaterialColour", -1), 0x123456);
}

// Opening a job whose simulation settings are those the settings file already holds leaves the file alone
// (before, every open rewrote it key by key); one with other values writes them, the seven keys together.
TEST(KorvaneJobFile, OpenWritesTheSettingsFileOnlyWhenTheJobChangesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.krf");
    {
        Job job;
        KorvaneShadingSettings& shading = KorvaneGetShadingSettings();
        shading.fillMode = 1;
        shading.inlayColour = 0x00AA00;
        shading.toolpathColour = 0x0000BB;
        WriteRichJob(job, path);
        // Puts the same values into the settings file as have just gone into the job, which is the
        // state in which opening has nothing to write.
        shading.Save();
    }
    const QByteArray before = ReadAll(utProfileFileName());
    ASSERT_FALSE(before.isEmpty());
    // Dated back a day: a write of the same values would show in the date.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        // The date can be set only on an open file, and the block closes it again before the job
        // is read.
        QFile file(utProfileFileName());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    {
        Job job;
        ASSERT_TRUE(job.file.ReadDocumentFile(path)) << job.file.GetLastErrorText().toStdString();
    }
    // Equal bytes alone would not rule out a rewrite with the same values; the date checked next
    // does.
    EXPECT_EQ(ReadAll(utProfileFileName()), before);
    // Compared in whole seconds, as a file system may keep times less finely than QDateTime does.
    // The day's difference leaves ample room for that.
    EXPECT_EQ(QFileInfo(utProfileFileName()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // Two of the settings now differ from the job's, so this time the open has something to write.
    utWriteProfileInt("Shading", "SimulationFillMode", 0);
    utWriteProfileInt("Shading", "InlayColour", 0x111111);
    {
        Job job;
        ASSERT_TRUE(job.file.ReadDocumentFile(path)) << job.file.GetLastErrorText().toStdString();
    }
    EXPECT_EQ(utGetProfileInt("Shading", "SimulationFillMode", -1), 1);
    EXPECT_EQ(utGetProfileInt("Shading", "InlayColour", -1), 0x00AA00);
    // This key was not altered above; it must still hold its value after the others are written.
    EXPECT_EQ(utGetProfileInt("Shading", "ToolpathColour", -1), 0x0000BB);
}

// Saving, opening and saving again gives the same bytes in every stream but the model manager's: the faster open
// changes nothing that is written back.
TEST(KorvaneJobFile, SavedStreamsStayTheSameAfterAnOpen)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("a.krf");
    const QString second = dir.filePath("b.krf");
    {
        Job job;
        WriteRichJob(job, first);
    }
    {
        Job job;
        ASSERT_TRUE(job.file.ReadDocumentFile(first)) << job.file.GetLastErrorText().toStdString();
        ASSERT_TRUE(job.file.WriteDocumentFile(second)) << job.file.GetLastErrorText().toStdString();
    }
    // Gathers the file into a map from "storage/stream" to bytes, so two files can be compared by
    // name, regardless of where their streams lie.
    auto streams = [](const QString& path) {
        std::map<QString, QByteArray> out;
        utSSFile file;
        // EXPECT and not ASSERT, because ASSERT leaves by a plain return, which doesn't compile in
        // a function that returns a value.
        EXPECT_TRUE(file.Open(path, STGM_READ));
        for (const char* storage : {"VersionData", "VectorData", "ModelObjects", "Toolpaths"}) {
            // A storage that isn't there is passed over; its streams are then missing from the
            // map, and the size checks below notice it.
            if (!file.OpenStorage(QLatin1String(storage), STGM_READ))
                continue;
            for (const utSSFile::Entry& e : file.GetEntries()) {
                utOleStreamFile stream;
                if (!file.OpenStream(e.name, stream, STGM_READ))
                    continue;
                // Given its full length first, since Read fills memory that must already exist.
                QByteArray bytes(qsizetype(stream.GetLength()), 0);
                stream.Read(bytes.data(), size_t(bytes.size()));
                out[QLatin1String(storage) + u'/' + e.name] = bytes;
            }
            // Steps back out to the root, so that the next name is looked up there and not inside
            // this storage.
            file.CloseStorage();
        }
        return out;
    };
    const auto a = streams(first);
    const auto b = streams(second);
    // Eight is the number of streams the olefile test lists. The check also keeps two empty maps
    // from passing as equal.
    ASSERT_GE(a.size(), 8u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        // at() throws for a missing name; this check ends the test with that name instead.
        ASSERT_TRUE(b.count(name)) << name.toStdString();
        // The open builds the composite relief of the model manager, which the next save carries.
        if (name == QLatin1String("ModelObjects/ObjectData"))
            continue;
        EXPECT_EQ(b.at(name), bytes) << name.toStdString();
    }
}

// The job is saved in one pass, its streams going to the file as they are written: the file is the one the same
// streams make when the container keeps them until it closes (a job with enough squares that its drawing stream
// runs past the small-block limit and over several archive buffers).
TEST(KorvaneJobFile, AJobSavedInOnePassIsTheFileOfItsStreamsKeptUntilClose)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.krf");
    const QString kept = dir.filePath("kept.krf");
    {
        Job job;
        // Added before the rest of the job, with x from 500 to 9490, to make the drawing stream
        // large.
        job.doc.AddContours(Squares(900, 500.0), false, false, 0, false, nullptr, -1);
        WriteRichJob(job, saved);
    }
    // The order counts here. The files are compared whole, so storages and streams must be created
    // in the order the save uses, or the same contents would lie elsewhere in the file.
    const std::vector<std::pair<const char*, std::vector<const char*>>> layout = {
        {"VersionData", {"Version"}},
        {"VectorData", {"MaterialSize", "DocumentData", "2dDataV2"}},
        {"ModelObjects", {"ObjectData"}},
        {"Toolpaths", {"ToolpathData", "ToolpathPosData", "Simulation"}},
    };
    utSSFile in;
    ASSERT_TRUE(in.Open(saved, STGM_READ));
    utSSFile out;
    ASSERT_TRUE(out.Create(kept, STGM_CREATE | STGM_READWRITE));
    qsizetype largest = 0;
    for (const auto& [storage, streams] : layout) {
        ASSERT_TRUE(in.OpenStorage(QLatin1String(storage), STGM_READ)) << storage;
        // A stream the layout doesn't know would otherwise be left out of the copy without a word,
        // and the difference would first show in the final comparison.
        ASSERT_EQ(in.GetEntries().size(), streams.size()) << storage;
        ASSERT_TRUE(out.CreateStorage(QLatin1String(storage), true, STGM_READWRITE));
        for (const char* name : streams) {
            // Both stream objects end with each pass of the loop, before their storages are closed
            // below.
            utOleStreamFile from;
            ASSERT_TRUE(in.OpenStream(QLatin1String(name), from, STGM_READ)) << name;
            QByteArray bytes(qsizetype(from.GetLength()), 0);
            ASSERT_EQ(from.Read(bytes.data(), size_t(bytes.size())), size_t(bytes.size()));
            largest = std::max(largest, bytes.size());
            utOleStreamFile to;
            ASSERT_TRUE(out.CreateStream(QLatin1String(name), to, STGM_READWRITE));
            to.Write(bytes.data(), size_t(bytes.size()));
        }
        in.CloseStorage();
        out.CloseStorage();
    }
    // This container puts its streams into the file when it closes, so the comparison has to wait
    // until then.
    ASSERT_TRUE(out.Close());
    // Guards the test itself: over 307200 bytes, or some 341 for each of the 900 squares. A
    // drawing that came out smaller might no longer exercise the large-stream path.
    EXPECT_GT(largest, 300 * 1024);
    EXPECT_EQ(ReadAll(saved), ReadAll(kept));
}

// A job whose streams gsf (an outside writer) put into a compound file of its own reads as ours; the same without
// "Toolpaths/Simulation" fails with code 13.
TEST(KorvaneJobFile, FilesBuiltByGsfRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ours.krf");
    std::map<QString, int> written;
    {
        Job job;
        WriteRichJob(job, path);
        written = ObjectCounts(job.doc);
    }
    const QString tree = dir.filePath("tree");
    // Unpacks each stream to tree/storage/stream. The script makes one folder level, which suits a
    // file whose streams all lie directly in a root storage.
    QProcess unpack;
    unpack.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import olefile, os, sys
f = olefile.OleFileIO(sys.argv[1])
for e in f.listdir():
    os.makedirs(os.path.join(sys.argv[2], e[0]), exist_ok=True)
    open(os.path.join(sys.argv[2], *e), "wb").write(f.openstream(e).read())
)"),
                                                      path, tree});
    ASSERT_TRUE(unpack.waitForFinished(60000));
    ASSERT_EQ(unpack.exitCode(), 0) << unpack.readAllStandardError().toStdString();
    auto build = [&](const QString& out) {
        QProcess gsf;
        // gsf is given bare folder names, so it has to run inside the tree for them to be found
        // and to become storages at the root.
        gsf.setWorkingDirectory(tree);
        gsf.start(QStringLiteral("gsf"),
                  {QStringLiteral("createole"), out, QStringLiteral("VersionData"), QStringLiteral("VectorData"),
                   QStringLiteral("ModelObjects"), QStringLiteral("Toolpaths")});
        EXPECT_TRUE(gsf.waitForFinished(60000));
        EXPECT_EQ(gsf.exitCode(), 0) << gsf.readAllStandardError().toStdString();
    };
    build(dir.filePath("gsf.krf"));
    {
        Job job;
        ASSERT_TRUE(job.file.ReadDocumentFile(dir.filePath("gsf.krf"))) << job.file.GetLastErrorText().toStdString();
        EXPECT_EQ(ObjectCounts(job.doc), written);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    }
    // The rest of the tree is untouched, so code 13 below can be laid to this one stream. The
    // hand-made file without "Simulation" gives the same code.
    ASSERT_TRUE(QFile::remove(tree + "/Toolpaths/Simulation"));
    build(dir.filePath("nosim.krf"));
    Job job;
    EXPECT_FALSE(job.file.ReadDocumentFile(dir.filePath("nosim.krf")));
    EXPECT_EQ(job.file.GetLastCode(), 13);
}

} // namespace
