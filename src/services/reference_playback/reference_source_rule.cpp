/*
 * Decides whether a reference is played from a recording or read aloud, and for reading gives the
 * text, locale and direction. The instance methods weigh the resource root, the audio sources and
 * the voices, so their answers can change between calls; the static ones look at the reference
 * alone. Scripture goes by its translation's language first, inline texts by the reference's own
 * with "eng" as the fallback.
 */
#include "services/reference_playback/reference_source_rule.h"

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "services/reference_playback/audio_source_choice.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/literals.h"

namespace orvel {
namespace {

/// The language that a passage is read in: its translation's, else the reference's own.
const QString& scriptureLanguage(const ReferenceAudio& reference) {
    // A translation in "fra" wins over content in "eng"; a translation with an empty language
    // leaves "eng". Both results are members of the reference, so the returned QString is valid
    // only as long as the reference is.
    const bool fromTranslation =
        reference.translationInfo && !reference.translationInfo->language.isEmpty();
    return fromTranslation ? reference.translationInfo->language : reference.contentLanguage;
}

} // namespace

ReferenceSourceRule::ReferenceSourceRule(PlaybackCoreServices services,
                                         std::function<std::optional<QString>()> resourceRoot)
    : _services(services), _resourceRoot(std::move(resourceRoot)) {}

// Asked again at each call, so a changed folder takes effect at once. An unset function counts as
// an unknown folder; calling it would throw.
std::optional<QString> ReferenceSourceRule::resourceRoot() const {
    return _resourceRoot ? _resourceRoot() : std::nullopt;
}

std::optional<AudioSource> ReferenceSourceRule::contentAudioSource(const QString& address) const {
    return playableContentAudioSource(address, resourceRoot(), _services.sources);
}

bool ReferenceSourceRule::scriptureShouldUseTts(const ReferenceAudio& reference) const {
    // Without recorded segments there is nothing to weigh, and first() below needs a segment to
    // exist.
    if (!reference.passage || !reference.passage->hasAudio()) {
        return true;
    }
    // The first segment speaks for the whole passage: with three segments, the addresses of the
    // second and third are not looked at.
    return readContentAloudInstead(reference.passage->audioSegments.first().audioUrl,
                                   resourceRoot(), scriptureTtsLocale(reference), _services);
}

bool ReferenceSourceRule::fiaStepShouldUseTts(const ReferenceAudio& reference) const {
    // A step without an address is passed on as an empty one, so the shared rule decides that case
    // too.
    return readContentAloudInstead(reference.audioUrl.value_or(QString()), resourceRoot(),
                                   inlineTtsLocale(reference), _services);
}

bool ReferenceSourceRule::hasRecordedAudio(const ReferenceAudio& reference) const {
    if (reference.isScripture()) {
        return !scriptureShouldUseTts(reference);
    }
    if (reference.isInlineNote()) {
        return false;
    }
    if (reference.isFiaStep()) {
        return !fiaStepShouldUseTts(reference);
    }
    // For the remaining kinds a non-empty address is enough; whether it can be played right now is
    // not checked here.
    return !reference.audioUrl.value_or(u""_s).isEmpty();
}

bool ReferenceSourceRule::hasVoiceFor(const ReferenceAudio& reference) const {
    // Until the speech service is ready, every reference counts as having no voice, so the answer
    // can turn true later.
    if (!_services.tts.isReady()) {
        return false;
    }
    return _services.tts.hasVoiceForLocale(reference.isScripture() ? scriptureTtsLocale(reference)
                                                                   : inlineTtsLocale(reference));
}

bool ReferenceSourceRule::usesInlineTts(const ReferenceAudio& reference) {
    if (reference.isInlineNote()) {
        return !reference.speakableText.trimmed().isEmpty();
    }
    // Only a step without an audio address counts here. One whose address cannot be played may
    // still be read aloud according to fiaStepShouldUseTts, so the two answers can differ.
    return reference.isFiaStep() && reference.step && reference.audioUrl.value_or(u""_s).isEmpty();
}

QString ReferenceSourceRule::inlineTtsTextFor(const ReferenceAudio& reference) {
    if (reference.isInlineNote()) {
        return reference.speakableText.trimmed();
    }
    // The text is given even when the step has an audio address, so it is at hand when the audio
    // cannot be had.
    if (reference.isFiaStep() && reference.step) {
        return htmlToPlainText(reference.step->html,
                               {.contentLanguage = reference.contentLanguage});
    }
    // Other kinds have no inline text, which ReferenceInlineReading takes as nothing to read.
    return {};
}

QString ReferenceSourceRule::scriptureTtsLocale(const ReferenceAudio& reference) {
    return ttsLocaleForContentLanguage(scriptureLanguage(reference));
}

QString ReferenceSourceRule::inlineTtsLocale(const ReferenceAudio& reference) {
    return ttsLocaleForContentLanguage(
        reference.contentLanguage.isEmpty() ? u"eng"_s : reference.contentLanguage);
}

PlaybackTextContentType ReferenceSourceRule::textContentType(const ReferenceAudio& reference) {
    if (reference.isScripture()) {
        return PlaybackTextContentType::scripture;
    }
    if (reference.isFiaStep()) {
        return PlaybackTextContentType::fia;
    }
    if (reference.isOtn() || reference.isTranslationNotes()) {
        return PlaybackTextContentType::otn;
    }
    if (reference.isAssist()) {
        return PlaybackTextContentType::assist;
    }
    return PlaybackTextContentType::recording;
}

Qt::LayoutDirection ReferenceSourceRule::inlineTextDirection(const ReferenceAudio& reference) {
    const QString& language = reference.contentLanguage;
    // The same fallback as in inlineTtsLocale, so the direction shown and the voice chosen rest on
    // the same language.
    return contentTextDirection(language.isEmpty() ? u"eng"_s : language);
}

Qt::LayoutDirection ReferenceSourceRule::scriptureTextDirection(const ReferenceAudio& reference) {
    // The passage's own text is passed along with the language; without a passage the view is
    // empty and the language is all there is to go by.
    return contentTextDirection(scriptureLanguage(reference),
                                reference.passage ? QStringView(reference.passage->text)
                                                  : QStringView());
}

} // namespace orvel
