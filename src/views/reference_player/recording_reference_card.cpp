/*
 * Builds the card of a recorded reference once, then shows, hides and relabels the same widgets as
 * playback goes on. refresh() takes one snapshot from derive() and hands it to the header, track
 * and controls, so that they agree on what is playing, open or has verse texts. refreshPosition()
 * is the short path for a moving playhead. Presses go to the player or its controller, and their
 * result comes back when the player calls refresh() again. Some callbacks refer to the controller
 * directly, so it must outlive the card.
 */
#include "views/reference_player/recording_reference_card.h"

#include "l10n/display_text.h"
#include "utils/clock_label.h"
#include "utils/text.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pills.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/layout/flex_layout.h"
#include "views/reference_player/card_host.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/reference_player/source_pill_badge.h"
#include "views/reference_player/track_selection.h"

namespace orvel {
namespace {

constexpr QColor accent = colors::scriptureAccent;
constexpr int trackHeight = 48;
constexpr TextStyle timeStyle = type::bodySmall.sized(11);

} // namespace

RecordingReferenceCard::RecordingReferenceCard(ReferenceAudioPlayer& player)
    : RecordingReferenceCard(player, new ElevatedCard(column({}))) {}

RecordingReferenceCard::RecordingReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card)
    : ReferenceCard(player, card),
      _card(card),
      _pin(new ReferencePin([&player] {
          // The options are read at the press, not when the card is built, because setOptions()
          // can replace the callbacks while this card stays.
          if (player.options().onTogglePin) {
              player.options().onTogglePin();
          }
      })),
      _takeBadge(new StepBadge(Icon::RecordVoiceOver, accent)),
      _sourceBadge(new SourcePillBadge(accent)),
      _title(new Label({.maxLines = 2})),
      _expandIndicator(iconView(Icon::ExpandMore, 24, colors::onSurfaceVariant)),
      _immersive(new OpenImmersiveButton([&player] {
          if (player.options().onOpenImmersive) {
              player.options().onOpenImmersive();
          }
      })),
      _more(new IconButton({.icon = Icon::MoreVert,
                            .size = 44,
                            .onTap =
                                [&player] {
                                    if (player.options().onMoreActions) {
                                        player.options().onMoreActions();
                                    }
                                }})),
      _play(new AudioButton({.color = accent, .onPressed = [&player] { player.runPlayAction(); }})),
      _elapsed(new Label({.style = timeStyle.colored(accent)})),
      _markerTrack(new VerseMarkerProgress(
          player.ui(),
          {.color = accent, .labelSurfaceColor = colors::surface, .height = trackHeight})),
      _total(new Label({.style = timeStyle.muted()})),
      _markerRow(boxed(row({.spacing = 2}, {_elapsed, expanded(_markerTrack), _total}))),
      _plainProgress(new AudioProgress(player.ui(), {.color = accent})),
      _controls(new AudioControls(player.ui())),
      _verseTexts(new VerseTextList(
          {.color = accent, .fillHeight = player.options().fillsAvailableHeight})) {
    // Times and track keep their places in every language.
    _markerRow->setLayoutDirection(Qt::LeftToRight);
    connectTrack();
    // Adds the heading to the card's column, so it must come before the controls and the verse
    // texts, or these would stand above it.
    buildHeader(player.options().useStepCardStyle);
    // The column passed to ElevatedCard is the first item of the card's own layout. The unchecked
    // cast relies on that nesting, here and in buildHeader().
    auto& body = static_cast<FlexLayout&>(*card->layout()->itemAt(0)->layout());
    body.add(_controls);
    if (player.options().fillsAvailableHeight) {
        body.add(expanded(_verseTexts));
    } else {
        body.add(_verseTexts);
    }
    player.ui().onLanguage(
        this, [this](const AppLocalizations& l10n) { _more->setTooltip(l10n.moreActions()); });
    refresh();
}

