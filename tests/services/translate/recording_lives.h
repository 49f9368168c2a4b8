#pragma once

// What the tests that kill or starve a process while it records share: the profile it starts
// from, the open-session marker it waits on, and the questions of the start after it.

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "services/recording/session_marker.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>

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

} // namespace orvel::test
