#pragma once

#include "models/key_terms/project_key_term.h"

namespace orvel {

/// A key term as it is offered for a passage: on a chip, a flag or a row of the catalog.
struct PassageTermOption {
    QString termId{};
    QString sourceLabel{};
    /// The rendering, or the source label while there is none.
    QString chipText{};
    /// The chip shows the source label for want of a rendering.
    bool showsSourceWord = false;
    TermCatalogSubtitle subtitle = TermCatalogSubtitle::none;
    /// The path or address of the audio to play for the term; empty when there is none.
    QString playbackSource{};
    QString remarkText{};

    bool operator==(const PassageTermOption&) const = default;
};

/// The live terms that are tied to the passage, in list order.
[[nodiscard]] QList<ProjectKeyTerm> projectKeyTermsForPassage(const QList<ProjectKeyTerm>& terms,
                                                              const QString& indexReference);

/// The recording of the term's rendering, or else the audio of its source word.
[[nodiscard]] QString termPlaybackHint(const ProjectKeyTerm& term);

[[nodiscard]] PassageTermOption passageTermOptionFor(const ProjectKeyTerm& term,
                                                     const QString& playbackSource);
/// Unless `renderingAsChipText`, the chip shows the source label whatever the rendering.
[[nodiscard]] PassageTermOption passageTermOptionForVerseTextSheet(const ProjectKeyTerm& term,
                                                                   const QString& playbackSource,
                                                                   bool renderingAsChipText);

/// The passage whose key terms are offered; none in a collection, or without a readable range.
[[nodiscard]] std::optional<QString>
passageInViewForTerms(const std::optional<QString>& indexReference, bool isViewingCollection);

[[nodiscard]] QList<TermPassageRange>
passageRangesFromIndexReference(const QString& indexReference);

[[nodiscard]] QList<TermPassageRange> handPassagesAttaching(const QList<TermPassageRange>& hand,
                                                            const QString& indexReference);
/// A range that only partly overlaps the passage goes as a whole.
[[nodiscard]] QList<TermPassageRange> handPassagesDetaching(QList<TermPassageRange> hand,
                                                            const QString& indexReference);

[[nodiscard]] bool handPassagesOverlapPassage(const ProjectKeyTerm& term,
                                              const QString& indexReference);
[[nodiscard]] bool seededPassagesOverlapPassage(const ProjectKeyTerm& term,
                                                const QString& indexReference);

} // namespace orvel
