/*
 * Drives a card for one scripture passage with its header, player, progress track and text.
 * Content, state and actions are stored as they are handed in, and the controls are then worked
 * out again from all three; a new position takes a shorter path that leaves the header and player
 * controls alone. The text appears in one of three views, chosen by whether there are USFM lines,
 * whether the card is active and whether its verses carry words. While the card is active, the
 * text follows the verse being heard, through a gate that is told when the user scrolls.
 */
#include "views/reference_cards/scripture_card.h"

#include "l10n/display_text.h"
#include "models/passages/usage_restriction.h"
#include "utils/text.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pills.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/reference_cards/card_header.h"
#include "views/reference_cards/passage_text.h"
#include "views/reference_cards/translation_badge.h"
#include "views/reference_cards/usfm_passage_text.h"
#include "views/speech/no_voice_button.h"

#include <QPainter>
#include <QScrollBar>

namespace orvel {
namespace {

// The most height the text takes before it scrolls, unless the card is to fill the free height.
constexpr int textHeightLimit = 200;
constexpr double textBorderOpacity = 0.2;
constexpr QColor accent = colors::scriptureAccent;
/// How far above the playing verse the text is scrolled to, and from how far away it jumps there.
constexpr int verseScrollLead = 60;
constexpr int verseJumpDistance = 300;
constexpr std::chrono::milliseconds verseScrollDuration{300};
/// Where the rows of the older verse list are taken to lie, one verse after another.
constexpr int verseRowHeight = 48;

/// The passage text under a faint line in the card's colour.
class PassageTextArea : public QWidget {
public:
    explicit PassageTextArea(QLayout* content) { setLayout(content); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), faded(accent, textBorderOpacity));
    }
};

// Markers may have no words of their own. One verse with more than white space is enough to show
// the passage verse by verse.
bool anyVerseHasText(const QList<VerseMarker>& markers) {
    return std::ranges::any_of(
        markers, [](const VerseMarker& marker) { return !marker.text.trimmed().isEmpty(); });
}

} // namespace

// The pin, immersive and expand buttons are given references to fields of _actions, so they pick
// up later actions without being wired again. The header is built from controls made before it;
// members are initialised in the order the class declares them, so moving a declaration can hand
// makeHeader a pointer not yet set.
ScriptureCard::ScriptureCard(const Ui& ui, const Clock& clock,
                             std::function<void(const BibleTranslationInfo&)> openCopyright)
    : ElevatedCard(column({})),
      _ui(ui),
      _scrollGate(clock),
      _openCopyright(std::move(openCopyright)),
      _pin(new ReferencePin(pressing(_actions.onTogglePin))),
      _badge(new TranslationBadge({})),
      _reference(new Label({.style = type::bodyLarge.semiBold(), .maxLines = 2})),
      _headerPlay(new AudioButton({.color = accent, .onPressed = [this] { handlePlayPressed(); }})),
      _headerSpeaker(new IconButton(
          {.icon = Icon::VolumeUp, .color = accent, .onTap = [this] { handlePlayPressed(); }})),
      _headerNoVoice(new NoVoiceButton(ui, accent)),
      _immersive(new OpenImmersiveButton(pressing(_actions.onOpenImmersive))),
      _expand(new ExpandCollapseButton(pressing(_actions.onToggleExpanded))),
      _usfmText(new UsfmPassageText(ui)),
      _headerCopy(new IconButton({.icon = Icon::ContentCopy,
                                  .color = accent,
                                  .iconSize = 22,
                                  .size = 44,
                                  .onTap = [this] { _usfmText->showSelectionMenu(_headerCopy); }})),
      _progressCopy(
          new IconButton({.icon = Icon::ContentCopy,
                          .color = accent,
                          .iconSize = 22,
                          .size = 44,
                          .onTap = [this] { _usfmText->showSelectionMenu(_progressCopy); }})),
      _header(makeHeader()),
      _progress(new AudioProgress(ui, {.color = accent})),
      _controls(new AudioControls(ui)),
      _recordingOnly(new Label({.style = type::bodySmall.muted(), .align = TextAlign::Center})),
      _textScroll(new ScrollColumn),
      _plainText(new ScripturePlainText(false)),
      _verseList(new PassageVerseList(accent, false)) {
    // Has to come before the first refresh, which uses _textArea and the layout items created
    // here.
    layOut();
    connect(&_textScroll->scrollBar(), &ThinScrollBar::userScrollStarted, this,
            [this] { _scrollGate.onUserScrollStart(); });
    connect(&_textScroll->scrollBar(), &ThinScrollBar::userScrollEnded, this,
            [this] { _scrollGate.onUserScrollEnd(); });
    // The copy buttons show only while something is selected, so a change of selection refreshes
    // the card.
    connect(_usfmText, &UsfmPassageText::userSelectionChanged, this, &ScriptureCard::refresh);
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _headerSpeaker->setTooltip(l10n.ttsListen());
        _headerCopy->setTooltip(l10n.copyButton());
        _progressCopy->setTooltip(l10n.copyButton());
        _recordingOnly->setText(l10n.referenceAudioOnlyChapter());
    });
    refresh();
}

