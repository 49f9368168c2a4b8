#pragma once

#include "utils/json_fwd.h"
#include "utils/literals.h"

#include <QStringList>

namespace orvel {

/// The assistant's explanation of a passage.
struct ExplainPassageResult {
    QString summary;
    QStringList keyTermNotes;
    QStringList culturalNotes;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static ExplainPassageResult fromJson(const Json& json);

    bool operator==(const ExplainPassageResult&) const = default;
};

/// An explanation with the brief it was made for; it is current while that is unchanged.
struct CachedPassageExplanation {
    ExplainPassageResult result;
    QString briefFingerprint;
    QString language = u"en"_s;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static CachedPassageExplanation fromJson(const Json& json);

    bool operator==(const CachedPassageExplanation&) const = default;
};

} // namespace orvel
