/*
 * Recomputes a term's passages from the installed content that its sources point to. Loading comes
 * first and is asynchronous: it awaits pending reloads, collects the passages of delivered sources
 * from the installed glossaries and returns a lookup. The refresh then asks that lookup for each
 * source in turn, without waiting, and merges the answers. Throughout, no value means that a
 * source cannot be read and ends the refresh, while an empty list is a valid answer.
 */
#include "services/key_terms/term_passage_refresh.h"

#include "models/content/catalog_entry.h"
#include "models/guides/fia_records.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/glossary_archive.h"
#include "services/key_terms/key_term_seeding.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/refresh/pending_content_refreshes.h"
#include "utils/async.h"

#include <QSet>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Dividing a range's start or end by this gives its book number: 40'005'003 / 1'000'000 is 40.
constexpr qint64 versesPerBookKey = 1'000'000;
constexpr qint64 maxBookSpan = 66;

using DeliveryPassages = QList<std::pair<DeliveryTermSource, QList<TermPassageRange>>>;

// The pointer leads into `passages` and holds only until that list changes. Null means not found,
// which differs from a found source with an empty list.
const QList<TermPassageRange>* deliveredRanges(const DeliveryPassages& passages,
                                               const DeliveryTermSource& source) {
    for (const auto& [delivered, ranges] : passages) {
        if (delivered == source) {
            return &ranges;
        }
    }
    return nullptr;
}

// Takes the term by value because the coroutine suspends and a caller's reference might not last.
// `bundles` must outlive it.
QCoro::Task<DeliveryPassages> deliveryPassages(ProjectKeyTerm term, ContentBundleService& bundles) {
    QList<DeliveryTermSource> wanted;
    for (const TermSourcePointer& source : term.sources) {
        if (const auto* delivery = source.as<DeliveryTermSource>()) {
            wanted.append(*delivery);
        }
    }
    DeliveryPassages collected;
    // Without delivered sources the bundles are not even listed, so a failing listing cannot
    // disturb such a term.
    if (wanted.isEmpty()) {
        co_return collected;
    }
    const QList<CatalogEntry> entries = co_await bundles.listInstalledEntries(false);
    for (const CatalogEntry& entry : entries) {
        if (entry.contentType != ContentType::glossary) {
            continue;
        }
        // Checked again before each glossary is loaded, so that reading stops once all wanted
        // sources are found.
        const bool allFound = std::ranges::all_of(wanted, [&](const DeliveryTermSource& source) {
            return deliveredRanges(collected, source) != nullptr;
        });
        if (allFound) {
            break;
        }
        const auto folder =
            bundles.getContentPath(entry.publisher, entry.languageCode, entry.bookNumber);
        if (!folder) {
            continue;
        }
        // A received glossary may be large.
        const auto glossary =
            co_await offThread([folder = *folder] { return loadInstalledGlossary(folder); });
        // An unreadable glossary is passed over. Its sources stay unfound unless another glossary
        // has them, and the lookup then reports them as unavailable.
        if (!glossary) {
            continue;
        }
        for (const DeliveryTermSource& source : wanted) {
            // The first glossary that holds the term wins. This also keeps a source that the term
            // lists twice from being collected twice.
            if (deliveredRanges(collected, source) ||
                source.deliveryCode != glossary->manifest.deliveryCode) {
                continue;
            }
            const auto exported =
                std::ranges::find(glossary->terms, source.termId, &ExportedGlossaryTerm::termId);
            if (exported != glossary->terms.end()) {
                // Ranges set by hand in the delivered glossary count as passages of the source
                // here. A term found without any range is still recorded, with an empty list.
                collected.append({source, normalizeTermPassageRanges(exported->passageRefs +
                                                                     exported->handPassageRefs)});
            }
        }
    }
    co_return collected;
}

// A blank language matches the books of every language.
QList<FiaBookContent> fiaBooksForLanguage(const FiaContentService& guides,
                                          const QString& language) {
    const QString wanted = language.trimmed().toLower();
    QList<FiaBookContent> books = guides.books();
    if (wanted.isEmpty()) {
        return books;
    }
    books.removeIf([&wanted](const FiaBookContent& book) {
        return book.language.trimmed().toLower() != wanted;
    });
    return books;
}

