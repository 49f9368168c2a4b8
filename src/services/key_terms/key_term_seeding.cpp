/*
 * Turns installed content into seed candidates and works out what each one does to a glossary. FIA
 * books give one candidate per language and word, articles give one per titled article, and both
 * lists come out sorted by label. seedProjectKeyTerm() then looks for a live term with the
 * candidate's label, and seedInto() either builds a new term or adds what the existing one lacks.
 * Nothing is stored here: the caller supplies the id and the time and receives the resulting term
 * with the action that describes it.
 */
#include "services/key_terms/key_term_seeding.h"

#include "models/articles/dictionary_entry.h"
#include "models/guides/fia_records.h"

#include <QHash>

#include <algorithm>

namespace orvel {

namespace {

QString wordKey(const QString& word) {
    return word.trimmed().toLower();
}

// The key ignores case, and the label as written breaks ties: "Apple" and "apple" share the key
// "apple", and "Apple" comes first. The order therefore does not depend on which was read first.
bool byLabel(const ProjectKeyTermSeedCandidate& a, const ProjectKeyTermSeedCandidate& b) {
    if (a.sortKey() != b.sortKey()) {
        return a.sortKey() < b.sortKey();
    }
    return a.label() < b.label();
}

// Stable, so candidates with the same label, such as one word in two languages, stay in the order
// in which they were read.
void sortByLabel(QList<ProjectKeyTermSeedCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), byLabel);
}

} // namespace

