#pragma once

#include "models/articles/dictionary_entry.h"
#include "views/kit/overlays/sheet.h"
#include "views/understand_terms/article_follow_history.h"
#include "views/understand_terms/term_sheet_context.h"

namespace orvel {

class DictionaryContentService;
class OrvelSelectableRegion;
class OtnRichContent;
class PagedSheetState;
class PagerButtons;
class ScrollColumn;
class StepBadge;
class TtsControls;

/// The text an article is read aloud as: its plain text, with the Bible's book names spelled out
/// in the book-name language of its content language.
[[nodiscard]] QString dictionaryEntrySpeechText(const DictionaryEntry& article);

struct ArticleSheetOptions {
    QList<DictionaryEntry> articles;
    int initialIndex = 0;
    QColor accent;
    /// The reader of the sheet's kind of article, which resolves the links between articles.
    const DictionaryContentService* reader = nullptr;
    /// The glossary button at the end of the header for the article shown, or none.
    std::function<QWidget*(const DictionaryEntry&)> makeSeedButton;
};

/// A sheet that pages through the articles of one language: the title, the read-aloud bar, the
/// formatted article with links to passages and to other articles, and the passages it is about.
/// A followed link replaces the article and is remembered, so that going back returns to each
/// article where the reader left it.
class DictionaryEntrySheet : public Sheet {
    Q_OBJECT

public:
    DictionaryEntrySheet(const Ui& ui, TermSheetContext context, ArticleSheetOptions options);
    ~DictionaryEntrySheet() override;

    [[nodiscard]] const DictionaryEntry& currentArticle() const;
    [[nodiscard]] const ArticleFollowHistory& history() const { return _history; }
    [[nodiscard]] int pageIndex() const;
    [[nodiscard]] ScrollColumn& body() const { return *_body; }

    /// Shows `article` in place of the one shown; nothing for the same article or an empty one.
    [[nodiscard]] QCoro::Task<> follow(DictionaryEntry article);
    /// Back to the article before, at its old place.
    [[nodiscard]] QCoro::Task<> goBack();
    [[nodiscard]] PagedSheetState& pages() const { return *_pages; }

private:
    [[nodiscard]] std::optional<DictionaryEntry>
    resolveSpan(const ResourceReferenceSpan& span) const;
    void layOut();
    void connectChanges(const Ui& ui);
    void refresh();
    void showArticle();
    void jumpToScroll(double offset);
    [[nodiscard]] QString locale() const;
    [[nodiscard]] bool textVisible() const;

    TermSheetContext _context;
    ArticleSheetOptions _options;
    TermReadAloud _readAloud;
    PagedSheetState* _pages;
    ArticleFollowHistory _history;
    /// The article whose parts are built, to rebuild them only for another.
    std::optional<qint64> _shownContentId;
    QString _speechText;

    StepBadge* _badge;
    OrvelSelectableRegion* _title;
    PagerButtons* _pager;
    QWidget* _back;
    TtsControls* _controls;
    QWidget* _divider;
    ScrollColumn* _body;
    OtnRichContent* _content = nullptr;
    TermSheetPassages _passages;
};

} // namespace orvel
