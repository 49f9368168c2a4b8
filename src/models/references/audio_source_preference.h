#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// How a reference is played when it has both recorded audio and text.
enum class AudioSourcePreference { prefersRecorded, alwaysTts, recordedOnWifi };

[[nodiscard]] QString codeOf(AudioSourcePreference preference);
[[nodiscard]] std::optional<AudioSourcePreference> audioSourcePreferenceFromCode(QStringView code);

/// What decides between a reference's recorded audio and reading its text aloud.
struct AudioSourceConditions {
    /// Empty when there is no recording.
    QString audioUrl;
    AudioSourcePreference preference = AudioSourcePreference::recordedOnWifi;
    bool cached = false;
    bool online = true;
    bool unmetered = true;
    /// Speech is ready and has a voice for the content's language.
    bool voiceAvailable = false;
};

[[nodiscard]] bool audioShouldUseTts(const AudioSourceConditions& conditions);

} // namespace orvel
