/*
 * Puts the catalogue page together: pickers and a search field above five regions that take turns,
 * picked by the region the controller reports. The controller holds the language, the book and the
 * sections; its signals and those of the flows lead to showStatus, showContent or showRows, which
 * read that state anew and hand the list a new row builder. Taps go the other way, from the list
 * and the sheets into the controller or the flows, and the result comes back as a signal. The
 * constructor lays the widgets out before texts and signals reach them, and the controller starts
 * when the page is shown.
 */
#include "screens/get_content/get_content_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/content_scope_pickers.h"
#include "screens/get_content/dialogs/catalog_actions_sheet.h"
#include "screens/get_content/dialogs/get_content_dialogs.h"
#include "screens/get_content/dialogs/remove_entries_sheet.h"
#include "screens/get_content/get_content_context.h"
#include "scripture/book_names.h"
#include "services/content/labels/bundle_label.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/content_removal.h"
#include "services/get_content/content_transfers.h"
#include "services/get_content/get_content_controller.h"
#include "services/get_content/get_content_flows.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/controls/app_bar.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"

#include <QApplication>
#include <QTimer>
#include <QTimerEvent>

namespace orvel {
namespace {

/// The page's body keeps to a column this wide.
constexpr int bodyWidth = 560;
/// Progress reaches the rows at most this often.
constexpr auto rowsInterval = std::chrono::milliseconds(100);
/// Below this height of the body the pickers scroll with the content, so that rows still show.
constexpr int leastRoomyBodyHeight = 180;
// The roomy pair and the compact pair are swapped together in resizeEvent, when _compact changes.
const Padding roomyControlsPadding{16, 12, 16, 8};
const Padding compactControlsPadding{16, 4, 16, 4};
constexpr int roomySearchHeight = 56;
constexpr int compactSearchHeight = 48;

// Looks for a name in the interface language first, then takes the catalogue's name from the first
// of `entries` that has this book number. The result is empty when neither has one, which a caller
// must handle.
QString displayBookName(int book, const QString& uiLanguage,
                        const QList<const IndexedEntry*>& entries) {
    if (QString name = localizedBookName(book, uiLanguage); !name.isEmpty()) {
        return name;
    }
    for (const IndexedEntry* entry : entries) {
        if (entry->entry.bookNumber == book) {
            // The catalogue's own text: shown as every other name of it is.
            return catalogueNameShown(entry->entry.bookName);
        }
    }
    return {};
}

// Wraps a region so that it fills the height but keeps to the body's width. The page shows and
// hides a region through its parentWidget(), which is this wrapper, so a region has to stay its
// direct child.
QWidget* centeredColumn(QWidget* content) {
    return boxed(column({.maxWidth = bodyWidth}, {expanded(content)}));
}

} // namespace

// The reference returned is good only while the page lives. The zero timer has no context object,
// so the end of the page does not cancel it: whatever `onClosed` captures must still be valid on a
// later turn of the event loop.
GetContentScreen& GetContentScreen::push(const GetContentContext& app, const GetContentLink& link,
                                         std::function<void()> onClosed) {
    auto& screen = app.ui.pages.push(new GetContentScreen(app, link));
    if (onClosed) {
        // Queued, so that it runs once the page has gone rather than while it goes.
        connect(&screen, &Layer::closing, &screen.ui().localization,
                [onClosed = std::move(onClosed)] { QTimer::singleShot(0, onClosed); });
    }
    return screen;
}

// Members are initialised in the order the header declares them, and some need earlier ones:
// _flows takes *_controller, and _controls takes _pickers and _search. Keep that order when adding
// a member. `app` is kept by reference, so it must outlive the page.
GetContentScreen::GetContentScreen(const GetContentContext& app, const GetContentLink& link)
    : Page(app.ui),
      _app(app),
      _dialogs(std::make_shared<GetContentDialogs>(app.ui, app.contentTerms, this)),
      _controller(new GetContentController(app.services, link, _dialogs)),
      _flows(new GetContentFlows(*_controller)),
      _refreshing(new ProgressBar({.height = 3})),
      _pickers(
          new ContentScopePickerRow([this] { openLanguageSheet(); }, [this] { openBookSheet(); })),
      _search(searchField({}, [this](const QString& text) { _controller->setSearch(text); })),
      _controls(column({.padding = roomyControlsPadding, .spacing = 8, .maxWidth = bodyWidth},
                       {_pickers, _search})),
      _listFooting(column({})),
      _loading(new OrvelLoadingIndicator),
      _shortLoading(new ScrollColumn({.padding = {16, 8}, .spacing = 8},
                                     {aligned(Align::Center, new ProgressRing({.size = 24}))})),
      _list(new ContentList()),
      _nothing(new ScrollColumn({.padding = {24, 32}, .spacing = 12})),
      _nothingIcon(new IconView({.icon = Icon::Inbox, .size = 64, .color = colors::outline})),
      _nothingTitle(new Label({.style = type::bodyLarge, .align = TextAlign::Center})),
      _nothingHint(new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center})),
      _import(new Button({.icon = Icon::FolderOpen,
                          .fullWidth = true,
                          .onTap = [this] { launch(_flows->transfers()->pickAndImport()); }})),
      _importHint(new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center})),
      _refresh(new Button({.icon = Icon::Refresh,
                           .kind = ButtonKind::Outlined,
                           .fullWidth = true,
                           .onTap = [this] { _controller->refresh(); }})),
      _scopeEmpty(new ScrollColumn({.padding = {24, 32}, .spacing = 8})) {
    // Neither object goes into a layout that would adopt it, so the page takes both as children to
    // have them deleted with it.
    _controller->setParent(this);
    _flows->setParent(this);
    _search->setObjectName(u"content-search"_s);
    _search->setMinimumHeight(roomySearchHeight);
    _refreshing->setVisible(false);
    // Has to come before the texts: setTexts ends in showStatus, which goes on to use the regions'
    // wrappers and _scopeEmptyBody, and both are made here.
    layOutRegions();
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) { setTexts(l10n); });
    followController();
    addCatalogActions();
}

