#pragma once

#include "models/assist/brief_history.h"
#include "models/assist/translation_brief.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The questions that the assistant's backend answers, each in the form that it is sent in.

namespace orvel {

/// How well a take's back translation keeps to the brief.
struct AssessBackTranslationRequest {
    TranslationBrief brief;
    QString passageText;
    QString backTranslation;
    QString reference;
    /// Study-guide context of the passage.
    QStringList fiaContext{};
    QString indexReference{};
    /// The language that the answer is wanted in.
    QString language{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const AssessBackTranslationRequest&) const = default;
};

/// The brief in another language.
struct TranslateBriefRequest {
    TranslationBrief brief;
    QString language;

    [[nodiscard]] Json toJson() const;
    bool operator==(const TranslateBriefRequest&) const = default;
};

/// The next step of the interview that builds a brief.
struct BriefInterviewRequest {
    QList<BriefTurn> history;
    std::optional<TranslationBrief> partialBrief{};
    QString language{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const BriefInterviewRequest&) const = default;
};

/// One passage of a progress summary, and the furthest stage that its takes reached.
struct ProgressPassage {
    QString reference;
    QString status;

    [[nodiscard]] Json toJson() const;
    bool operator==(const ProgressPassage&) const = default;
};

struct SummarizeProgressRequest {
    std::optional<TranslationBrief> brief;
    QList<ProgressPassage> passages;
    QString language{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const SummarizeProgressRequest&) const = default;
};

struct ExplainPassageRequest {
    std::optional<TranslationBrief> brief;
    QString passageText;
    /// Sent also when empty.
    QStringList fiaContext;
    /// The book reference in the interface language.
    QString reference;
    QString indexReference{};
    QString language{};

    [[nodiscard]] Json toJson() const;
    bool operator==(const ExplainPassageRequest&) const = default;
};

} // namespace orvel
