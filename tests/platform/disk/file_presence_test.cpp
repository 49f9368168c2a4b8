#include "platform/disk/file_presence.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <filesystem>

namespace orvel {
namespace {

// Stored records count as lost only where the system says that nothing is there, so the answers
// and the errors must be the standard library's, case by case.
TEST(PathExists, AnswersAndFailsAsTheStandardLibraryDoes) {
    const QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path();
    const auto write = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QFile::WriteOnly) && file.write("audio") == 5);
    };
    write(base + "/take.m4a"_L1);
    write(base + u"/تسجيل.m4a"_s);
    ASSERT_TRUE(QDir(base).mkdir(u"folder"_s));
    ASSERT_TRUE(QFile::link(base + "/take.m4a"_L1, base + "/link.m4a"_L1));
    ASSERT_TRUE(QFile::link(base + "/gone.m4a"_L1, base + "/dangling.m4a"_L1));
    ASSERT_TRUE(QFile::link(base + "/loop.m4a"_L1, base + "/loop.m4a"_L1));

    struct Case {
        QString path;
        bool exists;
        bool fails;
    };
    const Case cases[] = {
        {base + "/take.m4a"_L1, true, false},
        {base + u"/تسجيل.m4a"_s, true, false},
        {base + "/folder"_L1, true, false},
        {base + "/link.m4a"_L1, true, false},
        {base + "/missing.m4a"_L1, false, false},
        {base + "/missing/take.m4a"_L1, false, false},
        {base + "/take.m4a/inside"_L1, false, false},
        {base + "/dangling.m4a"_L1, false, false},
        {u""_s, false, false},
        {base + "/loop.m4a"_L1, false, true},
        {base + u'/' + QString(300, u'a'), false, true},
    };
    for (const auto& [path, exists, fails] : cases) {
        std::error_code error;
        std::error_code libraryError;
        EXPECT_EQ(pathExists(path, error), exists) << path.toStdString();
        EXPECT_EQ(std::filesystem::exists(QFileInfo(path).filesystemFilePath(), libraryError),
                  exists)
            << path.toStdString();
        EXPECT_EQ(bool(error), fails) << path.toStdString();
        EXPECT_EQ(error, libraryError) << path.toStdString();
    }
}

} // namespace
} // namespace orvel
