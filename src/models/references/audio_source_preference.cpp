/*
 * Converts the playback preference to and from its text code, and decides when a reference's text
 * is read aloud instead of its recording.
 */
#include "models/references/audio_source_preference.h"

#include "utils/enum_codes.h"
#include "utils/remote_url.h"

namespace orvel {
namespace {

constexpr auto codes =
    enumCodes<AudioSourcePreference>(u"prefersRecorded", u"alwaysTts", u"recordedOnWifi");

} // namespace

QString codeOf(AudioSourcePreference preference) {
    return codes.codeOf(preference);
}

std::optional<AudioSourcePreference> audioSourcePreferenceFromCode(QStringView code) {
    return codes.find(code);
}

bool audioShouldUseTts(const AudioSourceConditions& conditions) {
    if (conditions.audioUrl.isEmpty() ||
        conditions.preference == AudioSourcePreference::alwaysTts) {
        return true;
    }
    // Comes before the network checks, so that a local or cached recording plays offline too.
    if (!isRemoteHttpUrl(conditions.audioUrl) || conditions.cached) {
        return false;
    }
    if (!conditions.online) {
        return true;
    }
    // Without a voice, the recording is streamed even over a metered connection.
    return conditions.preference == AudioSourcePreference::recordedOnWifi &&
           !conditions.unmetered && conditions.voiceAvailable;
}

} // namespace orvel
