/*
 * Exercises file writing, reading, moving, summing, listing and deleting on real files below a
 * temporary folder. Most tests prepare a state, run one operation that succeeds or is refused, and
 * then read back both the target and its neighbours, since a failed operation must leave old
 * content whole and no stray files. Disk faults are brought about by a file size limit that lasts
 * for a scope. The read-only folder case runs in a child test, because permission bits do not hold
 * back a privileged user.
 */
#include "support/busy_pool.h"
#include "support/child_test.h"
#include "support/platform/file_size_limit.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace orvel {
namespace {

using test::FileSizeLimit;

class Files : public testing::Test {
protected:
    // Hidden files are listed too, so a temporary file left beside the target under a dotted name
    // would fail the comparison.
    [[nodiscard]] QStringList names() const {
        return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
    }

    const QTemporaryDir folder;
    // Declared after the folder because its initializer uses it. The two parent folders do not
    // exist yet, so the first write has to create them.
    const QString path = folder.filePath(u"new/folder/take"_s);
};

TEST_F(Files, WritesOwnerOnlyAndReadsWithinABound) {
    writeFileDurably(path, "secret", {.ownerOnly = true});
    EXPECT_FALSE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther));
    // The bound is inclusive: the six bytes of "secret" pass with 6 and throw with 5.
    EXPECT_EQ(readFile(path, 6), "secret"_ba);
    EXPECT_THROW(std::ignore = readFile(path, 5), FileError);
    EXPECT_EQ(tryReadFile(folder.path()), std::nullopt);
}

