#pragma once

#include "services/playback/playback_coordinator.h"
#include "services/reference_playback/content_audio_rig.h"
#include "services/reference_playback/mark_passage.h"
#include "support/network/scripted_https_server.h"
#include "support/playback/playback_rig.h"
#include "support/waiting.h"
#include "utils/task.h"

namespace orvel::test {

/// What a passage is played over in these tests: the engine and speech rigs, the content cache
/// with Mark 1:1–4 installed, and a web server for the streams.
struct PassageRigs : PlaybackRig, ContentAudioRig {
    PassageRigs() : ContentAudioRig(install) {}

    [[nodiscard]] ScripturePassage passage(const QString& second = {}) const {
        return markPassage(root, second);
    }
    [[nodiscard]] ScripturePassage spokenPassage(QList<VerseMarker> markers = markOne) const {
        return spokenMarkPassage(root, std::move(markers));
    }
    [[nodiscard]] QString remote(const QString& path) const { return server.url(path).toString(); }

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

    ScriptedHttpsServer server{[](const ReceivedRequest& request) {
        return ScriptedResponse{.body = "audio of " + request.path};
    }};
};

} // namespace orvel::test
