#pragma once

#include "models/assist/translation_brief.h"

namespace orvel {

/// All that the chat ever sends of a brief: never its stakeholders, score or times.
[[nodiscard]] Json redactBriefForExternal(const TranslationBrief& brief);

/// One text message to the helper.
struct HelperChatRequest {
    QString conversationId;
    QString message;
    bool includeBriefContext = false;
    std::optional<TranslationBrief> brief;
    std::optional<QString> passageReference;
    /// The helper is asked to begin the conversation; the message is then empty.
    bool opening = false;
    QString language;

    [[nodiscard]] Json toJson() const;

    bool operator==(const HelperChatRequest&) const = default;
};

/// The helper's answer.
struct HelperChatResult {
    QStringList responses;
    std::optional<QString> voiceAudioBase64;

    /// The responses, with an empty line between them.
    [[nodiscard]] QString text() const;

    [[nodiscard]] static HelperChatResult fromJson(const Json& json);

    bool operator==(const HelperChatResult&) const = default;
};

} // namespace orvel