void GetContentScreen::layOutRegions() {
    _nothing->content().add(aligned(Align::Center, _nothingIcon));
    _nothing->content().add(_nothingTitle);
    _nothing->content().add(_nothingHint);
    _nothing->content().add(gap(8));
    _nothing->content().add(_import);
    _nothing->content().add(_importHint);
    _nothing->content().add(gap(8));
    _nothing->content().add(_refresh);
    _scopeEmptyBody = column({.spacing = 8}, {});
    _scopeEmpty->content().add(boxed(_scopeEmptyBody));

    // The footing stays empty, without padding, until placePickers moves the pickers into it.
    _list->view().setFooting(boxed(_listFooting));

    body().add(_refreshing);
    body().add(boxed(_controls));
    for (QWidget* region :
         {_loading, static_cast<QWidget*>(_shortLoading), static_cast<QWidget*>(_list),
          static_cast<QWidget*>(_nothing), static_cast<QWidget*>(_scopeEmpty)}) {
        body().add(expanded(centeredColumn(region)));
        // Each wrapper starts hidden, and showRegion then brings out the one that fits. Without
        // this all five would share the height until the first call.
        region->parentWidget()->setVisible(false);
    }
    // The roomy loading must not hold the page taller than a very short window, or the page would
    // never be short enough to take the short layout, whose loading fits.
    _loading->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

// Sets the texts that depend on the language alone. The title of the empty explanation and the
// rows depend on the state too, so the closing showStatus makes them again in the new language.
void GetContentScreen::setTexts(const AppLocalizations& l10n) {
    appBar().setTitle(l10n.getContent(), Icon::Download);
    _search->setHint(l10n.searchHintGeneral());
    // A reader names the list it enters, not only its rows.
    _list->view().setAccessibleName(l10n.getContent());
    _nothingHint->setText(l10n.catalogEmptyHint());
    _import->setText(l10n.importFromFileTitle());
    _importHint->setText(l10n.importFromFileHint());
    _refresh->setText(l10n.refreshCatalog());
    showStatus();
}

// Status and flow changes can come in quick succession, so they go through showStatus, which
// limits how often rows are made. A change of content or of the open sections goes to showRows
// directly, so the answer to a tap does not wait for the timer.
void GetContentScreen::followController() {
    connect(_controller, &GetContentController::statusChanged, this, &GetContentScreen::showStatus);
    connect(_controller, &GetContentController::contentChanged, this,
            &GetContentScreen::showContent);
    connect(_controller, &GetContentController::expansionChanged, this,
            &GetContentScreen::showRows);
    connect(_flows, &GetContentFlows::changed, this, &GetContentScreen::showStatus);
    connect(_controller, &GetContentController::installedListed, _flows,
            &GetContentFlows::reclaimAfterListing);
    connect(_list, &ContentList::menuRequested, this, &GetContentScreen::showRemoval);
    connect(_list, &ContentList::headerTapped, this, &GetContentScreen::onHeaderTapped);
    connect(_list, &ContentList::zoneTapped, this, &GetContentScreen::onZoneTapped);
}

void GetContentScreen::addCatalogActions() {
    // Runs on each tap, so the sheet gets the sizes and the refresh state of that moment. Where
    // the controller cannot refresh, the action is passed as an empty function.
    const auto open = [this] {
        showCatalogActions(
            _app.ui, this,
            {.installedBytes = _controller->installedBytes(), .cachedBytes = cachedBytes()},
            _flows->transfers(), _flows->removal(),
            {.generateDownloadLinks =
                 [this] { _flows->generateDownloadLinks(layoutDirection() == Qt::RightToLeft); },
             .refresh = _controller->canRefresh()
                            ? std::function([this] { _controller->refresh(); })
                            : nullptr});
    };
    auto* more = appBar().addAction({.icon = Icon::MoreVert, .onTap = open});
    _app.ui.onLanguage(
        more, [more](const AppLocalizations& l10n) { more->setTooltip(l10n.moreActions()); });
}

GetContentScreen::~GetContentScreen() = default;

// Qt sends a show event each time the page becomes visible again, so start() can be called more
// than once for one page.
void GetContentScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    _controller->start();
}

