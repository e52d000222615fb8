#pragma once
// 3D project files (".y3d") for the reader's tests, made as an outside program would make them: every stream's
// bytes are written through an archive into a file of a folder tree (storages as folders), and libgsf's own
// `gsf createole` packs the tree into the compound file. python3-olefile lists what the packed file holds, so the
// tests see the fixture through a reader that is not ours.

#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utClassData.h"
#include "util/utParameterList.h"
#include "view3d/rlfDrawableRelief.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace y3dtest {

// What a fixture holds; the defaults make a complete file of one product, in millimetres, with a relief, a
// boundary and the three toolpaths of set 0.
struct Y3d
{
    bool withVersion = true;
    int32_t formatVersion = 1;
    bool withHeader = true;
    QString omitKey;         // a header key left out
    QString stringProductId; // when set, "ProductId" is this text instead of an integer
    int productId = 5;
    int majorVersion = 1;
    bool withMaterial = true; // the storage "MaterialData"
    bool withMaterialBlock = true;
    mcMBZOrigin zOrigin = Z_TOP;
    double thickness = 18.0;
    int32_t rawZOrigin = -1; // when 0 or more, the block's Z origin as stored, whatever it is
    bool withReliefData = true;
    bool withReliefInfo = true;
    bool withTriangleData = true;
    bool withTriangleInfo = true;
    bool withMachiningData = true;
    bool withMachiningInfo = true;
    int32_t format = 1;
    int32_t kind = 1;
    bool withSet = true;
    bool withRelief = true;
    bool withBoundary = true;
    QStringList toolpaths = {QStringLiteral("Roughing_0"), QStringLiteral("Finishing_0"), QStringLiteral("CutOut_0")};
    std::map<QString, int32_t> streamVersions; // a set stream's version other than 1
    bool nullToolpath = false;                 // "Finishing_0" holds the archive's null object
    bool withSecondSet = true;                 // "MachiningData_1" with a toolpath of its own (never read)
    bool withSideInfo = true;
    int32_t unitsFlag = 1;
    int32_t sideLast = 0;
    bool withRotary = true;
    bool withClassData = true;
    bool withApplicationData = true;
    QString truncateStream; // a stream (its path) cut to half its bytes
};

// A file of the tree: its path below the root and its bytes' writer.
struct TreeStream
{
    QString path;
    std::function<void(fwArchive&)> body;
};

inline std::unique_ptr<utParameterList> MakeHeader(const Y3d& y)
{
    auto header = std::make_unique<utParameterList>();
    const auto keep = [&](const char* key) { return y.omitKey != QLatin1String(key); };
    const auto integer = [&](const char* key, int value) {
        if (keep(key))
            header->SetInt(key, value);
    };
    const auto text = [&](const char* key, const char* value) {
        if (keep(key))
            header->SetString(key, value);
    };
    integer("ParametersVersion", 1);
    text("ProgramName", "Quarndel3D");
    text("ProgramVersion", "1.4");
    text("BuildDate", "2026-11-02");
    text("Author", "Oficina");
    if (y.stringProductId.isEmpty())
        integer("ProductId", y.productId);
    else
        header->SetString(QStringLiteral("ProductId"), y.stringProductId);
    integer("MajorVersion", y.majorVersion);
    integer("MinorVersion", 3);
    return header;
}

