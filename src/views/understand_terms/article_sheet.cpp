/*
 * Shows one article at a time in a sheet, with reading aloud, links and the passages it is about.
 * What shows is derived in currentArticle() from the page index and the follow history.
 * showArticle() rebuilds the parts that depend on the article, and refresh() updates those that
 * depend on playback, settings and history. Paging, following a link and going back first change
 * the page or the history, then call showArticle(), then jumpToScroll(), because the later steps
 * work on the new article. Following and going back also stop the reading before they touch the
 * history.
 */
#include "views/understand_terms/article_sheet.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "providers/orvel_app_state.h"
#include "scripture/speech_citations.h"
#include "services/playback/playback_coordinator.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/audio_cards/card_buttons.h"
#include "views/content_views/otn_rich_content.h"
#include "views/key_terms/term_occurrence_group.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include "views/speech/tts_controls.h"

#include <QScrollBar>
#include <QTimer>

namespace orvel {
namespace {

constexpr int bodyTopPadding = 6;
/// Above and below the hairline, which together make a 14-pixel divider.
constexpr int dividerSpace = 7;

} // namespace

// Markup goes first, so that book names are expanded in plain text. The trim turns a blank result
// into an empty string, which refresh() takes to mean that there is nothing to read.
QString dictionaryEntrySpeechText(const DictionaryEntry& article) {
    const QString plain = htmlToPlainText(article.content, {.contentLanguage = article.language});
    return expandBibleBookNamesForSpeech(plain, bookNameLanguageForContent(article.language))
        .trimmed();
}

// The options are moved into the member, so later initializers and callbacks must read `_options`
// and not the parameter. Members are initialized in the order the class declares them: `_context`
// has to come before the helpers built on it, and `_pages` before the pager that refers to it.
DictionaryEntrySheet::DictionaryEntrySheet(const Ui& ui, TermSheetContext context,
                                           ArticleSheetOptions options)
    : Sheet(ui, termSheetOptions()),
      _context(context),
      _options(std::move(options)),
      _readAloud(_context, *this),
      _pages(new PagedSheetState([this] { return int(_options.articles.size()); },
                                 [this] { return _readAloud.stop(); }, this)),
      _badge(new StepBadge(Icon::Bookmarks, _options.accent)),
      _title(new OrvelSelectableRegion({.style = type::bodyLarge.semiBold()})),
      _pager(new PagerButtons(*_pages)),
      _back(new IconButton({.icon = Icon::ChevronLeft, .onTap = [this] { launch(goBack()); }})),
      _controls(new TtsControls(ui, _context.tts, {})),
      _divider(boxed(padded({0, dividerSpace, 0, dividerSpace}, divider()))),
      // The text stops short of the thin bar, which would otherwise stand over its line ends.
      _body(new ScrollColumn({.padding = {0, bodyTopPadding, ThinScrollBar::barWidth, 0}})),
      _passages(_context, *this) {
    _title->setObjectName(u"article-sheet-title"_s);
    _back->setObjectName(u"article-history-back"_s);
    _body->setObjectName(u"article-body-scroll"_s);
    // The first page is set before the signals are connected; showArticle() comes last because it
    // reads the page index and fills parts that must already exist.
    _pages->initPageIndex(_options.initialIndex);
    layOut();
    connectChanges(ui);
    showArticle();
}

DictionaryEntrySheet::~DictionaryEntrySheet() = default;

void DictionaryEntrySheet::layOut() {
    if (SheetDismissHeader* header = dismissHeader()) {
        header->setHandleColor(faded(colors::onSurfaceVariant, 0.4));
    }
    add(row({.spacing = 0}, {_badge, gap(12), expanded(_title), _pager, _back}));
    add(gap(8));
    add(_controls);
    add(_divider);
    add(expanded(_body));
    add(_passages.box());
}

void DictionaryEntrySheet::connectChanges(const Ui& ui) {
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        static_cast<IconButton*>(_back)->setTooltip(l10n.backButton());
        // The title starts beside the badge, whatever its script.
        _title->setTextDirection(l10n.layoutDirection());
    });
    // Claims the back action only while the history has a step to undo.
    ui.onBack(this, [this] {
        if (!_history.canGoBack()) {
            return false;
        }
        launch(goBack());
        return true;
    });
    connect(_pages, &PagedSheetState::pageChanged, this, [this] {
        // The frames belong to the page just left. If they stayed, currentArticle() would prefer
        // them and the new page's article would not show.
        _history.clear();
        showArticle();
        jumpToScroll(0);
    });
    connect(_pages, &PagedSheetState::changed, this, [this] { refresh(); });
    connect(&_context.tts, &TtsService::changed, this, [this] { refresh(); });
    // The user's speeds and choice of showing the text.
    if (_context.state) {
        connect(_context.state, &OrvelAppState::changed, this, [this] { refresh(); });
    }
}