// Both tracks share the seek and selection callbacks. Seeking yields a task that has to be started
// through run(), while selections are plain calls. The selection lambdas hold the controller by
// reference, which works because the player deletes its cards before it replaces the controller.
void RecordingReferenceCard::connectTrack() {
    ReferenceAudioPlayer& owner = player();
    ReferenceAudioPlayerController& controller = owner.controller();
    const auto seek = [&owner](std::chrono::milliseconds at) {
        owner.run(owner.controller().transport().seekAbsolute(at));
    };
    const auto selectTime = [&controller](qint64 start, qint64 end) {
        controller.verses().selectRecordingTimeRange(start, end);
    };
    const auto clearSelection = [&controller] {
        controller.verses().clearRecordingVerseRangeSelection();
    };
    // refreshTrack() copies the recording's markers in order and skips none, so an index into the
    // track's markers also fits verseMarkers.
    _markerTrack->setActions(
        {.onSeek = seek,
         .onMarkerTap =
             [&owner](int index) {
                 owner.run(owner.controller().verses().navigateToRecordingVerse(index));
             },
         .onVerseLongPress =
             [&controller](int index) { controller.verses().handleRecordingRangeVerseTap(index); },
         .onRangeSelected = selectTime,
         .onSelectionTap = clearSelection});
    _plainProgress->setActions(
        {.onSeek = seek, .onRangeSelected = selectTime, .onSelectionTap = clearSelection});
}

// Arranges widgets that the constructor already made. In the step layout the title gets its own
// line below the row; in the other it sits in a pill within the row and _takeGap stays null, which
// refreshHeader() has to check. A change of style needs a new card.
void RecordingReferenceCard::buildHeader(bool stepCardStyle) {
    QWidget* headerRow = nullptr;
    if (stepCardStyle) {
        // A take's badge is followed by free space; a source's pill takes all of it itself, so a
        // long label is cut only where the row ends.
        _takeGap = new QWidget;
        headerRow =
            boxed(row({.spacing = 4}, {_pin, _takeBadge, expanded(_takeGap), expanded(_sourceBadge),
                                       _expandIndicator, _immersive, _more, _play}));
    } else {
        headerRow = new AdaptiveControlRow(
            {.pack = AdaptiveRowPack::Header, .spacing = 0},
            {{.view = _takeBadge},
             {.view = _sourceBadge},
             {.view = new HeaderPill(_title, {}, {8, 0}), .flexible = true},
             {.view = _expandIndicator},
             {.view = _immersive, .priority = ControlPriority::Secondary, .leavesFirst = true},
             {.view = _pin},
             {.view = _more},
             {.view = _play}});
        _title->setTextStyle(type::bodyLarge.semiBold());
    }
    // Both forms of the track stand in the column, and refreshTrack() shows at most one. The null
    // entry replaces a title that already sits in the pill.
    QLayout* content =
        column({.padding = {12, 8}, .spacing = 4},
               {headerRow, stepCardStyle ? _title : nullptr, _markerRow, _plainProgress});
    _heading = new Tappable({.decoration = {.radius = 12},
                             .onTap =
                                 [this] {
                                     if (derive().hasVerseText) {
                                         this->player().toggleExpanded();
                                     }
                                 }},
                            content);
    static_cast<FlexLayout&>(*_card->layout()->itemAt(0)->layout()).add(_heading);
}

QWidget& RecordingReferenceCard::heading() {
    return *_heading;
}

