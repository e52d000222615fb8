// The machining data of the sibling products' files: ".y3m" machining models, ".mgx" photo carvings and ".y3d"
// 3D projects. Each reader checks the file's material against the job's, turns the relief into a preview picture,
// adds the boundary (or the toolpath's outline) as a toolpath outline carrying the picture, and appends the
// toolpaths to the toolpath manager as imported toolpaths. A missing part, a wrong version or a damaged archive
// ends a reader with false and no message of its own (the 3D project reader shows its own); what was added before
// stays in the job.

#include "app/KorvaneCadDoc.h"

#include "app/KorvaneDocFrame.h"
#include "app/KorvaneJobFile.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadView.h"
#include "drawing/veEntityGroup.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContourGroup.h"
#include "io/ioY3dDataReader.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utOleStreamFile.h"
#include "util/utProfile.h"
#include "util/utSSFile.h"
#include "util/utUuid.h"
#include "view3d/cmMeshModel.h"
#include "view3d/rlfDrawableRelief.h"

#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr unsigned kSiblingFilterString = 280;
constexpr unsigned kZOriginTopString = 281;
constexpr unsigned kZOriginBottomString = 282;
constexpr unsigned kZOriginsDifferString = 283;
constexpr unsigned kThicknessesDifferString = 284;
constexpr unsigned kNoToolpathsString = 289;
constexpr unsigned kShow2dViewCommand = 32918;
constexpr unsigned kZoomToWorkAreaCommand = 33047;
constexpr float kUnset = 9999999.0f;

// The legacy machining-model layout scrambles its relief bytes with a one-byte key of that format. The key is a
// setting; without it (-1) a legacy relief cannot be decoded and is left out, the rest of the file is imported.
const char* const kImportSection = "Import";
const char* const kLegacyKeyEntry = "LegacyReliefKey";

// Whether the current storage holds a child of that name (the file compares names without regard to case).
bool HasChild(const utSSFile& file, const QString& name, bool storage)
{
    for (const utSSFile::Entry& e : file.GetEntries())
        if (e.isStorage == storage && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads the stream of the current storage through an archive; false when it is missing or its body throws.
bool ReadStream(utSSFile& file, const QString& name, const std::function<void(fwArchive&)>& body)
{
    utOleStreamFile stream;
    if (!file.OpenStream(name, stream, kReadMode))
        return false;
    fwArchive ar(&stream, fwArchive::load);
    try {
        body(ar);
        ar.Close();
        stream.Close();
        return true;
    } catch (...) {
    }
    ar.Abort();
    stream.Close();
    return false;
}

// The machining-model version block: the relief it describes (null when it has none or its tiles could not be
// allocated), the legacy flag and the file's units.
struct MachiningModelVersion
{
    std::unique_ptr<cmMeshModel> relief;
    bool legacy = false;
    bool inMM = true;
};

void ReadMachiningModelVersion(fwArchive& ar, MachiningModelVersion& out)
{
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw fwTextException("PemmardDoc::SerializeVersionInfo - wrong version");
    QString text;
    int32_t value = 0;
    uint8_t flag = 0;
    ar >> text >> value >> value >> text >> text >> flag;
    int32_t format = 0;
    int32_t cellsX = 0;
    int32_t cellsY = 0;
    int32_t units = 0;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    float originZ = 0.0f;
    ar >> format >> value >> value >> cellsX >> cellsY >> units >> sizeX >> sizeY >> originX >> originY >> originZ;
    out.legacy = format == 0;
    out.inMM = units <= 0;
    // A grid the file's relief stream could not even describe is no relief (the stream's bytes bound the cells).
    if (int64_t(cellsX) * int64_t(cellsY) > cmMeshModel::kMaxCells)
        throw fwTextException("PemmardDoc::SerializeVersionInfo - the relief has more cells than a model holds");
    if (cellsX < 1 || cellsY < 1 || !std::isfinite(sizeX) || !std::isfinite(sizeY) || !std::isfinite(originX) ||
        !std::isfinite(originY) || !std::isfinite(originZ))
        return;
    auto relief = std::make_unique<cmMeshModel>(cellsX, cellsY, sizeX, sizeY);
    if (!relief->HasTiles())
        return;
    if (out.legacy)
        relief->SetOffset(-sizeX / 2.0, -sizeY / 2.0, 0.0);
    else
        relief->SetOffset(originX, originY, originZ);
    out.relief = std::move(relief);
}

// The stream "ViewData": N and N bytes of compressed heights. False when the bytes cannot be decoded; `skipped`
// tells that a legacy relief was left out for want of its key.
bool ReadCompressedRelief(fwArchive& ar, cmMeshModel& relief, bool legacy, bool& skipped)
{
    int32_t length = 0;
    ar >> length;
    if (length < 0 || uint64_t(length) > ar.BytesLeft())
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length > 0)
        ar.Read(bytes.data(), uint32_t(length));
    if (legacy) {
        const int key = utGetProfileInt(QString::fromLatin1(kImportSection), QString::fromLatin1(kLegacyKeyEntry), -1);
        if (key < 0 || key > 255) {
            skipped = true;
            return true;
        }
        for (uint8_t& b : bytes)
            b = uint8_t(b ^ uint8_t(key));
    }
    return relief.ReadPacked16(bytes.data(), uint32_t(bytes.size()));
}

// The imported-toolpath parameters.
void SetImportedParameters(mcToolpath& toolpath, const char* kind)
{
    toolpath.SetString("EditingDialog", "uiImportedToolpathForm");
    toolpath.SetString("ImportedToolpath", kind);
    if (!toolpath.ParameterExists(QStringLiteral("StartDepth"), UTP_DOUBLE))
        toolpath.SetDouble("StartDepth", 0.0);
}

// The factor from the file's units to the job's (1 when equal).
double UnitsFactor(bool fileInMM)
{
    const bool jobInMM = mcGetMaterialBlock().IsInMM();
    if (fileInMM == jobInMM)
        return 1.0;
    return fileInMM ? 1.0 / 25.4 : 25.4;
}

UUID NewUuid()
{
    UUID id{};
    utUuidCreate(&id);
    return id;
}

// Toolpaths came in: the job is simulated when it has no simulation yet, and the 3D view shown.
void ShowImportedToolpaths(KorvaneDocFrame* frame, bool hasSimulation)
{
    if (!frame)
        return;
    if (!hasSimulation)
        frame->SimulateToolpath();
    frame->Show3dView();
}

// The end of a file's import: the 2D view, zoomed to the work area.
void EndSiblingImport(KorvaneDocFrame* frame)
{
    if (!frame)
        return;
    frame->PostCommand(kShow2dViewCommand);
    frame->PostCommand(kZoomToWorkAreaCommand);
}

// A 3D project file's toolpath kind.
const char* const kY3dKind = "Y3?_Toolpath";

} // namespace

