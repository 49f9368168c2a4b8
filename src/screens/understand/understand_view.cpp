/*
 * Shows one state of the study tab at a time, or none: loading, failure, no passage, no content,
 * or the list of sections. The frame holds the passage's content and the focus key. Its change
 * signals lead through the refresher to showBody(), which picks the state, fills the list, moves
 * the keyboard and last brings the focused card up to date. A change of the focus key goes to
 * followFocus() instead, which opens a card in a sheet of its own. List and sheet share the
 * engines, the content sections and the explanation context, so these must outlive the cards in
 * both.
 */
#include "screens/understand/understand_view.h"

#include "l10n/display_text.h"
#include "l10n/pericope_labels.h"
#include "models/bundles/bundle_type.h"
#include "models/content/get_content_link.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/source_section.h"
#include "screens/understand/understand_context.h"
#include "screens/understand/understand_sections.h"
#include "screens/understand/understand_states.h"
#include "services/assist_reports/passage_explanations.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/understand/source_engines.h"
#include "services/understand/understand_frame.h"
#include "utils/async.h"
#include "views/audio_cards/card_colors.h"
#include "views/context/navigator.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/explanation/explanation_card_context.h"
#include "views/explanation/explanation_group.h"
#include "views/explanation/passage_explanation_card.h"
#include "views/images/user_image_strip.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/passages/no_passage_selected.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_media_section.h"
#include "views/understand/study_guide_section.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/key_term_section.h"

#include <QTimer>

