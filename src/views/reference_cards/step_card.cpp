/*
 * Turns a stored content, state and set of actions into what the card's widgets show and do. Each
 * of those three setters replaces its value whole and then calls refresh, which works out again
 * which header and body controls are visible. The text goes through refreshText instead, which
 * does its work only while the text is on show. Presses run the callbacks in _actions and leave
 * _state as it is, so the card opens, closes or changes its play button only when the owner
 * answers with setState.
 */
#include "views/reference_cards/step_card.h"

#include "l10n/display_text.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pills.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/reference_cards/card_header.h"
#include "views/reference_cards/step_download_ring.h"

namespace orvel {
namespace {

constexpr int textHeightLimit = 200;

// Compares only whether each link is set, not what it does: two link sets with different
// onKeyTermTap functions are equal, while one with and one without are not.
bool sameLinks(const KeyTermLinks& a, const KeyTermLinks& b) {
    return bool(a.lookupByName) == bool(b.lookupByName) &&
           bool(a.onKeyTermTap) == bool(b.onKeyTermTap);
}

} // namespace

// Written out by hand because the key term links need sameLinks, so a field added to the struct
// must be added here too. ttsService is compared by address.
bool StepCardContent::operator==(const StepCardContent& other) const {
    return step == other.step && stepIndex == other.stepIndex &&
           contentLanguage == other.contentLanguage && sameLinks(keyTerms, other.keyTerms) &&
           hasAudio == other.hasAudio && spokenText == other.spokenText &&
           displayText == other.displayText && ttsService == other.ttsService &&
           textDirection == other.textDirection && fillHeight == other.fillHeight &&
           isImmersive == other.isImmersive && expandOnPlay == other.expandOnPlay;
}

// Index 5 is the last blue one; 6 and -1 both give grey, and stepIconForIndex gives those same
// indexes the plain circle.
QColor StepCard::stepColorForIndex(int index) {
    return index >= 0 && index <= 5 ? colors::blue : colors::grey;
}

Icon StepCard::stepIconForIndex(int index) {
    switch (index) {
    case 0:
        return Icon::Hearing;
    case 1:
        return Icon::Landscape;
    case 2:
        return Icon::Visibility;
    case 3:
        return Icon::Lightbulb;
    case 4:
        return Icon::Key;
    case 5:
        return Icon::RecordVoiceOver;
    default:
        return Icon::Circle;
    }
}

// Members are built in the order the class declares them, whatever the order of this list. _color
// must therefore stay declared above the controls that take it, and the controls used by
// makeHeader above _header, or the row would be given pointers not yet set.
StepCard::StepCard(const Ui& ui, QWidget* readAloudPlayer)
    : ElevatedCard(column({})),
      _ui(ui),
      _color(stepColorForIndex(0)),
      _pin(new ReferencePin(pressing(_actions.onTogglePin))),
      _badge(new StepBadge(stepIconForIndex(0), _color)),
      _title(new Label({.style = type::bodyLarge.semiBold(), .maxLines = 2})),
      _headerPlay(
          new AudioButton({.color = _color, .onPressed = [this] { handleHeaderPlayPressed(); }})),
      _headerSpeaker(new IconButton(
          {.icon = Icon::VolumeUp, .color = _color, .onTap = [this] { handleSpeakPressed(); }})),
      _immersive(new OpenImmersiveButton(pressing(_actions.onOpenImmersive))),
      _expand(new ExpandCollapseButton(pressing(_actions.onToggleExpanded))),
      _more(new IconButton({.icon = Icon::MoreVert,
                            .iconSize = 22,
                            .size = 44,
                            .onTap = pressing(_actions.onMoreActions)})),
      _downloadRing(new StepDownloadRing(_color)),
      _header(makeHeader()),
      _progress(new AudioProgress(ui, {.color = _color})),
      _controls(new AudioControls(ui)),
      _readAloudPlayer(readAloudPlayer),
      _textScroll(new ScrollColumn) {
    auto* headerArea =
        cardHeaderArea(column({.padding = {12, 8}, .spacing = 4}, {_header, _progress}), [this] {
            // The action is looked up at the moment of the tap, so one set later by setActions is
            // used without wiring the area again.
            if (!_content.isImmersive && _actions.onToggleExpanded) {
                _actions.onToggleExpanded();
            }
        });
    // The column given to the base constructor is reached as the first item of the card's layout.
    // The cast is unchecked, so that item must stay a FlexLayout; refreshText relies on the same
    // path.
    auto& body = static_cast<FlexLayout&>(*layout()->itemAt(0)->layout());
    body.add(headerArea);
    body.add(_controls);
    if (_readAloudPlayer != nullptr) {
        body.add(_readAloudPlayer);
    }
    body.add(_textScroll);
    // The default state is closed, so this first pass hides the rows that belong to an open card.
    // No text is built yet.
    refresh();
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _more->setTooltip(l10n.moreActions());
        _headerSpeaker->setTooltip(l10n.ttsListen());
        // The title's alignment depends on the direction of the interface language, so it is
        // worked out again when the language changes.
        refreshHeader();
    });
}

