#pragma once

#include "services/playback/playback_coordinator.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "utils/task.h"

namespace orvel::test {

/// The engine and speech rigs, with the steps that these tests take on them.
struct PlayerRig : PlaybackRig {
    void run(QCoro::Task<> task) {
        await(std::move(task));
        settle();
    }
    static void settle() {
        for (int turn = 0; turn < 10; ++turn) {
            drainEvents();
        }
    }
    ScriptedPlayer& device() { return *rig.devices().players().back(); }
    ScriptedSpeechEngine& voice() { return *speech.engine; }
    /// The speech engine finishes the utterance it was given.
    void finishUtterance() {
        emit voice().completed();
        settle();
    }
    [[nodiscard]] bool owns(const QString& ownerId) {
        return rig.playback().coordinator().isOwner(ownerId);
    }
};

} // namespace orvel::test
