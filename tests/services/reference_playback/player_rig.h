#pragma once

#include "services/playback/playback_coordinator.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/task.h"

#include <functional>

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
    /// Starts playing on an engine that answers only later, as a stream that does not come; lets
    /// `otherPlayer` take playback meanwhile, and then has the engine refuse the start.
    void failAfterAnotherPlayerTookOver(const std::function<QCoro::Task<>()>& start,
                                        const QString& otherPlayer) {
        Promise<> opening = device().stall();
        launch(start());
        settle();
        rig.playback().coordinator().activate(otherPlayer);
        settle();
        opening.reject(PlaybackException(u"The stream never answered"_s));
        settle();
    }
};

} // namespace orvel::test
