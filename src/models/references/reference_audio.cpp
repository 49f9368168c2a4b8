#include "models/references/reference_audio.h"

#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {

ReferenceAudio ReferenceAudio::fromKey(const QString& key) {
    return {.type = key.section(u':', 0, 0), .sourceId = key.section(u':', 1)};
}

int ReferenceAudio::fiaStepIndex() const {
    return parseInt(sourceId.section(u':', -1)).value_or(0);
}

QString ReferenceAudio::chipLabel() const {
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
        .set("type", type)
        .set("sourceId", sourceId)
        .set("label", label)
        .setIfPresent("audioUrl", audioUrl)
        .take();
}

} // namespace orvel
