#pragma once

#include "models/articles/dictionary_entry.h"
#include "views/key_terms/term_sources_section.h"
#include "views/understand_terms/term_sheets.h"

#include <QObject>

namespace orvel {

class DictionaryContentService;
class FiaContentService;
class TranslationWordsContentService;

/// The readers in which a term's sources are looked up.
struct TermSourceReaders {
    FiaContentService& guides;
    DictionaryContentService& dictionary;
    TranslationWordsContentService& translationWords;
};

/// The article that an article source names, in the reader of its resource code; none for
/// another code or an article that is not installed.
[[nodiscard]] std::optional<DictionaryEntry> articleForTermSource(const ArticleTermSource& source,
                                                                  const TermSourceReaders& readers);

/// Whether the entry of `source` can be opened: a reader still on its first load counts as able.
/// None for a kind this install does not know.
[[nodiscard]] std::optional<bool> termSourceCanOpen(const TermSourcePointer& source,
                                                    const TermSourceReaders& readers);

/// Opens the entries that a glossary term's sources name, in the same sheets as the study tab,
/// each reading aloud under an owner id of its own and without the tab's hooks.
class TermSourceEntries final : public QObject, public TermSourceOpener {
    Q_OBJECT

public:
    explicit TermSourceEntries(TermSheetServices services, QObject* parent = nullptr);

    [[nodiscard]] std::optional<bool> canOpen(const TermSourcePointer& source) const override;
    /// True once an entry's sheet was shown and closed, false when nothing was found, none for a
    /// kind that has no entry. Waits for the readers' first load, and opens nothing when `asker`
    /// is gone by then.
    [[nodiscard]] QCoro::Task<std::optional<bool>> showTermSourceEntry(TermSourcePointer source,
                                                                       const QObject* asker);
    [[nodiscard]] QCoro::Task<> openOrExplain(TermSourcePointer source,
                                              const QObject* asker) override;
    /// The study guides, the dictionaries and the translation words, as the key terms ask for them.
    [[nodiscard]] QCoro::Task<> loadReaders() override;

private:
    [[nodiscard]] QCoro::Task<bool> showKeyTerm(FiaTermSource source, const QObject* asker);
    [[nodiscard]] QCoro::Task<bool> showArticle(ArticleTermSource source, const QObject* asker);

    TermSheetServices _services;
    TermSourceReaders _readers;
};

} // namespace orvel
