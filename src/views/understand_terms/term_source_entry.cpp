/*
 * Leads from the source recorded for a glossary term back to the key term or article it names. The
 * kind of source picks the guides or one of two article readers. `termSourceCanOpen` answers at
 * once from what is loaded, while `showTermSourceEntry` loads first, looks the entry up and stays
 * pending until its sheet closes. Both answer true, false, or none for a kind of source they do
 * not know, and `openOrExplain` turns the unhappy results into a message.
 */
#include "views/understand_terms/term_source_entry.h"

#include "l10n/app_localizations.h"
#include "models/key_terms/project_key_term.h"
#include "services/key_terms/resource_seeding.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/article_sheet.h"

namespace orvel {
namespace {

constexpr QStringView translationWordsCode = u"translation_words";
constexpr QStringView dictionaryCode = u"dictionary";

// The code must match exactly; any other gives null, which callers treat as an article that cannot
// be opened.
DictionaryContentService* readerFor(const QString& code, const TermSourceReaders& readers) {
    if (code == translationWordsCode) {
        return &readers.translationWords;
    }
    if (code == dictionaryCode) {
        return &readers.dictionary;
    }
    return nullptr;
}

} // namespace

std::optional<DictionaryEntry> articleForTermSource(const ArticleTermSource& source,
                                                    const TermSourceReaders& readers) {
    const DictionaryContentService* reader = readerFor(source.resourceCode, readers);
    if (!reader) {
        return std::nullopt;
    }
    return reader->lookupByContentId(source.contentId, source.language);
}

std::optional<bool> termSourceCanOpen(const TermSourcePointer& source,
                                      const TermSourceReaders& readers) {
    if (const auto* term = source.as<FiaTermSource>()) {
        // Guides that are not loaded yet count as able to open, since a lookup now could not tell.
        // `showKeyTerm` loads them and may still answer false.
        return !readers.guides.isLoaded() ||
               readers.guides.lookupKeyTerm(term->name, term->language).has_value();
    }
    if (const auto* article = source.as<ArticleTermSource>()) {
        const DictionaryContentService* reader = readerFor(article->resourceCode, readers);
        if (!reader) {
            return false;
        }
        // The same benefit of the doubt as for key terms: only a loaded reader can rule an article
        // out.
        return !reader->isLoaded() || articleForTermSource(*article, readers).has_value();
    }
    if (source.as<DeliveryTermSource>() || source.as<OpaqueTermSource>()) {
        return false;
    }
    // None differs from false: false says that a known kind has nothing to open, none that the
    // kind is not handled here.
    return std::nullopt;
}

TermSourceEntries::TermSourceEntries(TermSheetServices services, QObject* parent)
    : QObject(parent),
      _services(services),
      _readers{.guides = services.app.content.guides,
               .dictionary = services.app.content.dictionary,
               .translationWords = services.app.content.translationWords} {}

std::optional<bool> TermSourceEntries::canOpen(const TermSourcePointer& source) const {
    return termSourceCanOpen(source, _readers);
}

// Takes `source` by value, so that the pointers from `as` lead into this coroutine's own frame and
// stay valid across the waits.
QCoro::Task<std::optional<bool>> TermSourceEntries::showTermSourceEntry(TermSourcePointer source,
                                                                        const QObject* asker) {
    if (const auto* term = source.as<FiaTermSource>()) {
        co_return co_await showKeyTerm(*term, asker);
    }
    if (const auto* article = source.as<ArticleTermSource>()) {
        co_return co_await showArticle(*article, asker);
    }
    if (source.as<DeliveryTermSource>() || source.as<OpaqueTermSource>()) {
        co_return false;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> TermSourceEntries::showKeyTerm(FiaTermSource source, const QObject* asker) {
    // The view that asked may close while the guides load; then nothing opens over what is left.
    co_await guarded(asker, guarded(this, _readers.guides.initialize()));
    // Looked up only after the load, as the guides may have been empty before it.
    const std::optional<FiaKeyTerm> term =
        _readers.guides.lookupKeyTerm(source.name, source.language);
    if (!term) {
        co_return false;
    }
    // The bundle is checked for the language of the term found, which need not be the language
    // asked for.
    FiaKeyTermSheet& sheet =
        showKeyTermSheet(_services,
                         termSheetContext(_services, termSourcePlaybackOwnerId(source),
                                          PlaybackTextContentType::keyTerm),
                         {{.enriched = term, .name = source.name}}, 0,
                         _readers.guides.hasKeyTermsBundle(term->language));
    co_await sheet.closed();
    co_return true;
}

QCoro::Task<bool> TermSourceEntries::showArticle(ArticleTermSource source, const QObject* asker) {
    // Both load at once.
    QCoro::Task<> dictionary = _readers.dictionary.initialize();
    // A QCoro task starts running when it is called, so this load is already under way while the
    // dictionary's is awaited.
    QCoro::Task<> words = _readers.translationWords.initialize();
    co_await guarded(asker, guarded(this, std::move(dictionary)));
    co_await guarded(asker, guarded(this, std::move(words)));
    const std::optional<DictionaryEntry> article = articleForTermSource(source, _readers);
    DictionaryContentService* reader = readerFor(source.resourceCode, _readers);
    // An unknown resource code leaves both empty; a known code with no such article leaves only
    // `article` empty.
    if (!article || !reader) {
        co_return false;
    }
    DictionaryEntrySheet& sheet =
        showDictionaryEntrySheet(_services,
                                 termSheetContext(_services, termSourcePlaybackOwnerId(source),
                                                  PlaybackTextContentType::dictionary),
                                 {*article}, 0, *reader);
    co_await sheet.closed();
    co_return true;
}

QCoro::Task<> TermSourceEntries::loadReaders() {
    co_await guarded(this, refreshTermReaders(_services.app.content));
}

// Stays silent after a sheet was shown. Since `shown` arrives only once that sheet has closed,
// this task lasts as long as the sheet does.
QCoro::Task<> TermSourceEntries::openOrExplain(TermSourcePointer source, const QObject* asker) {
    std::optional<bool> shown;
    bool failed = false;
    try {
        shown = co_await guarded(this, showTermSourceEntry(std::move(source), asker));
    } catch (const std::exception&) {
        failed = true;
    }
    const Ui& ui = _services.app.ui;
    // Tested first, because after an exception `shown` is still empty and would otherwise be
    // reported as unavailable. False and none share that second message.
    if (failed) {
        ui.snackBars.show(ui.l10n().projectKeyTermSourceOpenFailed());
    } else if (shown != true) {
        ui.snackBars.show(ui.l10n().projectKeyTermSourceUnavailable());
    }
}

} // namespace orvel
