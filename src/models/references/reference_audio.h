#pragma once

#include "models/guides/fia_records.h"
#include "models/passages/scripture_passage.h"
#include "models/references/bible_translation_info.h"
#include "models/takes/translation_recording.h"

namespace orvel {

/// Something to listen to while translating: scripture, a study step, notes or a take.
struct ReferenceAudio {
    /// "scripture", "fiaStep", "otn", "qvtn", "assist", "source" or "recording".
    QString type;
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

    /// "type:sourceId", by which pins, saved playback states and players know the reference.
    [[nodiscard]] QString key() const { return type + u':' + sourceId; }
    [[nodiscard]] static ReferenceAudio fromKey(const QString& key);
    [[nodiscard]] bool isSameReference(const ReferenceAudio& other) const {
        return type == other.type && sourceId == other.sourceId;
    }

    [[nodiscard]] bool isScripture() const { return type == u"scripture"; }
    [[nodiscard]] bool isFiaStep() const { return type == u"fiaStep"; }
    [[nodiscard]] bool isOtn() const { return type == u"otn"; }
    [[nodiscard]] bool isTranslationNotes() const { return type == u"qvtn"; }
    [[nodiscard]] bool isAssist() const { return type == u"assist"; }
    [[nodiscard]] bool isSource() const { return type == u"source"; }
    /// Text that the player reads aloud in place.
    [[nodiscard]] bool isInlineNote() const {
        return isOtn() || isTranslationNotes() || isAssist();
    }
    /// A take of either purpose.
    [[nodiscard]] bool isRecording() const { return type == u"recording" || isSource(); }

    /// The number that ends `sourceId`, else 0.
    [[nodiscard]] int fiaStepIndex() const;
    [[nodiscard]] QString chipLabel() const;

    [[nodiscard]] Json toJson() const;

    bool operator==(const ReferenceAudio&) const = default;
};

} // namespace orvel
