/*
 * Builds and splits the `code:sourceId` keys by which references are known, and makes the
 * references for guide steps and Bible pins. Keys are put together in `referenceKey` and taken
 * apart at the first colon, so a source id may hold colons of its own. A guide step's source id
 * relies on that: its step number is read back from behind its last colon.
 */
#include "models/references/reference_audio.h"

#include "utils/enum_codes.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {

/// The kinds' codes, in the order of `ReferenceKind`.
constexpr auto kindCodes = enumCodes<ReferenceKind>(u"scripture", u"fiaStep", u"otn", u"qvtn",
                                                    u"assist", u"source", u"recording");

// "fiaStep:en:12:3" gives the kind `fiaStep` and the source id "en:12:3". A key with no colon is
// still accepted when it is a known code, and gets an empty source id. The other fields keep their
// defaults.
std::optional<ReferenceAudio> ReferenceAudio::fromKey(const QString& key) {
    const auto kind = kindCodes.find(key.section(u':', 0, 0));
    if (!kind) {
        return std::nullopt;
    }
    return ReferenceAudio{.type = *kind, .sourceId = key.section(u':', 1)};
}

QString codeOf(ReferenceKind kind) {
    return kindCodes.codeOf(kind);
}

QString referenceKey(ReferenceKind kind, const QString& sourceId) {
    return codeOf(kind) + u':' + sourceId;
}

// The prefix ends in a colon, so a bare code such as "otn" is refused here, though `fromKey`
// accepts it.
std::optional<QString> sourceIdOfKey(ReferenceKind kind, const QString& key) {
    const QString prefix = referenceKey(kind, {});
    if (!key.startsWith(prefix)) {
        return std::nullopt;
    }
    return key.mid(prefix.size());
}

bool isKeyOf(ReferenceKind kind, const QString& key) {
    return key.startsWith(referenceKey(kind, {}));
}

// Differs from the key of a `scripturePin`, whose source id is the translation in lower case
// without the reference: "scripture:ABC:Gen 1:1" here, "scripture:abc" there.
QString scripturePassageKey(const ScripturePassage& passage) {
    return referenceKey(ReferenceKind::scripture, passage.translation + u':' + passage.reference);
}

// "en:12:3" gives 3. An ending that is not a number gives 0, which cannot be told from the first
// step.
int ReferenceAudio::fiaStepIndex() const {
    return parseInt(sourceId.section(u':', -1)).value_or(0);
}

QString ReferenceAudio::chipLabel() const {
    // A source take without a badge falls through to `label` at the end.
    if (isSource() && !badgeLabel.isEmpty()) {
        const QString takeLabel = recording ? recording->label.value_or(QString()) : QString();
        return takeLabel.isEmpty() ? badgeLabel : badgeLabel + u" · "_s + takeLabel;
    }
    if (isScripture()) {
        const bool abbreviated = translationInfo && !translationInfo->abbreviation.isEmpty();
        return (abbreviated ? translationInfo->abbreviation : sourceId).toUpper();
    }
    return isFiaStep() && step ? step->title : label;
}

Json ReferenceAudio::toJson() const {
    return JsonWriter()
        .set("type", codeOf(type))
        .set("sourceId", sourceId)
        .set("label", label)
        .setIfPresent("audioUrl", audioUrl)
        .take();
}

QString fiaStepSourceId(const FiaPericope& pericope, qsizetype step) {
    return pericope.language + u':' + pericope.id + u':' + QString::number(step);
}

// A step outside the guide's lists does not fail: `value` then yields an empty step and an empty
// audio entry, which leaves the title blank and `audioUrl` unset.
ReferenceAudio fiaStepReference(const FiaPericope& pericope, qsizetype step) {
    const FiaStep& text = pericope.textSteps.value(step);
    // A blank entry, which the reader also leaves where an entry was unsafe, is no recording.
    const QString audio = pericope.audioMp3.value(step).trimmed();
    return {.type = ReferenceKind::fiaStep,
            .sourceId = fiaStepSourceId(pericope, step),
            .label = pericope.title + u" — "_s + text.title,
            .audioUrl = audio.isEmpty() ? std::nullopt : std::optional(audio),
            .step = text,
            .contentLanguage = pericope.language};
}

QString notesSourceId(const QString& language, const QString& reference) {
    return language + u':' + reference;
}

ReferenceAudio scripturePin(const ScripturePassage& passage,
                            const std::optional<BibleTranslationInfo>& info) {
    // Lower case makes pins of "ABC" and "abc" the same reference, as `isSameReference` compares
    // source ids exactly. `chipLabel` turns the id back to capitals.
    return {.type = ReferenceKind::scripture,
            .sourceId = passage.translation.toLower(),
            .label = info && !info->name.isEmpty() ? info->name : passage.translation};
}

} // namespace orvel
