/*
 * Turns each question for the assistant into the JSON body that is sent. Fields set with set() are
 * present even when empty, while setIfNotEmpty() and setIfPresent() leave the key out, so swapping
 * one for another changes what the backend receives.
 */
#include "models/assist/ai_requests.h"

#include "utils/json_record.h"

namespace orvel {
// A brief always goes whole, stakeholders, score and times included: only the chat reduces it.

Json AssessBackTranslationRequest::toJson() const {
    return JsonWriter()
        .set("brief", brief.toJson())
        .set("passageText", passageText)
        .set("backTranslation", backTranslation)
        .set("reference", reference)
        .setIfNotEmpty("fiaContext", fiaContext)
        .setIfNotEmpty("indexReference", indexReference)
        .setIfNotEmpty("language", language)
        .take();
}

// The language is the target of the translation, so it is set unconditionally; the other requests
// omit an empty one.
Json TranslateBriefRequest::toJson() const {
    return JsonWriter().set("brief", brief.toJson()).set("language", language).take();
}

Json BriefInterviewRequest::toJson() const {
    return JsonWriter()
        .set("history", history)
        .setIfPresent("partialBrief", partialBrief)
        .setIfNotEmpty("language", language)
        .take();
}

Json ProgressPassage::toJson() const {
    return JsonWriter().set("reference", reference).set("status", status).take();
}

Json SummarizeProgressRequest::toJson() const {
    return JsonWriter()
        .setIfPresent("brief", brief)
        .set("passages", passages)
        .setIfNotEmpty("language", language)
        .take();
}

// An empty fiaContext stays in this request as an empty list, whereas AssessBackTranslationRequest
// drops the key.
Json ExplainPassageRequest::toJson() const {
    return JsonWriter()
        .setIfPresent("brief", brief)
        .set("passageText", passageText)
        .set("fiaContext", fiaContext)
        .set("reference", reference)
        .setIfNotEmpty("indexReference", indexReference)
        .setIfNotEmpty("language", language)
        .take();
}

} // namespace orvel
