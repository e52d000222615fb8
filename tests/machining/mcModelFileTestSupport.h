#pragma once
// Height-model files of the kfxtool tests: the model's archive block written to a file of a folder, and read back.

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "view3d/cmMeshModel.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Writes the model's block to the file of the folder; its path.
inline QString WriteModelFile(const QTemporaryDir& dir, const QString& name, cmMeshModel& model)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        model.WriteToArchive(ar);
        ar.Close();
    }
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.Data().data()), qint64(file.Data().size()));
    return f.fileName();
}

inline std::unique_ptr<cmMeshModel> ReadModelFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    fwMemFile file(std::vector<uint8_t>(b.begin(), b.end()));
    fwArchive ar(&file, fwArchive::load);
    auto model = std::make_unique<cmMeshModel>();
    model->ReadFromArchive(ar);
    return model;
}
