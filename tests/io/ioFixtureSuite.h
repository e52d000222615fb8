#pragma once
// A test suite over the drawings a fixture script of this folder writes with ezdxf: the folder and ezdxf's
// findings (expected.json) live as long as the suite.

#include "tests/io/ioTestSupport.h"

#include <gtest/gtest.h>

namespace iotest {

// `Script::kName` is the script's path.
template <typename Script> class FixtureSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_expected = new QJsonObject;
        QByteArray errors;
        ASSERT_TRUE(MakeFixtures(Script::kName, *s_dir, *s_expected, errors)) << errors.constData();
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        delete s_expected;
        s_dir = nullptr;
        s_expected = nullptr;
    }

    static QString Path(const char* name) { return s_dir->filePath(QString::fromLatin1(name) + ".dxf"); }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QJsonObject* s_expected = nullptr;
};

} // namespace iotest
