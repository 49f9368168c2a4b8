#pragma once

#include "utils/clock.h"
#include "utils/json_fwd.h"

#include <QStringList>

namespace orvel {

/// Whom a translation is for and how its team means to translate. Texts are trimmed and blank list
/// items dropped whenever the brief is written, read or fingerprinted.
struct TranslationBrief {
    QStringList stakeholders;
    QString targetAudience;
    QString translationPhilosophy;
    QStringList keyTerms;
    QString styleRegister;
    QStringList culturalAdaptations;
    /// In percent, as stored with the brief.
    int completenessScore = 0;
    Timestamp createdAt = SystemClock().now();
    Timestamp updatedAt = createdAt;

    [[nodiscard]] TranslationBrief copyWith(int score) const;

    /// It names an audience and an approach, without which it is of no use to the assistant.
    [[nodiscard]] bool hasMinimalContent() const;
    /// Any of the six content fields holds something once trimmed.
    [[nodiscard]] bool hasAnyContent() const;
    /// The percentage of the six content fields that are filled.
    [[nodiscard]] int estimateCompleteness() const;
    /// Identifies the content and score; cached answers are valid as long as it stays the same.
    [[nodiscard]] QString contentFingerprint() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static TranslationBrief fromJson(const Json& json);

    bool operator==(const TranslationBrief&) const = default;
};

} // namespace orvel
