#pragma once

#include "models/references/playback_text_content_type.h"
#include "models/references/reference_audio.h"
#include "platform/audio/audio_source.h"
#include "services/reference_playback/playback_core_services.h"

#include <Qt>

#include <functional>
#include <optional>

namespace orvel {

/// What a reference player decides from the reference itself and the app's settings: whether it
/// has recorded audio to play or is read aloud, in which speech locale and text direction, what
/// an inline reading of it speaks, and which kind of text its card shows. Content audio counts
/// only where it is a web address or a file of the installed content.
class ReferenceSourceRule {
public:
    ReferenceSourceRule(PlaybackCoreServices services,
                        std::function<std::optional<QString>()> resourceRoot);

    /// What the source rule decides for a passage now: its first chapter file, or reading aloud
    /// when it has none.
    [[nodiscard]] bool scriptureShouldUseTts(const ReferenceAudio& reference) const;
    [[nodiscard]] bool fiaStepShouldUseTts(const ReferenceAudio& reference) const;
    /// Whether there is audio to play, as the source rule decides now.
    [[nodiscard]] bool hasRecordedAudio(const ReferenceAudio& reference) const;
    /// Whether a voice can read the reference in its speech locale.
    [[nodiscard]] bool hasVoiceFor(const ReferenceAudio& reference) const;
    /// What to play for a passage's or a step's audio; none where it may not be played.
    [[nodiscard]] std::optional<AudioSource> contentAudioSource(const QString& address) const;

    /// A step without audio, or an inline note with text.
    [[nodiscard]] static bool usesInlineTts(const ReferenceAudio& reference);
    /// What an inline reading of the reference speaks; empty for references that are played.
    [[nodiscard]] static QString inlineTtsTextFor(const ReferenceAudio& reference);
    /// The Bible translation's language, else the reference's content language.
    [[nodiscard]] static QString scriptureTtsLocale(const ReferenceAudio& reference);
    /// The reference's content language, "eng" when it has none.
    [[nodiscard]] static QString inlineTtsLocale(const ReferenceAudio& reference);
    [[nodiscard]] static PlaybackTextContentType textContentType(const ReferenceAudio& reference);
    [[nodiscard]] static Qt::LayoutDirection inlineTextDirection(const ReferenceAudio& reference);
    [[nodiscard]] static Qt::LayoutDirection
    scriptureTextDirection(const ReferenceAudio& reference);

private:
    [[nodiscard]] std::optional<QString> resourceRoot() const;

    PlaybackCoreServices _services;
    std::function<std::optional<QString>()> _resourceRoot;
};

} // namespace orvel