ContentType contentTypeOf(ProjectKeyTermFeed feed) {
    switch (feed) {
    case ProjectKeyTermFeed::fiaKeyTerms:
        return ContentType::keyTerms;
    case ProjectKeyTermFeed::dictionary:
        return ContentType::dictionary;
    case ProjectKeyTermFeed::translationWords:
        return ContentType::translationWords;
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new feed is not handled above.
    return ContentType::unknown;
}

// The sort key is made from the member _label, because the parameter has been moved from by then;
// _label must stay declared before _sortKey.
ProjectKeyTermSeedCandidate::ProjectKeyTermSeedCandidate(ProjectKeyTermFeed feed, QString label,
                                                         TermSourcePointer source,
                                                         SeedCandidateExtras extras)
    : _label(std::move(label)),
      _source(std::move(source)),
      _passageRefs(std::move(extras.passageRefs)),
      _audioRef(std::move(extras.audioRef)),
      _feed(feed),
      _sortKey(wordKey(_label)) {}

namespace {

// The id and the time serve only a new term. An existing one keeps its own label and everything
// else that is not named below, so seeding can add to the user's work but not overwrite it.
ProjectKeyTermSeedOutcome seedInto(const ProjectKeyTermSeedCandidate& candidate,
                                   const ProjectKeyTerm* existing, const QString& id,
                                   Timestamp now) {
    if (!existing) {
        ProjectKeyTerm term;
        term.id = id;
        term.term = {.label = candidate.label().trimmed(), .audioRef = candidate.audioRef()};
        term.sources = {candidate.source()};
        term.passageRefs = candidate.passageRefs();
        term.createdAt = now;
        term.updatedAt = now;
        return {std::move(term), ProjectKeyTermSeedAction::created};
    }

    const bool sourcePresent = existing->sources.contains(candidate.source());
    // Audio only fills a gap: a term that already has an audio reference keeps it, whatever the
    // candidate brings.
    const bool audioGain =
        existing->term.audioRef.trimmed().isEmpty() && !candidate.audioRef().trimmed().isEmpty();
    const bool rangeGain =
        std::ranges::any_of(candidate.passageRefs(), [existing](const TermPassageRange& range) {
            return !existing->passageRefs.contains(range);
        });
    if (sourcePresent && !audioGain && !rangeGain) {
        // Hands back the term as it was, so a caller can skip the write on unchanged.
        return {*existing, ProjectKeyTermSeedAction::unchanged};
    }

    ProjectKeyTerm term = *existing;
    if (audioGain) {
        term.term.audioRef = candidate.audioRef();
    }
    if (!sourcePresent) {
        term.sources.append(candidate.source());
    }
    term.passageRefs = normalizeTermPassageRanges(existing->passageRefs + candidate.passageRefs());
    // A new source outranks the other gains: a candidate that brings a source and audio reports
    // sourceAttached, while enriched means that a source already known had more to give.
    return {std::move(term), sourcePresent ? ProjectKeyTermSeedAction::enriched
                                           : ProjectKeyTermSeedAction::sourceAttached};
}

} // namespace

// The result is not added to liveTerms. A caller that seeds several candidates has to do that
// between calls, or two candidates for "Grace" would both report created.
ProjectKeyTermSeedOutcome seedProjectKeyTerm(const ProjectKeyTermSeedCandidate& candidate,
                                             const QList<ProjectKeyTerm>& liveTerms,
                                             const QString& id, Timestamp now) {
    // Holds the found copy for the length of the call, since seedInto() only gets a pointer to it.
    const std::optional<ProjectKeyTerm> existing =
        findProjectKeyTermByLabel(liveTerms, candidate.label());
    return seedInto(candidate, existing ? &*existing : nullptr, id, now);
}

// Does the same with an index by word, which spares a search through the list for each candidate.
ProjectKeyTermSeedOutcome seedProjectKeyTerm(const ProjectKeyTermSeedCandidate& candidate,
                                             const TermsByWord& liveTerms, const QString& id,
                                             Timestamp now) {
    return seedInto(candidate, liveTerms.find(candidate.label()), id, now);
}

QList<ProjectKeyTermSeedCandidate> seedCandidatesFromFiaBooks(const QList<FiaBookContent>& books,
                                                              const FiaKeyTermAudioLookup& audio,
                                                              const FiaKeyTermFilter& includeTerm) {
    struct Word {
        QString name;
        QString language;
        QList<TermPassageRange> ranges;
    };
    // The words stay in reading order, and the hash holds positions in this list. Pointers would
    // not do, as appending can move the elements.
    QList<Word> words;
    QHash<QString, qsizetype> wordIndex;
    for (const FiaBookContent& book : books) {
        for (const FiaPericope& passage : book.pericopes) {
            const QString language = passage.language.trimmed();
            const auto range = TermPassageRange::parse(passage.indexReference.trimmed());
            for (const QString& keyTerm : passage.keyTerms) {
                const QString name = keyTerm.trimmed();
                // An absent filter lets every named term through.
                if (name.isEmpty() || (includeTerm && !includeTerm(name, language))) {
                    continue;
                }
                // One word is gathered across all books by language and name without regard to
                // case: "Grace" and "grace" in "en" both give "en:grace". The spelling met first
                // becomes the label.
                const QString key = language.toLower() + u':' + name.toLower();
                auto found = wordIndex.constFind(key);
                if (found == wordIndex.constEnd()) {
                    // The size is taken before the append, so it is the position that the new word
                    // is about to get.
                    found = wordIndex.insert(key, words.size());
                    words.append({.name = name, .language = language});
                }
                // A passage whose reference cannot be read still contributes its words, only
                // without a range.
                if (range) {
                    words[*found].ranges.append(*range);
                }
            }
        }
    }

    QList<ProjectKeyTermSeedCandidate> candidates;
    candidates.reserve(words.size());
    for (Word& word : words) {
        QString audioRef;
        if (audio) {
            // Asked once per gathered word, not once per passage. A word that the lookup does not
            // know keeps an empty audio reference.
            if (const auto keyTerm = audio(word.name, word.language)) {
                audioRef = keyTerm->audioMp3;
            }
        }
        candidates.append({ProjectKeyTermFeed::fiaKeyTerms,
                           word.name,
                           FiaTermSource{.language = word.language, .name = word.name},
                           {.passageRefs = normalizeTermPassageRanges(std::move(word.ranges)),
                            .audioRef = audioRef}});
    }
    sortByLabel(candidates);
    return candidates;
}

ProjectKeyTermSeedCandidate
seedCandidateFromShownFiaTerm(const QList<FiaBookContent>& books, const QString& language,
                              const QString& name, const std::optional<FiaKeyTerm>& enriched) {
    const QString wantedName = name.trimmed();
    const QString wantedLanguage = language.trimmed();
    const auto nameMatches = [&wantedName](const QString& other) {
        return isSameTermLabel(other, wantedName);
    };
    // An empty language matches every language, which is why more than one candidate can remain
    // below.
    const auto languageMatches = [&wantedLanguage](const QString& other) {
        return wantedLanguage.isEmpty() || isSameTermLabel(other, wantedLanguage);
    };

    const QList<ProjectKeyTermSeedCandidate> candidates = seedCandidatesFromFiaBooks(
        books,
        [&](const QString& termName, const QString& termLanguage) -> std::optional<FiaKeyTerm> {
            if (nameMatches(termName) && languageMatches(termLanguage)) {
                return enriched;
            }
            return std::nullopt;
        },
        [&](const QString& termName, const QString& termLanguage) {
            return nameMatches(termName) && languageMatches(termLanguage);
        });

    QList<ProjectKeyTermSeedCandidate> kept;
    for (const ProjectKeyTermSeedCandidate& candidate : candidates) {
        const auto* source = candidate.source().as<FiaTermSource>();
        if (source && nameMatches(source->name) && languageMatches(source->language)) {
            kept.append(candidate);
        }
    }
    // Without a language, several matches are ambiguous and none is picked: "grace" found in "en"
    // and in "fr" goes to the fallback below. With a language given, the first match is taken.
    if (kept.size() == 1 || (kept.size() > 1 && !wantedLanguage.isEmpty())) {
        return kept.first();
    }
    // Built from the wanted name and language alone, so it carries no passages, and audio only if
    // the shown term was enriched.
    return {ProjectKeyTermFeed::fiaKeyTerms,
            wantedName,
            FiaTermSource{.language = wantedLanguage, .name = wantedName},
            {.audioRef = enriched ? enriched->audioMp3 : QString()}};
}

QList<ProjectKeyTermSeedCandidate>
seedCandidatesFromArticles(const QList<DictionaryEntry>& articles, ProjectKeyTermFeed feed) {
    const QString resourceCode = codeOf(contentTypeOf(feed));
    QList<ProjectKeyTermSeedCandidate> candidates;
    for (const DictionaryEntry& article : articles) {
        // Articles with the same title are not merged here; each stays a candidate with its own
        // source, and they meet only when they are seeded.
        const QString title = article.title.trimmed();
        if (title.isEmpty()) {
            continue;
        }
        candidates.append({feed,
                           title,
                           ArticleTermSource{.resourceCode = resourceCode,
                                             .contentId = article.contentId,
                                             .language = article.language},
                           {.passageRefs = passageRangesFromAssociations(article.passage)}});
    }
    sortByLabel(candidates);
    return candidates;
}

QList<TermPassageRange>
passageRangesFromAssociations(const QList<DictionaryPassageAssociation>& associations) {
    QList<TermPassageRange> ranges;
    for (const DictionaryPassageAssociation& association : associations) {
        bool startRead = false;
        bool endRead = false;
        const qint64 start = association.startRef.trimmed().toLongLong(&startRead);
        const qint64 end = association.endRef.trimmed().toLongLong(&endRead);
        // Both ends must be whole numbers in order. "5" to "5" is kept as a single place, while
        // "7" to "3" or an empty end drops this association and leaves the others.
        if (startRead && endRead && end >= start) {
            ranges.append({start, end});
        }
    }
    return normalizeTermPassageRanges(std::move(ranges));
}

} // namespace orvel