// The reference points into the options or the history, so it must not be used after either
// changes. Without articles it refers to one shared empty entry, which spares callers a null case.
const DictionaryEntry& DictionaryEntrySheet::currentArticle() const {
    static const DictionaryEntry none;
    if (_options.articles.isEmpty()) {
        return none;
    }
    return _history.current(_options.articles[_pages->pageIndex()]);
}

int DictionaryEntrySheet::pageIndex() const {
    return _pages->pageIndex();
}

QString DictionaryEntrySheet::locale() const {
    return ttsLocaleForContentLanguage(currentArticle().language);
}

bool DictionaryEntrySheet::textVisible() const {
    // Without a voice the text shows whatever the user chose, since refresh() then offers no
    // toggle to bring it back.
    return !_readAloud.hasVoice(locale()) || _context.reading->showsText().value_or(true);
}

std::optional<DictionaryEntry>
DictionaryEntrySheet::resolveSpan(const ResourceReferenceSpan& span) const {
    const DictionaryContentService* reader = _options.reader;
    if (!reader) {
        return std::nullopt;
    }
    const DictionaryEntry& current = currentArticle();
    return resolveArticleResourceReference(
        current.contentId, current.referenceId, expectedResourceType(reader->contentType()),
        current.language,
        [reader](qint64 id, const std::optional<QString>& language) {
            return reader->lookupByContentId(id, language);
        },
        [reader](qint64 id, const std::optional<QString>& language) {
            return reader->lookupByReferenceId(id, language);
        },
        span);
}

void DictionaryEntrySheet::showArticle() {
    const DictionaryEntry& article = currentArticle();
    // Set before anything below can reach refresh(), which would otherwise find a different
    // article and call showArticle() again without end.
    _shownContentId = article.contentId;
    _speechText = dictionaryEntrySpeechText(article);
    _title->setText(termSheetTitle(article.title));
    // A followed article renames the sheet, for a reader that asks where it is.
    setAccessibleName(_title->toPlainText());

    NotesLinks links{.linkColor = _options.accent};
    // The handlers are used after this method has returned, so they go through the sheet and
    // resolve a link against the article that is current then.
    links.resources = ResourceReferenceHandler{
        .resolve = [this](const ResourceReferenceSpan& span) { return resolveSpan(span); },
        .open = [this](const DictionaryEntry& target) { launch(follow(target)); }};
    if (_context.resolvePassageLink) {
        links.passages = PassageReferenceHandler{
            .resolve = _context.resolvePassageLink,
            .open = [this](const LocalReferenceHit& hit) { _context.openPassageFrom(*this, hit); }};
    }
    OtnRichContent::Options content{
        .html = article.content,
        .onBlockTap =
            [this](const QString& block) {
                // A tapped block is read by itself, with no starting sentence. A tapped sentence
                // instead starts the whole speech text from there, so its number has to refer to
                // the same string that is given as `spokenText`.
                launch(_readAloud.speak(block, locale(), std::nullopt));
            },
        .spokenText = _speechText,
        .onSentenceTap =
            [this](int sentence) { launch(_readAloud.speak(_speechText, locale(), sentence)); },
        .textDirection = contentTextDirection(article.language),
        .contentLanguage = article.language,
        .links = links};
    if (_content) {
        // The view is made once and afterwards only given new options, so it is added to the body
        // a single time.
        _content->setOptions(std::move(content));
    } else {
        _content = new OtnRichContent(ui(), _context.tts, std::move(content));
        _body->content().add(_content);
    }

    _passages.show(indexRefsFromAssociations(article.passage), article.language,
                   [this](bool) { refresh(); });
    if (_options.makeSeedButton) {
        _passages.replaceSeedButton([&] { return _options.makeSeedButton(article); });
    }
    refresh();
}

