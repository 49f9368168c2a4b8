/*
 * Compares resolveStoredPath and canonicalPath with what QDir::cleanPath gives for the same input,
 * over paths that need cleaning and paths that do not. It also bounds the spare capacity of a
 * resolved path.
 */
#include "utils/literals.h"
#include "utils/stored_path.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// A stored path is resolved as the cleaned join of its folder and itself, whether or not cleaning
// had anything to do.
TEST(StoredPath, ResolvesToTheCleanedJoinOfFolderAndPath) {
    const QString folders[] = {u"/home/u/files"_s, u"/home/u/files/"_s, u"/"_s,       u"/a//b"_s,
                               u"/a/./b"_s,        u"/a/../b"_s,        u"/a/b/.."_s, u"/تسجيل"_s};
    const QString paths[] = {
        u"recordings/rec_0/final_output.m4a"_s,
        u"recordings\\rec_0\\final_output.m4a"_s,
        u"recordings//rec_0/"_s,
        u"./recordings/take.m4a"_s,
        u"../outside.m4a"_s,
        u"recordings/.hidden/..take.m4a"_s,
        u"recordings/."_s,
        u"recordings/.."_s,
        u"..."_s,
        u"تسجيل/١.m4a"_s,
    };
    for (const QString& folder : folders) {
        for (const QString& path : paths) {
            // The slash is added only where the folder lacks one, so "/" does not become "//".
            // Backslashes are replaced by hand because QDir::fromNativeSeparators leaves them
            // alone outside Windows.
            const QString joined = (folder.endsWith(u'/') ? folder : folder + u'/') +
                                   QString(path).replace(u'\\', u'/');
            EXPECT_EQ(resolveStoredPath(path, folder), QDir::cleanPath(joined))
                << folder.toStdString() << " + " << path.toStdString();
        }
    }
    // An absolute path ignores the folder, and an empty folder adds no leading slash.
    EXPECT_EQ(resolveStoredPath(u"/abs/take.m4a"_s, u"/home"_s), u"/abs/take.m4a"_s);
    EXPECT_EQ(resolveStoredPath(u"take.m4a"_s, QString()), u"take.m4a"_s);
}

// Thousands of takes keep their resolved paths for as long as they are loaded.
TEST(StoredPath, AResolvedPathHoldsNoRoomBeyondItsText) {
    for (const QString& folder : {u"/home/u/files"_s, u"/home/u/files/"_s}) {
        const QString resolved = resolveStoredPath(u"recordings/rec_0/final_output.m4a"_s, folder);
        EXPECT_EQ(resolved, u"/home/u/files/recordings/rec_0/final_output.m4a"_s);
        // Allows one spare character at most, whether or not the folder already ended in a slash.
        EXPECT_LE(resolved.capacity(), resolved.size() + 1) << folder.toStdString();
    }
}

TEST(StoredPath, AnAbsolutePathIsCanonicalOnceCleaned) {
    const QString paths[] = {
        u"/home/u/recordings/rec_0/final_output.m4a"_s,
        u"/home/u//recordings/take.m4a"_s,
        u"/home/u/./take.m4a"_s,
        u"/home/u/../take.m4a"_s,
        u"/home/u/recordings/"_s,
        u"/home/u/.hidden/..take.m4a"_s,
        u"/home/u\\..\\take.m4a"_s,
        u"/"_s,
        u"//home"_s,
        u"/تسجيل/١.m4a"_s,
    };
    for (const QString& path : paths) {
        // Here the result for backslashes depends on the platform: in /home/u\..\take.m4a they
        // separate folders on Windows, but elsewhere are part of a name.
        EXPECT_EQ(canonicalPath(path), QDir::cleanPath(QDir::fromNativeSeparators(path)))
            << path.toStdString();
    }
}

} // namespace
} // namespace orvel
