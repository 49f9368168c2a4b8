/*
 * Draws one live take as a bubble and ties it to the take's playback, menu and swipe. Data enters
 * through setEntry(), which stores the entry and then refills the child widgets from it.
 * Afterwards playback signals keep the track, times and texts current through showTrack() and
 * showPosition(). Taps on the track go the other way, into playback or the sheets of term marks.
 */
#include "screens/translate/take_card.h"

#include "models/term_marks/term_mark_edits.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_importer.h"
#include "providers/takes/take_store.h"
#include "screens/translate/swipe_to_refine.h"
#include "screens/translate/take_card_header.h"
#include "screens/translate/take_card_texts.h"
#include "screens/translate/take_sheets.h"
#include "screens/translate/take_transport.h"
#include "screens/translate/translate_context.h"
#include "utils/async.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/helper_chat/helper_work_arrived_note.h"
#include "views/key_terms/term_mark_group_sheet.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/long_press.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"

#include <QMouseEvent>

namespace orvel {

namespace {

constexpr TextStyle timeStyle = type::bodySmall.sized(11);
constexpr int textButtonSize = 48;
constexpr int expandSize = 32;

Label* timeLabel(const QColor& color) {
    return label({}, timeStyle.colored(color), 1);
}

// Verse markers count as verses in an ancient project and as sections in other types. Without
// markers there is nothing to step between, whatever the type.
TakeTransport::Divisions divisionsOf(const TranslationRecording& take, ProjectType type) {
    using enum TakeTransport::Divisions;
    if (take.verseMarkers.isEmpty()) {
        return none;
    }
    return type == ProjectType::ancient ? verses : sections;
}

} // namespace

// Members are initialised in the order the class declares them. buildBubble() runs while _swipe is
// being initialised and uses the header, track, labels, buttons, transport and texts, so these
// must stay declared before _swipe. The context is held by reference and has to outlive the card.
TakeCard::TakeCard(const TranslateContext& app, const QString& takeId, TakeCardActions actions)
    : _app(app),
      _actions(std::move(actions)),
      _playback(app.playback, u"recordingBubble:%1:%2"_s.arg(tabIndex::translate).arg(takeId)),
      _header(new TakeCardHeader(app, {.onStatus = [this] { launch(_menu.pickWorkflow()); },
                                       .onComments = [this] { _menu.openInRefine(); },
                                       .onMore = [this] { _menu.show(); }})),
      _position(timeLabel(ink(0.7))),
      _track(new VerseMarkerProgress(app.ui, {})),
      _duration(timeLabel(colors::onSurfaceVariant)),
      _backTranslation(textButton(Icon::RecordVoiceOver, u"back_translation"_s)),
      _transcription(textButton(Icon::TextSnippet, u"transcription"_s)),
      _expand(new IconButton({.color = ink(0.5), .iconSize = 16, .size = expandSize})),
      _transport(new TakeTransport(app.ui, _playback)),
      _texts(new TakeCardTexts),
      _swipe(new SwipeToRefine(buildBubble(), [this] { _menu.openInRefine(); })),
      _helperWork(new HelperWorkArrivedNote(
          [this] { _app.state.takes().imports().dismissHelperWorkArrived(_entry.take.id); })) {
    // Stays hidden until setEntry() finds that helper work has arrived for the take.
    _helperWork->hide();
    makeGroup(*this);
    // Across the reading column, like the cards under it.
    setLayout(column(
        {column({.padding = {12, 4, 12, 0}, .maxWidth = readingWidth}, {_helperWork}), _swipe}));
    _expand->setOnTap([this] {
        _texts->setExpanded(!_texts->isExpanded());
        showTextButtons();
    });
    // A change of playback state may alter the selection, so it rebuilds the whole track. The
    // position signal takes the cheaper path, which leaves markers and term marks as they are.
    connect(&_playback, &TakePlayback::changed, this, &TakeCard::showTrack);
    connect(&_playback, &TakePlayback::positionChanged, this, &TakeCard::showPosition);
    connect(&_playback, &TakePlayback::failed, this, [this](TakeAudioOpenFailure failure) {
        _app.ui.snackBars.show(takeAudioFailureMessage(_app.l10n(), failure));
    });
}

QWidget* TakeCard::buildBubble() {
    // The times and buttons beside the track are centred on its line, not on the middle of its
    // verse labels and term marks.
    const auto onRail = [rail = _track->railY()](QWidget* widget, int height) {
        // With the rail at 40, a widget 32 high gets 24 above it and one 48 high gets 16, so both
        // have their middle at 40. The row aligns its items to the top for this padding to count.
        return padded({0, rail - height / 2, 0, 0}, widget);
    };
    const int timeHeight = timeStyle.lineHeight();
    QWidget* progress = boxed(
        row({.padding = {4, 0}, .spacing = 6, .align = Align::Start},
            {onRail(_position, timeHeight), expanded(_track), onRail(_duration, timeHeight)}));
    // Time runs from left to right in a right-to-left interface too, so the elapsed time stays
    // left of the track and the duration right of it.
    progress->setLayoutDirection(Qt::LeftToRight);
    auto* bubble = new Surface(
        {.color = colors::primaryContainer, .radius = 16},
        column({.padding = {0, 2, 0, 6}},
               {padded({14, 0, 2, 0}, _header),
                row({.padding = {10, 0, 6, 0}, .align = Align::Start},
                    {expanded(progress), onRail(_backTranslation, textButtonSize),
                     onRail(_transcription, textButtonSize), onRail(_expand, expandSize)}),
                padded({4, 0}, _transport), padded({14, 0}, _texts)}));
    connect(new LongPressRecognizer(bubble), &LongPressRecognizer::longPressed, this,
            &TakeCard::showMenuOfTake);
    // The long press and the context menu event are separate ways into the same menu, and this
    // filter catches the second.
    bubble->installEventFilter(this);
    return bubble;
}

bool TakeCard::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        showMenuOfTake();
        // Accepted and filtered out, the event does not travel on to the parent widgets.
        event->accept();
        return true;
    }
    return false;
}

