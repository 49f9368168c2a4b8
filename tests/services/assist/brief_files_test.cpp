#include "models/assist/brief_file.h"
#include "models/assist/translation_brief.h"
#include "services/assist/brief_files.h"
#include "services/file_delivery/export_cleanup.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// As when the window closed or the application was killed while the save dialog waited.
TEST(BriefFiles, AnExportLeftUndeliveredIsGoneAfterTheNextStart) {
    test::TempProfile profile;
    test::ManualClock clock(SystemClock().now());
    TranslationBrief brief;
    brief.targetAudience = u"Young readers"_s;
    const QString path =
        test::await(writeBriefFile(brief, u"Kano"_s, clock.now(), profile.folders()));
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(*test::await(readBriefFile(path)), brief);

    // The next start comes after the file was written.
    clock.set(SystemClock().now() + 1min);
    test::await(sweepAbandonedExportStagingAtStartup(profile.folders(), clock.now()));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(profile.folders().orvelTempDirectory()).isEmpty());
}

// What the export writes comes back whole; what the import would refuse is never written.
TEST(BriefFiles, ExportOnlyWhatTheImportTakes) {
    test::TempProfile profile;
    const Timestamp now = SystemClock().now();
    // One time for every brief, so that their files differ only by the audience's length.
    const auto briefOf = [now](qsizetype audienceLength) {
        TranslationBrief brief;
        brief.createdAt = now;
        brief.updatedAt = now;
        brief.targetAudience = QString(audienceLength, u'a');
        return brief;
    };
    const qsizetype oneLetterFile = encodeBriefForExport(briefOf(1)).toUtf8().size();
    const qsizetype fullLength = 1 + mostBriefFileBytes - oneLetterFile;

    const TranslationBrief full = briefOf(fullLength);
    const QString path = test::await(writeBriefFile(full, u"Kano"_s, now, profile.folders()));
    EXPECT_EQ(QFileInfo(path).size(), mostBriefFileBytes);
    EXPECT_EQ(test::await(readBriefFile(path)), full);

    EXPECT_THROW(
        test::await(writeBriefFile(briefOf(fullLength + 1), u"Kano"_s, now, profile.folders())),
        std::length_error);
}

// Only a file is read: a pipe would hold the reading up until something wrote to it, and a device
// would never end.
TEST(BriefFiles, ReadsNoPipeOrDeviceThatIsNamedAsABrief) {
    test::TempProfile profile;
    const QString pipe = profile.folders().orvelTempDirectory() + u"/brief.json"_s;
    ASSERT_TRUE(QDir().mkpath(profile.folders().orvelTempDirectory()));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Lets a reading that waits for a writer go on, whatever the test found.
    const auto release = qScopeGuard([&pipe] {
        const int writer = open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            close(writer);
        }
    });
    EXPECT_EQ(test::await(readBriefFile(pipe)), std::nullopt);
    const QString device = profile.folders().orvelTempDirectory() + u"/zero.json"_s;
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, device));
    EXPECT_EQ(test::await(readBriefFile(device)), std::nullopt);
}

} // namespace
} // namespace orvel
