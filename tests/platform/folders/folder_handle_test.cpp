/*
 * Exercises FolderHandle, which keeps hold of an opened folder and answers by entry name from
 * there: listing, visiting, opening inner folders and reading files. The checks turn on three
 * distinctions: a link is listed as a link and not opened as a folder, though files are read
 * through it; a file over the limit gives nothing; and the handle follows the folder itself when
 * its path is renamed.
 */
#include "platform/folders/folder_handle.h"
#include "support/platform/temp_profile.h"
#include "utils/literals.h"

#include <QDir>
#include <QSet>

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace orvel {
namespace {

using Kind = FolderHandle::Entry::Kind;
using test::makeFile;

// Gives each test a fresh folder with a plain and a hidden file, an inner folder, a link to a
// file, a link to a folder, and a link whose target is not there.
class Folders : public testing::Test {
protected:
    Folders() {
        makeFile(folder + u"/file"_s, "abc");
        makeFile(folder + u"/.hidden"_s, "");
        QDir().mkpath(folder + u"/inner"_s);
        QFile::link(folder + u"/inner"_s, folder + u"/to-inner"_s);
        QFile::link(folder + u"/file"_s, folder + u"/to-file"_s);
        QFile::link(folder + u"/gone"_s, folder + u"/dangling"_s);
    }

    // Must stay above the next member: members are set up in the order of declaration, and the
    // folder's path is asked of this profile.
    test::TempProfile profile;
    const QString folder = profile.supportPath(u"folder"_s);
};

TEST_F(Folders, ListsEachEntryWithTheKindThatItIsAndNoLinkAsItsTarget) {
    auto handle = FolderHandle::open(folder);
    ASSERT_TRUE(handle);
    const auto entries = handle->entries();
    ASSERT_TRUE(entries);
    std::vector<std::pair<QString, Kind>> listed;
    for (const FolderHandle::Entry& entry : *entries) {
        listed.emplace_back(entry.name, entry.kind);
    }
    // The system promises no order for a folder's entries, so they are compared without one.
    EXPECT_THAT(listed,
                testing::UnorderedElementsAre(
                    std::pair(u"file"_s, Kind::file), std::pair(u".hidden"_s, Kind::file),
                    std::pair(u"inner"_s, Kind::folder), std::pair(u"to-inner"_s, Kind::link),
                    std::pair(u"to-file"_s, Kind::link), std::pair(u"dangling"_s, Kind::link)));

    EXPECT_TRUE(handle->openFolder(u"inner"_s));
    // The first name leads to a real folder, but through a link, and is refused like a file, a
    // missing name and a path that climbs out.
    for (const QString& name : {u"to-inner"_s, u"file"_s, u"gone"_s, u".."_s + u"/none"_s}) {
        EXPECT_FALSE(handle->openFolder(name)) << name.toStdString();
    }
    EXPECT_FALSE(FolderHandle::open(folder + u"/file"_s));
    EXPECT_FALSE(FolderHandle::open(profile.outsidePath(u"none"_s)));
    // Only the last step of an opened path counts: a link given by its path is followed.
    EXPECT_TRUE(FolderHandle::open(folder + u"/to-inner"_s));
}

TEST_F(Folders, ListsAFolderOfManyNamesWholeEachTimeAndAVisitAsFarAsItGoes) {
    // More names than one call of the listing hands over.
    const QString many = profile.supportPath(u"many"_s);
    QSet<QString> names;
    for (int index = 0; index < 2000; ++index) {
        const QString name = u"a-rather-long-name-for-a-file-number-%1"_s.arg(index);
        makeFile(many + u'/' + name);
        names.insert(name);
    }
    auto handle = FolderHandle::open(many);
    ASSERT_TRUE(handle);
    // The second pass fails if the first leaves the position in the folder at its end, as nothing
    // would be left to list.
    for (int listing = 0; listing < 2; ++listing) {
        QSet<QString> listed;
        const auto entries = handle->entries();
        ASSERT_TRUE(entries);
        for (const FolderHandle::Entry& entry : *entries) {
            listed.insert(entry.name);
        }
        EXPECT_EQ(listed, names) << listing;
    }

    int visited = 0;
    // The visitor returns true for the first two entries and false at the third, which ends the
    // visit. Such a stop still counts as success.
    EXPECT_TRUE(
        handle->visitEntries([&visited](const FolderHandle::Entry&) { return ++visited < 3; }));
    EXPECT_EQ(visited, 3);
    // A visit that stopped leaves nothing behind for the next listing.
    EXPECT_EQ(handle->entries().value().size(), names.size());
}

TEST_F(Folders, TellsAndReadsFilesReachedThroughLinksButNeverPastTheLimit) {
    const auto handle = FolderHandle::open(folder);
    ASSERT_TRUE(handle);
    const std::pair<QString, bool> files[] = {{u"file"_s, true},      {u"to-file"_s, true},
                                              {u"inner"_s, false},    {u"to-inner"_s, false},
                                              {u"dangling"_s, false}, {u"gone"_s, false}};
    for (const auto& [name, isFile] : files) {
        EXPECT_EQ(handle->holdsFile(name), isFile) << name.toStdString();
        // The limit of 3 is exactly the size of "abc", so a file that just fits is still read.
        EXPECT_EQ(handle->readFile(name, 3).has_value(), isFile) << name.toStdString();
    }
    EXPECT_EQ(handle->readFile(u"to-file"_s, 3), QByteArray("abc"));
    // One byte over the limit gives no value at all, not the first two bytes.
    EXPECT_EQ(handle->readFile(u"file"_s, 2), std::nullopt);
    // An empty file yields an empty value, which is not the same answer as none.
    EXPECT_EQ(handle->readFile(u".hidden"_s, 0), QByteArray(""));

    // Longer than one step of the reader.
    const QByteArray large(10'000, 'x');
    makeFile(folder + u"/large"_s, large);
    EXPECT_EQ(handle->readFile(u"large"_s, 10'000), large);
    EXPECT_EQ(handle->readFile(u"large"_s, 9'999), std::nullopt);

    // A pipe in a file's place neither counts as one nor holds the reader.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + u"/pipe"_s).constData(), 0600), 0);
    EXPECT_FALSE(handle->holdsFile(u"pipe"_s));
    // Nothing opens the pipe for writing, so a plain blocking open for reading would wait here
    // without end.
    EXPECT_EQ(handle->readFile(u"pipe"_s, 10), std::nullopt);
}

TEST_F(Folders, StaysTheFolderThatWasOpenedWhenItsPathMoves) {
    const auto handle = FolderHandle::open(folder);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(QDir().rename(folder, folder + u"-moved"_s));
    // This puts a new folder at the old path. A handle that went by path would now find "other"
    // and lose "file".
    makeFile(folder + u"/other"_s);
    EXPECT_EQ(handle->readFile(u"file"_s, 10), QByteArray("abc"));
    EXPECT_FALSE(handle->holdsFile(u"other"_s));

    auto inner = handle->openFolder(u"inner"_s);
    ASSERT_TRUE(inner && QDir(folder + u"-moved/inner"_s).removeRecursively());
    // A removed folder that is still open must list as empty, not fail. The fallback holds one
    // entry, so a failed listing is not empty and shows up here.
    EXPECT_TRUE(inner->entries().value_or(std::vector<FolderHandle::Entry>{{}}).empty());
    EXPECT_FALSE(handle->openFolder(u"inner"_s));
}

} // namespace
} // namespace orvel