bool guidesCoverRange(const TermPassageRange& range, const QSet<qint64>& bookNumbers) {
    const qint64 first = range.start / versesPerBookKey;
    const qint64 last = range.end / versesPerBookKey;
    // Rejects malformed ranges before the loop, whose length this also bounds. A range from
    // 1'002'003 to 3'000'001 gives books 1 to 3, and all three must be in the set.
    if (first < 1 || last < first || last - first > maxBookSpan) {
        return false;
    }
    for (qint64 book = first; book <= last; ++book) {
        if (!bookNumbers.contains(book)) {
            return false;
        }
    }
    return true;
}

// The ranges that the installed guides cannot speak for, so that a refresh keeps them.
QList<TermPassageRange> unreadableFiaRanges(const ProjectKeyTerm& term,
                                            const FiaContentService& guides) {
    QList<QSet<qint64>> covered;
    for (const TermSourcePointer& source : term.sources) {
        if (const auto* fia = source.as<FiaTermSource>()) {
            const QList<FiaBookContent> books = fiaBooksForLanguage(guides, fia->language);
            // A source whose language has no installed books adds no set, since an empty one would
            // make every range count as uncovered.
            if (books.isEmpty()) {
                continue;
            }
            QSet<qint64> numbers;
            for (const FiaBookContent& book : books) {
                numbers.insert(book.bookNumber);
            }
            covered.append(numbers);
        }
    }
    QList<TermPassageRange> kept;
    if (covered.isEmpty()) {
        return kept;
    }
    for (const TermPassageRange& range : term.passageRefs) {
        // One source that lacks a book is enough to keep the range. With sets {1, 2} and {1}, a
        // range in book 2 is kept because the second source cannot confirm or drop it.
        const bool uncovered = std::ranges::any_of(
            covered, [&range](const QSet<qint64>& set) { return !guidesCoverRange(range, set); });
        if (uncovered) {
            kept.append(range);
        }
    }
    return kept;
}

std::optional<QList<TermPassageRange>> fiaPassages(const FiaTermSource& source,
                                                   const FiaContentService& guides,
                                                   const ProjectKeyTerm& term) {
    const QList<FiaBookContent> books = fiaBooksForLanguage(guides, source.language);
    if (books.isEmpty()) {
        // Without books in this language nothing can be recomputed, which must not be taken for a
        // source that names no passage.
        return std::nullopt;
    }
    const ProjectKeyTermSeedCandidate candidate =
        seedCandidateFromShownFiaTerm(books, source.language, source.name);
    return normalizeTermPassageRanges(unreadableFiaRanges(term, guides) + candidate.passageRefs());
}

std::optional<QList<TermPassageRange>>
articlePassages(const ArticleTermSource& source, const DictionaryContentService& dictionary,
                const DictionaryContentService& translationWords) {
    const DictionaryContentService* reader = nullptr;
    if (source.resourceCode == codeOf(ContentType::translationWords)) {
        reader = &translationWords;
    } else if (source.resourceCode == codeOf(ContentType::dictionary)) {
        reader = &dictionary;
    } else {
        // A resource code that neither reader serves makes the source unavailable.
        return std::nullopt;
    }
    // A blank language is passed on as no language at all, not as an empty code.
    const QString language = source.language.trimmed();
    const auto article = reader->lookupByContentId(
        source.contentId, language.isEmpty() ? std::nullopt : std::optional(language));
    if (!article) {
        return std::nullopt;
    }
    return passageRangesFromAssociations(article->passage);
}

// Order does not matter, but a term that holds a range twice is not yet in its refreshed form.
bool samePassageSet(const QList<TermPassageRange>& recomputed,
                    const QList<TermPassageRange>& current) {
    if (recomputed.size() != current.size()) {
        return false;
    }
    if (normalizeTermPassageRanges(current).size() != current.size()) {
        return false;
    }
    // With equal sizes and no repeated range, looking in one direction is enough.
    return std::ranges::all_of(
        recomputed, [&current](const TermPassageRange& range) { return current.contains(range); });
}

} // namespace

