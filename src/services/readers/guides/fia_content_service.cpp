/*
 * Serves translation guides, key terms and their media from one published FiaScan, which the
 * ContentBundleReader base loads and this class swaps in through publish. Lookups go from the most
 * exact index to looser ones, and where several languages offer the same item, preferredItem picks
 * one. The language of a load is settled by initialize or by the first suggestion that refresh or
 * reload receives, and later suggestions do not change it. Results are returned as copies, so they
 * outlive the next publish.
 */
#include "services/readers/guides/fia_content_service.h"

#include "models/references/reference_audio.h"
#include "services/readers/loading/passage_bounds.h"
#include "utils/pattern.h"
#include "utils/remote_url.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace orvel {
namespace {

// En and em dashes become hyphens, so that "1:1–8" and "1:1-8" compare as the same text.
QString replaceDashes(QString text) {
    return text.replace(u'\u2013', u'-').replace(u'\u2014', u'-');
}

bool referencesOverlap(const Pericope& passage, const FiaPericope& guide) {
    const QString reference = replaceDashes(passage.reference);
    return replaceDashes(guide.title).contains(reference) || reference.contains(guide.title);
}

/// A guide's own text is handed on only as a web address: a path there could name any file.
QString indexedOrRemote(const OrderedMap<QString, QString>& index, const QString& url) {
    // The index goes first, so a local copy wins over the web address. An address that is neither
    // indexed nor remote gives an empty string.
    if (const auto local = index.get(url)) {
        return *local;
    }
    return isRemoteHttpUrl(url) ? url : QString();
}

} // namespace

FiaContentService::FiaContentService(ContentBundleReaderDependencies dependencies)
    : ContentBundleReader(
          dependencies, fiaContentBundleScan,
          [](std::optional<Json> sendable, const QString& language) {
              // The std::any must hold a FiaScan, as publish takes it out as that type. A load
              // without data gives an empty scan.
              return std::any(sendable ? FiaScan::fromSendable(*sendable, language) : FiaScan());
          },
          OnFailure::keepContent) {}

QString FiaContentService::fiaLanguageFor(const QString& interfaceLanguage) {
    // The codes are matched exactly. Both Chinese entries lead to zhs, and an interface language
    // not listed here, such as "de", falls back to eng.
    static const QHash<QString, QString> languages{
        {u"en"_s, u"eng"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s}, {u"hi"_s, u"hin"_s},
        {u"id"_s, u"ind"_s}, {u"pt"_s, u"por"_s}, {u"zh"_s, u"zhs"_s}, {u"zh_Hant"_s, u"zhs"_s}};
    return languages.value(interfaceLanguage, u"eng"_s);
}

QCoro::Task<> FiaContentService::initialize(QString language) {
    // Set even when the content is already loaded in this language, so that a later refresh or
    // reload cannot replace the choice with its own suggestion.
    _languageChosen = true;
    if (isLoaded() && this->language() == language) {
        co_return;
    }
    co_await startLoad(std::move(language));
}

QCoro::Task<> FiaContentService::refresh(std::optional<QString> language) {
    // A load under way keeps its language, so the call can join it. In that case the suggestion is
    // not looked at and does not count as a choice.
    const QString chosen = languageInFlight() ? *languageInFlight() : chooseLanguage(language);
    return startLoad(chosen);
}

QCoro::Task<> FiaContentService::reload(std::optional<QString> language) {
    forgetLoadInFlight();
    return startLoad(chooseLanguage(language));
}

QString FiaContentService::chooseLanguage(const std::optional<QString>& language) {
    // Only the first suggestion is taken: once "spa" has been chosen, a later call with "fra" gets
    // the current language. A call without a suggestion leaves the choice open.
    if (_languageChosen || !language) {
        return this->language();
    }
    _languageChosen = true;
    return *language;
}

std::any FiaContentService::publish(std::any built) {
    // The replaced scan goes back to the caller rather than being destroyed here, which leaves it
    // to the caller when that memory is freed.
    return std::exchange(_published, taken<FiaScan>(built));
}

int FiaContentService::languagePriority(const QString& language) const {
    return fiaLanguagePriority(language, _published.loadedLanguages, this->language());
}

