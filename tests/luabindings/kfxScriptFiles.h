#pragma once
// Scripts, definitions and job descriptions the command-line tests write into their temporary folder.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline QString kfxWriteTestFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}
