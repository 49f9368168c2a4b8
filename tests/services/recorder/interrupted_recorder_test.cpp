// Kills a process again and again while it records, inserts, replaces, cuts and pastes, and
// checks that the next start offers the take back as it was when the kill came: every tone that
// was noted down, once each and in its place, with at most the one that was being recorded cut
// short.

#include "services/recorder/recorder_controller.h"
#include "services/recording/pending_take_recovery_service.h"
#include "services/recording/session_marker.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/audio/audio_rig.h"
#include "support/child_test.h"
#include "support/recorder/recorder_host.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QDir>

#include <thread>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_RECORDER_PROFILE";

// Each step of a life records a pitch of its own, so that a tone that comes back twice shows.
enum class Step { append, insertAtStart, moveFirstToEnd, replaceFirst };

Step stepKind(int step) {
    // A move comes after an append, so that its cut cannot pass for the loss of the step before.
    return std::array{Step::replaceFirst, Step::insertAtStart, Step::append,
                      Step::moveFirstToEnd}[step % 4];
}

/// The pitches of the take, a second each, after `steps` steps of a life.
QList<int> takeAfter(int steps) {
    QList<int> take;
    for (int step = 1; step <= steps; ++step) {
        switch (stepKind(step)) {
        case Step::append:
            take.append(test::numberedPitch(step));
            break;
        case Step::insertAtStart:
            take.prepend(test::numberedPitch(step));
            break;
        case Step::moveFirstToEnd:
            take.append(take.takeFirst());
            break;
        case Step::replaceFirst:
            take.first() = test::numberedPitch(step);
            break;
        }
    }
    return take;
}

struct ToneRun {
    int pitch = 0;
    std::chrono::milliseconds length{};
};

/// The tones of a file in order, with how long each lasts.
QList<ToneRun> runsOf(const QString& path) {
    const auto sound = test::decodeAudioFile(path);
    QList<ToneRun> runs;
    static constexpr auto window = 40ms;
    for (auto from = 0ms; from + window <= test::lengthOf(sound); from += window) {
        const int pitch = qRound(test::pitchOf(test::part(sound, from, from + window)) / 100) * 100;
        if (!runs.isEmpty() && runs.last().pitch == pitch) {
            runs.last().length += window;
        } else {
            runs.append({pitch, window});
        }
    }
    // A window across two tones reads as neither.
    erase_if(runs, [](const ToneRun& run) { return run.length <= 2 * window; });
    for (qsizetype i = 1; i < runs.size();) {
        if (runs[i].pitch == runs[i - 1].pitch) {
            runs[i - 1].length += runs.takeAt(i).length;
        } else {
            ++i;
        }
    }
    return runs;
}

QList<int> pitchesOf(const QList<ToneRun>& runs) {
    QList<int> pitches;
    for (const ToneRun& run : runs) {
        pitches.append(run.pitch);
    }
    return pitches;
}

QString describe(const QList<ToneRun>& runs) {
    QString text;
    for (const ToneRun& run : runs) {
        text += u"%1 Hz %2 ms, "_s.arg(run.pitch).arg(run.length.count());
    }
    return text;
}

/// What the marker holds of the audio, as the session has it.
bool markerHolds(const QString& markerPath, const QList<AudioSegment>& segments) {
    const auto marked = test::await(SessionMarker(markerPath).read());
    const auto shape = [](const QList<AudioSegment>& list) {
        QStringList texts;
        for (const AudioSegment& segment : EditList(list).activeSegments()) {
            texts.append(u"%1:%2:%3:%4"_s.arg(segment.filePath)
                             .arg(segment.trimStart.count())
                             .arg(segment.duration.count())
                             .arg(segment.trimEnd.count()));
        }
        return texts;
    };
    return marked.status == SessionMarker::Content::Status::valid &&
           shape(marked.take.segments) == shape(segments);
}