template <typename T>
std::optional<T> FiaContentService::preferredItem(const QList<T>& candidates,
                                                  const std::optional<QString>& preferred) const {
    if (candidates.isEmpty()) {
        return std::nullopt;
    }
    const auto firstOf = [&](const QString& language) -> const T* {
        const auto found = std::ranges::find(candidates, language, &T::language);
        return found == candidates.cend() ? nullptr : &*found;
    };
    // Tried in turn are the caller's language, the current one and English; an empty code is
    // skipped. For candidates in hin and fra, with spa preferred and ind current, none of the
    // three matches, and the lowest languagePriority decides. Among candidates of one language the
    // first wins, so the order of the list matters.
    for (const QString& language : {preferred.value_or(QString()), this->language(), u"eng"_s}) {
        if (!language.isEmpty()) {
            if (const T* found = firstOf(language)) {
                return *found;
            }
        }
    }
    return *std::ranges::min_element(candidates, {}, [this](const T& candidate) {
        return languagePriority(candidate.language);
    });
}

QList<FiaBookContent> FiaContentService::books() const {
    QList<FiaBookContent> books;
    books.reserve(_published.booksByKey.size());
    for (const auto& [key, book] : _published.booksByKey) {
        books.append(book);
    }
    // Books with the same number stand together, the best language first; full ties stay in the
    // order of booksByKey.
    std::ranges::stable_sort(books, [this](const FiaBookContent& a, const FiaBookContent& b) {
        return std::pair(a.bookNumber, languagePriority(a.language)) <
               std::pair(b.bookNumber, languagePriority(b.language));
    });
    return books;
}

std::optional<FiaBookContent>
FiaContentService::getBook(qint64 bookNumber, const std::optional<QString>& language) const {
    return preferredItem(_published.booksByNumber.value(bookNumber), language);
}

QList<FiaPericope>
FiaContentService::getPericopesForBook(qint64 bookNumber,
                                       const std::optional<QString>& language) const {
    const auto book = getBook(bookNumber, language);
    return book ? book->pericopes : QList<FiaPericope>();
}

bool FiaContentService::hasKeyTermsBundle(const QString& language) const {
    return _published.keyTermsBundleLanguages.contains(language);
}

std::optional<FiaPericope> FiaContentService::findFiaPericope(const QString& id) const {
    // The argument may be a full key, which names one guide, or a plain id that guides in several
    // languages share; only the latter needs a choice of language.
    if (const FiaPericope* found = _published.pericopesByKey.find(id)) {
        return *found;
    }
    return preferredItem(_published.pericopesById.value(id), std::nullopt);
}

