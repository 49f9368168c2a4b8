#pragma once

// What the tests that kill or starve a process while it records share: the profile it starts
// from, the open-session marker it waits on, and the questions of the start after it.

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/recorder/recorder_controller.h"
#include "services/recording/session_marker.h"
#include "services/system/desktop_quit_barrier.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/recorder_hosting.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>

#include <memory>

#include <gtest/gtest.h>

namespace orvel::test {

/// Makes the profile at `folder` that of a user who made the open project and chose a passage in
/// it, on the disk.
inline void prepareRecordingProfile(const QString& folder) {
    ReopenedInstall install(folder);
    install.state.identities().setLocalFingerprint(u"my-own-words"_s);
    install.state.projects().createProject(makeProject());
    install.state.selection().selectPericope(makePericope());
    ASSERT_TRUE(await(install.state.flush()));
}

/// Whether the open-session marker of the profile holds a take with audio in it.
[[nodiscard]] inline bool markerHoldsRecordedAudio(const AppFolders& folders) {
    const SessionMarker marker(
        QDir(folders.orvelApplicationSupportDirectory()).filePath(pendingTakeFileName));
    const auto content = await(marker.read());
    return content.status == SessionMarker::Content::Status::valid &&
           !content.take.segments.isEmpty();
}

/// Recovers every take left over, counting the questions.
class RecoveringQuestions final : public PendingTakeQuestions {
public:
    [[nodiscard]] bool mayOfferTake() const override { return true; }
    QCoro::Task<std::optional<PendingTakeAnswer>> askAboutTake(const PendingTake&) override {
        ++asked;
        co_return PendingTakeAnswer::recover;
    }
    void setRecovering(bool) override {}

    int asked = 0;
};

/// The start after a kill, on the profile that the killed process left.
class StartAfterAKill {
public:
    explicit StartAfterAKill(const QString& folder) : install(folder) {}

    /// Offers every take left over, recovering each: false where the offer or the save failed.
    [[nodiscard]] bool recoverLeftOverTakes() {
        PendingTakeRecovery recovery{install.state, rig.recording(), filing};
        return await(recovery.offerLeftOverTakes(questions)) && await(install.state.flush());
    }

    ReopenedInstall install;
    AudioRig rig{install.profile.folders};
    TakeFiling filing{install.state, rig.recording()};
    RecoveringQuestions questions;
};

/// A life of the process that is killed: the profile opened again, with the host of a recorder.
class RecordingLife {
public:
    explicit RecordingLife(const QString& folder,
                           std::chrono::milliseconds undoDelay = discardUndoFinalizeDelay)
        : install(folder), hosting(install.state, rig.recording(), filing, undoDelay) {}

    /// The recorder of the take that the host has open, once its session is ready.
    [[nodiscard]] std::unique_ptr<RecorderController> openRecorder() {
        auto recorder = std::make_unique<RecorderController>(
            RecorderServices{rig.recording(), install.state, rig.screenWake(), barrier},
            hosting.options(), hosting.host());
        EXPECT_TRUE(waitUntil([&] {
            return recorder->session().isIdle() &&
                   !recorder->session().editor().sessionDirectory().isEmpty();
        }));
        return recorder;
    }

    /// Records a second of the numbered pitch, and waits until the marker holds it.
    void recordASecond(RecorderController& recorder, int pitchNumber) {
        await(recorder.microphone().contextualRecord());
        rig.devices().microphone()->speak(
            tone(numberedPitch(pitchNumber), std::chrono::seconds(1)));
        await(recorder.microphone().stop());
        EXPECT_TRUE(waitUntil([&] { return markerHoldsRecordedAudio(install.profile.folders); }));
    }

    ReopenedInstall install;
    AudioRig rig{install.profile.folders};
    TakeFiling filing{install.state, rig.recording()};
    RecorderHosting hosting;
    DesktopQuitBarrier barrier;
};

} // namespace orvel::test