// The region changes at once, while the rows may wait for the timer.
void GetContentScreen::showStatus() {
    _refreshing->setVisible(_controller->isRefreshing());
    showRegion();
    scheduleRows();
}

// Rows are set before the region is chosen, so a list that comes into view already holds the
// current content. This path passes by the timer of scheduleRows.
void GetContentScreen::showContent() {
    const AppLocalizations& l10n = _app.l10n();
    _pickers->set(languageButtonLabel(), bookButtonLabel(), _controller->selectedBook().has_value(),
                  l10n);
    showRows();
    showRegion();
    _flows->findAudioAddresses(_controller->sections());
}

// The first change shows at once and starts the timer; later ones are gathered until it ticks.
// With changes at 0, 30 and 60 ms, rows are made at 0 ms and once more at 100 ms for the other
// two. The tick at 200 ms finds nothing pending and stops the timer.
void GetContentScreen::scheduleRows() {
    if (_rowsTimer.isActive()) {
        _rowsPending = true;
        return;
    }
    showRows();
    _rowsTimer.start(static_cast<int>(rowsInterval.count()), this);
}

void GetContentScreen::timerEvent(QTimerEvent* event) {
    // Other timers of the page belong to the base class, which would miss its ticks if they ended
    // here.
    if (event->timerId() != _rowsTimer.timerId()) {
        Page::timerEvent(event);
        return;
    }
    // The flag is cleared before the rows are made, so a change reported while showRows runs is
    // kept for the next tick. The timer goes on running after such a pass, which keeps the
    // interval for the changes that follow.
    if (std::exchange(_rowsPending, false)) {
        showRows();
    } else {
        _rowsTimer.stop();
    }
}

// Gives the list a whole new builder from the present state rather than changing single rows. The
// bytes on the device are the installed content plus the media cache: 300 MB and 20 MB make 320
// MB.
void GetContentScreen::showRows() {
    const GetContentController& controller = *_controller;
    // The flows are also the activity handed to the builder, so they learn of the new pass before
    // it is made.
    _flows->beginRows();
    _list->setRows(std::make_shared<const ContentRowBuilder>(
        ContentRowsInput{.sections = &controller.sections(),
                         .selectedBook = controller.selectedBook(),
                         .highlightedBook = controller.link().initialBook,
                         .expandedSections = controller.expandedSections(),
                         .online = controller.isOnline(),
                         .bytesOnDevice = controller.installedBytes() + cachedBytes(),
                         .activity = _flows},
        _app.l10n()));
    // Tried on each pass, because the section that the link asks for may come in later than the
    // first rows.
    scrollToCategoryOnce();
}

