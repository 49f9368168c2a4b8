#include "platform/disk/file_presence.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <climits>
#include <filesystem>

namespace orvel {
namespace {

/// A path below `folder` of exactly `length` bytes, made of names short enough for the system.
QString withLength(QString folder, qsizetype length) {
    while (folder.size() < length) {
        folder += u'/' + QString(std::min<qsizetype>(200, length - folder.size() - 1), u'a');
    }
    return folder;
}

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
        {base + "/folder/../take.m4a"_L1, true, false},
        {base + "/folder/./../link.m4a"_L1, true, false},
        {base + "//folder/"_L1, true, false},
        {base + "/take.m4a/"_L1, false, false},
        {base + "/folder/.."_L1, true, false},
        {base, true, false},
        {QFileInfo(base).path(), true, false},
        {base + "-beside"_L1, false, false},
        {u"relative/take.m4a"_s, false, false},
        {withLength(base + "/folder", PATH_MAX - 1), false, false},
        {withLength(base + "/folder", PATH_MAX), false, true},
    };
    // Asked through an open folder, whether it holds the path or not, whether it is reached
    // through a link or cannot be opened at all, the answers stay the same.
    ASSERT_TRUE(QFile::link(base, base + "-link"_L1));
    const FolderPresence throughFolders[] = {
        FolderPresence(base),
        FolderPresence(base + u'/'),
        FolderPresence(base + "/folder"_L1),
        FolderPresence(base + "-link"_L1),
        FolderPresence(base + "/missing"_L1),
        FolderPresence(base + "/take.m4a"_L1),
        FolderPresence(QString()),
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
        for (const FolderPresence& files : throughFolders) {
            std::error_code folderError;
            EXPECT_EQ(files.pathExists(path, folderError), exists) << path.toStdString();
            EXPECT_EQ(folderError, error) << path.toStdString();
        }
    }
    QFile::remove(base + "-link"_L1);
}

} // namespace
} // namespace orvel