/// In the child: a new take, one step after another, each said once the marker holds it.
TEST(InterruptedRecorder, ChildRecordsAndEditsStepByStep) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    const int counted = test::notedCount(base);
    test::ReopenedInstall install(base);
    test::AudioRig rig{install.profile.folders};
    DesktopQuitBarrier barrier;
    test::ScriptedRecorderHost host;
    RecorderController recorder(
        RecorderServices{rig.recording(), install.state, rig.screenWake(), barrier},
        test::threeVerseOptions(), host.callbacks());
    RecorderSession& session = recorder.session();
    ASSERT_TRUE(test::waitUntil(
        [&] { return session.isIdle() && !session.editor().sessionDirectory().isEmpty(); }));
    const QString markerPath = QDir(install.profile.folders.orvelApplicationSupportDirectory())
                                   .filePath(pendingTakeFileName);

    for (int step = 1;; ++step) {
        if (step > 14) {
            // Out of distinct pitches: the parent kills it here.
            std::this_thread::sleep_for(1h);
        }
        if (stepKind(step) == Step::moveFirstToEnd) {
            recorder.gestures().dragSelection(0s, 1s);
            test::await(recorder.clipboard().cutSelection());
            recorder.playback().goToPosition(session.totalDuration());
            test::await(recorder.clipboard().pasteAtCursor());
        } else {
            if (stepKind(step) == Step::insertAtStart) {
                recorder.gestures().tap(0s);
            } else if (stepKind(step) == Step::replaceFirst) {
                recorder.gestures().dragSelection(0s, 1s);
            } else if (step > 1) {
                recorder.playback().goToPosition(session.totalDuration());
            }
            test::await(recorder.microphone().contextualRecord());
            rig.devices().microphone()->speak(test::tone(test::numberedPitch(step), 1s));
            test::await(recorder.microphone().stop());
        }
        ASSERT_TRUE(
            test::waitUntil([&] { return markerHolds(markerPath, session.editor().segments()); }));
        test::tellParent(counted + step);
    }
}

/// Whether the runs are these pitches, a second each.
bool isWhole(const QList<ToneRun>& runs, const QList<int>& take) {
    return pitchesOf(runs) == take && std::ranges::all_of(runs, [](const ToneRun& run) {
               return run.length > 850ms && run.length < 1150ms;
           });
}

/// Whether the runs are the take after `steps` steps, or on the way to the next one.
bool isTakeBetween(const QList<ToneRun>& runs, int steps) {
    const QList<int> before = takeAfter(steps);
    if (isWhole(runs, before) || isWhole(runs, takeAfter(steps + 1))) {
        return true;
    }
    const int next = steps + 1;
    if (stepKind(next) == Step::moveFirstToEnd) {
        // Cut, and killed before the paste: the clipboard went with the process.
        return isWhole(runs, before.mid(1));
    }
    // Killed while the tone was being recorded: the part of it that was captured, in the place of
    // the tone that it replaces, if any.
    const qsizetype at = stepKind(next) == Step::append ? runs.size() - 1 : 0;
    const QList<int> kept = stepKind(next) == Step::replaceFirst ? before.mid(1) : before;
    if (runs.size() != kept.size() + 1 || runs.value(at).pitch != test::numberedPitch(next) ||
        runs.value(at).length > 1150ms) {
        return false;
    }
    QList<ToneRun> others = runs;
    others.removeAt(at);
    return isWhole(others, kept);
}

TEST(InterruptedRecorder, AKillAnywhereOffersTheTakeBackWholeAndOnce) {
    test::MortalChild child(u"InterruptedRecorder.ChildRecordsAndEditsStepByStep"_s,
                            profileVariable);
    child.killLifeAfterLife(test::ChildLives{.lives = 8, .mostFurther = 9, .within = 150ms},
                            [&](int& counted, int life) {
                                const int previous = test::notedCount(child.folder());
                                const int steps = counted - previous;
                                test::ReopenedInstall install(child.folder());
                                test::AudioRig rig{install.profile.folders};
                                const PendingTakeRecoveryService service(rig.recording());
                                const auto nothing = [](const QString&) { return false; };
                                const auto pending = test::await(service.loadRecoverable(nothing));
                                ASSERT_TRUE(pending)
                                    << "life " << life << " after " << steps << " steps";
                                const auto recovered = test::await(service.recover(*pending));
                                ASSERT_TRUE(recovered) << "life " << life;
                                const QList<ToneRun> runs = runsOf(recovered->path);
                                EXPECT_TRUE(isTakeBetween(runs, steps))
                                    << "life " << life << " after " << steps
                                    << " steps: " << describe(runs);
                                test::await(service.discard(*pending, nothing));
                                test::noteCount(child.folder(), counted);
                            });
}

} // namespace
} // namespace orvel
