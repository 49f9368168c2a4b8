/*
 * Exercises the clean-up of temporary folders on real files in a throwaway profile. The sweep
 * tests write files whose names carry a time in microseconds, run the startup sweep against a
 * manual clock and look at what is left. The others use up the names for a staging directory, and
 * check that undoing an import spares files that were there before it.
 */
#include "services/system/extract_cleanup.h"
#include "services/system/handoff_staging.h"
#include "support/busy_pool.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include <QDir>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using test::await;
using test::makeFile;

TEST(HandoffStaging, SweepsByTheTimeInANameOrElseByModificationTime) {
    const test::TempProfile profile;
    // The clock starts at the real time because the files made here get real modification times,
    // which the sweep compares with it.
    test::ManualClock clock(SystemClock().now());
    const QDir temporary(profile.folders().orvelTempDirectory());
    const auto stage = [&](const QString& pattern, std::chrono::seconds age) {
        return makeFile(
            temporary.filePath(pattern.arg((clock.now() - age).microsecondsSinceEpoch())));
    };
    // The limit is four hours: an age of 4h + 1s is swept, while 4h - 1min below is kept.
    const QStringList stale{stage(u"orvel_share/%1/a"_s, 4h + 1s),
                            stage(u"orvel_resource_pack_export/%1/a"_s, 5h),
                            stage(u"incoming_%1_a.orvel"_s, 5h)};
    // Two of these carry a time nine hours back and still stay: one is a plain file where a
    // directory is expected, the other has letters before the number. Their modification time
    // decides, and that is now.
    const QStringList fresh{stage(u"orvel_share/%1/a"_s, 4h - 1min), stage(u"orvel_share/%1"_s, 9h),
                            stage(u"orvel_share/named%1/a"_s, 9h),
                            stage(u"incoming_%1_a.orvel"_s, 1h)};
    const QString unrelated = stage(u"%1/a"_s, 9h);
    const auto exists = [](const QString& path) { return QFile::exists(path); };

    await(sweepStaleHandoffStagingAtStartup(profile.folders(), clock, clock.now()));
    EXPECT_TRUE(std::ranges::none_of(stale, exists));
    EXPECT_TRUE(std::ranges::all_of(fresh, exists));

    // Five hours on, even the files judged by modification time are past the limit. The unrelated
    // folder stays, however old its name says it is.
    clock.advance(5h);
    await(sweepStaleHandoffStagingAtStartup(profile.folders(), clock, clock.now()));
    EXPECT_TRUE(std::ranges::none_of(fresh, exists));
    EXPECT_TRUE(exists(unrelated));
}

TEST(HandoffStaging, SweepsAtOnceAPackThatAnEarlierRunDidNotFinish) {
    const test::TempProfile profile;
    const test::ManualClock clock(SystemClock().now());
    const QDir staging(profile.folders().orvelTempDirectory() + u"/orvel_resource_pack_export"_s);
    const auto stage = [&](std::chrono::seconds age, const QString& name) {
        return makeFile(staging.filePath(
            u"%1/%2"_s.arg((clock.now() - age).microsecondsSinceEpoch()).arg(name)));
    };
    // An hour is well below the age limit, but a .part file from before the start of this run has
    // nobody left to finish it.
    const QString cutShort = stage(1h, u"8f0c.part.x1y2z3"_s);
    // A finished pack of two hours waits for the usual limit. The age of -1s puts the other one
    // second after the start that the sweep is given.
    const QStringList kept{stage(2h, u"a-resources.orvel"_s),
                           // An export of this run may be writing its pack now.
                           stage(-1s, u"8f0d.part"_s)};

    // Gigabytes are deleted beside the pool that painting waits for.
    const test::BusyPool busy;
    await(sweepStaleHandoffStagingAtStartup(profile.folders(), clock, clock.now()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(cutShort).path()));
    for (const QString& file : kept) {
        EXPECT_TRUE(QFile::exists(file)) << qPrintable(file);
    }
}

TEST(HandoffStaging, AllocatesTheNextFreeNameOfAThousand) {
    const test::TempProfile profile;
    const test::ManualClock clock;
    const QDir parent(profile.outsidePath(u"staging"_s));
    const auto nameAt = [&](int offset) {
        return QString::number(clock.now().microsecondsSinceEpoch() + offset);
    };
    // The clock stands still, so the names tried are the same in both calls. Offsets 0 to 998 are
    // taken here, the first call takes 999, and the second finds none free and throws.
    for (int offset = 0; offset < 999; ++offset) {
        parent.mkpath(nameAt(offset));
    }
    EXPECT_EQ(await(allocateRetainedStagingDirectory(parent.path(), clock)),
              parent.filePath(nameAt(999)));
    EXPECT_THROW(await(allocateRetainedStagingDirectory(parent.path(), clock)), FolderException);
}

TEST(ExtractCleanup, RemovesOnlyWhatTheImportWrote) {
    const test::TempProfile profile;
    const QString folder = profile.supportPath(u"import"_s);
    EXPECT_FALSE(await(extractDirAlreadyHoldsFiles(folder)));
    // Directories alone do not count as files, however deep, but the hidden file made below does.
    QDir().mkpath(folder + u"/a/b"_s);
    EXPECT_FALSE(await(extractDirAlreadyHoldsFiles(folder)));
    const QString before = makeFile(folder + u"/a/b/.before"_s);
    EXPECT_TRUE(await(extractDirAlreadyHoldsFiles(folder)));
    // Asked of many at once, the same answers, in the order asked.
    const QString gone = profile.supportPath(u"gone"_s);
    const QString bare = profile.supportPath(u"bare/c"_s);
    QDir().mkpath(bare);
    // A missing folder and an empty one both count as without files, and a folder asked for twice
    // is answered twice.
    EXPECT_EQ(await(extractDirsWithoutFiles({bare, folder, gone, bare})),
              (QStringList{bare, gone, bare}));

    const QString written = makeFile(folder + u"/a/written"_s);
    // The blank entry and the folder itself are passed over; only the written file goes.
    await(deleteExtractAttemptFiles({u" "_s, folder, written}));
    EXPECT_TRUE(QFile::exists(before) && !QFile::exists(written));
    // This removes the folder with all it holds, even the earlier file, so a caller must first
    // know that the folder held nothing of its own.
    await(reapUnadoptedExtractDir(folder));
    EXPECT_FALSE(QFile::exists(folder));
}

} // namespace
} // namespace orvel
