#pragma once

#include "models/content/content_type.h"
#include "models/guides/fia_records.h"
#include "models/key_terms/key_term_query.h"
#include "models/key_terms/project_key_term.h"
#include "services/key_terms/terms_by_word.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

struct DictionaryEntry;
struct DictionaryPassageAssociation;

/// The content type whose resource code and name a feed's candidates carry.
[[nodiscard]] ContentType contentTypeOf(ProjectKeyTermFeed feed);

struct SeedCandidateExtras {
    QList<TermPassageRange> passageRefs{};
    QString audioRef{};
};

/// A word of installed content offered to the glossary: where it came from, the passages the
/// content ties it to, and the recording of the word when the content has one.
class ProjectKeyTermSeedCandidate {
public:
    ProjectKeyTermSeedCandidate(ProjectKeyTermFeed feed, QString label, TermSourcePointer source,
                                SeedCandidateExtras extras = {});

    [[nodiscard]] const QString& label() const { return _label; }
    [[nodiscard]] const TermSourcePointer& source() const { return _source; }
    /// Each range once, by start and then by end.
    [[nodiscard]] const QList<TermPassageRange>& passageRefs() const { return _passageRefs; }
    [[nodiscard]] const QString& audioRef() const { return _audioRef; }
    [[nodiscard]] ProjectKeyTermFeed feed() const { return _feed; }
    /// The label trimmed and lower-cased.
    [[nodiscard]] const QString& sortKey() const { return _sortKey; }

    bool operator==(const ProjectKeyTermSeedCandidate&) const = default;

private:
    QString _label;
    TermSourcePointer _source;
    QList<TermPassageRange> _passageRefs;
    QString _audioRef;
    ProjectKeyTermFeed _feed;
    QString _sortKey;
};

struct ProjectKeyTermSeedOutcome {
    ProjectKeyTerm term;
    ProjectKeyTermSeedAction action = ProjectKeyTermSeedAction::unchanged;
};

/// Applies the candidate to the live terms: a new term with `id` and `now`, or the term with the
/// same word gaining the candidate's source, passages and audio. Saves nothing.
[[nodiscard]] ProjectKeyTermSeedOutcome
seedProjectKeyTerm(const ProjectKeyTermSeedCandidate& candidate,
                   const QList<ProjectKeyTerm>& liveTerms, const QString& id, Timestamp now);
/// The same, for a caller that applies many candidates to one glossary.
[[nodiscard]] ProjectKeyTermSeedOutcome
seedProjectKeyTerm(const ProjectKeyTermSeedCandidate& candidate, const TermsByWord& liveTerms,
                   const QString& id, Timestamp now);

/// Finds the key term whose recording a candidate takes, by name and language.
using FiaKeyTermAudioLookup =
    std::function<std::optional<FiaKeyTerm>(const QString& name, const QString& language)>;
using FiaKeyTermFilter = std::function<bool(const QString& name, const QString& language)>;

/// One candidate per word and language of the guides' passages, ordered by label.
[[nodiscard]] QList<ProjectKeyTermSeedCandidate>
seedCandidatesFromFiaBooks(const QList<FiaBookContent>& books, const FiaKeyTermAudioLookup& audio,
                           const FiaKeyTermFilter& includeTerm = {});

/// The candidate for the guide key term on screen; `enriched` is the record shown, whose
/// recording the candidate takes. A blank language matches every language.
[[nodiscard]] ProjectKeyTermSeedCandidate
seedCandidateFromShownFiaTerm(const QList<FiaBookContent>& books, const QString& language,
                              const QString& name,
                              const std::optional<FiaKeyTerm>& enriched = std::nullopt);

/// One candidate per article with a title, ordered by label. `feed` is the dictionary or the
/// translation words.
[[nodiscard]] QList<ProjectKeyTermSeedCandidate>
seedCandidatesFromArticles(const QList<DictionaryEntry>& articles, ProjectKeyTermFeed feed);

/// The ranges of the associations whose bounds are verse keys in order.
[[nodiscard]] QList<TermPassageRange>
passageRangesFromAssociations(const QList<DictionaryPassageAssociation>& associations);

} // namespace orvel