QString termPassageRefreshStatusText(TermPassageRefreshStatus status) {
    switch (status) {
    case TermPassageRefreshStatus::updated:
        return u"TermPassageRefreshStatus.updated"_s;
    case TermPassageRefreshStatus::unchanged:
        return u"TermPassageRefreshStatus.unchanged"_s;
    case TermPassageRefreshStatus::sourceUnavailable:
        return u"TermPassageRefreshStatus.sourceUnavailable"_s;
    }
    // Reached only by a value outside the enum. The switch has no default, so that a compiler can
    // warn when a new status lacks its text.
    return {};
}

QCoro::Task<TermPassageLookup> loadTermPassageRefreshSources(TermPassageRefreshReaders readers,
                                                             ProjectKeyTerm term) {
    // Delivered sources are read from the glossaries directly, so a term with only those needs no
    // reload of the readers.
    const bool readsContent =
        std::ranges::any_of(term.sources, [](const TermSourcePointer& source) {
            return source.as<FiaTermSource>() || source.as<ArticleTermSource>();
        });
    if (readsContent) {
        std::vector<QCoro::Task<>> reloads =
            co_await pendingContentRefreshes({.guides = readers.guides,
                                              .dictionary = &readers.dictionary,
                                              .translationWords = &readers.translationWords},
                                             readers.storage, readers.fingerprints);
        // The reloads must end before the lookup is used, because it reads the guides and articles
        // only when called. An exception from one leaves this function.
        for (auto& reload : reloads) {
            co_await std::move(reload);
        }
    }
    // Shared, so that copies of the returned function use one list instead of copying it.
    auto delivered =
        std::make_shared<const DeliveryPassages>(co_await deliveryPassages(term, readers.bundles));

    // `readers` ends with this coroutine, so the lookup captures pointers to the services
    // themselves.
    FiaContentService* guides = &readers.guides;
    DictionaryContentService* dictionary = &readers.dictionary;
    DictionaryContentService* translationWords = &readers.translationWords;
    // The lookup carries its own copy of the term, from which the ranges that the guides do not
    // cover are kept. It therefore belongs to this term as it was when loaded.
    co_return [delivered, guides, dictionary, translationWords, term = std::move(term)](
                  const TermSourcePointer& source) -> std::optional<QList<TermPassageRange>> {
        if (const auto* delivery = source.as<DeliveryTermSource>()) {
            if (const auto* ranges = deliveredRanges(*delivered, *delivery)) {
                return *ranges;
            }
            return std::nullopt;
        }
        if (const auto* fia = source.as<FiaTermSource>()) {
            return fiaPassages(*fia, *guides, term);
        }
        if (const auto* article = source.as<ArticleTermSource>()) {
            return articlePassages(*article, *dictionary, *translationWords);
        }
        return std::nullopt;
    };
}

TermPassageRefresh refreshSeededTermPassages(const TermPassageLookup& lookup,
                                             const ProjectKeyTerm& term) {
    // Without this check an empty source list would gather nothing and clear the term's passages.
    if (term.sources.isEmpty()) {
        return {term, TermPassageRefreshStatus::sourceUnavailable};
    }
    QList<TermPassageRange> gathered;
    for (const TermSourcePointer& source : term.sources) {
        // One source that cannot be read returns the term as it was, because a partial result
        // would drop that source's passages.
        if (source.as<OpaqueTermSource>()) {
            return {term, TermPassageRefreshStatus::sourceUnavailable};
        }
        const auto ranges = lookup(source);
        if (!ranges) {
            return {term, TermPassageRefreshStatus::sourceUnavailable};
        }
        gathered += *ranges;
    }
    // Sources may name the same range, and the comparison below counts entries, so the joined list
    // is normalized first.
    gathered = normalizeTermPassageRanges(std::move(gathered));
    if (samePassageSet(gathered, term.passageRefs)) {
        return {term, TermPassageRefreshStatus::unchanged};
    }
    ProjectKeyTerm updated = term;
    // If every source answers with an empty list, this clears the seeded passages.
    updated.passageRefs = std::move(gathered);
    return {std::move(updated), TermPassageRefreshStatus::updated};
}

} // namespace orvel
