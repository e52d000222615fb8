/*
 * Moves height models between files and memory, and binds a cutting tool to such a model. Reading
 * pulls the whole file into memory, runs an archive over the bytes and refuses a model without
 * tiles. Writing goes the other way: the archive fills a memory file first, so a failure there
 * leaves the target file untouched. Binding parses the tool first and opens the model only when
 * the tool spec is good.
 */
#include "tools/kfxtool/kfxModelFile.h"

#include "machining/mcTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxToolSpec.h"
#include "view3d/cmMeshModel.h"

#include <QFile>
#include <QSaveFile>

std::unique_ptr<cmMeshModel> kfxReadModelFile(const QString& path, QString& error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be opened").arg(path);
        return nullptr;
    }
    const QByteArray bytes = f.readAll();
    auto model = std::make_unique<cmMeshModel>();
    try {
        fwMemFile file(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        fwArchive ar(&file, fwArchive::load);
        model->ReadFromArchive(ar);
    } catch (const fwException& e) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what()));
        return nullptr;
    }
    // A block can load without error and still hold no tiles; callers get null for that too.
    if (!model->HasTiles()) {
        error = QStringLiteral("%1: no height model").arg(path);
        return nullptr;
    }
    return model;
}

bool kfxWriteFileBytes(const QString& path, const std::vector<uint8_t>& data, QString& error)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a short write
    // keeps the old file.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) != qint64(data.size()) ||
        !out.commit()) {
        error = QStringLiteral("\"%1\" cannot be written").arg(path);
        return false;
    }
    return true;
}

bool kfxWriteModelFile(const cmMeshModel& model, const QString& path, QString& error)
{
    std::vector<uint8_t> data;
    try {
        fwMemFile file;
        {
            fwArchive ar(&file, fwArchive::store);
            const_cast<cmMeshModel&>(model).WriteToArchive(ar);
            // The archive is closed before TakeData, so its buffered bytes are in the memory file.
            ar.Close();
        }
        data = file.TakeData();
    } catch (const fwException& e) {
        error = QString::fromStdString(e.what());
        return false;
    }
    return kfxWriteFileBytes(path, data, error);
}

bool kfxBindToolToModelFile(const QString& spec, const QString& path, std::unique_ptr<mcTool>& tool,
                            std::unique_ptr<cmMeshModel>& model, QString& error)
{
    tool = kfxParseToolSpec(spec, error);
    if (!tool)
        return false;
    model = kfxReadModelFile(path, error);
    if (!model)
        return false;
    // The negated base level goes in: a base at -20 passes 20.
    if (!tool->PrepareForMesh(model.get(), nullptr, true, -model->GetBaseZ())) {
        error = QStringLiteral("the model holds no height");
        return false;
    }
    return true;
}
