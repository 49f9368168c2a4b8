#pragma once

#include "models/guides/fia_records.h"
#include "models/passages/scripture_passage.h"
#include "models/references/bible_translation_info.h"
#include "models/takes/translation_recording.h"

namespace orvel {

/// What a reference to listen to is. Its code begins the keys of pins and saved playback states,
/// so a code never changes once stored.
enum class ReferenceKind { scripture, fiaStep, otn, translationNotes, assist, source, recording };

/// "scripture", "fiaStep", "otn", "qvtn", "assist", "source" or "recording".
[[nodiscard]] QString codeOf(ReferenceKind kind);
/// "code:sourceId", by which pins, saved playback states and players know a reference.
[[nodiscard]] QString referenceKey(ReferenceKind kind, const QString& sourceId);
/// The source id of `key` when it is the key of a reference of `kind`.
[[nodiscard]] std::optional<QString> sourceIdOfKey(ReferenceKind kind, const QString& key);
/// Whether `key` is the key of a reference of `kind`.
[[nodiscard]] bool isKeyOf(ReferenceKind kind, const QString& key);
/// The key by which the study tab's card of `passage` plays and keeps its state: the translation
/// code as stored, ':' and the reference, of the scripture kind.
[[nodiscard]] QString scripturePassageKey(const ScripturePassage& passage);

/// Something to listen to while translating: scripture, a study step, notes or a take.
struct ReferenceAudio {
    ReferenceKind type = ReferenceKind::scripture;
    QString sourceId;
    QString label;
    /// The badge and second line of a source take.
    QString badgeLabel;
    QString subtitle;
    /// A web address or a local path.
    std::optional<QString> audioUrl;
    std::optional<ScripturePassage> passage;
    std::optional<FiaStep> step;
    std::optional<TranslationRecording> recording;
    std::optional<BibleTranslationInfo> translationInfo;
    /// Notes and explanations, for reading aloud and for showing.
    QString speakableText;
    QString html;
    QString contentLanguage;
    bool dropOriginalScripts = false;

    [[nodiscard]] QString key() const { return referenceKey(type, sourceId); }
    /// The kind and source id of a key, or nothing when the kind is not one this version knows.
    [[nodiscard]] static std::optional<ReferenceAudio> fromKey(const QString& key);
    [[nodiscard]] bool isSameReference(const ReferenceAudio& other) const {
        return type == other.type && sourceId == other.sourceId;
    }

    [[nodiscard]] bool isScripture() const { return type == ReferenceKind::scripture; }
    [[nodiscard]] bool isFiaStep() const { return type == ReferenceKind::fiaStep; }
    [[nodiscard]] bool isOtn() const { return type == ReferenceKind::otn; }
    [[nodiscard]] bool isTranslationNotes() const {
        return type == ReferenceKind::translationNotes;
    }
    [[nodiscard]] bool isAssist() const { return type == ReferenceKind::assist; }
    [[nodiscard]] bool isSource() const { return type == ReferenceKind::source; }
    /// Text that the player reads aloud in place.
    [[nodiscard]] bool isInlineNote() const {
        return isOtn() || isTranslationNotes() || isAssist();
    }
    /// A take of either purpose.
    [[nodiscard]] bool isRecording() const {
        return type == ReferenceKind::recording || isSource();
    }

    /// The number that ends `sourceId`, else 0.
    [[nodiscard]] int fiaStepIndex() const;
    [[nodiscard]] QString chipLabel() const;

    [[nodiscard]] Json toJson() const;

    bool operator==(const ReferenceAudio&) const = default;
};

/// The source id of step `step` of a passage's guide: "language:pericopeId:step".
[[nodiscard]] QString fiaStepSourceId(const FiaPericope& pericope, qsizetype step);
/// Step `step` of a passage's guide, as the study guide shows it and the translate player pins it.
[[nodiscard]] ReferenceAudio fiaStepReference(const FiaPericope& pericope, qsizetype step);
/// The source id of a group of notes on one reference, in either kind of notes:
/// "language:reference".
[[nodiscard]] QString notesSourceId(const QString& language, const QString& reference);
/// The pin of a passage of a Bible: the translation as a whole, for every passage, named by the
/// translation's name where it has one.
[[nodiscard]] ReferenceAudio scripturePin(const ScripturePassage& passage,
                                          const std::optional<BibleTranslationInfo>& info);

} // namespace orvel
