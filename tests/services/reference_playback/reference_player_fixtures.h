#pragma once

#include "models/references/reference_audio.h"
#include "services/reference_playback/mark_passage.h"
#include "services/reference_playback/reference_audio_sources.h"
#include "utils/literals.h"

#include <QSet>

namespace orvel::test {

/// Addresses as the content cache would serve them, with the cached ones named by the test.
class ScriptedSources final : public ReferenceAudioSources {
public:
    QSet<QString> cached;

    [[nodiscard]] bool isCached(const QString& address) const override {
        return cached.contains(address);
    }
    [[nodiscard]] AudioSource audioSource(const QString& address) override {
        return address.startsWith(u"https://"_s) && !cached.contains(address)
                   ? AudioSource::url(address)
                   : AudioSource::file(address);
    }
};

/// Mark 1:1–4 over two chapter files: 10–14 s of the first, then 0–3 s of the second.
[[nodiscard]] inline ReferenceAudio scripture(QString second = u"/audio/mrk_002.mp3"_s) {
    ScripturePassage passage;
    passage.translation = u"bsb"_s;
    passage.reference = u"MRK 1:1-4"_s;
    passage.text = u"1 The beginning.\n2 As it is written.\n3 A voice.\n4 John came."_s;
    passage.audioSegments = {{u"/audio/mrk_001.mp3"_s, 10.0, 14.0}, {std::move(second), 0.0, 3.0}};
    passage.verseMarkers = markOne;
    ReferenceAudio reference;
    reference.type = ReferenceKind::scripture;
    reference.sourceId = u"bsb"_s;
    reference.label = u"Berean Standard Bible"_s;
    reference.audioUrl = passage.audioSegments.first().audioUrl;
    reference.passage = std::move(passage);
    reference.translationInfo = BibleTranslationInfo{.id = u"bsb"_s, .language = u"eng"_s};
    reference.contentLanguage = u"eng"_s;
    return reference;
}

/// The same passage without audio, so that it is read aloud.
[[nodiscard]] inline ReferenceAudio spokenScripture(QList<VerseMarker> markers = markOne) {
    ReferenceAudio reference = scripture();
    reference.passage->audioSegments.clear();
    reference.passage->verseMarkers = std::move(markers);
    reference.audioUrl.reset();
    return reference;
}

[[nodiscard]] inline ReferenceAudio note(QString text) {
    return {.type = ReferenceKind::otn,
            .sourceId = u"eng:mrk-1"_s,
            .speakableText = std::move(text),
            .contentLanguage = u"eng"_s};
}

/// A take of nine seconds in the file at `path`.
[[nodiscard]] inline ReferenceAudio recordingAt(QString path) {
    return {.type = ReferenceKind::recording,
            .sourceId = u"take-1"_s,
            .audioUrl = std::move(path),
            .recording = TranslationRecording{.durationMs = 9000}};
}

/// A step of the study guide whose audio lies at `audioUrl`.
[[nodiscard]] inline ReferenceAudio studyStepWith(QString audioUrl) {
    return {.type = ReferenceKind::fiaStep,
            .sourceId = u"eng:mrk-1:0"_s,
            .audioUrl = std::move(audioUrl),
            .step = FiaStep{u"Hear and heart"_s, u"<p>Listen to the passage.</p>"_s},
            .contentLanguage = u"eng"_s};
}

} // namespace orvel::test