// Goes in a fixed order: note who has the keyboard, swap the regions, fill the empty view, move
// the pickers, and last give the keyboard back. Moving the pickers to another parent takes the
// focus from them, so it has to be noted before and restored after.
void GetContentScreen::showRegion() {
    const ContentListRegion region = _controller->region();
    // A refresh asked for from the empty explanation shows the loading in its place: the keyboard
    // waits on the page, and goes back to the button once the explanation shows again.
    QWidget* focused = QApplication::focusWidget();
    // In a short window the pickers go with the region that shows; the keyboard goes with them.
    const QPointer<QWidget> pickerKeyboard =
        focused && _pickers->isAncestorOf(focused) ? focused : nullptr;
    if (region == ContentListRegion::loading && focused && _nothing->isAncestorOf(focused)) {
        _nothingKeyboard = focused;
        setFocus(Qt::OtherFocusReason);
    }
    // Both cases share one view; showNothingAvailable tells them apart by its argument.
    const bool nothing =
        region == ContentListRegion::nothingAvailable || region == ContentListRegion::nothingFound;
    // Content that came in by a control of the empty explanation, as its import, takes the
    // explanation's place: the keyboard goes on in the list that now holds it.
    handFocusOn(
        [&] {
            // The two loadings exclude each other through _compact, so a change between roomy and
            // compact has to run this again even when the region stays the same.
            _loading->parentWidget()->setVisible(region == ContentListRegion::loading && !_compact);
            _shortLoading->parentWidget()->setVisible(region == ContentListRegion::loading &&
                                                      _compact);
            _list->parentWidget()->setVisible(region == ContentListRegion::list);
            _nothing->parentWidget()->setVisible(nothing);
            _scopeEmpty->parentWidget()->setVisible(region == ContentListRegion::scopeEmpty);
        },
        {{.control = _nothing, .heir = &_list->view()}});
    if (nothing) {
        showNothingAvailable(region == ContentListRegion::nothingFound);
    } else if (region == ContentListRegion::scopeEmpty) {
        showScopeEmpty();
    }
    placePickers();
    // Leaves the focus alone if the pickers kept it, and does not give it to a control that is out
    // of sight.
    if (pickerKeyboard && pickerKeyboard->isVisible() && !pickerKeyboard->hasFocus()) {
        pickerKeyboard->setFocus(Qt::OtherFocusReason);
    }
    if (_nothingKeyboard && region != ContentListRegion::loading) {
        // The page still having the focus means that the user has not moved on meanwhile. After a
        // refresh that again finds nothing, the refresh button is visible and gets the keyboard
        // back; after one that brings a list, the button is hidden and the focus stays on the
        // page. The note is dropped either way.
        if (QApplication::focusWidget() == this && _nothingKeyboard->isVisible()) {
            _nothingKeyboard->setFocus(Qt::OtherFocusReason);
        }
        _nothingKeyboard.clear();
    }
}

// A search without a match shows just the inbox icon and the title. An error is shown only outside
// a search, with its own text and the cloud icon, and the import stays on offer beside it.
void GetContentScreen::showNothingAvailable(bool searching) {
    const AppLocalizations& l10n = _app.l10n();
    const std::optional<QString> error = _controller->error();
    const bool showsError = error && !searching;
    _nothingIcon->setIcon(showsError ? Icon::CloudOff : Icon::Inbox);
    _nothingTitle->setText(showsError ? *error : l10n.catalogEmpty());
    // The hint asks for a connection, and the refresh button uses one: neither helps a build
    // without a catalogue to fetch.
    _nothingHint->setVisible(!searching && _controller->canRefresh());
    _import->setVisible(!searching);
    _import->setAvailable(!_flows->transfers()->isBusy());
    _importHint->setVisible(!searching);
    _refresh->setVisible(!searching && _controller->canRefresh());
}