// Goes from strict to loose: the id, the same reference, an overlapping range, and last the book
// name with the reference as text. Each step runs only when the one before found nothing, so an
// overlap never displaces an exact match.
std::optional<FiaPericope> FiaContentService::findForPericope(const Pericope& passage) const {
    if (auto found = findFiaPericope(passage.id)) {
        return found;
    }
    if (!passage.indexReference.isEmpty()) {
        QList<FiaPericope> exact;
        for (const QString& key :
             _published.pericopeKeysByReference.value(passage.indexReference)) {
            // Dereferenced without a check: each key listed by reference must also be in
            // pericopesByKey.
            exact.append(*_published.pericopesByKey.find(key));
        }
        if (!exact.isEmpty()) {
            return preferredItem(exact, std::nullopt);
        }
        if (const auto overlapping = findOverlappingPericopes(passage.indexReference);
            !overlapping.isEmpty()) {
            // The list comes sorted by reference, so among guides in the same language the one
            // with the lowest reference is chosen.
            return preferredItem(overlapping, std::nullopt);
        }
    }
    // Reached when the passage has no index reference and also when its reference matched no
    // guide.
    QList<FiaPericope> gathered;
    for (const auto& [key, book] : _published.booksByKey) {
        if (book.bookName.compare(passage.book, Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const FiaPericope& pericope : book.pericopes) {
            if (referencesOverlap(passage, pericope)) {
                gathered.append(pericope);
            }
        }
    }
    return preferredItem(gathered, std::nullopt);
}

QList<FiaPericope>
FiaContentService::findOverlappingPericopes(const QString& indexReference) const {
    const auto query = passageBounds(indexReference);
    if (!query) {
        return {};
    }
    // Only the guides of the books that the query touches are looked at, by bounds read once.
    const auto [firstBook, lastBook] = fiaBookBuckets(query->first, query->second);
    // Used only when the query touches several books. A single bucket is visited once, so no guide
    // can come up again from another.
    QSet<QString> seen;
    // Points into _published, which stays in place during this call, and keeps the priority so
    // that sorting does not work it out again for each comparison.
    struct Found {
        const FiaPericope* pericope;
        int priority;
    };
    std::vector<Found> found;
    for (qint64 book = firstBook; book <= lastBook; ++book) {
        for (const FiaBookedPericope& booked : _published.pericopesByBook.value(book)) {
            // Both ends are inclusive. For a query of 10 to 20, a guide of 20 to 25 is kept and
            // one of 21 to 25 is skipped.
            if (booked.end < query->first || booked.start > query->second) {
                continue;
            }
            // A guide whose range spans books stands under each of them.
            if (firstBook != lastBook) {
                if (seen.contains(booked.key)) {
                    continue;
                }
                seen.insert(booked.key);
            }
            const FiaPericope* pericope = _published.pericopesByKey.find(booked.key);
            found.push_back({pericope, languagePriority(pericope->language)});
        }
    }
    // By reference, then language priority, then title, so the guides for one range stand together
    // with the best language first.
    std::ranges::stable_sort(found, [](const Found& a, const Found& b) {
        if (a.pericope->indexReference != b.pericope->indexReference) {
            return a.pericope->indexReference < b.pericope->indexReference;
        }
        return a.priority != b.priority ? a.priority < b.priority
                                        : a.pericope->title < b.pericope->title;
    });
    QList<FiaPericope> pericopes;
    pericopes.reserve(qsizetype(found.size()));
    for (const Found& item : found) {
        pericopes.append(*item.pericope);
    }
    return pericopes;
}

QString FiaContentService::stepSourceId(const FiaPericope& pericope, qsizetype step) {
    return fiaStepSourceId(pericope, step);
}

QList<FiaKeyTerm> FiaContentService::keyTermsForLanguage(const QString& language) const {
    QList<FiaKeyTerm> terms;
    for (const auto& [key, term] : _published.keyTermsByKey) {
        if (term.language.compare(language, Qt::CaseInsensitive) == 0) {
            terms.append(term);
        }
    }
    return terms;
}

std::optional<FiaKeyTerm>
FiaContentService::lookupKeyTerm(const QString& name,
                                 const std::optional<QString>& language) const {
    if (language) {
        if (const FiaKeyTerm* found =
                _published.keyTermsByKey.find(fiaKeyTermKey(*language, name))) {
            return *found;
        }
    }
    // The language is only a preference here: a term missing in it is still found in another
    // language. Names are looked up in lower case.
    return preferredItem(_published.keyTermsByName.value(name.toLower()), language);
}

std::optional<FiaKeyTerm>
FiaContentService::lookupKeyTermByTid(const QString& tid,
                                      const std::optional<QString>& language) const {
    const auto normalized = normalizeKeyTermTid(tid);
    if (!normalized) {
        return std::nullopt;
    }
    // As with names, the exact language comes first and any other language serves as a fallback,
    // but only after the id has been brought to its normal form.
    if (language) {
        if (const auto found =
                _published.keyTermsByTidKey.constFind(fiaKeyTermTidKey(*language, *normalized));
            found != _published.keyTermsByTidKey.cend()) {
            return *found;
        }
    }
    return preferredItem(_published.keyTermsByTid.value(*normalized), language);
}

std::optional<QString> FiaContentService::normalizeKeyTermTid(const QString& text) {
    static const Pattern termId(uR"(^t\d+$)");
    static const Pattern digits(uR"(^\d+$)");
    QString tid = text.trimmed().toLower();
    // "#T12" and "12" both give "t12". The t is added only to bare digits, so "#12" becomes "12",
    // fails the last test and gives none.
    if (tid.startsWith(u'#')) {
        tid.remove(0, 1);
    } else if (digits.hasMatch(tid)) {
        tid.prepend(u't');
    }
    return termId.hasMatch(tid) ? std::make_optional(tid) : std::nullopt;
}

QStringList FiaContentService::occurrenceRefsForTerm(const QString& name,
                                                     const std::optional<QString>& language) const {
    const QString term = name.trimmed();
    if (term.isEmpty()) {
        return {};
    }
    // A blank language counts as none given. With a language, the stored list is returned as it
    // is; without one, the lists of all languages are merged.
    if (language && !language->trimmed().isEmpty()) {
        return _published.termOccurrences.value(fiaTermOccurrenceKey(*language, term));
    }
    // The colon makes the whole term match: ":race" is not the end of a key that ends in ":grace".
    const QString suffix = u':' + term.toLower();
    QSet<QString> merged;
    for (auto it = _published.termOccurrences.cbegin(); it != _published.termOccurrences.cend();
         ++it) {
        if (it.key().endsWith(suffix)) {
            merged.unite(QSet<QString>(it->cbegin(), it->cend()));
        }
    }
    QStringList refs(merged.cbegin(), merged.cend());
    // The set drops references that several languages share but has no fixed order, so sorting
    // makes the result repeatable. The order is that of the strings.
    refs.sort();
    return refs;
}

QString FiaContentService::resolveImageUrl(const QString& url) const {
    return indexedOrRemote(_published.imageIndex, url);
}

QString FiaContentService::resolveVideoUrl(const QString& url) const {
    return indexedOrRemote(_published.videoIndex, url);
}

} // namespace orvel
