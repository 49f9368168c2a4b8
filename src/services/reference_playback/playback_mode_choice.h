#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_window.h"
#include "platform/audio/audio_source.h"
#include "services/reference_playback/understand_playback_services.h"

#include <optional>

namespace orvel {

class ActiveCard;

/// Whether a card of the study tab plays recorded audio or is read aloud, and the timeline that a
/// scripture card plays on as a result: recorded audio only where it is installed content or a
/// web address, the source rule for a card not yet active, the mode it became active with for the
/// active passage, and that timeline's verse markers, length and verse windows.
class PlaybackModeChoice {
public:
    PlaybackModeChoice(const UnderstandPlaybackServices& services, const ActiveCard& card);

    /// The source of content audio that may be played; none for anything else.
    [[nodiscard]] std::optional<AudioSource> contentAudioSource(const QString& address) const;
    /// What the source rule decides for content audio at `url`, read in `locale` otherwise.
    [[nodiscard]] bool contentAudioShouldUseTts(const QString& url, const QString& locale) const;

    /// The language of the passage's translation, "eng" when it is not known.
    [[nodiscard]] QString scriptureLanguage(const ScripturePassage& passage) const;
    [[nodiscard]] QString scriptureTtsLocale(const ScripturePassage& passage) const;
    /// What the source rule decides for the passage now.
    [[nodiscard]] bool scriptureShouldUseTts(const ScripturePassage& passage) const;
    /// The active passage keeps the mode it became active with.
    [[nodiscard]] bool passageUsesTts(const ScripturePassage& passage) const;
    /// In read-aloud mode, the passage's speech has no voice.
    [[nodiscard]] bool scriptureVoiceMissing(const ScripturePassage& passage) const;

    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] ScriptureTtsTimeline scriptureTtsTimeline(const ScripturePassage& passage) const;
    /// The card's timeline: the spoken one in read-aloud mode, else the recorded one.
    [[nodiscard]] QList<VerseMarker> playbackVerseMarkers(const ScripturePassage& passage) const;
    [[nodiscard]] QList<qint64> playbackMarkerOffsets(const ScripturePassage& passage) const;
    [[nodiscard]] qint64 playbackTotalMs(const ScripturePassage& passage) const;
    [[nodiscard]] std::optional<VerseWindow>
    scriptureVerseWindowForIndex(const ScripturePassage& passage, int index) const;

private:
    [[nodiscard]] std::optional<QString> resourceRoot() const;

    const UnderstandPlaybackServices& _services;
    const ActiveCard& _card;
};

} // namespace orvel