// The header and the progress row share one tappable area. The player controls and the text are
// its siblings, so a tap on them does not open or close the card.
void ScriptureCard::layOut() {
    auto* headerArea = cardHeaderArea(column({.padding = {12, 8}, .spacing = 4},
                                             {_header, row({expanded(_progress), _progressCopy})}),
                                      [this] {
                                          // An immersive card does not fold, and its expand button
                                          // is hidden as well.
                                          if (!_content.isImmersive && _actions.onToggleExpanded) {
                                              _actions.onToggleExpanded();
                                          }
                                      });
    _textScroll->content().add(_usfmText);
    _textScroll->content().add(_plainText);
    _textScroll->content().add(_verseList);
    _textArea =
        new PassageTextArea(column({.padding = {16, 12, 16, 16}}, {_recordingOnly, _textScroll}));
    // Relies on the column given to ElevatedCard being the first item of the card's own layout.
    // The stretch set in refreshText relies on the same.
    auto& body = static_cast<FlexLayout&>(*layout()->itemAt(0)->layout());
    body.add(headerArea);
    body.add(_controls);
    body.add(_textArea);
}

AdaptiveControlRow* ScriptureCard::makeHeader() {
    // Every header control stands the row's gap from the one before it.
    AdaptiveControl immersive = _immersive->headerControl();
    // Without a gap of its own the button falls back to the row's spacing of 4; the title pill
    // keeps its wider 8.
    immersive.gapBefore.reset();
    return new AdaptiveControlRow(
        {.pack = AdaptiveRowPack::Header, .spacing = cardHeaderGap},
        {{.view = _pin},
         {.view = _badge},
         {.view = new HeaderPill(_reference), .flexible = true, .gapBefore = cardTitleGap},
         {.view = _headerCopy},
         // One of these three at most shows, and keeps the row's gap from what comes before it.
         {.view = _headerPlay},
         {.view = _headerSpeaker},
         {.view = _headerNoVoice},
         immersive,
         {.view = _expand}});
}

// Markers set for playback win over the passage's own even when their list is empty, in which case
// no verse is ever active.
const QList<VerseMarker>& ScriptureCard::playbackMarkers() const {
    return _content.playbackMarkers ? *_content.playbackMarkers : _content.passage.verseMarkers;
}

bool ScriptureCard::isAppOnly() const {
    return _content.translationInfo && isAppOnlyUsage(_content.translationInfo->usageRestriction);
}

// An index into playbackMarkers, or -1 while the duration is unknown or there are no markers.
// Callers take -1 as no verse to highlight or follow.
int ScriptureCard::activeVerse() const {
    const QList<VerseMarker>& markers = playbackMarkers();
    if (_state.duration.count() <= 0 || markers.isEmpty()) {
        return -1;
    }
    return activeVerseMarkerIndex(markers, _state.position.count());
}

