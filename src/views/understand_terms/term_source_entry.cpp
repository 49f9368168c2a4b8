#include "views/understand_terms/term_source_entry.h"

#include "l10n/app_localizations.h"
#include "models/key_terms/project_key_term.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/article_sheet.h"

namespace orvel {
namespace {

constexpr QStringView translationWordsCode = u"translation_words";
constexpr QStringView dictionaryCode = u"dictionary";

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
        return !readers.guides.isLoaded() ||
               readers.guides.lookupKeyTerm(term->name, term->language).has_value();
    }
    if (const auto* article = source.as<ArticleTermSource>()) {
        const DictionaryContentService* reader = readerFor(article->resourceCode, readers);
        if (!reader) {
            return false;
        }
        return !reader->isLoaded() || articleForTermSource(*article, readers).has_value();
    }
    if (source.as<DeliveryTermSource>() || source.as<OpaqueTermSource>()) {
        return false;
    }
    return std::nullopt;
}

TermSourceEntries::TermSourceEntries(const Ui& ui, TermSourceReaders readers,
                                     TermSourceSheets sheets, QObject* parent)
    : QObject(parent), _ui(ui), _readers(readers), _sheets(std::move(sheets)) {}

std::optional<bool> TermSourceEntries::canOpen(const TermSourcePointer& source) const {
    return termSourceCanOpen(source, _readers);
}

QCoro::Task<std::optional<bool>> TermSourceEntries::showTermSourceEntry(TermSourcePointer source) {
    if (const auto* term = source.as<FiaTermSource>()) {
        co_return co_await showKeyTerm(*term);
    }
    if (const auto* article = source.as<ArticleTermSource>()) {
        co_return co_await showArticle(*article);
    }
    if (source.as<DeliveryTermSource>() || source.as<OpaqueTermSource>()) {
        co_return false;
    }
    co_return std::nullopt;
}

QCoro::Task<bool> TermSourceEntries::showKeyTerm(FiaTermSource source) {
    co_await guarded(this, _readers.guides.initialize());
    const std::optional<FiaKeyTerm> term =
        _readers.guides.lookupKeyTerm(source.name, source.language);
    if (!term) {
        co_return false;
    }
    KeyTermSheetOptions options =
        _sheets.keyTermOptions ? _sheets.keyTermOptions() : KeyTermSheetOptions{};
    options.terms = {{.enriched = term, .name = source.name}};
    options.initialIndex = 0;
    options.keyTermsInstalled = _readers.guides.hasKeyTermsBundle(term->language);
    auto* sheet = new FiaKeyTermSheet(
        _ui, _sheets.context(u"projectKeyTerm:fia:"_s + source.language + u':' + source.name),
        std::move(options));
    _ui.sheets.show(sheet);
    co_await sheet->closed();
    co_return true;
}

QCoro::Task<bool> TermSourceEntries::showArticle(ArticleTermSource source) {
    // Both load at once.
    QCoro::Task<> dictionary = _readers.dictionary.initialize();
    QCoro::Task<> words = _readers.translationWords.initialize();
    co_await guarded(this, std::move(dictionary));
    co_await guarded(this, std::move(words));
    const std::optional<DictionaryEntry> article = articleForTermSource(source, _readers);
    DictionaryContentService* reader = readerFor(source.resourceCode, _readers);
    if (!article || !reader) {
        co_return false;
    }
    const ArticleKind kind = reader == &_readers.translationWords ? ArticleKind::translationWords
                                                                  : ArticleKind::dictionary;
    auto* sheet = new DictionaryEntrySheet(
        _ui, _sheets.context(u"projectKeyTerm:source:"_s + QString::number(article->contentId)),
        {.articles = {*article}, .accent = articleAccent(kind), .reader = reader});
    _ui.sheets.show(sheet);
    co_await sheet->closed();
    co_return true;
}

QCoro::Task<> TermSourceEntries::openOrExplain(TermSourcePointer source) {
    std::optional<bool> shown;
    bool failed = false;
    try {
        shown = co_await guarded(this, showTermSourceEntry(std::move(source)));
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        _ui.snackBars.show(_ui.l10n().projectKeyTermSourceOpenFailed());
    } else if (shown != true) {
        _ui.snackBars.show(_ui.l10n().projectKeyTermSourceUnavailable());
    }
}

} // namespace orvel