QString KorvaneCadDoc::MakeImportedToolpathName(const QString& path, const QString& toolpathName)
{
    QString base = QFileInfo(path).completeBaseName();
    if (base.size() > 12)
        base.truncate(12);
    base += QStringLiteral(" - ") + toolpathName.left(1);
    const mcToolpathManager& manager = mcGetToolpathManager();
    if (!manager.NameExists(base))
        return base;
    for (int i = 0; i <= 97; ++i) {
        const QString numbered = QStringLiteral("%1 - %2").arg(base).arg(i);
        if (!manager.NameExists(numbered))
            return numbered;
    }
    return base;
}

bool KorvaneCadDoc::CheckImportedMaterial(const mcMaterialBlock& fileBlock)
{
    const mcMaterialBlock& jobBlock = mcGetMaterialBlock();
    if (fileBlock.GetZOrigin() != jobBlock.GetZOrigin()) {
        const auto label = [](mcMBZOrigin origin) {
            return kfxLoadString(origin == Z_TOP ? kZOriginTopString : kZOriginBottomString);
        };
        const QString format = kfxLoadString(kZOriginsDifferString);
        utMessageBox(QString::asprintf(qUtf8Printable(format), qUtf8Printable(label(fileBlock.GetZOrigin())),
                                       qUtf8Printable(label(jobBlock.GetZOrigin()))),
                     MB_USERICON);
        return false;
    }
    if (fileBlock.GetZOrigin() == Z_BOTTOM && jobBlock.GetZOrigin() == Z_BOTTOM &&
        std::fabs(fileBlock.GetThickness() - jobBlock.GetThickness()) > 0.001) {
        const QString format = kfxLoadString(kThicknessesDifferString);
        utMessageBox(QString::asprintf(qUtf8Printable(format), fileBlock.GetThickness(), jobBlock.GetThickness()),
                     MB_USERICON);
        return false;
    }
    return true;
}

void KorvaneCadDoc::OnImportSiblingFile()
{
    if (!m_frame)
        return;
    const QString path = m_frame->AskOpenFilePath(QStringLiteral("mgx"), kSiblingFilterString);
    if (!path.isEmpty())
        ImportSiblingFile(path);
}