AdaptiveControlRow* StepCard::makeHeader() {
    // The first of the trailing controls that shows keeps the row's gap from the title, and the
    // others follow it closely.
    const auto trailing = [](AdaptiveControl control) {
        control.gapBefore = 0;
        control.joinsRun = true;
        return control;
    };
    return new AdaptiveControlRow(
        {.pack = AdaptiveRowPack::Header, .spacing = cardHeaderGap, .titleMayWrap = true},
        {{.view = _pin},
         {.view = _badge},
         {.view = new HeaderPill(_title), .flexible = true, .gapBefore = cardTitleGap},
         trailing({.view = _headerPlay}),
         trailing({.view = _headerSpeaker}),
         trailing(_immersive->headerControl()),
         trailing({.view = _expand}),
         trailing({.view = _more}),
         trailing({.view = _downloadRing})});
}

// The colour must be set before refreshText, which passes it on with the text. On a closed card
// the text is left alone, and setState brings it up to date on opening.
void StepCard::setContent(const StepCardContent& content) {
    _content = content;
    _color = stepColorForIndex(content.stepIndex);
    refreshText();
    refresh();
}

void StepCard::setState(const StepCardState& state) {
    // Read before _state is overwritten, to tell whether the text appears or disappears. A change
    // of playback alone, such as pausing an open card, leaves both sides equal and so does not lay
    // the text out again.
    const bool textShown = _state.isExpanded && _state.showText;
    _state = state;
    if (textShown != (state.isExpanded && state.showText)) {
        refreshText();
    }
    refresh();
}

// The text and the progress and transport rows hold their own copies of the callbacks, so both
// refreshes are needed to replace them. Which actions are set also decides which header buttons
// show.
void StepCard::setActions(StepCardActions actions) {
    _actions = std::move(actions);
    refreshText();
    refresh();
}

void StepCard::setPosition(std::chrono::milliseconds position) {
    // Kept in the state as well, because the next refresh sets the progress row from _state and
    // would otherwise move it back to an older position.
    _state.position = position;
    _progress->setPositionMs(position.count());
}

void StepCard::handlePlayPressed() {
    pressCardPlay(opensOnPlay(), _actions.onToggleExpanded, _actions.onPlayPause);
}

void StepCard::handleHeaderPlayPressed() {
    // In listen mode the button stands for the speaker of the step being read: it pauses the
    // reading and goes on with it.
    if (readsAloudFromHeader()) {
        handleSpeakPressed();
    } else {
        handlePlayPressed();
    }
}

void StepCard::handleSpeakPressed() {
    pressCardPlay(opensOnPlay(), _actions.onToggleExpanded, _actions.onSpeak);
}

// True only for a closed card whose reading is active. Opening that card makes it false, and the
// header button then no longer stands for the speaker.
bool StepCard::readsAloudFromHeader() const {
    return !_content.hasAudio && _actions.onSpeak && _state.isActive && !_state.isExpanded;
}

bool StepCard::opensOnPlay() const {
    return _content.expandOnPlay && !_state.isExpanded;
}

void StepCard::refresh() {
    // The header's play button makes way for the player it opens, and comes back as it closes;
    // the speaker of a step read aloud makes way for the play button that stops it.
    handFocusOn(
        [this] {
            // Both run inside the callback because they are what shows and hides the controls
            // paired below, between which the focus is handed on.
            refreshHeader();
            refreshBody();
        },
        {{_headerPlay, _controls->playPause()},
         {_controls->playPause(), _headerPlay},
         {_headerSpeaker, _headerPlay},
         {_headerSpeaker, _readAloudPlayer},
         {_headerPlay, _headerSpeaker}});
    setElevation(_state.isActive ? raisedElevation : restingElevation);
}

