// An import whose converter hangs: it must end at the run's limit, and the converter must not
// outlive an application that is killed while it converts.

#include "services/recording/audio_import.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* folderVariable = "ORVEL_HUNG_CONVERTER_FOLDER";

/// FFmpeg that probes as it should, but hangs in a conversion after writing its process id.
Ffmpeg hangingConverter(const QString& folder, std::chrono::milliseconds runLimit) {
    const QByteArray pids = QDir(folder).filePath(u"converter.pid"_s).toUtf8();
    const Ffmpeg scripted = test::ffmpegAfter(QDir(folder).filePath(u"ffmpeg"_s),
                                              "case \"$*\" in *-filter_complex*) echo $$ > '" +
                                                  pids + "'; exec sleep 30;; esac");
    return Ffmpeg(scripted.program(), runLimit);
}

AudioImportRequest importIn(const QString& folder) {
    return {.sourcePath =
                test::writeAudioFile(QDir(folder).filePath(u"source.mp3"_s), test::tone(500, 1s)),
            .destDir = QDir(folder).filePath(u"imports"_s),
            .stem = u"take"_s};
}

/// The converter's process id, once it has started.
std::optional<QString> converterPid(const QString& folder) {
    const auto bytes = tryReadFile(QDir(folder).filePath(u"converter.pid"_s), 64);
    if (!bytes || !bytes->endsWith('\n')) {
        return std::nullopt;
    }
    return QString::fromLatin1(bytes->trimmed());
}

/// Whether the process runs: one that died but was not yet reaped does not.
bool isRunning(const QString& pid) {
    const auto stat = tryReadFile(u"/proc/"_s + pid + u"/stat"_s, 4096);
    return stat && !stat->mid(stat->lastIndexOf(')') + 1).trimmed().startsWith('Z');
}

TEST(HungConverter, IsKilledAtTheLimitAndTheImportFailsLeavingNothing) {
    const test::TempProfile profile;
    const QString folder = profile.outsidePath(u"work"_s);
    QDir().mkpath(folder);
    const AudioImportRequest request = importIn(folder);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(test::await(importAudioFileToM4a(hangingConverter(folder, 2s), request)),
              std::nullopt);
    // Far sooner than the converter would have ended by itself.
    EXPECT_LT(clock.elapsed(), std::chrono::milliseconds(20s).count());
    const auto pid = converterPid(folder);
    ASSERT_TRUE(pid);
    EXPECT_FALSE(isRunning(*pid));
    EXPECT_TRUE(QDir(request.destDir).isEmpty());
}

/// In the child: an import whose converter hangs, with the limit that the application gives it.
TEST(HungConverter, ChildImports) {
    const auto folder = test::childTestValue(folderVariable);
    if (!folder) {
        GTEST_SKIP() << "Run by the test below";
    }
    std::ignore = test::await(
        importAudioFileToM4a(hangingConverter(*folder, Ffmpeg::longestRun), importIn(*folder)));
}

TEST(HungConverter, DiesWithTheApplication) {
    const test::TempProfile profile;
    const QString folder = profile.outsidePath(u"work"_s);
    QDir().mkpath(folder);
    const auto child =
        test::startChildTest(u"HungConverter.ChildImports"_s, folderVariable, folder);
    ASSERT_TRUE(test::waitUntil([&] { return converterPid(folder).has_value(); }));
    const QString pid = *converterPid(folder);
    child->kill();
    child->waitForFinished(-1);
    EXPECT_TRUE(test::waitUntil([&] { return !isRunning(pid); }));
}

} // namespace
} // namespace orvel