void TakeCard::showMenuOfTake() {
    // Opened from the card itself, the menu is named after the take's label.
    LayerStack::actFor(_header->takeName(), [this] { _menu.show(); });
}

// Sets only what stays fixed. Colour, tooltip and visibility depend on the entry and come from
// showTextButtons().
IconButton* TakeCard::textButton(Icon icon, const QString& kind) {
    return new IconButton(
        {.icon = icon, .iconSize = 16, .size = textButtonSize, .onTap = [this, kind] {
             _menu.openVerseText(kind);
         }});
}

QWidget* TakeCard::keyboardEntry() const {
    return _header->menuButton();
}

// Works from the entry passed in, because setEntry() calls it while _entry still holds the
// previous one. Anything the card shows from outside its entry belongs in here, or a change to it
// alone would not refill the card. The date, for one, makes a card refill after midnight though
// its take is unchanged.
TakeCard::Surroundings TakeCard::surroundingsOf(const TakeListEntry& entry) const {
    return {.language = _app.l10n().localeName(),
            .today = _app.clock.now().toLocal().toDateTime().date(),
            .projectType = _app.state.projects().activeProjectType(),
            .helperWorkArrived = _app.state.takes().imports().helperWorkArrivedOn(entry.take.id)};
}

void TakeCard::setEntry(const TakeListEntry& entry) {
    // Filling a card costs about as much as making one, and a change to one take of hundreds comes
    // to every card: one whose entry and surroundings are as they were shows what it showed. Its
    // names of authors and its playback follow their own changes.
    Surroundings around = surroundingsOf(entry);
    // Before the first fill _surroundings is empty and equals nothing, so even an entry equal to a
    // default one gets through.
    if (entry == _entry && around == _surroundings) {
        return;
    }
    // Stored before the filling starts, since connectTrack(), showTextButtons() and showTrack()
    // read _entry and not the parameter.
    _entry = entry;
    _surroundings = around;
    // Its controls are alike on every card: the take's name tells a reader whose they are.
    setAccessibleName(entry.takeLabel);
    // Playback needs the take before showTrack() asks it for the selection and position.
    _playback.setTake(entry.take);
    _header->setEntry(entry, !_menu.isEmpty());
    _duration->setText(formatAudioPositionMs(entry.take.durationMs));
    _transport->setDivisions(divisionsOf(entry.take, around.projectType));
    _texts->setTake(entry.take);
    _swipe->setSwipeEnabled(entry.permissions.swipeToRefine);
    _helperWork->setVisible(around.helperWorkArrived);
    connectTrack();
    showTextButtons();
    showTrack();
}