TEST_F(Files, ReadsAPlainFileOrALinkToOneButNoPipe) {
    writeFileDurably(path, "take");
    const QString link = folder.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(tryReadFile(link), "take"_ba);
    // A pipe would hold the read until something wrote to it.
    const QString pipe = folder.filePath(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_THROW(std::ignore = readFile(pipe), FileError);
    EXPECT_THROW(readFileInChunks(pipe, [](QByteArrayView) {}), FileError);
}

TEST_F(Files, KeepsTheOldContentWhenTheDiskRefusesTheNew) {
    writeFileDurably(path, "old");
    {
        const FileSizeLimit tight(100);
        // The small write fails only when its buffer is flushed.
        for (const qsizetype size : {200, 1'000'000}) {
            EXPECT_THROW(writeFileDurably(path, QByteArray(size, 'x')), FileError);
        }
    }
    // A missing source has to be noticed before the target is touched, as the old content is still
    // expected below.
    EXPECT_THROW(copyFileDurably(folder.filePath(u"missing"_s), path), FileError);
    EXPECT_THROW(moveFileDurably(folder.filePath(u"missing"_s), path), FileError);
    EXPECT_EQ(readFile(path), "old"_ba);
    EXPECT_EQ(names(), QStringList{u"take"_s});
}

TEST_F(Files, ReportsAnUnsyncedWriteThatTheDiskCutShort) {
    const auto writeBytes = [](qsizetype size) {
        // The result of write() is dropped here, so writeFileUnsynced() itself has to notice that
        // bytes were refused.
        return [size](QIODevice& file) { file.write(QByteArray(size, 'x')); };
    };
    writeFileUnsynced(path, writeBytes(3));
    {
        const FileSizeLimit tight(100);
        // The small write fails only when its buffer is flushed, the large one at once.
        for (const qsizetype size : {200, 1'000'000}) {
            EXPECT_THROW(writeFileUnsynced(path + u"-%1"_s.arg(size), writeBytes(size)), FileError)
                << size;
        }
    }
    // The parent in this path is a plain file, so no folder can be made there.
    EXPECT_THROW(writeFileUnsynced(path + u"/under-a-file"_s, writeBytes(1)), FileError);
    syncTreeDurably(folder.path());
    EXPECT_EQ(readFile(path), "xxx"_ba);
}

TEST_F(Files, MovesOverAnExistingFile) {
    const QString edited = path + u"-é"_s;
    writeFileDurably(path, "old");
    writeFileDurably(edited, "new");
    // The source name holds a letter outside ASCII, and the target exists, so the move has to
    // replace it and leave one name behind.
    moveFileDurably(edited, path);
    EXPECT_EQ(readFile(path), "new"_ba);
    EXPECT_EQ(names(), QStringList{u"take"_s});
}

TEST_F(Files, MovesUnderAFreeNameButNeverOverOrThroughATakenOne) {
    const QString from = folder.filePath(u"copy.part"_s);
    const QString to = folder.filePath(u"incoming.orvel"_s);
    const QString pointedAt = folder.filePath(u"elsewhere"_s);
    // Each taker occupies the target name in a different way. The links matter because a check
    // that follows them would take a dangling one for a free name.
    const std::pair<const char*, std::function<void()>> takers[] = {
        {"a file", [&] { writeFileDurably(to, "theirs"); }},
        {"a link to a file",
         [&] {
             writeFileDurably(pointedAt, "theirs");
             QFile::link(pointedAt, to);
         }},
        {"a link to nothing", [&] { QFile::link(pointedAt, to); }},
    };
    // The second is what a disk without second names, such as a memory card, is left with.
    const std::pair<const char*, bool (*)(const QString&, const QString&)> moves[] = {
        {"by a second name", moveDurablyUnlessTaken},
        {"by a claimed name", renameDurablyUnlessTaken},
    };
    for (const auto& [way, move] : moves) {
        for (const auto& [taker, take] : takers) {
            writeFileDurably(from, "ours");
            take();
            EXPECT_FALSE(move(from, to)) << way << ", " << taker;
            EXPECT_EQ(tryReadFile(from), "ours"_ba) << way << ", " << taker;
            EXPECT_NE(tryReadFile(to), "ours"_ba) << way << ", " << taker;
            // Had the move written through the link, our bytes would turn up here, at the place it
            // points to.
            EXPECT_NE(tryReadFile(pointedAt), "ours"_ba) << way << ", " << taker;
            // Removing a link leaves what it points to, so both go. The dangling link of the last
            // taker depends on the pointed-at file being gone by then.
            QFile::remove(to);
            QFile::remove(pointedAt);
        }
        // The refused moves left the source in place, so it can now go to the freed name.
        EXPECT_TRUE(move(from, to)) << way;
        EXPECT_EQ(readFile(to), "ours"_ba) << way;
        EXPECT_FALSE(QFileInfo::exists(from)) << way;
        QFile::remove(to);
    }
}

// Used by the child test and by the test that starts it, which must agree on the name.
constexpr auto ownFolderVariable = "ORVEL_TEST_OWN_FOLDER";

// GoogleTest passes over a test with the DISABLED_ prefix in a plain run; the next test starts it
// by its full name.
TEST(FilesAsOrdinaryUser, DISABLED_KeepsWhatItCannotMoveInAFolderThatMayOnlyBeRead) {
    ORVEL_CHILD_TEST_VALUE(own, ownFolderVariable);
    const QDir folder(own);
    const QString from = folder.filePath(u"copy.part"_s);
    writeFileDurably(from, "ours");
    // Without the write permission no name can be added to or removed from the folder, while the
    // files in it can still be read.
    ASSERT_TRUE(QFile::setPermissions(own, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_THROW((void)moveDurablyUnlessTaken(from, folder.filePath(u"incoming.orvel"_s)),
                 FileError);
    EXPECT_EQ(readFile(from), "ours"_ba);
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{u"copy.part"_s});
}

TEST(FilesAsOrdinaryUser, KeepsWhatItCannotMoveInAFolderThatMayOnlyBeRead) {
    // The name is plain text that the compiler does not check, so renaming the child test means
    // changing it here as well.
    test::runChildTestAsOrdinaryUser(
        u"FilesAsOrdinaryUser.DISABLED_KeepsWhatItCannotMoveInAFolderThatMayOnlyBeRead"_s,
        ownFolderVariable);
}

TEST_F(Files, SumsTheFilesOfAFolderWithoutFollowingLinks) {
    const QString tree = folder.filePath(u"tree"_s);
    writeFileDurably(tree + u"/a"_s, "12345");
    writeFileDurably(tree + u"/deep/er/.b"_s, "123");
    writeFileDurably(folder.filePath(u"outside/c"_s), QByteArray(1000, 'c'));
    ASSERT_TRUE(QFile::link(folder.filePath(u"outside"_s), tree + u"/linked"_s));
    ASSERT_TRUE(QFile::link(folder.filePath(u"outside/c"_s), tree + u"/c"_s));

    // 5 bytes of "a" and 3 of the hidden ".b" make 8; following either link would add at least
    // 1000.
    EXPECT_EQ(sumDirectoryBytes(tree), 8);
    {
        // A folder of gigabytes is walked beside the pool that painting waits for.
        const test::BusyPool busy;
        EXPECT_EQ(test::await(calculateDirectorySize(tree)), 8);
    }
    EXPECT_EQ(sumDirectoryBytes(folder.filePath(u"missing"_s)), 0);
}

/// The system ends a path at a nul, so such a path names the folder before it.
TEST_F(Files, DeletesNothingByAPathThatHoldsANul) {
    const QString kept = folder.filePath(u"kept"_s);
    writeFileDurably(kept + u"/sub/file"_s, "1");
    // Cut at the nul, this path would name the kept folder itself, and the calls below would wipe
    // it.
    const QString hidden = kept + QChar::Null + u"x/sub"_s;
    deleteTreeQuietly(hidden);
    emptyFolderQuietly(hidden);
    deleteFileQuietly(kept + u"/sub/file"_s + QChar::Null + u"x"_s);
    EXPECT_EQ(readFile(kept + u"/sub/file"_s), "1");
}

// A damaged setting may name a folder by half of a character. The files written by that name are
// found by it, and nothing beside them goes.
TEST_F(Files, DeletesByAPathThatHoldsHalfOfACharacterWhatWasWrittenByIt) {
    const QString kept = folder.filePath(u"kept"_s);
    writeFileDurably(kept + u"/sub/file"_s, "1");
    const QString halfCharacter = kept + u"/"_s + QChar(0xD800);
    // Nothing has been written by this name yet, so the three calls have to pass quietly and must
    // not fall back to the parent.
    EXPECT_NO_THROW(deleteTreeQuietly(halfCharacter));
    EXPECT_NO_THROW(emptyFolderQuietly(halfCharacter));
    EXPECT_NO_THROW(deleteFileQuietly(halfCharacter));
    EXPECT_EQ(readFile(kept + u"/sub/file"_s), "1");

    writeFileDurably(halfCharacter + u"/emptied/file"_s, "2");
    writeFileDurably(halfCharacter + u"/tree/file"_s, "3");
    writeFileDurably(halfCharacter + u"/file"_s, "4");
    emptyFolderQuietly(halfCharacter + u"/emptied"_s);
    deleteTreeQuietly(halfCharacter + u"/tree"_s);
    deleteFileQuietly(halfCharacter + u"/file"_s);
    // Of the three entries only the emptied folder stays: emptying removes the content, not the
    // folder itself.
    EXPECT_EQ(QDir(halfCharacter).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"emptied"_s});
    EXPECT_TRUE(QDir(halfCharacter + u"/emptied"_s).isEmpty());
    EXPECT_EQ(readFile(kept + u"/sub/file"_s), "1");
}

TEST_F(Files, TellsTheKindsOfAListingApartWithoutFollowingLinks) {
    const QString tree = folder.filePath(u"tree"_s);
    writeFileDurably(tree + u"/file"_s, "1");
    QDir().mkpath(tree + u"/folder"_s);
    ASSERT_TRUE(QFile::link(tree + u"/file"_s, tree + u"/to-file"_s));
    ASSERT_TRUE(QFile::link(tree + u"/folder"_s, tree + u"/to-folder"_s));
    ASSERT_TRUE(QFile::link(tree + u"/gone"_s, tree + u"/dangling"_s));

    QMap<QString, FolderEntry::Kind> kinds;
    for (const FolderEntry& entry : listFolderEntries(tree)) {
        EXPECT_EQ(entry.path, tree + u'/' + entry.name);
        // The map sorts by name, so the order in which the entries are listed does not matter.
        kinds.insert(entry.name, entry.kind);
    }
    using Kind = FolderEntry::Kind;
    EXPECT_EQ(kinds, (QMap<QString, Kind>{{u"dangling"_s, Kind::link},
                                          {u"file"_s, Kind::file},
                                          {u"folder"_s, Kind::folder},
                                          {u"to-file"_s, Kind::link},
                                          {u"to-folder"_s, Kind::link}}));
    EXPECT_TRUE(listFolderEntries(folder.filePath(u"missing"_s)).isEmpty());
    // A missing folder reads as an empty one, but a path that names a file is an error.
    EXPECT_THROW((void)listFolderEntries(tree + u"/file"_s), FileError);
}

} // namespace
} // namespace orvel
