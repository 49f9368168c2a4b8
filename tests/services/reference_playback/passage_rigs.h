#pragma once

#include "services/reference_playback/content_audio_rig.h"
#include "services/reference_playback/mark_passage.h"
#include "services/reference_playback/playback_timings.h"
#include "services/reference_playback/player_rig.h"
#include "support/network/scripted_https_server.h"
#include "utils/literals.h"

#include <chrono>

namespace orvel::test {

/// The language of a translation code of these tests, in either case; Lao has no voice.
[[nodiscard]] inline QString languageOf(const QString& code) {
    const QString id = code.toLower();
    return id == u"bsb"_s ? u"eng"_s : id == u"lsv"_s ? u"lao"_s : QString();
}

/// Limits that a stalled start reaches soon.
inline constexpr PlaybackTimings shortTimings{.streamStartLimit = std::chrono::milliseconds(400),
                                              .ttsStartLimit = std::chrono::milliseconds(400)};

/// What a passage is played over in these tests: the player rigs, the content cache with Mark
/// 1:1–4 installed, and a web server for the streams.
struct PassageRigs : PlayerRig, ContentAudioRig {
    PassageRigs() : ContentAudioRig(install) {}

    [[nodiscard]] ScripturePassage passage(const QString& second = {}) const {
        return markPassage(root, second);
    }
    [[nodiscard]] ScripturePassage spokenPassage(QList<VerseMarker> markers = markOne) const {
        return spokenMarkPassage(root, std::move(markers));
    }
    [[nodiscard]] QString remote(const QString& path) const { return server.url(path).toString(); }

    ScriptedHttpsServer server{[](const ReceivedRequest& request) {
        return ScriptedResponse{.body = "audio of " + request.path};
    }};
};

} // namespace orvel::test