// Says that the chosen book has nothing in the chosen language and offers the languages that do
// have it, each as a row that selects it.
void GetContentScreen::showScopeEmpty() {
    const AppLocalizations& l10n = _app.l10n();
    const GetContentController& controller = *_controller;
    const QString book = bookButtonLabel();
    const QString message = l10n.noResourcesForBookInLanguage(languageButtonLabel(), book);
    const QStringList recovery = controller.languagesWithSelectedBook();
    // Made again only when it says something else: a download ending elsewhere on the page would
    // otherwise take the keyboard from the language row that has it.
    QStringList shown = QStringList{message, l10n.languagesThatHaveBook(book)} + recovery;
    // The exchange stores the new texts and returns the old ones, so test and update are one step.
    // `shown` is copied into the member, not moved, because the comparison still reads it. It
    // holds at least two strings, so the first call, against an empty list, builds the view.
    if (std::exchange(_scopeEmptyShown, shown) == shown) {
        return;
    }
    FlexLayout& content = *_scopeEmptyBody;
    // Clears the inner body and not the content of _scopeEmpty, where a short window puts the
    // pickers: those must survive a rebuild.
    content.clear();
    content.add(
        aligned(Align::Center,
                new IconView({.icon = Icon::BookOutlined, .size = 64, .color = colors::outline})));
    content.add(new Label({.text = message, .style = type::bodyLarge, .align = TextAlign::Center}));
    // Without another language to offer, the message stands alone, with no heading above an empty
    // list.
    if (recovery.isEmpty()) {
        return;
    }
    content.add(gap(16));
    content.add(new Label({.text = l10n.languagesThatHaveBook(book), .style = type::titleSmall}));
    for (const QString& code : recovery) {
        auto* row = new ListRow({.title = contentLanguageLabel(code),
                                 .icon = Icon::RadioButtonUnchecked,
                                 .padding = {0, 4},
                                 .onTap = [this, code] {
                                     // The row goes with the choice; the keyboard goes to the
                                     // language button, which names it from now on.
                                     if (_scopeEmpty->isAncestorOf(QApplication::focusWidget())) {
                                         _pickers->focusLanguage();
                                     }
                                     _controller->selectLanguage(code);
                                 }});
        row->setObjectName(u"content-language-recovery-"_s + code);
        content.add(row);
    }
}

void GetContentScreen::resizeEvent(QResizeEvent* event) {
    Page::resizeEvent(event);
    // Takes the title bar's size hint for its height, so the measure does not depend on whether
    // the bar has been laid out yet. With a bar of 56, a page 230 high leaves 174, below the 180
    // that counts as roomy; a page 240 high leaves 184.
    const int bodyHeight = height() - appBar().sizeHint().height();
    if (std::exchange(_compact, bodyHeight < leastRoomyBodyHeight) != _compact) {
        _controls->setOptions({.padding = _compact ? compactControlsPadding : roomyControlsPadding,
                               .spacing = 8,
                               .maxWidth = bodyWidth});
        _search->setMinimumHeight(_compact ? compactSearchHeight : roomySearchHeight);
        // Placing the pickers alone would not do, since the loading region has a different view
        // for each layout.
        showRegion();
    }
}

// Finds the layout that should hold the pickers and moves them there if they are elsewhere. A
// roomy page keeps them above the search; a compact one puts them in the region that shows, so
// they move again when the region changes. A new region needs a case here as well as a wrapper in
// showRegion.
void GetContentScreen::placePickers() {
    FlexLayout* home = _controls;
    if (_compact) {
        switch (_controller->region()) {
        case ContentListRegion::loading:
            home = &_shortLoading->content();
            break;
        case ContentListRegion::list:
            home = _listFooting;
            break;
        case ContentListRegion::nothingAvailable:
        case ContentListRegion::nothingFound:
            home = &_nothing->content();
            break;
        case ContentListRegion::scopeEmpty:
            home = &_scopeEmpty->content();
            break;
        }
    }
    // Most calls end here, with the pickers already in place. Moving them regardless would cost
    // them the keyboard and lay the list out again.
    if (home->indexOf(_pickers) >= 0) {
        return;
    }
    // Takes them out of the old layout first, so that it keeps no item for a widget that now
    // belongs elsewhere.
    if (auto* from = qobject_cast<FlexLayout*>(_pickers->parentWidget()->layout())) {
        from->removeWidget(_pickers);
    }
    // Index 0 puts them above the search; in the other homes they come last, after what the region
    // already holds.
    if (home == _controls) {
        home->insert(0, _pickers);
    } else {
        home->add(_pickers);
    }
    // The padding goes with the pickers, so an empty footing adds no blank space below the last
    // row.
    _listFooting->setOptions({.padding = home == _listFooting ? Padding{16, 8} : Padding{}});
    // Qt hides a widget that changes its parent. Showing it now, not on a later event, also lets
    // showRegion test its visibility right after this call.
    _pickers->show();
    // The list measures its footing only when it lays its rows out.
    _list->view().doItemsLayout();
}