// Works everything out afresh and caches nothing, so a tap between two refreshes also sees current
// values. Without a recording there are no markers, no verse texts and a stored length of 0.
RecordingReferenceCard::Derived RecordingReferenceCard::derive() const {
    const ReferenceAudioPlayerController& controller = player().controller();
    const ReferenceAudio& reference = controller.reference();
    Derived derived;
    derived.playing = controller.playhead().state() == PlayerState::playing;
    derived.paused = controller.playhead().state() == PlayerState::paused;
    derived.active = derived.playing || derived.paused;
    const qint64 stored = reference.recording ? reference.recording->durationMs : 0;
    // The playhead's length counts while playing or paused, the stored one otherwise. With 90000
    // stored and a playhead that still reports 0, an active card gets 0 and an idle one 90000.
    derived.durationMs = derived.active ? controller.playhead().duration().count() : stored;
    if (reference.recording) {
        derived.hasMarkers = !reference.recording->verseMarkers.isEmpty();
        derived.hasVerseText = std::ranges::any_of(
            reference.recording->verseMarkers, [](const auto& marker) { return marker.hasText(); });
    }
    derived.isSourceCard = !reference.badgeLabel.isEmpty();
    const bool expanded = controller.states().isExpanded();
    // Three tests have to hold: a reason to show progress, no closed verse texts, and a length
    // above 0. An idle take of 90000 ms with markers but no texts passes all three. Give one
    // marker a text and the closed card shows no track, even while playing, until it is opened.
    derived.showProgress = (derived.active || derived.hasMarkers || expanded) &&
                           !(derived.hasVerseText && !expanded) && derived.durationMs > 0;
    return derived;
}

void RecordingReferenceCard::refresh() {
    const ReferenceAudioPlayerController& controller = player().controller();
    const ReferenceAudio& reference = controller.reference();
    const Derived d = derive();
    const bool expanded = controller.states().isExpanded();

    // The play button makes way for the player it starts, and comes back once that has ended,
    // whichever of the player's controls the keyboard was on.
    handFocusOn(
        [&] {
            refreshHeader(d, expanded);
            refreshTrack(d);
            // The exact opposite of the condition for _play in refreshHeader(), which is not
            // active, or closed with verse texts. A refresh therefore leaves one of the two shown;
            // if one condition changes, the other must too.
            setShown(*_controls, d.active && !(d.hasVerseText && !expanded));
            refreshControls(d);
        },
        {{_play, _controls->playPause()},
         {_controls, _play},
         {_markerRow, _play},
         {_plainProgress, _play}});
    const bool textShown = d.hasVerseText && controller.showText() && expanded;
    setShown(*_verseTexts, textShown);
    setTakesFreeHeight(*_card, player().options().fillsAvailableHeight && textShown);
    if (reference.recording) {
        // The texts are updated even while hidden, so that opening the card finds them current.
        // Without a recording the old ones stay in the list, unseen because hasVerseText is then
        // false.
        _verseTexts->setMarkers(reference.recording->verseMarkers);
    }
    _card->setElevation(d.active ? ElevatedCard::raisedElevation : ElevatedCard::restingElevation);
    // Comes last so that the position is applied to the track and texts just set, without waiting
    // for the next position signal.
    refreshPosition();
}

void RecordingReferenceCard::refreshHeader(const Derived& d, bool expanded) {
    const ReferenceAudioPlayerOptions& options = player().options();
    const ReferenceAudio& reference = player().controller().reference();
    setShown(*_pin, static_cast<bool>(options.onTogglePin));
    _pin->setPinned(options.isPinned);
    setShown(*_takeBadge, !d.isSourceCard);
    if (_takeGap != nullptr) {
        setShown(*_takeGap, !d.isSourceCard);
    }
    _takeBadge->setActive(d.playing);
    setShown(*_sourceBadge, d.isSourceCard);
    _sourceBadge->setLabel(reference.badgeLabel);
    _sourceBadge->setActive(d.playing);

    // With an empty subtitle, a source card falls back to the label in the older layout but not in
    // the step layout. For label "Take 2" and no subtitle, the title is "Take 2" in the first and
    // empty in the second.
    QString title = d.isSourceCard ? reference.subtitle : reference.label;
    if (!options.useStepCardStyle && d.isSourceCard && reference.subtitle.isEmpty()) {
        title = reference.label;
    }
    _title->setTextStyle(d.isSourceCard ? type::bodySmall : type::bodyLarge.semiBold());
    _title->setTextOrHide(withReferencesIsolated(printableName(title)));

    setShown(*_expandIndicator, d.hasVerseText);
    _expandIndicator->setIcon(expanded ? Icon::ExpandLess : Icon::ExpandMore);
    // Only a take with verse texts opens: elsewhere the header is no control to reach or hear.
    _heading->setInteractive(d.hasVerseText);
    if (d.hasVerseText) {
        _heading->setExpandedState(expanded);
    }
    setShown(*_immersive, d.hasVerseText && expanded && !options.fillsAvailableHeight &&
                              options.onOpenImmersive);
    setShown(*_more, static_cast<bool>(options.onMoreActions));
    setShown(*_play, !d.active || (d.hasVerseText && !expanded));
    _play->setPlayback(d.playing, d.paused);
}

