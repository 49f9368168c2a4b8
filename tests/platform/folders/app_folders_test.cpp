/*
 * Exercises AppFolders on real directories below temporary roots: how the private temporary folder
 * is made, tightened or refused, and how a profile that was moved away is noticed. The tests
 * change the disk between calls on the same object, so each call has to look again and not rely on
 * its earlier answer.
 */
#include "support/platform/temp_profile.h"
#include "utils/literals.h"
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <functional>
#include <unistd.h>

namespace orvel {
namespace {

TEST(AppFolders, TheTemporaryFolderIsPrivateAndNeverSomeoneElses) {
    const test::TempProfile profile;
    const QString path = profile.folders().orvelTempDirectory();
    const QString shared = QFileInfo(path).path();
    EXPECT_EQ(shared, profile.folders().systemTemporaryDirectory() + u"/orvel_studio"_s);
    const QFile::Permissions others = QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup;
    for (const QString& folder : {shared, path}) {
        SCOPED_TRACE(folder.toStdString());
        // The mask joins three permission bits, so a single one left set on either folder fails
        // the check.
        EXPECT_FALSE(QFile::permissions(folder) & others);
        // Loosens one level at a time. Asking for the path again must repair whichever level was
        // opened up, the shared parent as well as the profile's own folder.
        QFile::setPermissions(folder, QFile::permissions(folder) | others);
        EXPECT_FALSE(QFile::permissions(profile.folders().orvelTempDirectory()) & others);
        EXPECT_FALSE(QFile::permissions(folder) & others);
    }

    // Only root can give a folder away.
    if (::chown(QFile::encodeName(path).constData(), ::geteuid() + 1, ::getegid()) == 0) {
        // The folder now belongs to another user id, so it is refused and not repaired as loose
        // permissions are.
        EXPECT_THROW((void)profile.folders().orvelTempDirectory(), FolderException);
    }
    // The real folder has to go first, since a link cannot be made where something already stands.
    // Here the shared parent is the link; the next step removes that link and places one a level
    // deeper.
    ASSERT_TRUE(QDir(shared).removeRecursively() && QFile::link(profile.supportPath(), shared));
    EXPECT_THROW((void)profile.folders().orvelTempDirectory(), FolderException);
    ASSERT_TRUE(QFile::remove(shared) && QDir().mkpath(shared) &&
                QFile::link(profile.supportPath(), path));
    EXPECT_THROW((void)profile.folders().orvelTempDirectory(), FolderException);
}

TEST(AppFolders, EachProfileHasATemporaryFolderOfItsOwnThatItFindsAgain) {
    const QTemporaryDir root;
    const auto profileNamed = [&](const QString& name) {
        // Each call builds a new object, so the folder is found again without help from the object
        // that first made it.
        return AppFolders(
            {.profile = root.filePath(name), .systemTemporary = root.filePath(u"tmp"_s)});
    };
    const QString first = profileNamed(u"first"_s).orvelTempDirectory();
    EXPECT_EQ(profileNamed(u"first"_s).orvelTempDirectory(), first);
    // The same directory spelled with a dot and a trailing slash must lead to the same temporary
    // folder.
    EXPECT_EQ(profileNamed(u"./first/"_s).orvelTempDirectory(), first);
    const QString second = profileNamed(u"second"_s).orvelTempDirectory();
    EXPECT_NE(second, first);
    EXPECT_EQ(QFileInfo(second).path(), QFileInfo(first).path());
}

TEST(AppFolders, AProfileThatWentAwayIsNeverMadeAgainInItsPlace) {
    const QTemporaryDir root;
    const QString kept = root.filePath(u"kept"_s);
    const auto away = [&](const QString& path) { ASSERT_TRUE(QDir().rename(path, kept)); };
    const auto back = [&](const QString& path) {
        ASSERT_TRUE(QDir(path).removeRecursively() && QDir().rename(kept, path));
    };
    const auto replaced = [&](const QString& path) {
        away(path);
        ASSERT_TRUE(QDir().mkpath(QDir(path).filePath(u"files"_s)));
    };
    const std::tuple<const char*, std::vector<std::function<void(const QString&)>>, bool> cases[] =
        {{"renamed", {away}, false},
         {"replaced by a new folder", {replaced}, false},
         {"renamed and then put back", {away, back}, true}};
    for (const auto& [name, changes, usable] : cases) {
        SCOPED_TRACE(name);
        // The "renamed" case leaves its old profile here, and the next rename needs the name to be
        // free.
        QDir(kept).removeRecursively();
        const AppFolders folders = test::profileFoldersIn(root.filePath(QString::fromUtf8(name)));
        // A copy made before the first look shares what that look found.
        const AppFolders copy = folders;
        const QString profile = folders.profileDirectory();
        const QString support = copy.orvelApplicationSupportDirectory();
        for (const auto& change : changes) {
            change(profile);
        }
        // False after "renamed", true after the other two. The calls that follow must leave this
        // answer as it is.
        const bool wasThere = QFileInfo::exists(profile);
        EXPECT_EQ(folders.applicationSupportPathOrNull().has_value(), usable);
        EXPECT_EQ(QFileInfo::exists(profile), wasThere) << "the profile was made again";
        if (usable) {
            EXPECT_EQ(copy.orvelApplicationSupportDirectory(), support);
            continue;
        }
        EXPECT_THROW((void)copy.profileDirectory(), FolderException);
        EXPECT_THROW((void)folders.preferencesPath(), FolderException);
        // A support folder may stand only where a profile stood before the calls, so this can fail
        // only in the "renamed" case.
        EXPECT_FALSE(QFileInfo::exists(support) && !wasThere);
    }
}

TEST(AppFolders, AProfileWithoutAnAbsolutePathHasNoFolders) {
    EXPECT_EQ(AppFolders({}).applicationSupportPathOrNull(), std::nullopt);
    EXPECT_THROW((void)AppFolders({}).orvelTempDirectory(), FolderException);
}

} // namespace
} // namespace orvel