bool KorvaneCadDoc::ImportSiblingFile(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.contains(QLatin1String(".mgx")))
        return ReadMgxFile(path);
    if (lower.contains(QLatin1String(".y3m")))
        return ReadY3x_file(path, nullptr);
    if (lower.contains(QLatin1String(".y3d")))
        return ImportY3dFile(path);
    return false;
}

// Adds one toolpath of an imported file (steps shared by the readers): identity, name, parameters, units, the
// manager and the link to the outline. The toolpath is taken.
static void AddImportedToolpath(mcToolpath* toolpath, const QString& path, const char* kind,
                                const UUID* association, double factor, vcCadToolpathOutline* outline)
{
    toolpath->SetUUID(NewUuid());
    if (association)
        toolpath->SetAssociationUUID(*association);
    toolpath->SetName(KorvaneCadDoc::MakeImportedToolpathName(path, toolpath->GetName()));
    SetImportedParameters(*toolpath, kind);
    if (factor != 1.0)
        toolpath->Scale(factor);
    mcGetToolpathManager().AddToolpath(toolpath);
    if (outline) {
        auto* group = new veEntityGroup;
        group->AddId(outline->GetId());
        toolpath->SetEntityGroup(group);
        outline->AddToolpathId(toolpath->GetUUID());
    }
}

bool KorvaneCadDoc::ReadY3x_file(const QString& path, const QPoint* screenPoint)
{
    // 1.
    if (!path.toLower().contains(QLatin1String(".y3m")))
        return false;
    utSSFile file;
    if (!file.Open(path, kReadMode))
        return false;

    // 2. The file's material.
    mcMaterialBlock fileBlock;
    if (!file.OpenStorage(QStringLiteral("PositionData"), kReadMode))
        return false;
    const bool positionRead = ReadStream(file, QStringLiteral("Position"), [&](fwArchive& ar) {
        int32_t version = 0;
        ar >> version;
        if (version != 1)
            throw fwTextException("KorvaneCadDoc::ReadY3x_file - wrong position version");
        fileBlock.Serialize(ar);
        bool ignoredFlag = false;
        double ignoredValue = 0.0;
        ar >> ignoredFlag >> ignoredValue;
    });
    file.CloseStorage();
    if (!positionRead || !CheckImportedMaterial(fileBlock))
        return false;

    // 3. The relief the version block describes, and the file's units.
    MachiningModelVersion model;
    model.inMM = mcGetMaterialBlock().IsInMM();
    if (HasChild(file, QStringLiteral("VersionData"), true)) {
        if (!file.OpenStorage(QStringLiteral("VersionData"), kReadMode))
            return false;
        const bool read =
            ReadStream(file, QStringLiteral("Version"), [&](fwArchive& ar) { ReadMachiningModelVersion(ar, model); });
        file.CloseStorage();
        if (!read)
            return false;
    }

    // 4. Its heights.
    if (model.relief && HasChild(file, QStringLiteral("ReliefData"), true)) {
        if (!file.OpenStorage(QStringLiteral("ReliefData"), kReadMode))
            return false;
        bool decoded = false;
        bool skipped = false;
        const bool read = ReadStream(file, QStringLiteral("ViewData"), [&](fwArchive& ar) {
            decoded = ReadCompressedRelief(ar, *model.relief, model.legacy, skipped);
        });
        file.CloseStorage();
        if (!read || !decoded)
            return false;
        if (skipped)
            model.relief.reset();
    }

    // 5.
    const double factor = UnitsFactor(model.inMM);
    if (model.relief && factor != 1.0)
        model.relief->ConvertUnits(factor > 1.0);

    // 6. The boundary as a toolpath outline carrying the relief's picture.
    vcCadToolpathOutline* outline = nullptr;
    if (HasChild(file, QStringLiteral("VectorData"), true)) {
        if (!file.OpenStorage(QStringLiteral("VectorData"), kReadMode))
            return false;
        std::unique_ptr<vdContourGroup> boundary;
        const bool read = ReadStream(file, QStringLiteral("Boundary"), [&](fwArchive& ar) {
            int32_t version = 0;
            ar >> version;
            if (version != 1)
                throw fwTextException("KorvaneCadDoc::ReadY3x_file - wrong vector version");
            boundary.reset(ar.ReadObjectOf<vdContourGroup>());
        });
        file.CloseStorage();
        if (!read)
            return false;
        if (boundary && !boundary->IsEmpty()) {
            if (factor != 1.0)
                boundary->Transform(ScalingMatrix2D(geVector2(factor, factor)));
            std::unique_ptr<QImage> image;
            if (model.relief) {
                cmMeshModel& relief = *model.relief;
                relief.FillBorderRegion(0.0f, kUnset, 0.0001f);
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
                relief.FindUsedCells(kUnset, x0, y0, x1, y1, width, height, 2);
                relief.CropToCells(x0, y0, x1, y1);
                relief.FillBorderRegion(0.0f, kUnset, 0.0001f);
                image.reset(CreateReliefPreviewImage(&relief));
            }
            vcCadObject* made = AddContours(boundary.release(), true, true, 0, true, nullptr, -1);
            outline = dynamic_cast<vcCadToolpathOutline*>(made);
            if (outline && image && model.relief)
                outline->SetImage(image.release(),
                                  gePoint2(model.relief->GetOriginX(), model.relief->GetOriginY()),
                                  model.relief->GetSizeX(), model.relief->GetSizeY(), m_outlineImageFlag);
            vcCadView* view = GetCadView();
            if (outline && screenPoint && view && m_frame) {
                QPoint client;
                if (m_frame->MapScreenToView(view, *screenPoint, client)) {
                    const gePoint2 target = view->ScreenToWorld(client);
                    geBox2 box;
                    if (model.relief)
                        model.relief->GetBoundingBox2D(box);
                    else
                        box = outline->GetBoundingBox();
                    if (!target.IsInvalid() && !box.IsInvalid()) {
                        const gePoint2 centre = box.Centre();
                        outline->Transform(
                            TranslationMatrix2D(geVector2(target.x - centre.x, target.y - centre.y)));
                    }
                }
            }
        }
    }

    // 7.
    model.relief.reset();

    // 8. The toolpaths, one association for the file.
    if (HasChild(file, QStringLiteral("ToolpathData"), true)) {
        if (!file.OpenStorage(QStringLiteral("ToolpathData"), kReadMode))
            return false;
        const UUID association = NewUuid();
        const bool read = ReadStream(file, QStringLiteral("Toolpath"), [&](fwArchive& ar) {
            int32_t count = 0;
            ar >> count;
            // Every reference takes at least its two-byte tag.
            if (count < 0 || uint64_t(count) * 2 > ar.BytesLeft())
                throw fwTextException("KorvaneCadDoc::ReadY3x_file - bad toolpath count");
            for (int32_t i = 0; i < count; ++i) {
                mcToolpath* toolpath = ar.ReadObjectOf<mcToolpath>();
                if (toolpath)
                    AddImportedToolpath(toolpath, path, "Y3M_Toolpath", &association, factor, outline);
            }
        });
        file.CloseStorage();
        if (!read)
            return false;
        ShowImportedToolpaths(m_frame, HasSimulation());
    } else {
        utMessageBox(kfxLoadString(kNoToolpathsString), MB_USERICON);
    }

    // 9.
    file.Close();
    EndSiblingImport(m_frame);
    RedrawView(true);
    return true;
}

