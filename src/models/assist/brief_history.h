#pragma once

#include "models/assist/translation_brief.h"

// What a project keeps around its brief: how it came about, and its translations.

namespace orvel {

enum class BriefTurnRole { user, assistant };

[[nodiscard]] QString codeOf(BriefTurnRole role);
/// User for an unknown name.
[[nodiscard]] BriefTurnRole briefTurnRoleFromName(QStringView name);

/// One message of the interview that builds a brief.
struct BriefTurn {
    BriefTurnRole role = BriefTurnRole::user;
    QString text;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BriefTurn fromJson(const Json& json);

    bool operator==(const BriefTurn&) const = default;
};

/// One saved version of the brief, with the interview that produced it, if one did.
struct BriefVersion {
    int versionNumber = 1;
    Timestamp createdAt = SystemClock().now();
    QString reason;
    TranslationBrief brief;
    QList<BriefTurn> history;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BriefVersion fromJson(const Json& json);

    bool operator==(const BriefVersion&) const = default;
};

/// An unfinished interview, kept so that it can be continued.
struct BriefDraftSession {
    QList<BriefTurn> history;
    /// The brief that is being amended.
    std::optional<TranslationBrief> partialBrief;
    /// The proposal that awaits review.
    std::optional<TranslationBrief> draft;
    Timestamp updatedAt = SystemClock().now();

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static BriefDraftSession fromJson(const Json& json);

    bool operator==(const BriefDraftSession&) const = default;
};

/// The interviewer's next step.
struct BriefInterviewResult {
    QString assistantMessage;
    /// The interview has what it needs.
    bool isComplete = false;
    std::optional<TranslationBrief> draft;

    [[nodiscard]] static BriefInterviewResult fromJson(const Json& json);

    bool operator==(const BriefInterviewResult&) const = default;
};

/// The brief in another language.
struct CachedBriefTranslation {
    TranslationBrief brief;
    /// The content fingerprint of the brief that was translated.
    QString sourceFingerprint;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static CachedBriefTranslation fromJson(const Json& json);

    bool operator==(const CachedBriefTranslation&) const = default;
};

} // namespace orvel