void TakeCard::showTextButtons() {
    const AppLocalizations& l10n = _app.l10n();
    const auto showButton = [this](IconButton& button, bool hasText, const QColor& accent,
                                   const QString& tooltip) {
        // A missing text still gets a dimmed button where the user may edit details, as the way to
        // add one. Without that permission the button would lead nowhere and is hidden.
        button.setVisible(hasText || _entry.permissions.editDetails);
        button.setColor(hasText ? accent : ink(0.4));
        button.setTooltip(tooltip);
    };
    const TranslationRecording& take = _entry.take;
    showButton(*_backTranslation, take.hasBackTranslation(), colors::teal600,
               l10n.backTranslationLabel());
    showButton(*_transcription, take.hasTranscription(), colors::scriptureAccent,
               l10n.transcriptionLabel());
    // Either text is enough, as both unfold together in _texts.
    _expand->setVisible(take.hasBackTranslation() || take.hasTranscription());
    _expand->setIcon(_texts->isExpanded() ? Icon::ExpandLess : Icon::ExpandMore);
    _expand->setTooltip(_texts->isExpanded() ? l10n.collapseText() : l10n.expandText());
}

// Replaces the whole set of actions for each new entry, so that verse actions of an earlier take
// with markers do not linger on one without.
void TakeCard::connectTrack() {
    VerseTrackActions actions{
        .onSeek =
            [this](std::chrono::milliseconds position) { _playback.seekTo(position.count()); },
        .onRangeSelected = [this](qint64 from, qint64 to) { _playback.selectTimeRange(from, to); },
        .onSelectionTap = [this] { _playback.clearSelection(); },
        .onTermMarkTap = [this](const TakeTermMark& mark) { openMark(mark); },
        .onTermGroupTap = [this](const QList<TakeTermMark>& group) { launch(openMarkOf(group)); }};
    if (!_entry.take.verseMarkers.isEmpty()) {
        actions.onMarkerTap = [this](int index) { _playback.navigateToVerse(index); };
        actions.onVerseLongPress = [this](int index) { _playback.holdVerse(index); };
    }
    _track->setActions(std::move(actions));
}

void TakeCard::showTrack() {
    const TranslationRecording& take = _entry.take;
    VerseTrack track{.durationMs = take.durationMs};
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        track.markers.append({marker.label(), marker.positionMs});
    }
    // A selection with a last verse is shown by verse numbers: a window of index 2 with last verse
    // 4 gives {2, 4}. One without is a free range and is shown by its start and end times.
    if (const auto& selection = _playback.selection(); selection && selection->lastVerse) {
        track.selectedVerses = {selection->window.index, *selection->lastVerse};
    } else if (selection) {
        track.selectedTime = {selection->window.startMs, selection->window.endMs};
    }
    if (!_entry.inCollectionView) {
        track.termMarks = dropTermMarksPastDuration(take.termMarks, take.durationMs);
    }
    _track->setTrack(std::move(track));
    // Ends here so that a caller of showTrack() has the position refreshed as well.
    showPosition();
}

void TakeCard::showPosition() {
    const qint64 positionMs = _playback.positionMs();
    _position->setText(formatAudioPositionMs(positionMs));
    _track->setPositionMs(positionMs);
    // While stopped the texts get no position at all, since 0 would look the same as a take
    // playing from its start.
    _texts->setPosition(_playback.isStopped() ? std::nullopt : std::optional(positionMs));
}

void TakeCard::openMark(const TakeTermMark& mark) {
    _playback.seekTo(mark.positionMs);
    showTermOfMark(_app, _entry.take, mark);
}

// The group is taken by value because the coroutine outlives the tap that started it: a reference
// could dangle by the time the sheet closes.
QCoro::Task<> TakeCard::openMarkOf(QList<TakeTermMark> group) {
    // An empty result means that no mark was picked, and then playback stays where it was.
    const auto mark = co_await guarded(this, showTermMarkGroupSheet(_app.keyTerms, group));
    // The card may have left the screen while the sheet was up.
    if (mark && isVisible()) {
        openMark(*mark);
    }
}

} // namespace orvel
