#pragma once

namespace orvel {

class ConnectivityProvider;
class Ffmpeg;
class OrvelAppState;
class PlaybackServices;
class ReferenceAudioSources;
class TtsService;

/// The services of the application that the playback core of either tab plays and reads aloud
/// through, each made once and shared by every player.
struct PlaybackCoreServices {
    /// The engines, and the one claim on playback that players hand to each other.
    PlaybackServices& playback;
    /// The one speech service, which reads passages and card texts aloud.
    TtsService& tts;
    /// The speeds of audio and speech, the voice, the source preference, whether cards show their
    /// text, the current tab and the active project.
    OrvelAppState& state;
    /// Whether a recording that is not on the device can be streamed.
    const ConnectivityProvider& connectivity;
    /// Local files, cached copies and streams of content audio.
    ReferenceAudioSources& sources;
    /// Measures the files of a passage whose length its verse times do not tell.
    const Ffmpeg& ffmpeg;
};

} // namespace orvel