void DictionaryEntrySheet::refresh() {
    const DictionaryEntry& article = currentArticle();
    // showArticle() ends by calling refresh() again, this time with equal ids, so the rest of the
    // update is done there and this call can stop.
    if (_shownContentId != article.contentId) {
        showArticle();
        return;
    }
    TtsService& tts = _context.tts;
    // A paused reading still counts, while the reading of any other text leaves the badge
    // inactive.
    const bool speaking = tts.currentText() == _speechText && (tts.isPlaying() || tts.isPaused());
    _badge->setActive(speaking);
    const bool hasVoice = _readAloud.hasVoice(locale());
    const bool visible = textVisible();
    // An article with nothing to read has its controls hidden below, and the text toggle with
    // them, so its body has to show.
    const bool bodyShown = visible || _speechText.isEmpty();

    const bool canGoBack = _history.canGoBack();
    setShown(*_back, canGoBack);
    // The pager and the back button share the end of the header and are never shown together; a
    // single article needs neither until a link is followed.
    setShown(*_pager, !canGoBack && _options.articles.size() > 1);

    setShown(*_controls, !_speechText.isEmpty());
    _controls->setState({.text = _speechText,
                         .locale = locale(),
                         .color = _options.accent,
                         .speechRate = _context.reading->speechRate(),
                         .textVisible = visible,
                         .icon = Icon::Campaign});
    // Text and locale are passed as functions, so an action taken later uses the article shown at
    // that moment.
    _controls->setActions(_readAloud.barActions([this] { return _speechText; },
                                                [this] { return locale(); },
                                                hasVoice ? _context.textToggle() : Callback()));
    setShown(*_divider, bodyShown);
    setShown(*_body, bodyShown);

    // The article or an open list of passages takes the height it is given; otherwise the sheet
    // hugs its content.
    const bool listOpen = _passages.isOpen();
    // Only one part stretches: the body when the text shows, or the open list when the text is
    // hidden.
    _passages.setFillsHeight(listOpen && !bodyShown);
    setFillsHeight(bodyShown || listOpen);
}

// Takes the article by value, because the caller's object may be gone by the time the coroutine
// resumes after its wait.
QCoro::Task<> DictionaryEntrySheet::follow(DictionaryEntry article) {
    if (_options.articles.isEmpty() ||
        !_history.mayFollow(_options.articles[_pages->pageIndex()], article)) {
        co_return;
    }
    // Page and offset are read before the wait, while the article that holds the link still shows.
    const int pageIndex = _pages->pageIndex();
    const double offset = _body->verticalScrollBar()->value();
    co_await guarded(this, _readAloud.stop());
    // A page change may have ended meanwhile, at the top of its page: the link then leads on
    // from there.
    const DictionaryEntry page = _options.articles[_pages->pageIndex()];
    if (!_history.mayFollow(page, article)) {
        co_return;
    }
    // The offset belongs to the page it was read on. A link tapped at 340 is stored with 340 if
    // that page still shows, but with 0 if another page came up during the wait.
    _history.follow(page, pageIndex == _pages->pageIndex() ? offset : 0, article);
    showArticle();
    jumpToScroll(0);
}

QCoro::Task<> DictionaryEntrySheet::goBack() {
    if (!_history.canGoBack()) {
        co_return;
    }
    co_await guarded(this, _readAloud.stop());
    // A page change during the wait clears the history, and then there is no offset and the new
    // page stays as it is. The step is undone before showArticle(), which reads the history to
    // find its article. Indexing the articles is valid because follow() adds frames only when
    // there are some.
    const std::optional<double> offset = _history.goBack(_options.articles[_pages->pageIndex()]);
    if (!offset) {
        co_return;
    }
    showArticle();
    jumpToScroll(*offset);
}

void DictionaryEntrySheet::jumpToScroll(double offset) {
    // The new article's height is known only once it has been laid out at the body's width.
    QTimer::singleShot(0, this, [this, offset] {
        settleLayouts();
        QScrollBar* bar = _body->verticalScrollBar();
        // Rounds to whole pixels and stays within the bar's range: 340.6 becomes 341, or 200 where
        // the bar ends at 200. The maximum is read after the layouts are settled, as it would
        // otherwise still be that of the old article.
        bar->setValue(std::clamp(int(std::lround(offset)), 0, bar->maximum()));
    });
}

} // namespace orvel
