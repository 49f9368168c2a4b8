#pragma once

#include "models/key_terms/edit_count.h"
#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// A point on a take's timeline where a key term is spoken.
struct TakeTermMark {
    QString termId{};
    qint64 positionMs = 0;
    /// The term's source word when the mark was placed; captions it when the term is not at hand.
    QString sourceLabel{};

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<TakeTermMark> tryParse(const Json& json);

    bool operator==(const TakeTermMark&) const = default;
};

/// The statement that a key term was checked and does not occur in a take.
struct TakeTermDenial {
    QString termId{};
    QString sourceLabel{};

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<TakeTermDenial> tryParse(const Json& json);

    bool operator==(const TakeTermDenial&) const = default;
};

/// What a take says about the key terms.
struct TermAnnotations {
    QList<TakeTermDenial> denials{};
    QList<TakeTermMark> marks{};

    bool operator==(const TermAnnotations&) const = default;
};

/// Annotations with the record of their last change of structure.
struct StampedTermAnnotations {
    TermAnnotations annotations{};
    std::optional<Timestamp> updatedAt{};
    int editCount = 0;

    bool operator==(const StampedTermAnnotations&) const = default;
};

/// These skip what they cannot read, and do not normalise.
[[nodiscard]] QList<TakeTermMark> parseTakeTermMarks(const Json& json);
[[nodiscard]] QList<TakeTermDenial> parseTakeTermDenials(const Json& json);
[[nodiscard]] std::optional<Timestamp> parseTermMarksUpdatedAt(const Json& json);

/// One denial per term, ordered by term; no mark of a denied term and none twice in one place,
/// ordered by position and then by term.
[[nodiscard]] TermAnnotations normalizeTermAnnotations(const TermAnnotations& annotations);

/// Whether both mark the same terms in the same places and deny the same terms. Order and source
/// labels take no part.
[[nodiscard]] bool termAnnotationStructureEqual(const TermAnnotations& a, const TermAnnotations& b);

[[nodiscard]] bool incomingTermAnnotationsWin(const std::optional<Timestamp>& localStamp,
                                              Timestamp incomingStamp);

/// Merges two copies of a take's annotations. `incomingWins` is for an incoming copy whose audio
/// replaces the local audio, since its marks are positions on that audio.
[[nodiscard]] StampedTermAnnotations mergeTermAnnotations(bool incomingWins,
                                                          StampedTermAnnotations local,
                                                          StampedTermAnnotations incoming);

} // namespace orvel