void ScriptureCard::setContent(const ScriptureCardContent& content) {
    // Read before the assignment, since isAppOnly looks at _content.
    const bool wasAppOnly = isAppOnly();
    _content = content;
    // Only the plain text and the verse list are replaced; the USFM view is told the rule each
    // time it is given a passage. The old pair is deleted once control returns to the event loop,
    // while the members point to the new pair at once, so the refreshes below already fill the new
    // ones.
    if (wasAppOnly != isAppOnly()) {
        // A region takes its copy rule once; an edition of other terms gets regions of its own.
        auto* plainText = new ScripturePlainText(isAppOnly());
        auto* verseList = new PassageVerseList(accent, isAppOnly());
        _textScroll->content().insert(0, plainText);
        _textScroll->content().insert(1, verseList);
        _plainText->deleteLater();
        _verseList->deleteLater();
        _plainText = plainText;
        _verseList = verseList;
    }
    refreshText();
    refresh();
}

void ScriptureCard::setState(const ScriptureCardState& state) {
    const bool wasActive = _state.isActive;
    _state = state;
    // The gate keeps its last verse only when the card was active before and still is. Both
    // starting and stopping reset it, so a new playback does not begin with the verse the previous
    // one ended on.
    if (!state.isActive || !wasActive) {
        _scrollGate.resetLastItem();
    }
    refresh();
}

void ScriptureCard::setActions(ScriptureCardActions actions) {
    // Assigned into the same object, because header buttons hold references to its fields. The
    // refresh then shows or hides the pin and immersive buttons by whether their action is set.
    _actions = std::move(actions);
    refresh();
}

// The path for playback ticks. It can afford refreshText each time because the plain text and the
// verse list return early when given the same passage again.
void ScriptureCard::setPosition(std::chrono::milliseconds position) {
    _state.position = position;
    _progress->setPositionMs(position.count());
    refreshText();
    followActiveVerse();
}

// Serves both the play and the speaker button. Whether to open first is settled before either
// action runs, so opening the card cannot change the answer.
void ScriptureCard::handlePlayPressed() {
    pressCardPlay(_content.expandOnPlay && !_state.isExpanded, _actions.onToggleExpanded,
                  _actions.onPlayPause);
}

void ScriptureCard::refresh() {
    // The header's play button makes way for the player it opens, and comes back as it closes.
    handFocusOn(
        [this] {
            refreshHeader();
            refreshBody();
        },
        {{_headerPlay, _controls->playPause()}, {_controls->playPause(), _headerPlay}});
    refreshText();
    // After refreshText, so that the text has its present passage and active verse before it is
    // scrolled.
    followActiveVerse();
    setElevation(_state.isActive ? raisedElevation : restingElevation);
}

void ScriptureCard::refreshHeader() {
    const ScripturePassage& passage = _content.passage;
    const bool open = _state.isExpanded;
    setShown(*_pin, static_cast<bool>(_actions.onTogglePin));
    _pin->setPinned(_state.isPinned);

    const auto& info = _content.translationInfo;
    // Installed content names its translation: no override in the name turns it around.
    _badge->setBadgeText(printableName(
        info && !info->abbreviation.isEmpty() ? info->abbreviation : passage.translation));
    _badge->setActive(_state.isActive);
    _badge->setRestricted(info && info->hasUsageRestriction());
    if (info && _openCopyright) {
        _badge->setOnTapped([this] { _openCopyright(*_content.translationInfo); });
    } else {
        _badge->setOnTapped({});
    }
    // The book's name comes with the installed translation, in its own script: after a name in
    // Arabic, "1:1–45" would read "45–1:1".
    _reference->setText(withReferencesIsolated(printableName(passage.reference)));
    const bool progressShown = showsProgress();
    // A selection counts only if the user made it and it still covers something.
    const bool chosen =
        showsUsfm() && _usfmText->hasUserSelection() && _usfmText->selection().hasSelection();
    // At most one copy button shows: in the progress row when there is one, otherwise in the
    // header.
    setShown(*_headerCopy, chosen && !progressShown);
    setShown(*_progressCopy, chosen && progressShown);

    const bool headerTransport = _state.isActive && !open;
    bool showsPlay = false;
    bool showsSpeaker = false;
    bool showsNoVoice = false;
    Icon playIcon = Icon::PlayArrow;
    // For a passage read aloud, a closed active card gets the play button with a speaker icon, a
    // closed inactive one gets the speaker or the missing-voice button, and an open one gets none
    // of these. For a recording, the play button shows whenever the card is closed, active or not.
    if (_content.readAloud) {
        if (headerTransport) {
            showsPlay = true;
            playIcon = Icon::VolumeUp;
        } else if (!_state.isActive && !open) {
            showsNoVoice = _state.voiceMissing;
            showsSpeaker = !_state.voiceMissing;
        }
    } else {
        showsPlay = !open;
    }
    _headerPlay->setIdleLook(accent, playIcon);
    _headerPlay->setPlayback(_state.isPlaying, _state.isPaused);
    setShown(*_headerPlay, showsPlay);
    setShown(*_headerSpeaker, showsSpeaker);
    setShown(*_headerNoVoice, showsNoVoice);
    setShown(*_immersive, !_content.isImmersive && open && _actions.onOpenImmersive);
    setShown(*_expand, !_content.isImmersive);
    _expand->setExpanded(open);
}