void StepCard::refreshHeader() {
    const bool open = _state.isExpanded;
    const bool listenMode = readsAloudFromHeader();

    setShown(*_pin, static_cast<bool>(_actions.onTogglePin));
    _pin->setPinned(_state.isPinned);
    _badge->setIcon(stepIconForIndex(_content.stepIndex));
    _badge->setAccent(_color);
    _badge->setActive(_state.isActive);
    // The title reads in its own direction, and stands beside its badge in every interface
    // language. Installed content is written elsewhere: no override in it turns its words around,
    // and a title of megabytes would be measured whole.
    _title->setText(plainName(_content.step.title));
    _title->setTextDirection(_content.textDirection);
    // Start and End follow the title's own direction. A right-to-left title in a left-to-right
    // interface has differing directions and takes End, its left side, where the badge stands.
    _title->setAlign(_content.textDirection == _ui.l10n().layoutDirection() ? TextAlign::Start
                                                                            : TextAlign::End);

    // At most one of the two becomes true, so the header offers a single way to start or stop
    // listening.
    bool showsPlay = false;
    bool showsSpeaker = false;
    Icon playIcon = Icon::PlayArrow;
    // With a recording, play shows unless the card is both active and open: closed and active
    // gives play, open and active gives neither, as the transport row then has the button. Without
    // a recording the inner branches decide.
    if (!_content.hasAudio || (_state.isActive && open)) {
        if (listenMode) {
            showsPlay = true;
            playIcon = Icon::VolumeUp;
        } else if (!(_content.hasAudio || !_actions.onSpeak || _state.isActive ||
                     (open && _readAloudPlayer != nullptr))) {
            // Reached only without a recording, with onSpeak set and no active reading, and not on
            // an open card that has _readAloudPlayer, whose row shows instead.
            showsSpeaker = true;
        }
    } else {
        showsPlay = true;
    }
    _headerPlay->setIdleLook(_color, playIcon);
    _headerPlay->setPlayback(_state.isPlaying, _state.isPaused);
    setShown(*_headerPlay, showsPlay);
    _headerSpeaker->setColor(_color);
    setShown(*_headerSpeaker, showsSpeaker);

    setShown(*_immersive, !_content.isImmersive && open && _actions.onOpenImmersive);
    setShown(*_expand, !_content.isImmersive);
    _expand->setExpanded(open);
    // The ring takes the place of the more button while a download runs; in the focus view both
    // are hidden.
    setShown(*_downloadRing, !_content.isImmersive && _state.isDownloading);
    _downloadRing->setColor(_color);
    _downloadRing->setProgress(_state.downloadProgress);
    _downloadRing->setOnCancel(_actions.onCancelDownload);
    setShown(*_more, !_content.isImmersive && !_state.isDownloading && _actions.onMoreActions);
}

void StepCard::refreshBody() {
    const bool open = _state.isExpanded;
    const qint64 durationMs = _state.duration.count();
    // A duration of zero hides the row even on an open card. It does not depend on hasAudio, so a
    // step read aloud shows progress once its state has a duration.
    setShown(*_progress, open && durationMs > 0);
    _progress->setColor(_color);
    _progress->setActions({.onSeek = _actions.onSeek,
                           .onRangeSelected = _actions.onRangeSelected,
                           .onSelectionTap = _actions.onSelectionTap});
    _progress->setTrack({.durationMs = durationMs, .selectedTime = _state.selection});
    _progress->setPositionMs(_state.position.count());

    setShown(*_controls, _content.hasAudio && open);
    _controls->setState({.isPlaying = _state.isPlaying,
                         .isPaused = _state.isPaused,
                         .color = _color,
                         .speed = _state.speed,
                         .textVisible = _state.showText});
    _controls->setActions({.onPlayPause = _actions.onPlayPause,
                           .onSeekBack = _actions.onSeekBack,
                           .onSeekForward = _actions.onSeekForward,
                           .onSpeedTap = _actions.onSpeedTap,
                           .onToggleText = _actions.onToggleText});
    if (_readAloudPlayer != nullptr) {
        // The opposite test of hasAudio to the transport row's, so an open card shows one of the
        // two and not both.
        setShown(*_readAloudPlayer, open && !_content.hasAudio);
    }
    setShown(*_textScroll, open && _state.showText);
    // Room is claimed only while the text is there to fill it; a closed card, or one with its text
    // hidden, gives it up.
    setTakesFreeHeight(*this, _content.fillHeight && open && _state.showText);
}

void StepCard::refreshText() {
    // Tests the new state, so setState must store it before calling. When the text is being hidden
    // this returns at once, and the old text stays in place until it is next shown.
    if (!(_state.isExpanded && _state.showText)) {
        return;
    }
    ExpandedContentOptions options{.step = _content.step,
                                   .color = _color,
                                   .keyTerms = _content.keyTerms,
                                   .contentLanguage = _content.contentLanguage,
                                   .onBlockTap = _actions.onBlockTap,
                                   .spokenText = _content.spokenText,
                                   .displayText = _content.displayText,
                                   .ttsService = _content.ttsService,
                                   .onSentenceTap = _actions.onSentenceTap,
                                   .textDirection = _content.textDirection};
    // Made the first time the text is shown and reused after that, so a card that is not opened
    // never builds it.
    if (_text == nullptr) {
        _text = new ExpandedContent(_ui, std::move(options));
        _textScroll->content().add(_text);
    } else {
        _text->setOptions(std::move(options));
    }
    // The scroll bar keeps to the end of the text's own lines, clear of where they begin.
    _textScroll->setLayoutDirection(_content.textDirection);
    // QWIDGETSIZE_MAX is Qt's value for no limit. It goes with flex 1 below, which lets the text
    // grow into the free room; otherwise flex 0 and the fixed limit keep it small and scrolling.
    _textScroll->setMaximumHeight(_content.fillHeight ? QWIDGETSIZE_MAX : textHeightLimit);
    static_cast<FlexLayout&>(*layout()->itemAt(0)->layout())
        .setFlex(_textScroll, _content.fillHeight ? 1 : 0);
}

} // namespace orvel
