#pragma once

#include "models/takes/translation_recording.h"
#include "scripture/verse_set.h"

#include <QHash>
#include <QStringList>

#include <concepts>
#include <functional>

namespace orvel {

enum class LocalReferenceKind { none, ownRecording, referenceEdition };

/// Where the verses of a reference can be heard or read on this install.
struct LocalReferenceHit {
    QString indexReference;
    LocalReferenceKind kind = LocalReferenceKind::none;
    /// Set for `ownRecording`.
    std::optional<TranslationRecording> recording;
};

/// Finds the team's own take of a reference, or else asks whether an installed Bible holds it.
class LocalReferenceResolver {
public:
    using EditionTest = std::function<bool(const QString& indexReference)>;

    /// Without a test, no reference counts as held by a Bible.
    LocalReferenceResolver(EditionTest hasEdition, QList<TranslationRecording> takes);

    /// Among the takes that overlap the reference, prefers one that contains it, then the one with
    /// the fewest verses, then one of exactly that reference.
    [[nodiscard]] LocalReferenceHit resolve(const QString& indexReference) const;

private:
    /// The takes that may share verses with `indexReference`, in the order given.
    [[nodiscard]] QList<qsizetype> takesNear(const QString& indexReference) const;

    EditionTest _hasEdition;
    QList<TranslationRecording> _takes;
    /// The verses of each take, read once: a key term may have thousands of occurrences.
    QList<VerseSet> _verses;
    /// The takes of each chapter, so that a reference is compared only with those that may share
    /// its verses: a whole Bible has thousands of takes.
    QHash<int, QList<qsizetype>> _takesByChapter;
};

/// The range from `startRef` to `endRef`, both trimmed integers, padded to 8 digits; none when
/// either is not an integer, names no verse of a book, or the end lies before the start or in
/// another book.
[[nodiscard]] std::optional<QString> indexRefFromBounds(const QString& startRef,
                                                        const QString& endRef);

template <typename Association>
concept PassageAssociation = requires(const Association& association) {
    { association.startRef } -> std::convertible_to<QString>;
    { association.endRef } -> std::convertible_to<QString>;
};

/// The readable ranges of an article's passage associations, each once, sorted.
template <PassageAssociation Association>
[[nodiscard]] QStringList indexRefsFromAssociations(const QList<Association>& associations) {
    QStringList references;
    for (const Association& association : associations) {
        if (auto reference = indexRefFromBounds(association.startRef, association.endRef)) {
            references.append(std::move(*reference));
        }
    }
    references.sort();
    references.removeDuplicates();
    return references;
}

} // namespace orvel
