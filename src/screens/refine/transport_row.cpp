/*
 * Lays out the playback buttons and keeps their look in step with the player. A press calls
 * `RefinePlayer` directly and leaves the buttons' look alone; the player's `changed` signal is
 * registered with the refresher, whose callback `refresh` reads the state back. The refresher also
 * listens to the project topics, because the project type picks the tooltips' wording.
 */
#include "screens/refine/transport_row.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/refine/play_button_look.h"
#include "screens/refine/refine_context.h"
#include "services/refine/refine_player.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/speed_chip.h"

namespace orvel {

namespace {

constexpr int seekSeconds = 5;
constexpr int sideButtonSize = 44;
constexpr int speedChipGap = 4;

// A `direction` of -1 asks the player for the previous verse and 1 for the next. The handler holds
// the player by reference, so the player must outlive the button.
TransportButton* verseButton(RefinePlayer& player, Icon icon, int direction) {
    return new TransportButton(
        {.icon = icon, .iconSize = 16, .size = sideButtonSize, .onPressed = [&player, direction] {
             player.seekToAdjacentVerse(direction);
         }});
}

TransportButton* seekButton(RefinePlayer& player, int seconds) {
    // The one signed value feeds both the button and the seek, so they can't disagree: -5 goes
    // back five seconds, 5 goes forward.
    return new AudioSeekButton({.seconds = seconds,
                                .iconSize = 18,
                                .size = sideButtonSize,
                                .onPressed = [&player, seconds] { player.seekRelative(seconds); }});
}

} // namespace

TransportRow::TransportRow(const RefineContext& app, RefinePlayer& player)
    : _app(app),
      _player(player),
      _previous(verseButton(player, Icon::SkipPreviousRounded, -1)),
      _playPause(new TransportButton({.iconSize = 28,
                                      .size = 56,
                                      .tinted = true,
                                      .onPressed = [&player] { player.togglePlay(); }})),
      _next(verseButton(player, Icon::SkipNextRounded, 1)),
      _speed(new SpeedChip(colors::scriptureAccent, [&player] { player.cycleSpeed(); })) {
    // Play turns into Pause under the pointer: a double click would stop what it started.
    takeSinglePresses(*_playPause);
    // Keeps "previous" on the left and "next" on the right when the interface language runs right
    // to left.
    setLayoutDirection(Qt::LeftToRight);
    // The buttons' focus rings reach their edges: the chip keeps clear of the one beside it.
    setLayout(row({.padding = {2, 0, 2, 4}, .justify = Align::Center},
                  {_previous, seekButton(player, -seekSeconds), _playPause,
                   seekButton(player, seekSeconds), _next, gap(speedChipGap), _speed}));
    _refresher.on(&player, &RefinePlayer::changed);
}

void TransportRow::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    const bool hasVerses = _app.state.projects().activeProjectType() == ProjectType::ancient;
    _previous->setTooltip(hasVerses ? l10n.previousVerse() : l10n.previousSection());
    _next->setTooltip(hasVerses ? l10n.nextVerse() : l10n.nextSection());
    // Without markers there is nothing to jump between, so both verse buttons hide and the seek
    // buttons remain.
    _previous->setVisible(!_player.markers().isEmpty());
    _next->setVisible(!_player.markers().isEmpty());
    showPlayOrPause(*_playPause, _player.isPlaying(), l10n);
    _speed->setRate(_player.playbackRate());
    _speed->setTooltip(l10n.ttsSpeechSpeed());
}

} // namespace orvel
