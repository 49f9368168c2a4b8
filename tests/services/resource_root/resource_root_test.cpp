/*
 * Checks how the resource root is derived from the folder the user chose, when it may be created,
 * and which of its entries count as content. An unusable choice falls back to the internal folder,
 * and a root whose parent has vanished is never created again. The size and content checks go by
 * known entries and do not follow links.
 */
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "support/busy_pool.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::makeFile;

class ResourceRoot : public testing::Test {
protected:
    // Stores the text unchecked; whether it is usable is decided when the root is read.
    void choose(const QString& parent) {
        profile.preferences().setString(resourceRootPathKey.toString(), parent);
    }
    QString current() {
        return orvelResourceRootDirectory(profile.preferences(), profile.folders());
    }

    test::TempProfile profile;
    const SystemClock clock{};
    const QString card = profile.outsidePath(u"card"_s);
    const QString root = card + u"/orvel_resources"_s;
};

TEST_F(ResourceRoot, IsInternalUnlessASafeFolderWasChosen) {
    const QString internal = profile.folders().orvelApplicationSupportDirectory();
    EXPECT_EQ(current(), internal);
    // Refused are a blank, a relative path, paths with `..` even inside a name, a colon, a folder
    // name ending in a space, and a null character.
    for (const QString& refused :
         {u" "_s, u"media/card"_s, u"/books/../media"_s, u"/a..b"_s, u"/media/a:b"_s, u":/media"_s,
          u"/media/card /"_s, u"/media/a"_s + QChar(0)}) {
        choose(refused);
        EXPECT_EQ(current(), internal) << qPrintable(refused);
    }
    // The outer spaces, the `.` and the doubled slashes are cleaned away, leaving `/media/card`.
    choose(u" /media/.//card/ "_s);
    EXPECT_EQ(current(), u"/media/card/orvel_resources"_s);

    profile.preferences().setBool(resourceRootPathKey.toString(), true);
    EXPECT_EQ(current(), internal);
    // Closed preferences give no answer at all, which is kept apart from the answer that the
    // internal folder is in use.
    EXPECT_EQ(configuredResourceRoot(profile.closePreferences()), std::nullopt);
}

TEST_F(ResourceRoot, IsNeverMadeAgainWhereACardWasRemoved) {
    choose(card);
    EXPECT_EQ(current(), root);
    // While the card's folder is missing, neither probing, preparing a write nor adding the marker
    // file may create it.
    EXPECT_FALSE(resourceRootIsReachable(root));
    EXPECT_FALSE(test::await(ensureResourceRootForWrite(root, profile.preferences())));
    EXPECT_FALSE(probeResourceStorageParentWritable(card, clock));
    ensureResourceRootNomedia(root);
    EXPECT_FALSE(QFile::exists(card));

    ensureFolder(card);
    EXPECT_TRUE(probeResourceStorageParentWritable(card, clock));
    // The root itself does not exist yet; its parent being there is enough to make it reachable.
    EXPECT_TRUE(resourceRootIsReachable(root) && listFolder(root).isEmpty());
    EXPECT_TRUE(test::await(ensureResourceRootForWrite(root, profile.preferences())));
    EXPECT_TRUE(QFile::exists(root + u"/.nomedia"_s));
}

TEST_F(ResourceRoot, IsNotMadeAgainInsideAProfileThatWentAway) {
    const QString internal = current();
    const QString home = profile.folders().profileDirectory();
    // The outside folder must exist first, since a rename does not create the target's parent.
    ASSERT_TRUE(QDir().mkpath(profile.outsidePath({})) &&
                QDir().rename(home, profile.outsidePath(u"away"_s)));
    EXPECT_FALSE(test::await(ensureResourceRootForWrite(internal, profile.preferences())));
    EXPECT_FALSE(QFileInfo::exists(home));
}

TEST_F(ResourceRoot, CountsOnlyItsOwnEntries) {
    makeFile(root + u"/content_bundles/a/empty"_s, "");
    makeFile(root + u"/catalog_downloads/part"_s, "12");
    makeFile(root + u"/catalog_cache.enc"_s, "123");
    makeFile(root + u"/recordings/take.m4a"_s, "not content");
    QFile::link(root + u"/recordings"_s, root + u"/content_bundles/link"_s);
    // An empty file, a partial download and the catalogue cache are not content, yet their 0, 2
    // and 3 bytes count towards the size. The recording counts for neither, not even through the
    // link.
    EXPECT_FALSE(resourceTreesHaveContentSync(root));
    EXPECT_EQ(resourceBytesConsumedSync(root), 5);

    makeFile(root + u"/content_cache/deep/a.mp3"_s, "1234");
    EXPECT_TRUE(resourceTreesHaveContentSync(root));
    EXPECT_EQ(resourceBytesConsumedSync(root), 9);
    // A content folder of gigabytes is walked beside the pool that painting waits for.
    const test::BusyPool busy;
    EXPECT_EQ(test::await(resourceBytesConsumed(root)), 9);
}

TEST_F(ResourceRoot, CountsNothingThatALinkInAContentFoldersPlaceLeadsTo) {
    const QString music = profile.outsidePath(u"Music"_s);
    makeFile(music + u"/album/song.mp3"_s, "a whole album");
    makeFile(root + u"/catalog_cache.enc"_s, "123");
    for (const QStringView folder : resourceContentFolders) {
        ASSERT_TRUE(QFile::link(music, root + u'/' + folder.toString()));
    }
    ASSERT_TRUE(QFile::link(music + u"/album/song.mp3"_s, root + u"/catalog_cache.json"_s));
    EXPECT_FALSE(resourceTreesHaveContentSync(root));
    // Only the three bytes of the real cache file count; the linked folders and the linked
    // catalogue add nothing.
    EXPECT_EQ(resourceBytesConsumedSync(root), 3);
}

} // namespace
} // namespace orvel