// Runs for a closed card too, so the player already has its state and actions when it is shown.
void ScriptureCard::refreshBody() {
    const bool open = _state.isExpanded;
    const qint64 durationMs = _state.duration.count();
    setShown(*_progress, showsProgress());

    QList<TrackLabel> labels;
    for (const VerseMarker& marker : playbackMarkers()) {
        labels.append({QString::number(marker.verseNumber), marker.offsetMs});
    }
    _progress->setActions(_actions.track);
    _progress->setTrack({.durationMs = durationMs,
                         .markers = labels,
                         .selectedVerses = _state.selectedVerses,
                         .selectedTime = _state.selectedTime});
    _progress->setPositionMs(_state.position.count());

    // Stepping between verses needs at least two markers. With none or one, the controls get empty
    // callbacks for previous and next, even if the card has such actions.
    const bool versesNavigable = playbackMarkers().size() >= 2;
    setShown(*_controls, open);
    _controls->setState({.isPlaying = _state.isPlaying,
                         .isPaused = _state.isPaused,
                         .color = accent,
                         .speed = _state.speed,
                         .playIcon = _content.readAloud ? Icon::VolumeUp : Icon::PlayArrow,
                         .textVisible = _state.showText,
                         .voiceMissing = _content.readAloud && _state.voiceMissing});
    _controls->setActions(
        {.onPlayPause = _actions.onPlayPause,
         .onSeekBack = _actions.onSeekBack,
         .onSeekForward = _actions.onSeekForward,
         .onSpeedTap = _actions.onSpeedTap,
         .onPreviousVerse = versesNavigable ? _actions.onPreviousVerse : Callback(),
         .onNextVerse = versesNavigable ? _actions.onNextVerse : Callback(),
         .onChangeVoice = _actions.onChangeVoice,
         .onToggleText = _actions.onToggleText});
}