// Does nothing without a category in the link, and waits while the content loads. The flag is set
// only once an anchor section is found, so earlier passes leave the next one free to try; from
// then on, new rows no longer move the list under the user.
void GetContentScreen::scrollToCategoryOnce() {
    if (_categoryScrolled || !_controller->link().initialCategory || _controller->isLoading()) {
        return;
    }
    for (const ContentSection& section : _controller->sections()) {
        if (section.isAnchor) {
            _categoryScrolled = true;
            // Once the list has laid out its rows.
            QTimer::singleShot(0, _list,
                               [list = _list, key = section.id] { list->scrollToRow(key); });
            return;
        }
    }
}

// No selected language means all of them, so the result is never a blank choice.
QString GetContentScreen::languageButtonLabel() const {
    const auto& language = _controller->selectedLanguage();
    return language ? contentLanguageLabel(*language) : _app.l10n().allLanguages();
}

QString GetContentScreen::bookButtonLabel() const {
    if (const auto book = _controller->selectedBook()) {
        if (QString name =
                displayBookName(*book, _controller->uiLanguage(), _controller->scopedEntries());
            !name.isEmpty()) {
            return name;
        }
    }
    return _app.l10n().allBooksAction();
}

// Each language is counted within the selected book, and the choice for all languages within that
// book too, so the numbers tell what a choice would show. The rows are put together before the
// sheet opens and do not follow later changes.
void GetContentScreen::openLanguageSheet() {
    const GetContentController& controller = *_controller;
    const ContentIndex& index = controller.index();
    const std::optional<int> book = controller.selectedBook();
    QList<ContentScopeChoice> languages;
    for (const QString& code : controller.orderedLanguages()) {
        languages.append({.key = u"language:"_s + code,
                          .label = contentLanguageLabel(code),
                          .count = index.scopeCount(book, code),
                          .recent = controller.recentLanguages().contains(code),
                          .selected = controller.selectedLanguage() == code,
                          .code = code,
                          .catalogueLanguageName = index.catalogueLanguageName(code)});
    }
    const ContentScopeChoice all{.key = u"all-languages"_s,
                                 .label = _app.l10n().allLanguages(),
                                 .count = index.scopeCount(book, std::nullopt),
                                 .selected = !controller.selectedLanguage()};
    // The sheet holds a guarded pointer, so a choice made after the controller has gone does
    // nothing. An empty optional stands for all languages.
    showContentLanguageSheet(_app.ui, all, languages, bookButtonLabel(),
                             [controller = QPointer(_controller)](std::optional<QString> code) {
                                 if (controller) {
                                     controller->selectLanguage(code);
                                 }
                             });
}