void RecordingReferenceCard::refreshTrack(const Derived& d) {
    const ReferenceAudioPlayerController& controller = player().controller();
    const ReferenceAudio& reference = controller.reference();
    setShown(*_markerRow, d.showProgress && d.hasMarkers);
    setShown(*_plainProgress, d.showProgress && !d.hasMarkers);
    VerseTrack track{.durationMs = d.durationMs};
    if (reference.recording) {
        for (const TranslationVerseMarker& marker : reference.recording->verseMarkers) {
            track.markers.append({marker.label(), marker.positionMs});
        }
    }
    const auto [verses, time] = trackSelectionOf(controller.verses().recordingSelection());
    track.selectedVerses = verses;
    track.selectedTime = time;
    _total->setText(formatAudioPositionMs(d.durationMs));
    _markerTrack->setTrack(track);
    // The plain track shares the length and the selection but gets no markers. Cleared any
    // earlier, the marker track would lose its verses too.
    track.markers.clear();
    _plainProgress->setTrack(track);
}

// The actions are set anew at each refresh because some depend on the snapshot: an empty callback
// stands for a verse step without markers, or for a text toggle without texts or possible audio.
// The lambdas capture the player, so a press asks it for the controller of that moment.
void RecordingReferenceCard::refreshControls(const Derived& d) {
    ReferenceAudioPlayer& owner = player();
    const ReferenceAudioPlayerController& controller = owner.controller();
    _controls->setState({.isPlaying = d.playing,
                         .isPaused = d.paused,
                         .color = accent,
                         .speed = controller.speeds().audioRate(),
                         .textVisible = controller.showText()});
    _controls->setActions(
        {.onPlayPause = [&owner] { owner.togglePlayPause(); },
         .onSeekBack =
             [&owner] { owner.run(owner.controller().transport().seekRelative(-cardSeekSeconds)); },
         .onSeekForward =
             [&owner] { owner.run(owner.controller().transport().seekRelative(cardSeekSeconds)); },
         .onSpeedTap = [&owner] { owner.run(owner.controller().speeds().cycleAudio()); },
         .onPreviousVerse = d.hasMarkers ? Callback([&owner] {
             owner.run(owner.controller().verses().seekToAdjacentVerse(-1));
         })
                                         : Callback(),
         .onNextVerse = d.hasMarkers ? Callback([&owner] {
             owner.run(owner.controller().verses().seekToAdjacentVerse(1));
         })
                                     : Callback(),
         .onToggleText = d.hasVerseText && controller.audioPossibleForActiveReference()
                             ? Callback([&owner] { owner.controller().toggleShowText(); })
                             : Callback()});
}

// Runs on position signals and at the end of refresh(). The texts get the playhead's position,
// such as 4200, while playing or paused, and -1 otherwise, so that an idle card at 0 differs from
// one playing its first moment.
void RecordingReferenceCard::refreshPosition() {
    const ReferenceAudioPlayerController& controller = player().controller();
    const Derived d = derive();
    const qint64 position = controller.playhead().position().count();
    _elapsed->setText(formatAudioPositionMs(position));
    _markerTrack->setPositionMs(position);
    _plainProgress->setPositionMs(position);
    _verseTexts->setPositionMs(d.active ? position : -1);
}

} // namespace orvel