// A relief of 6 x 4 cells over 60 x 40 at (20, 10), a ramp in X.
inline std::unique_ptr<rlfDrawableRelief> MakeRelief()
{
    auto relief = std::make_unique<rlfDrawableRelief>(6, 4, 60.0, 40.0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            relief->SetHeight(x, y, float(x) * 0.5f);
    relief->SetOffset(20.0, 10.0, 0.0);
    return relief;
}

inline std::vector<TreeStream> TreeOf(const Y3d& y)
{
    std::vector<TreeStream> tree;
    if (y.withVersion)
        tree.push_back({QStringLiteral("Version"), [y](fwArchive& ar) {
                            ar << y.formatVersion;
                            if (y.withHeader) {
                                const std::unique_ptr<utParameterList> header = MakeHeader(y);
                                ar.WriteObject(header.get());
                            } else {
                                ar.WriteObject(nullptr);
                            }
                        }});
    if (y.withMaterial) {
        if (y.withMaterialBlock)
            tree.push_back({QStringLiteral("MaterialData/MaterialBlock"), [y](fwArchive& ar) {
                                ar << int32_t(7);
                                mcMaterialBlock block;
                                block.SetBlock(true, 120.0, 80.0, y.thickness, BLC, gePoint2(0.0, 0.0), y.zOrigin);
                                if (y.rawZOrigin >= 0) {
                                    // The record as a damaged file holds it, read back into the block.
                                    fwMemFile bytes;
                                    {
                                        fwArchive record(&bytes, fwArchive::store);
                                        record << mcMaterialBlock::kVersion << true << false << 0.0 << 0.0 << 0.0
                                               << 120.0 << 80.0 << y.thickness << int32_t(BLC) << y.rawZOrigin;
                                        record.Close();
                                    }
                                    bytes.SeekToBegin();
                                    fwArchive record(&bytes, fwArchive::load);
                                    block.Serialize(record);
                                }
                                ar.WriteObject(&block);
                            }});
        tree.push_back({QStringLiteral("MaterialData/Settings"), [](fwArchive& ar) { ar << int32_t(0); }});
    }
    if (y.withReliefData)
        tree.push_back({y.withReliefInfo ? QStringLiteral("ModelData/ReliefData/ReliefInfo")
                                         : QStringLiteral("ModelData/ReliefData/Other"),
                        [](fwArchive& ar) { ar << int32_t(1) << int32_t(2) << true; }});
    if (y.withTriangleData)
        tree.push_back({y.withTriangleInfo ? QStringLiteral("ModelData/TriangleModelData/TriangleModelInfo")
                                           : QStringLiteral("ModelData/TriangleModelData/Other"),
                        [](fwArchive& ar) { ar << int32_t(1) << int32_t(0); }});
    if (y.withMachiningData) {
        tree.push_back({y.withMachiningInfo ? QStringLiteral("MachiningData/MachiningDataInfo")
                                            : QStringLiteral("MachiningData/Other"),
                        [y](fwArchive& ar) { ar << y.format << y.kind; }});
        const QString set = QStringLiteral("MachiningData/MachiningData_0/");
        const auto version = [y](const QString& name) {
            const auto it = y.streamVersions.find(name);
            return it == y.streamVersions.end() ? int32_t(1) : it->second;
        };
        if (y.withSet && y.withRelief)
            tree.push_back({set + "Relief", [version](fwArchive& ar) {
                                ar << version(QStringLiteral("Relief"));
                                const std::unique_ptr<rlfDrawableRelief> relief = MakeRelief();
                                ar.WriteObject(relief.get());
                            }});
        if (y.withSet && y.withBoundary)
            tree.push_back({set + "Boundary", [version](fwArchive& ar) {
                                ar << version(QStringLiteral("Boundary"));
                                vdContourGroup group(true);
                                auto list = vdContourFixture::Read(SquareFixture(20.0, 10.0, 40.0).toStdString());
                                group.AddTail(list.front().release());
                                ar.WriteObject(&group);
                            }});
        if (y.withSet)
            for (const QString& stream : y.toolpaths)
                tree.push_back({set + stream, [version, stream, y](fwArchive& ar) {
                                    ar << version(stream);
                                    if (y.nullToolpath && stream == QLatin1String("Finishing_0")) {
                                        ar.WriteObject(nullptr);
                                        return;
                                    }
                                    const auto toolpath = MakeSquareToolpath(stream.left(stream.size() - 2));
                                    ar.WriteObject(toolpath.get());
                                }});
        if (y.withSet && y.withSideInfo)
            tree.push_back({set + "MachiningSideInfo", [version, y](fwArchive& ar) {
                                ar << version(QStringLiteral("MachiningSideInfo")) << QStringLiteral("Frente")
                                   << int32_t(3) << y.unitsFlag << y.sideLast;
                            }});
        if (y.withSecondSet)
            tree.push_back({QStringLiteral("MachiningData/MachiningData_1/Roughing_0"), [](fwArchive& ar) {
                                ar << int32_t(1);
                                const auto toolpath = MakeSquareToolpath(QStringLiteral("Second"));
                                ar.WriteObject(toolpath.get());
                            }});
    }
    if (y.withRotary)
        tree.push_back({QStringLiteral("RotaryMachiningData/RotaryMachiningDataInfo"),
                        [](fwArchive& ar) { ar << int32_t(1) << int32_t(0); }});
    if (y.withClassData)
        tree.push_back({QStringLiteral("ClassData/DefaultData"), [](fwArchive& ar) {
                            ar << int32_t(1);
                            utClassData data;
                            auto list = std::make_unique<utParameterList>();
                            list->SetDouble(QStringLiteral("StepOver"), 0.4);
                            data.Add(QStringLiteral("Roughing"), std::move(list));
                            ar.WriteObject(&data);
                        }});
    return tree;
}

// Runs a program; its standard output, `ok` false when it failed.
inline QByteArray RunProgram(const QString& program, const QStringList& args, const QString& folder, bool& ok)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

// Writes the file `name` into `folder` (its tree beside it); the path, empty when the tree or gsf failed.
inline QString WriteY3d(const QString& folder, const QString& name, const Y3d& y)
{
    const QString root = QDir(folder).filePath(name + QStringLiteral(".tree"));
    QDir().mkpath(root);
    for (const TreeStream& s : TreeOf(y)) {
        const QString file = QDir(root).filePath(s.path);
        QDir().mkpath(QFileInfo(file).path());
        fwDiskFile disk;
        if (!disk.Open(file.toStdString(), fwDiskFile::modeCreate))
            return QString();
        fwArchive ar(&disk, fwArchive::store);
        s.body(ar);
        ar.Close();
        disk.Close();
        if (s.path == y.truncateStream)
            QFile::resize(file, QFileInfo(file).size() / 2);
    }
    // A storage that holds nothing is an empty folder.
    if (y.withApplicationData)
        QDir(root).mkpath(QStringLiteral("ApplicationData"));
    const QString path = QDir(folder).filePath(name);
    QStringList args = {QStringLiteral("createole"), path};
    args += QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    bool ok = false;
    RunProgram(QStringLiteral("gsf"), args, root, ok);
    // With KFX_Y3D_SEEDS set, the packed files are copied there (the fuzz target's seeds are made so).
    const QByteArray seeds = qgetenv("KFX_Y3D_SEEDS");
    if (ok && !seeds.isEmpty())
        QFile::copy(path, QDir(QString::fromLocal8Bit(seeds)).filePath(name + QStringLiteral(".bin")));
    return ok ? path : QString();
}

// Every storage and stream of the file as olefile sees it: "path/name" -> "storage" or "stream".
inline QJsonObject OleTree(const QString& path, bool& ok)
{
    const QString script = QStringLiteral("import json, sys, olefile\n"
                                          "f = olefile.OleFileIO(sys.argv[1])\n"
                                          "kinds = {olefile.STGTY_STORAGE: 'storage', olefile.STGTY_STREAM: 'stream'}\n"
                                          "print(json.dumps({'/'.join(e): kinds.get(f.get_type(e), '?') "
                                          "for e in f.listdir(streams=True, storages=True)}))\n");
    const QByteArray out =
        RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}, QDir::tempPath(), ok);
    return QJsonDocument::fromJson(out).object();
}

// The tree the fixture was meant to hold, as OleTree gives it.
inline QJsonObject ExpectedTree(const Y3d& y)
{
    QJsonObject tree;
    for (const TreeStream& s : TreeOf(y)) {
        const QStringList parts = s.path.split(u'/');
        for (int i = 1; i < parts.size(); ++i)
            tree[parts.mid(0, i).join(u'/')] = QStringLiteral("storage");
        tree[s.path] = QStringLiteral("stream");
    }
    if (y.withApplicationData)
        tree[QStringLiteral("ApplicationData")] = QStringLiteral("storage");
    return tree;
}

} // namespace y3dtest
