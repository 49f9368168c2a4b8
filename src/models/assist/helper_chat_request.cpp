/*
 * Builds the JSON of a message to the helper and reads the helper's answer. A brief enters a
 * message only through the function that picks its shareable fields, and only when the request
 * asks for it.
 */
#include "models/assist/helper_chat_request.h"

#include "utils/json_record.h"
#include "utils/text.h"

namespace orvel {

// The fields are named one by one, so one that is added to the brief stays out of the chat until
// it is listed here.
Json redactBriefForExternal(const TranslationBrief& brief) {
    return JsonWriter()
        .setIfNotEmpty("targetAudience", trim(brief.targetAudience))
        .setIfNotEmpty("translationPhilosophy", brief.translationPhilosophy)
        .setIfNotEmpty("styleRegister", brief.styleRegister)
        .setIfNotEmpty("keyTerms", brief.keyTerms)
        .setIfNotEmpty("culturalAdaptations", brief.culturalAdaptations)
        .take();
}

Json HelperChatRequest::toJson() const {
    JsonWriter out;
    // A missing passage reference becomes an empty text and a blank one is trimmed to it, so both
    // leave the key out.
    out.set("conversationId", conversationId)
        .set("message", message)
        .set("messageType", QStringView(u"text"))
        .set("includeBriefContext", includeBriefContext)
        .setUnless("opening", opening, false)
        .setIfNotEmpty("language", language)
        .setIfNotEmpty("passageReference", trim(passageReference.value_or(QString())));
    // The flag alone sends no "brief", and a brief without the flag is held back.
    if (includeBriefContext && brief) {
        out.set("brief", redactBriefForExternal(*brief));
    }
    return out.take();
}

QString HelperChatResult::text() const {
    return responses.join(u"\n\n");
}

HelperChatResult HelperChatResult::fromJson(const Json& json) {
    const JsonReader in(json);
    // Unused, but an answer that gets their types wrong is not one that we understand.
    std::ignore = in.get<QString>("responseLanguage");
    std::ignore = in.get<bool>("hasQueuedIntents");
    return {
        .responses = in.get<QStringList>("responses"),
        .voiceAudioBase64 = in.optional<QString>("voiceAudioBase64"),
    };
}

} // namespace orvel
