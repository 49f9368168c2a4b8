#include "support/platform/temp_profile.h"
#include "utils/literals.h"
#include <QDir>
#include <gmock/gmock.h>
#include <unistd.h>

namespace orvel {
namespace {

TEST(AppFolders, TheTemporaryFolderIsPrivateAndNeverSomeoneElses) {
    const test::TempProfile profile;
    const QString path = profile.folders().orvelTempDirectory();
    EXPECT_EQ(path, profile.folders().systemTemporaryDirectory() + u"/orvel_studio"_s);
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup;
    EXPECT_FALSE(QFile::permissions(path) & others);

    QFile::setPermissions(path, QFile::permissions(path) | others);
    EXPECT_FALSE(QFile::permissions(profile.folders().orvelTempDirectory()) & others);

    // Only root can give a folder away.
    if (::chown(QFile::encodeName(path).constData(), ::geteuid() + 1, ::getegid()) == 0) {
        EXPECT_THROW((void)profile.folders().orvelTempDirectory(), FolderException);
    }
    ASSERT_TRUE(QDir().rmdir(path) && QFile::link(profile.supportPath(), path));
    EXPECT_THROW((void)profile.folders().orvelTempDirectory(), FolderException);
}

TEST(AppFolders, AProfileWithoutAnAbsolutePathHasNoFolders) {
    EXPECT_EQ(AppFolders({}).applicationSupportPathOrNull(), std::nullopt);
    EXPECT_THROW((void)AppFolders({}).orvelTempDirectory(), FolderException);
}

} // namespace
} // namespace orvel