bool KorvaneCadDoc::ImportY3dFile(const QString& path)
{
    // 1.
    if (!path.toLower().contains(QLatin1String(".y3d")))
        return false;
    // 2. The reader shows its own failures; nothing of the file reaches the job before the material check.
    mcMaterialBlock fileBlock;
    ioY3dDataReader reader(path, &fileBlock);
    if (reader.HasFailed() || reader.GetToolpaths().empty())
        return false;
    // 3.
    if (!CheckImportedMaterial(fileBlock))
        return false;
    // 4. The relief, the boundary and the toolpaths pass to the job.
    return AddImportedMachiningData(path, reader.TakeRelief(), reader.GetUnitsFlag() != 0, reader.TakeBoundary(),
                                    reader.GetToolpaths());
}

bool KorvaneCadDoc::AddImportedMachiningData(const QString& path, cmMeshModel* relief, bool fileInMM,
                                             vdContourGroup* boundary, std::vector<mcToolpath*>& toolpaths)
{
    std::unique_ptr<cmMeshModel> model(relief);
    std::unique_ptr<vdContourGroup> contours(boundary);
    // 1.
    std::unique_ptr<QImage> image;
    if (model) {
        float low = 0.0f;
        float high = 0.0f;
        if (model->GetZRange(low, high))
            model->FillBorderRegion(low, kUnset, 0.00005f);
        image.reset(CreateReliefPreviewImage(model.get()));
    }
    // 2.
    const double factor = UnitsFactor(fileInMM);
    if (model && factor != 1.0)
        model->ConvertUnits(factor > 1.0);
    // 3.
    vcCadToolpathOutline* outline = nullptr;
    if (contours && !contours->IsEmpty()) {
        if (factor != 1.0)
            contours->Transform(ScalingMatrix2D(geVector2(factor, factor)));
        outline = dynamic_cast<vcCadToolpathOutline*>(AddContours(contours.release(), true, true, 0, true, nullptr, -1));
        if (outline && image && model)
            outline->SetImage(image.release(), gePoint2(model->GetOriginX(), model->GetOriginY()), model->GetSizeX(),
                              model->GetSizeY(), m_outlineImageFlag);
    }
    // 4.
    model.reset();
    // 5.
    const UUID association = NewUuid();
    if (!toolpaths.empty())
        ShowImportedToolpaths(m_frame, HasSimulation());
    // 6.
    for (mcToolpath* toolpath : toolpaths)
        if (toolpath)
            AddImportedToolpath(toolpath, path, kY3dKind, &association, factor, outline);
    toolpaths.clear();
    RedrawView(true);
    return true;
}