// The mirror of openLanguageSheet: books are counted within the selected language. A single book
// uses bookTiedCount, while the choice for all books uses scopeCount with no book.
void GetContentScreen::openBookSheet() {
    const GetContentController& controller = *_controller;
    const ContentIndex& index = controller.index();
    QList<ContentScopeChoice> options;
    for (const int book : index.bookNumbers()) {
        options.append({.key = u"book:"_s + QString::number(book),
                        .label = localizedBookName(book, controller.uiLanguage()),
                        .count = index.bookTiedCount(book, controller.selectedLanguage()),
                        .selected = controller.selectedBook() == book});
    }
    options.append({.key = u"all-books"_s,
                    .label = _app.l10n().allBooksAction(),
                    .count = index.scopeCount(std::nullopt, controller.selectedLanguage()),
                    .selected = !controller.selectedBook()});
    showContentBookSheet(_app.ui, options, languageButtonLabel(),
                         [controller = QPointer(_controller)](const ContentScopeChoice& choice) {
                             if (!controller) {
                                 return;
                             }
                             if (choice.key == u"all-books"_s) {
                                 controller->selectBook(std::nullopt);
                                 return;
                             }
                             const QList<int>& books = controller->index().bookNumbers();
                             // The key is matched against keys built anew from the current index,
                             // not parsed: for book 7 it must equal "book:7". A book that left the
                             // index while the sheet was open therefore selects nothing. The
                             // return straight after selectBook keeps the loop from going on over
                             // a list that the call may change.
                             for (const int book : books) {
                                 if (choice.key == u"book:"_s + QString::number(book)) {
                                     controller->selectBook(book);
                                     return;
                                 }
                             }
                         });
}

void GetContentScreen::onHeaderTapped(const ContentRow& row) {
    if (row.isCollapsible) {
        _controller->toggleSection(row.sectionId);
    }
}

// Reached both from the list's menu request and from a tap on the more zone, so the check for
// hasMore sits here and covers the two. The row carries ids only, and the entry or section is
// looked up afresh; if it is no longer there, no sheet opens.
void GetContentScreen::showRemoval(const ContentRow& row) {
    if (!row.hasMore) {
        return;
    }
    if (row.kind == ContentRowKind::book) {
        if (const IndexedEntry* entry = _controller->index().find(row.entryId)) {
            showRemoveEntriesSheet(_app.ui, this, _flows->removal(), _flows->transfers(),
                                   {entry->entry}, entry->downloadLabel);
        }
        return;
    }
    if (const ContentSection* section = _controller->sectionById(row.sectionId)) {
        showRemoveEntriesSheet(_app.ui, this, _flows->removal(), _flows->transfers(),
                               removableEntries(*section, _flows), section->label);
    }
}

// Handles the more zone first, as it means the same for book and section rows. After that, a book
// row downloads its one entry, and a section row acts on all entries that the controller gives for
// it.
void GetContentScreen::onZoneTapped(const ContentRow& row, ContentRowZone zone) {
    if (zone == ContentRowZone::more) {
        showRemoval(row);
        return;
    }
    if (row.kind == ContentRowKind::book) {
        // Null when the row has no control in the tapped column, so a tap on an empty cell does
        // nothing.
        const Affordance* affordance = zone == ContentRowZone::text
                                           ? (row.text ? &*row.text : nullptr)
                                           : (row.audio ? &*row.audio : nullptr);
        if (affordance && affordance->isTappable) {
            // The audio column of pictures and films holds their only download.
            const bool isAudio =
                zone == ContentRowZone::audio && affordance->typeIcon == Icon::Headphones;
            downloadEntry(row.entryId, isAudio);
        }
        return;
    }
    const ContentSection* section = _controller->sectionById(row.sectionId);
    if (!section) {
        return;
    }
    if (zone == ContentRowZone::text && row.text && row.text->isTappable) {
        _flows->downloads()->downloadOrPauseSection(_controller->entriesOf(row.sectionId),
                                                    row.sectionId, section->label);
        // Shows the new state of the control at once, without waiting for a signal or the timer.
        showRows();
    } else if (zone == ContentRowZone::audio && row.audio && row.audio->isTappable) {
        // The audio goes under an id of its own from sectionAudioId, apart from the plain section
        // id that the text download uses, so that the two can be told apart.
        launch(_flows->audio()->downloadAllAudio(_controller->entriesOf(row.sectionId),
                                                 sectionAudioId(row.sectionId), section->label));
    }
}

// The entry is looked up by id at the time of the tap; one that has left the index since the row
// was made is ignored.
void GetContentScreen::downloadEntry(const QString& entryId, bool audio) {
    const IndexedEntry* entry = _controller->index().find(entryId);
    if (!entry) {
        return;
    }
    _flows->downloadEntry(entry->entry, audio);
}

qint64 GetContentScreen::cachedBytes() const {
    const ContentCacheProvider* cache = _app.services.contentCache;
    return cache ? cache->totalCachedBytes() : 0;
}

} // namespace orvel
