// How long what must not wait waits on two processors while the workers of the other lanes are
// busy: the marker of a running recording while two takes of 300 MB are copied, as a copy into a
// take of one's own and the audio editor make them, and the start's question whether to recover a
// take that a crash cut short while a backup holds the long work. The first is judged against the
// copies, the second against the same wait with the long work free.

#include "bench/harness/benchmark.h"
#include "bench/harness/take_files.h"
#include "platform/audio/ffmpeg.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/recording/pending_take_recovery_service.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/audio/sound.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QElapsedTimer>
#include <QSemaphore>

#include <atomic>
#include <stdexcept>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

constexpr int rounds = 3;
constexpr qint64 longTakeBytes = qint64(300) << 20;
/// How long the stand-in for a backup holds the long work at most, should the question wait.
constexpr std::chrono::milliseconds backupHold = 10s;

PendingTake takeIn(const QString& session) {
    return {.sessionDirectory = session,
            .segments = {{.id = u"seg_1"_s,
                          .filePath = test::writeAudioFile(session + u"/segment_1.m4a"_s,
                                                           test::tone(440, 1s)),
                          .duration = 1s}},
            .pericopeId = test::makePericope().id,
            .projectId = test::makeProject().id};
}

/// Copies each file to a name of its own on the prompt workers, as opening and copying long takes
/// do, and ends once each copy has begun.
std::vector<QCoro::Task<>> startCopies(const QStringList& files, std::atomic<int>& begun) {
    std::vector<QCoro::Task<>> copies;
    for (const QString& file : files) {
        copies.push_back(offThreadPromptly([file, &begun] {
            ++begun;
            copyFileDurably(file, file + u".copy"_s);
        }));
    }
    if (!test::waitUntil([&] { return begun == int(files.size()); })) {
        throw std::runtime_error("The copies did not begin");
    }
    return copies;
}

struct MarkerWait {
    Milliseconds marker;
    /// From the start of the copies until both have ended.
    Milliseconds copies;
};

/// The wait for a recording's marker, with the prompt workers copying `files` meanwhile.
MarkerWait markerWait(const QStringList& files) {
    test::TempProfile profile;
    const test::ManualClock clock;
    const PendingTakeRecoveryService service(profile.supportPath(), Ffmpeg::locate(), clock);
    const PendingTake take = takeIn(profile.supportPath(u"recordings/translations_1"_s));
    QElapsedTimer copying;
    copying.start();
    std::atomic<int> begun = 0;
    std::vector<QCoro::Task<>> copies = startCopies(files, begun);
    const Milliseconds waited = timeOf([&] { test::await(service.persistOpenSession(take)); });
    for (QCoro::Task<>& copy : copies) {
        test::await(std::move(copy));
    }
    return {waited, Milliseconds(double(copying.nsecsElapsed()) / 1e6)};
}

/// Answers nothing, and notes when it was asked.
class Questions final : public PendingTakeQuestions {
public:
    explicit Questions(std::function<void()> asked) : _asked(std::move(asked)) {}
    [[nodiscard]] bool mayOfferTake() const override { return true; }
    QCoro::Task<std::optional<PendingTakeAnswer>> askAboutTake(const PendingTake&) override {
        _asked();
        co_return std::nullopt;
    }
    void setRecovering(bool) override {}

private:
    std::function<void()> _asked;
};

/// The wait, from the start of the offer, for the question about a take that a crash left, with
/// the long work held by a stand-in for a backup until then or for `backupHold`.
Milliseconds questionWait(bool backupRuns) {
    test::TestInstall install;
    install->projects().createProject(test::makeProject());
    install->selection().selectPericope(test::makePericope());
    test::AudioRig rig(install.folders());
    TakeFiling filing(install.state(), rig.recording());
    PendingTakeRecovery recovery(install.state(), rig.recording(), filing);
    test::await(recovery.service().persistOpenSession(
        takeIn(install.supportPath(u"recordings/translations_1"_s))));

    auto gate = std::make_shared<QSemaphore>();
    std::optional<QCoro::Task<>> backup;
    if (backupRuns) {
        auto holding = std::make_shared<std::atomic<bool>>(false);
        backup.emplace(offThreadInBackground([gate, holding] {
            holding->store(true);
            std::ignore = gate->tryAcquire(1, int(backupHold.count()));
        }));
        if (!test::waitUntil([&] { return holding->load(); })) {
            throw std::runtime_error("The long work was not held");
        }
    }
    QElapsedTimer clock;
    std::optional<Milliseconds> asked;
    Questions questions([&] {
        asked = Milliseconds(double(clock.nsecsElapsed()) / 1e6);
        gate->release();
    });
    clock.start();
    test::await(recovery.offerLeftOverTakes(questions));
    if (backup) {
        test::await(std::move(*backup));
    }
    if (!asked) {
        throw std::runtime_error("The take was not offered");
    }
    return *asked;
}

void run(Report& report) {
    const test::TempProfile files;
    QList<TranslationRecording> written;
    const QHash<QString, QString> takes =
        writeRandomTakes(files.supportPath(u"long"_s), 2, longTakeBytes, written);
    std::vector<double> markers;
    std::vector<double> copies;
    for (int round = 0; round < rounds; ++round) {
        const MarkerWait waited = markerWait(takes.values());
        markers.push_back(waited.marker.count());
        copies.push_back(waited.copies.count());
    }
    report({.name = u"the wait for a recording's marker while two takes of 300 MB are copied, "
                    u"against the copies"_s,
            .measured = median(markers),
            .baseline = median(copies),
            .limit = 0.1});

    const auto [held, idle] = mediansInTurns(
        rounds, [] { return questionWait(true).count(); },
        [] { return questionWait(false).count(); });
    report({.name = u"the wait for the question about a take that a crash left while a backup "
                    u"holds the long work, against the same without it"_s,
            .measured = held,
            .baseline = idle,
            .limit = 3});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "lanes"}, orvel::bench::run);
}
