/*
 * Checks how a path is chosen that overwrites nothing in use, how it is claimed by putting a file
 * there, and how an unreferenced file is deleted. Claims share one set, which each claim adds to,
 * so a later claim keeps clear of earlier ones. A predicate tells which paths are referenced.
 */
#include "services/tool_imports/extracted_files.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ExtractedFiles, AreNumberedBeforeTheirExtension) {
    // The number goes before the last ending, so "a.b" stays whole, and the dot in the folder
    // "x.y" is not taken for an ending.
    const QSet<QString> claimed{u"/x/a.b.m4a"_s, u"/x/a.b_1.m4a"_s, u"/x.y/a"_s};
    // The "./" must be cleaned away before the path is compared with the claimed ones, or it would
    // look free.
    EXPECT_EQ(pathThatDoesNotReplace(u"/x/./a.b.m4a"_s, claimed), u"/x/a.b_2.m4a"_s);
    EXPECT_EQ(pathThatDoesNotReplace(u"/x.y/a"_s, claimed), u"/x.y/a_1"_s);
    // The predicate refuses all but a_1000, so numbering has to get that far; below, where all are
    // refused, it gives up and throws.
    EXPECT_EQ(pathThatDoesNotReplace(u"a"_s, {}, [](const QString& p) { return p != u"a_1000"; }),
              u"a_1000"_s);
    EXPECT_THROW(std::ignore = pathThatDoesNotReplace(u"a"_s, {}, [](auto) { return true; }),
                 NoFreePathError);
}

// A peer's id or entry may be longer than a file's name can be: it is claimed under a name that
// fits, keeps its ending, and stays apart from another that begins alike.
TEST(ExtractedFiles, AreClaimedUnderANameThatFitsTheFileSystem) {
    const QTemporaryDir folder;
    // Each of these letters takes two bytes in UTF-8, so 200 of them make 400 bytes, past the
    // usual limit of 255 for a name.
    const QString start = u"\u00e9"_s.repeated(200);
    QSet<QString> claimed;
    const QString first = claimPathThatDoesNotReplace(folder.filePath(start + u"a.m4a"_s), claimed);
    const QString second =
        claimPathThatDoesNotReplace(folder.filePath(start + u"b.m4a"_s), claimed);
    for (const QString& path : {first, second}) {
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(path.endsWith(u".m4a"_s));
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(start.left(50)));
        // Counted in bytes, not letters: at most 238, which leaves room for a number such as "_1".
        EXPECT_LT(QFileInfo(path).fileName().toUtf8().size(), 255 - 16);
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(pathThatDoesNotReplace(folder.filePath(start + u"a.m4a"_s), claimed),
              QString(first).replace(u".m4a"_s, u"_1.m4a"_s));
}

TEST(ExtractedFiles, NeverReplaceOrDeleteAReferencedFile) {
    const QTemporaryDir folder;
    const QString take = folder.filePath(u"a.m4a"_s);
    const QString leftover = folder.filePath(u"a_1.m4a"_s);
    const auto isReferenced = [&take](const QString& path) { return path == take; };
    writeFileDurably(take, "take");
    writeFileDurably(leftover, "leftover");

    QSet<QString> claimed;
    // Without a predicate, files on disk count as taken: a and a_1 exist, so a_2 is claimed.
    EXPECT_EQ(claimPathThatDoesNotReplace(take, claimed), folder.filePath(u"a_2.m4a"_s));
    // With the predicate, a_1 exists but is unreferenced, so it is reused and emptied.
    EXPECT_EQ(claimPathThatDoesNotReplace(take, claimed, isReferenced), leftover);
    EXPECT_EQ(readFile(leftover), QByteArray());
    // Now a is referenced and both a_1 and a_2 are in the set, which leaves a_3.
    EXPECT_EQ(claimPathThatDoesNotReplace(take, claimed, isReferenced),
              folder.filePath(u"a_3.m4a"_s));
    EXPECT_TRUE(QFile::exists(claimPathThatDoesNotReplace(folder.filePath(u"new/b"_s), claimed)));
    // A file stands where the folder would have to be made, so the claim fails.
    EXPECT_THROW(std::ignore = claimPathThatDoesNotReplace(take + u"/b"_s, claimed), FileError);

    test::await(deleteUnreferencedImportFile(take, isReferenced));
    test::await(deleteUnreferencedImportFile(leftover, isReferenced));
    EXPECT_EQ(readFile(take), "take"_ba);
    EXPECT_FALSE(QFile::exists(leftover));
}

} // namespace
} // namespace orvel
