// What the question whether a record names a file costs in a whole-Bible profile, against the same
// in a small one. Every take's audio has the same name in its own folder, and an import's tidying
// or a sweep asks about thousands of files that no record names, one after another. And the
// longest pause of the window's thread while a file goes that a change let go, which first looks
// at where every named file lies.

#include "bench/harness/benchmark.h"
#include "providers/store/media_index.h"
#include "providers/store/store_core.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace orvel {
namespace {

constexpr int smallProfile = 100;
constexpr int wholeBible = 5'000;
constexpr int questions = 500;
constexpr int rounds = 3;
/// A question may cost a little more among more files, but nothing like once for each of them.
constexpr double questionLimit = 2.0;

QString takeFile(const QString& folder, const QString& session) {
    const QString path = QDir(folder).filePath(session + u"/final_output.m4a"_s);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("A file could not be made");
    }
    return path;
}

/// The time of one question about a file that no record names, once `named` takes are counted.
bench::Milliseconds questionTime(int named) {
    const QTemporaryDir folder;
    MediaIndex media;
    for (int take = 0; take < named; ++take) {
        media.retain(MediaKind::audio, takeFile(folder.path(), u"take_%1"_s.arg(take)));
    }
    QStringList unnamed;
    for (int other = 0; other < questions; ++other) {
        unnamed.append(takeFile(folder.path(), u"left_%1"_s.arg(other)));
    }
    // The first question finds where the named files lie, which the others then share.
    if (media.isAudioFileReferenced(unnamed.front())) {
        qFatal("A file that no record names counts as named");
    }
    const bench::Milliseconds total = bench::timeOf([&] {
        for (const QString& path : unnamed) {
            std::ignore = media.isAudioFileReferenced(path);
        }
    });
    return total / questions;
}

/// The longest pause of the window's thread from a change of the named files until a file that it
/// let go is deleted.
double deletionPause(int named) {
    test::TempProfile profile;
    const test::ManualClock clock;
    StoreCore core(profile.preferences(), clock, profile.supportPath());
    const QString recordings = profile.supportPath(u"recordings"_s);
    for (int take = 0; take < named; ++take) {
        core.media().retain(MediaKind::audio, takeFile(recordings, u"take_%1"_s.arg(take)));
    }
    core.resumeDeletions();
    std::ignore = test::await(core.flush());
    core.media().retain(MediaKind::audio, takeFile(recordings, u"new"_s));
    const QString gone = takeFile(recordings, u"gone"_s);
    test::WindowBeat beat;
    core.deleteFilesIfUnreferenced(MediaKind::audio, {gone});
    if (!test::waitUntil([&] { return !QFile::exists(gone); })) {
        qFatal("A file that no record names stayed");
    }
    // The beat that the deletion held back comes in the next turn.
    test::drainEvents();
    beat.stop();
    return static_cast<double>(beat.longestPause());
}

void run(bench::Report& report) {
    report(bench::againstAFrame(
        u"the longest pause while a file goes after a change, among 5,000 takes, against a frame"_s,
        bench::median(rounds, [] { return bench::Milliseconds(deletionPause(wholeBible)); }), 0.5));
    report(bench::medianGrowth(u"whether a record names a file, among 5,000 takes against 100"_s,
                               rounds, questionTime, wholeBible, smallProfile, questionLimit));
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {}, orvel::run);
}