void ScriptureCard::refreshText() {
    const bool shown = _state.isExpanded && _state.showText;
    setShown(*_textArea, shown);
    // A closed card, or one with its text hidden, gives the free height back even when it is meant
    // to fill.
    setTakesFreeHeight(*this, _content.fillHeight && shown);
    // Hidden text is not filled. Opening the card or turning the text on arrives through setState,
    // whose refresh comes back here.
    if (!shown) {
        return;
    }
    const ScripturePassage& passage = _content.passage;
    // Only a passage with neither plain text nor USFM lines counts as a recording without text. It
    // gets the notice in place of the scroll area.
    const bool empty = passage.text.trimmed().isEmpty() && passage.usfmLines.isEmpty();
    setShown(*_recordingOnly, empty);
    setShown(*_textScroll, !empty);
    _textScroll->setMaximumHeight(_content.fillHeight ? QWIDGETSIZE_MAX : textHeightLimit);
    // The stretch is set on both levels, the text area within the card and the scroll area within
    // the text area. With either one missing, the extra height would stop short of the text.
    const int fill = _content.fillHeight ? 1 : 0;
    static_cast<FlexLayout&>(*layout()->itemAt(0)->layout()).setFlex(_textArea, fill);
    static_cast<FlexLayout&>(*_textArea->layout()).setFlex(_textScroll, fill);
    // The scroll bar keeps to the end of the text's own lines, clear of where they begin.
    _textScroll->setLayoutDirection(_content.textDirection);
    if (empty) {
        return;
    }
    setShown(*_usfmText, showsUsfm());
    // USFM lines take precedence over both other views, whether or not the card is active.
    if (showsUsfm()) {
        setShown(*_verseList, false);
        setShown(*_plainText, false);
        _usfmText->setPassage(passage, isAppOnly(), _content.textDirection);
        _usfmText->setPlayback(_state.isActive, activeVerse(), playbackMarkers());
        return;
    }
    // While inactive, the card shows the passage's text as given; the verse list comes in only
    // once there may be a verse to highlight.
    const bool byVerse = _state.isActive && anyVerseHasText(passage.verseMarkers);
    setShown(*_verseList, byVerse);
    setShown(*_plainText, !byVerse);
    if (byVerse) {
        // Before the active verse is set, because a changed list of verses resets the highlight to
        // none.
        _verseList->setVerses(passage.verseMarkers, _content.textDirection);
        _verseList->setActiveVerse(activeVerse());
    } else {
        _plainText->setPassageText(passage.text, _content.textDirection);
    }
}

// A missing voice matters only for a passage read aloud that is not active; a recording, or a
// reading under way, keeps its progress.
bool ScriptureCard::showsProgress() const {
    // Without a voice, a passage that is not being read has nothing to show progress of.
    const bool voiceBlocked = _content.readAloud && _state.voiceMissing && !_state.isActive;
    return _state.isExpanded && _state.duration.count() > 0 && !voiceBlocked;
}

bool ScriptureCard::showsUsfm() const {
    return !_content.passage.usfmLines.isEmpty();
}

// Does nothing while the text is out of sight, the card is inactive or no verse is active. The
// gate is asked last, and only about a real verse.
void ScriptureCard::followActiveVerse() {
    if (!_state.isExpanded || !_state.isActive || !_state.showText) {
        return;
    }
    const int active = activeVerse();
    if (active < 0 || !_scrollGate.shouldAutoScrollTo(active)) {
        return;
    }
    // Queued, so that layout work from the current refresh can settle before the scroll range is
    // read. With the card as context, the call is dropped if the card is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, active] { scrollToVerse(active); }, Qt::QueuedConnection);
}

void ScriptureCard::scrollToVerse(int verse) {
    const int extent = _textScroll->verticalScrollBar()->maximum();
    // Without a scroll range the whole text is in view already.
    if (extent <= 0) {
        return;
    }
    // An estimate from a fixed row height: verse 10 is taken to start at 480. USFM text replaces
    // it with a measured place below.
    int target = verse * verseRowHeight;
    if (showsUsfm()) {
        const qint64 durationMs = _state.duration.count();
        // When the view cannot place the verse, the share of the time played stands in: 30 seconds
        // into 120 gives 0.25. A duration below one millisecond gives 0, which avoids dividing by
        // zero.
        const double fraction =
            _usfmText->verseFraction(verse, playbackMarkers())
                .value_or(durationMs < 1 ? 0.0
                                         : double(_state.position.count()) / double(durationMs));
        const int visible = _textScroll->viewport()->height();
        // The range plus the visible height is the height of the whole content. With a range of
        // 800, a view of 200 and a fraction of 0.5, the verse lies at 500 and the target is 440.
        target = qRound(fraction * (extent + visible)) - verseScrollLead;
    }
    // The lead makes the target negative near the top, and a verse near the end can lie beyond the
    // range; both are held to its ends.
    target = std::clamp(target, 0, extent);
    const int current = _textScroll->verticalScrollBar()->value();
    // From 100 to 440 is 340 away and jumps at once; from 100 to 400 is exactly 300 and still
    // glides.
    _textScroll->scrollTo(target, std::abs(target - current) > verseJumpDistance
                                      ? std::chrono::milliseconds(0)
                                      : verseScrollDuration);
}

} // namespace orvel