namespace orvel {
namespace {

/// Room below the last section, so that its end can be scrolled clear of the edge.
constexpr int listEndSpace = 96;

/// A source take's reference, whether the list shows it or not.
std::optional<ReferenceAudio> sourceReference(const UnderstandPassageContent& content,
                                              const QString& takeId) {
    // An id counts only on a reference that is a source: another kind with the same sourceId is
    // passed over.
    for (const ReferenceAudio& reference : content.references) {
        if (reference.isSource() && reference.sourceId == takeId) {
            return reference;
        }
    }
    // For the focus view this means that the take is gone, and it closes.
    return std::nullopt;
}

// The callbacks hold the context and its ui by reference, so both must live as long as the frame
// can call them. The texts are handed over as a function, so that the frame reads them in the
// language of the moment and not in that of its construction.
UnderstandFrameServices frameServicesOf(const UnderstandContext& app) {
    return {.state = app.state,
            .content = app.content,
            .tts = app.referencePlayer.core.tts,
            .connectivity = app.referencePlayer.core.connectivity,
            .notesText = app.notesText,
            .l10n = [&ui = app.ui]() -> const AppLocalizations& { return ui.l10n(); },
            .offerContentTerms =
                [&app](QObject* owner, const QString& indexReference,
                       std::function<void()> onWithheld, std::function<void()> onAccepted) {
                    BibleService& bible = app.content.bible;
                    offerEndUserTermsForPassage(app.contentTerms, owner,
                                                {.indexReference = indexReference,
                                                 .withholdsAppOnlyPassage =
                                                     [&bible](const QString& range) {
                                                         return bible.withholdsAppOnlyPassage(
                                                             range);
                                                     },
                                                 .onWithheld = std::move(onWithheld),
                                                 .onAccepted = std::move(onAccepted)});
                }};
}

} // namespace

// explanationContext() reads _content and *_explanations while the members are still being
// initialised, so both must come before _explanationContext, just as _frame must come before
// _content. C++ follows the order in which the class declares its members, not the order of this
// list, so moving a declaration can break this.
UnderstandView::UnderstandView(const UnderstandContext& app, UnderstandViewOptions options)
    : _app(app),
      _engines(std::make_unique<SourceEngines>(app.playback)),
      _frame(new UnderstandFrame(frameServicesOf(app), options, this)),
      _content(new UnderstandSections(app, *_frame, this)),
      _explanations(new PassageExplanations({.state = app.state,
                                             .connectivity = app.referencePlayer.core.connectivity,
                                             .createAssistant = app.assistant},
                                            this)),
      _explanationContext(std::make_unique<ExplanationCardContext>(explanationContext())),
      _stack(column()),
      _loading(new OrvelLoadingIndicator),
      _failed(new EmptyState),
      _noContent(new EmptyState),
      _sections(column({.spacing = 8}, {})),
      _refresher(app.ui, this, [this] { showBody(); }) {
    if (!options.embedded) {
        _noPassage = new NoPassageSelected(app, Icon::Favorite);
    }
    if (options.showPassageHeader) {
        _header = new PassageInfoBar({.icon = Icon::Favorite});
    }
    // The hint exists only for the embedded list of pinned items; showList() tests the pointer
    // before it uses it.
    if (options.pinnedOnly && options.embedded) {
        _noPinned = new NoPinnedItemsHint(app);
    }
    createSections();
    if (options.embedded) {
        // Embedded, the list has no scroller of its own and any scrolling is left to its host. The
        // header then scrolls with the sections, whereas below it stays in place above the
        // scroller.
        _list = boxed(column({_header, _sections, _noPinned}));
    } else {
        _scroller = new ScrollColumn({.padding = {0, 8, 0, listEndSpace}, .maxWidth = readingWidth},
                                     {_sections});
        _list = boxed(column({_header, expanded(_scroller)}));
    }
    for (QWidget* state :
         std::initializer_list<QWidget*>{_loading, _failed, _noPassage, _noContent, _list}) {
        if (state) {
            // An embedded state keeps to its own height, while in the full tab it fills the view.
            // All start hidden, and showState() reveals the one that applies.
            _stack->add(options.embedded ? FlexItem(state) : expanded(state));
            state->hide();
        }
    }
    setLayout(_stack);

    // These four signals end in showBody(), which reads everything again from the frame, so it
    // does not matter which of them came or in what order.
    _refresher.on(_frame, &UnderstandFrame::bodyChanged);
    _refresher.on(_frame, &UnderstandFrame::contentChanged);
    _refresher.on(_frame, &UnderstandFrame::collapsedChanged);
    _refresher.on(_frame, &UnderstandFrame::connectivityChanged);
    // Connected apart from the refresher: a new focus key changes only the sheet, and the list
    // behind it need not be filled again.
    connect(_frame, &UnderstandFrame::focusChanged, this, &UnderstandView::followFocus);
    if (_scroller) {
        // Another passage or project is read from its beginning, not from where the last one
        // was left.
        connect(_frame, &UnderstandFrame::viewChanged, _scroller,
                [scroller = _scroller] { scroller->scrollTo(0, std::chrono::milliseconds(0)); });
    }
}

void UnderstandView::showEvent(QShowEvent* event) {
    _frame->viewShown();
    QWidget::showEvent(event);
}

UnderstandView::~UnderstandView() {
    // The cards play through the engines, which go after them.
    if (_focusSheet) {
        _focusSheet->dismiss();
    }
    // Child widgets are otherwise deleted by the base class destructor, which runs after the
    // members, _engines among them, are destroyed. Hence the cards are deleted by hand here, while
    // the engines still exist.
    delete _focusedSource;
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Last, because the cards deleted above use its player and its actions. It is no widget, so
    // the search for child widgets does not find it.
    delete _content;
}

// Opens the download screen at the book of the present passage, or without a book when no passage
// is known. On return the frame loads its services again, so that new content appears in the list.
void UnderstandView::openGetContent() {
    const std::optional<QString> range = _frame->content().indexReference.isEmpty()
                                             ? std::nullopt
                                             : std::optional(_frame->content().indexReference);
    _app.navigator.showGetContent({.initialBook = bookNumberFromGetContentDeepLink(range)},
                                  [frame = QPointer(_frame)] {
                                      if (frame) {
                                          launch(frame->reloadServices());
                                      }
                                  });
}

// Maps the frame's body to the widget that stands for it. The texts are set on each call, so a
// change of language reaches them the next time this runs.
void UnderstandView::showBody() {
    const AppLocalizations& l10n = _app.l10n();
    QWidget* shown = nullptr;
    switch (_frame->body()) {
    case UnderstandBody::loading:
        shown = _loading;
        break;
    case UnderstandBody::failed:
        _failed->set({.icon = Icon::Error,
                      .message = _frame->loadError().value_or(QString()),
                      .color = colors::error,
                      .actionLabel = l10n.retryButton(),
                      .actionIcon = Icon::Refresh,
                      .actionKind = ButtonKind::Filled,
                      .onAction = [this] { _frame->retry(); }});
        shown = _failed;
        break;
    case UnderstandBody::noSelection:
        _noPassage->setMessage(_app.state.collections().isViewingCollection()
                                   ? l10n.collectionSelectPassageHint()
                                   : l10n.selectPassageHint());
        shown = _noPassage;
        break;
    case UnderstandBody::noContent:
        // The title keeps its own direction: in Arabic, the question mark of "Who is my
        // neighbour?" would otherwise move to its front.
        _noContent->set(
            {.icon = Icon::InfoOutlined,
             .message = l10n.noContentAvailable(isolatedName(_frame->content().pericope.title)),
             .color = colors::onSurfaceVariant});
        shown = _noContent;
        break;
    case UnderstandBody::list:
        // Filled before showState() makes it visible, so that the sections of the former passage
        // do not show first and the keyboard finds its place among the present ones.
        showList();
        shown = _list;
        break;
    // Leaves shown null, which hides every state.
    case UnderstandBody::nothing:
        break;
    }
    showState(shown);
    // Runs for every state and not just the list, since new content can change or remove the card
    // that is open in the focus view.
    updateFocusedCard();
}

void UnderstandView::showState(QWidget* shown) {
    // A reload puts the loading state in place of the list, which would send the keyboard in it
    // out of the tab: it waits on the tab meanwhile, and goes back to where it was once that
    // shows again, or else to the first of what shows.
    QWidget* holder = LayerStack::keyboardWithin(*this);
    // Only a widget that is about to be hidden is remembered. The view itself is no place to
    // return to, so a second change of state while it holds the keyboard keeps the place
    // remembered first.
    if (holder && holder != this && !(shown && shown->isAncestorOf(holder))) {
        _keyboardCameFrom = holder;
        LayerStack::focusOrKeep(*this, Qt::OtherFocusReason);
    }
    for (QWidget* state :
         std::initializer_list<QWidget*>{_loading, _failed, _noPassage, _noContent, _list}) {
        if (state) {
            state->setVisible(state == shown);
        }
    }
    // Moves the keyboard on only when the view itself holds it, so a keyboard in use elsewhere is
    // not pulled here. With nothing shown it stays waiting on the view.
    if (LayerStack::keyboardWithin(*this) != this || !shown) {
        return;
    }
    QWidget* back = _keyboardCameFrom;
    // The remembered widget may since have been deleted, hidden or disabled, or may belong to
    // another state; then the first stop of what shows is taken, or null if there is none. For
    // example, on going from list to loading without a stop there, back is null and the place is
    // kept, so that the list's return finds it again.
    if (!back || !shown->isAncestorOf(back) || !back->isVisibleTo(shown) || !back->isEnabled()) {
        back = focusStops(*shown).value(0);
    }
    if (back) {
        _keyboardCameFrom = nullptr;
        LayerStack::focusOrKeep(*back, Qt::OtherFocusReason);
    }
}

void UnderstandView::showList() {
    const UnderstandPassageContent& content = _frame->content();
    const UnderstandViewOptions& options = _frame->options();
    if (_header) {
        const Pericope& passage = content.pericope;
        const QString bookReference =
            formatPericopeBookReference(passage.book, _app.l10n(), passage.reference);
        // The title may come from another install, and may hold nothing that shows: the
        // reference then stands alone as the title.
        const QString title = isolatedName(passage.title);
        // With a title and a section title the reference becomes the subtitle. With an empty title
        // the reference moves up to be the title, and the subtitle stays empty so that it is not
        // said twice.
        const bool titled = !title.isEmpty() && passage.hasSectionTitle();
        _header->set({.icon = Icon::Favorite,
                      .title = title.isEmpty() ? bookReference : title,
                      .subtitle = titled ? bookReference : QString()});
    }
    // Gives all content sections their data in one go, before the loop below hands the conditions
    // of _content to the explanation cards.
    _content->update(content);
    QList<UnderstandSection> sections;
    const auto showSections = [&] {
        for (auto entry = _sectionWidgets.cbegin(); entry != _sectionWidgets.cend(); ++entry) {
            // A section shows when the content names it; the explanation group must also have
            // something to show. Sections that stay hidden are not updated and may keep data of an
            // earlier passage until they show again.
            const bool shown = content.sections.contains(entry.key()) &&
                               (entry.key() != UnderstandSection::explanationGroup ||
                                _explanationGroup->hasContent());
            if (shown) {
                updateSection(entry.key());
                sections.append(entry.key());
            }
            entry.value()->setVisible(shown);
        }
    };
    // The prompt to get content goes once content is in, and holds the keyboard that came back
    // from getting it, which goes on to that content rather than out of the tab.
    handFocusOn(showSections, {{_sectionWidgets.value(UnderstandSection::noResources), _list}});
    if (!sections.contains(UnderstandSection::sources)) {
        // Without a source section no take is listed, so none is named as such. The take in the
        // focus view is named separately, because its card plays through the same engines even
        // while the list does not show it.
        _engines->prune({}, focusedSourceId(_frame->focusKey()));
    }
    const bool nothingPinned = options.pinnedOnly && sections.isEmpty();
    if (_noPinned) {
        _noPinned->setVisible(nothingPinned);
    }
    if (_header) {
        // The header goes only when the full tab has nothing pinned. Embedded, it stays above the
        // hint.
        _header->setVisible(!nothingPinned || options.embedded);
    }
}

// Makes each section once and files it under its enum value; later updates only fill, show or hide
// it. The order of the inserts has no effect on the screen.
void UnderstandView::createSections() {
    using enum UnderstandSection;
    _sectionWidgets.insert(imageStrip, new UserImageStrip(_app, UserImageStrip::Access::readOnly));
    _sectionWidgets.insert(
        noResources,
        new NoResourcesPrompt(
            _app, {.download = [this] { openGetContent(); },
                   .translate = [this] { _app.navigator.showTab(tabIndex::translate); }}));
    _explanationGroup = new ExplanationGroup(*_explanationContext, _app.navigator, _app.helperChat);
    _sectionWidgets.insert(explanationGroup, _explanationGroup);
    // The flag is false for the card in the list and true for the one that followFocus() puts in
    // the sheet.
    _pinnedExplanation = new PassageExplanationCard(*_explanationContext, false);
    _sectionWidgets.insert(pinnedExplanation, _pinnedExplanation);
    _sectionWidgets.insert(sources, new SourceSection(_app, *_frame, *_engines));
    _sectionWidgets.insert(bibles, _content->scripture());
    _sectionWidgets.insert(studyGuides, _content->studyGuides());
    _sectionWidgets.insert(translatorNotes, _content->translatorNotes());
    _sectionWidgets.insert(translationNotes, _content->translationNotes());
    _sectionWidgets.insert(keyTerms, _content->keyTerms());
    _sectionWidgets.insert(translationWords, _content->translationWords());
    _sectionWidgets.insert(dictionary, _content->dictionary());
    _sectionWidgets.insert(studyGuideMedia, _content->media());
    // The enum's order is the order on screen. A new section must lie between imageStrip and
    // studyGuideMedia to be added to the column, and a value without a widget is skipped.
    for (int order = int(imageStrip); order <= int(studyGuideMedia); ++order) {
        if (QWidget* widget = _sectionWidgets.value(UnderstandSection(order))) {
            widget->hide();
            _sections->add(widget);
        }
    }
}

// The casts are unchecked and rely on createSections() having filed a widget of that type under
// the same value, so the two must change together.
void UnderstandView::updateSection(UnderstandSection section) {
    const UnderstandPassageContent& content = _frame->content();
    QWidget* widget = _sectionWidgets.value(section);
    switch (section) {
    case UnderstandSection::imageStrip:
        static_cast<UserImageStrip*>(widget)->setPassage(content.indexReference,
                                                         content.pericope.id);
        break;
    case UnderstandSection::noResources: {
        auto* prompt = static_cast<NoResourcesPrompt*>(widget);
        const Project* project = _app.state.projects().activeProject();
        prompt->setOnline(_frame->isOnline());
        // The translate tile is offered without an active project too, and is left out only for a
        // project of the refine type.
        prompt->setOffersTranslate(!project || project->bundleType != BundleType::refine);
        break;
    }
    case UnderstandSection::sources:
        static_cast<SourceSection*>(widget)->update(content);
        break;
    case UnderstandSection::explanationGroup:
        _explanationGroup->setPassage(content.pericope, explanationRequest(),
                                      _content->conditions());
        break;
    case UnderstandSection::pinnedExplanation:
        updateExplanation(*_pinnedExplanation);
        break;
    default:
        // The content's sections were given what they show all at once.
        break;
    }
}

// Called from the constructor's initialiser list, so it may use only members that are set by then.
// The result refers to _explanations and to the card actions of _content, and must not outlive
// them.
ExplanationCardContext UnderstandView::explanationContext() {
    return {.ui = _app.ui,
            .state = _app.state,
            .tts = _app.referencePlayer.core.tts,
            .connectivity = _app.referencePlayer.core.connectivity,
            .explanations = *_explanations,
            .lookups = _content->cardLookups(),
            .actions = _content->cardActions()};
}

// Built anew from the present content, brief and language on each call. The group, the pinned card
// and the focused card all ask through it, so they make the same request for a passage.
ExplainPassageRequest UnderstandView::explanationRequest() const {
    const UnderstandPassageContent& content = _frame->content();
    return explainPassageRequest(content.pericope, _app.state.assist().activeBrief(),
                                 _app.content.bible, content.biblePassages, content.guidePericopes,
                                 _app.state.settings().uiLanguage());
}

void UnderstandView::updateExplanation(PassageExplanationCard& card) const {
    card.setPassage(_frame->content().pericope, explanationRequest(), _content->conditions());
}

// Tells whether a focus key still stands for something in the present content. An explanation's
// key must belong to this passage and have a section, a source's key needs only its reference,
// even if the list leaves it out, and other keys are looked up in the content sections.
bool UnderstandView::focusResolves(const QString& key) const {
    const UnderstandPassageContent& content = _frame->content();
    if (key == assistKey(content.pericope.id)) {
        return content.sections.contains(UnderstandSection::explanationGroup) ||
               content.sections.contains(UnderstandSection::pinnedExplanation);
    }
    if (const auto takeId = focusedSourceId(key)) {
        return sourceReference(_frame->content(), *takeId).has_value();
    }
    return _content->lists(key);
}

void UnderstandView::followFocus() {
    const std::optional<QString>& key = _frame->focusKey();
    // The signal can come without a new key; opening again would replace the sheet the user is in.
    if (key == _shownFocusKey) {
        return;
    }
    if (_focusedSource) {
        // Deleted later and not at once, since a press inside this very card may have led here and
        // its handler must be able to finish.
        _focusedSource->deleteLater();
    }
    if (_focusSheet) {
        _focusSheet->dismiss();
    }
    _focusSheet.clear();
    // Noted before the return below, so that an empty key is remembered as well. Going from one
    // key to none and back to the same key therefore opens its card again.
    _shownFocusKey = key;
    if (!key) {
        return;
    }
    QWidget* card = nullptr;
    QColor accent = colors::primary;
    if (focusResolves(*key) && *key == assistKey(_frame->content().pericope.id)) {
        _focusedExplanation = new PassageExplanationCard(*_explanationContext, true);
        updateExplanation(*_focusedExplanation);
        card = _focusedExplanation;
    } else if (const auto takeId = focusedSourceId(key)) {
        // A take that is no longer among the references leaves card null and ends in the exit
        // below.
        if (const auto reference = sourceReference(_frame->content(), *takeId)) {
            _focusedSource = makeSourcePlayer(_app, *_frame, *_engines, *reference, true);
            card = _focusedSource;
            accent = colors::scriptureAccent;
        }
    } else if (const auto focused = _content->createFocusCard(*key)) {
        card = focused->widget;
        accent = focused->accent;
    }
    if (!card) {
        // The card is gone: the focus view closes after this turn, unless another opened.
        QTimer::singleShot(0, _frame,
                           [frame = _frame, failed = *key] { frame->exitFocusIfStill(failed); });
        return;
    }
    Sheet& sheet = _app.ui.sheets.show(new ImmersiveSheetLayer(_app.ui, accent));
    // A card whose text fills the view says so by its size policy; with its text hidden it keeps
    // to its own height rather than framing an empty body.
    sheet.add(expanded(column({.padding = 16}, {card})));
    _focusSheet = &sheet;
    // The lambda captures nothing and takes its values as parameters: a coroutine keeps its
    // parameters until it ends, while captures would go with the lambda when this method returns.
    const auto whenClosed = [](QPointer<UnderstandFrame> frame, QCoro::Task<> closed,
                               QString shown) -> QCoro::Task<> {
        co_await std::move(closed);
        // The sheet can close while the view is being destroyed. If it closed because focus moved
        // from one card to another, the old key passed here no longer matches and the new card
        // stays open.
        if (frame) {
            frame->exitFocusIfStill(shown);
        }
    };
    launch(whenClosed(_frame, sheet.closed(), *key));
}

// Keeps the open card in step with new content without replacing its sheet. Without a key or an
// open sheet there is nothing to do.
void UnderstandView::updateFocusedCard() {
    const std::optional<QString>& key = _frame->focusKey();
    if (!key || !_focusSheet) {
        return;
    }
    if (const auto takeId = focusedSourceId(key); takeId && _focusedSource) {
        // If the take is gone, this falls through to focusResolves(), which fails for the same
        // reason, and the focus view closes.
        if (const auto reference = sourceReference(_frame->content(), *takeId)) {
            updateSourcePlayer(*_focusedSource, _app, *_frame, *_engines, *reference, true);
            return;
        }
    }
    // The key still stands for a card, so the sheet stays. Only an explanation is given new data
    // here; for a card made by createFocusCard() this method does nothing more.
    if (focusResolves(*key)) {
        if (_focusedExplanation) {
            updateExplanation(*_focusedExplanation);
        }
        return;
    }
    // Waits for the next turn of the event loop, so that the sheet is not closed in the midst of
    // showBody().
    QTimer::singleShot(0, _frame,
                       [frame = _frame, failed = *key] { frame->exitFocusIfStill(failed); });
}

} // namespace orvel
