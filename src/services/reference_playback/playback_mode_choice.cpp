/*
 * Settles whether a scripture passage is played from its recording or read aloud, and derives its
 * verse markers, length and verse windows from that one decision. The timeline methods all ask
 * passageUsesTts, which takes the mode of the active card for that card's passage and the source
 * rule for another. Nothing is cached: each call reads the services, settings and card afresh, so
 * results belong together only while those stay unchanged. The object holds plain references to
 * the services and the card, which must outlive it.
 */
#include "services/reference_playback/playback_mode_choice.h"

#include "models/references/passage_timeline.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/audio_source_choice.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/literals.h"

namespace orvel {

PlaybackModeChoice::PlaybackModeChoice(const UnderstandPlaybackServices& services,
                                       const ActiveCard& card)
    : _services(services), _card(card) {}

std::optional<QString> PlaybackModeChoice::resourceRoot() const {
    // The callback may be unset; the source rule is then asked without a resource root.
    return _services.resourceRoot ? _services.resourceRoot() : std::nullopt;
}

std::optional<AudioSource> PlaybackModeChoice::contentAudioSource(const QString& address) const {
    return playableContentAudioSource(address, resourceRoot(), _services.core.sources);
}

bool PlaybackModeChoice::contentAudioShouldUseTts(const QString& url, const QString& locale) const {
    return readContentAloudInstead(url, resourceRoot(), locale, _services.core);
}

QString PlaybackModeChoice::scriptureLanguage(const ScripturePassage& passage) const {
    // The translation code is lowercased before the lookup. An unset callback and an empty answer
    // both end as "eng", so callers never get an empty language.
    const QString language = _services.translationLanguage
                                 ? _services.translationLanguage(passage.translation.toLower())
                                 : QString();
    return language.isEmpty() ? u"eng"_s : language;
}

QString PlaybackModeChoice::scriptureTtsLocale(const ScripturePassage& passage) const {
    return ttsLocaleForContentLanguage(scriptureLanguage(passage));
}

bool PlaybackModeChoice::scriptureShouldUseTts(const ScripturePassage& passage) const {
    // Must come before the line below, since QList::first needs a list that is not empty.
    if (!passage.hasAudio()) {
        return true;
    }
    // The first segment's address decides for the whole passage; later segments are not looked at.
    return contentAudioShouldUseTts(passage.audioSegments.first().audioUrl,
                                    scriptureTtsLocale(passage));
}

bool PlaybackModeChoice::passageUsesTts(const ScripturePassage& passage) const {
    // Keeps the timeline of a running passage from changing under it when the source rule would by
    // now answer otherwise.
    return _card.isPassage(passage) ? _card.scriptureUsesTts() : scriptureShouldUseTts(passage);
}

bool PlaybackModeChoice::scriptureVoiceMissing(const ScripturePassage& passage) const {
    // A passage played from its recording needs no voice, so the speech service is not asked then.
    return passageUsesTts(passage) && !_services.core.tts.canSpeak(scriptureTtsLocale(passage));
}

ScriptureTtsTimeline
PlaybackModeChoice::scriptureTtsTimeline(const ScripturePassage& passage) const {
    // Built anew at the current rate, so a position taken from an estimate made before a speed
    // change does not fit this one.
    return passage.ttsTimeline(_services.core.state.settings().ttsSpeechRate());
}

QList<VerseMarker> PlaybackModeChoice::playbackVerseMarkers(const ScripturePassage& passage) const {
    return passageUsesTts(passage) ? scriptureTtsTimeline(passage).markers : passage.verseMarkers;
}

QList<qint64> PlaybackModeChoice::playbackMarkerOffsets(const ScripturePassage& passage) const {
    return verseMarkerOffsets(playbackVerseMarkers(passage));
}

qint64 PlaybackModeChoice::playbackTotalMs(const ScripturePassage& passage) const {
    return passageUsesTts(passage) ? scriptureTtsTimeline(passage).duration.count()
                                   : passage.totalDuration().count();
}

std::optional<VerseWindow>
PlaybackModeChoice::scriptureVerseWindowForIndex(const ScripturePassage& passage, int index) const {
    // Offsets and total both go through passageUsesTts, so a window does not mix spoken verse
    // starts with a recorded length.
    return verseWindowForIndex(playbackMarkerOffsets(passage), index, playbackTotalMs(passage));
}

} // namespace orvel
