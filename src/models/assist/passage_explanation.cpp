/*
 * Stores passage explanations as JSON and reads them back. The cached form wraps an explanation
 * with the brief fingerprint and language that tell its holder whether it still applies.
 */
#include "models/assist/passage_explanation.h"

#include "utils/json_record.h"

namespace orvel {

Json ExplainPassageResult::toJson() const {
    return JsonWriter()
        .set("summary", summary)
        .set("keyTermNotes", keyTermNotes)
        .set("culturalNotes", culturalNotes)
        .take();
}

// The keys repeat those in toJson; a key renamed in only one of the two would no longer find the
// stored notes.
ExplainPassageResult ExplainPassageResult::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .summary = in.get<QString>("summary"),
        .keyTermNotes = in.get<QStringList>("keyTermNotes"),
        .culturalNotes = in.get<QStringList>("culturalNotes"),
    };
}

Json CachedPassageExplanation::toJson() const {
    return JsonWriter()
        .set("result", result)
        .set("briefFingerprint", briefFingerprint)
        .set("language", language)
        .take();
}

// An entry without a language counts as English, as a newly made one does by default.
CachedPassageExplanation CachedPassageExplanation::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .result = in.get<ExplainPassageResult>("result"),
        .briefFingerprint = in.get<QString>("briefFingerprint"),
        .language = in.get<QString>("language", u"en"_s),
    };
}

} // namespace orvel