bool KorvaneCadDoc::ReadMgxFile(const QString& path)
{
    // 1.
    if (!path.toLower().contains(QLatin1String(".mgx")))
        return false;
    utSSFile file;
    if (!file.Open(path, kReadMode) || !file.OpenStorage(QStringLiteral("ImagraData"), kReadMode))
        return false;
    {
        utOleStreamFile data;
        if (!file.OpenStream(QStringLiteral("Data"), data, kReadMode))
            return false;
    }
    mcMaterialBlock fileBlock;
    if (!ReadStream(file, QStringLiteral("MaterialSize"), [&](fwArchive& ar) { fileBlock.Serialize(ar); }) ||
        !CheckImportedMaterial(fileBlock))
        return false;
    // 2.
    for (const char* name : {"Simulation", "ToolpathParameters", "Tools"}) {
        utOleStreamFile stream;
        if (!file.OpenStream(QString::fromLatin1(name), stream, kReadMode))
            return false;
    }
    file.CloseStorage();
    std::unique_ptr<rlfDrawableRelief> relief;
    if (!file.OpenStorage(QStringLiteral("ReliefData"), kReadMode))
        return false;
    const bool reliefRead = ReadStream(file, QStringLiteral("ImageRelief"),
                                       [&](fwArchive& ar) { relief.reset(ar.ReadObjectOf<rlfDrawableRelief>()); });
    file.CloseStorage();
    if (!reliefRead)
        return false;
    // 3. The photograph: the type code of the writer's image kit is only a hint; the picture is known by its
    // own signature.
    std::unique_ptr<QImage> image;
    if (!file.OpenStorage(QStringLiteral("ImageData"), kReadMode))
        return false;
    const bool imageRead = ReadStream(file, QStringLiteral("Image"), [&](fwArchive& ar) {
        int32_t type = 0;
        int32_t length = 0;
        ar >> type >> length;
        if (length <= 0 || uint64_t(length) > ar.BytesLeft())
            throw fwTextException("KorvaneCadDoc::ReadMgxFile - bad image length");
        QByteArray bytes(length, Qt::Uninitialized);
        ar.Read(bytes.data(), uint32_t(length));
        auto decoded = std::make_unique<QImage>();
        if (!decoded->loadFromData(bytes) || decoded->isNull())
            throw fwTextException("KorvaneCadDoc::ReadMgxFile - image not decoded");
        image = std::move(decoded);
    });
    file.CloseStorage();
    if (!imageRead)
        return false;
    // 4.
    if (relief) {
        MaskImageWithRelief(image.get(), relief.get());
        relief.reset();
    }
    // 5.
    if (HasChild(file, QStringLiteral("ToolpathData"), true)) {
        if (!file.OpenStorage(QStringLiteral("ToolpathData"), kReadMode))
            return false;
        std::unique_ptr<mcToolpath> toolpath;
        const bool read = ReadStream(file, QStringLiteral("Toolpath"), [&](fwArchive& ar) {
            int32_t count = 0;
            ar >> count;
            toolpath.reset(ar.ReadObjectOf<mcToolpath>());
        });
        file.CloseStorage();
        if (!read)
            return false;
        if (toolpath) {
            mcToolpath* added = toolpath.release();
            AddImportedToolpath(added, path, "MGX_Toolpath", nullptr, 1.0, nullptr);
            const geBox3& box = fileBlock.GetBox();
            const gePoint2 corner(box.MinX(), box.MinY());
            AddToolpathOutline(added, image.release(), &corner, box.XLength(), box.YLength());
            ShowImportedToolpaths(m_frame, HasSimulation());
        }
    } else {
        utMessageBox(kfxLoadString(kNoToolpathsString), MB_USERICON);
    }
    // 6.
    file.Close();
    EndSiblingImport(m_frame);
    RedrawView(true);
    return true;
}
