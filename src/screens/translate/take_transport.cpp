/*
 * Lays out the playback controls of a take and keeps them in step with its player. Presses go
 * straight to the TakePlayback, whose changed signal brings showPlayback() to redraw the play
 * button and the speed. The owner must call setDivisions() to give the controls their texts, and
 * again when the language changes, as nothing here listens for that.
 */
#include "screens/translate/take_transport.h"

#include "services/translate/take_playback.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/speech/speed_chip.h"

namespace orvel {

namespace {

// One step for both seek buttons: the left one gets -5, the right one 5.
constexpr int seekSeconds = 5;

// `direction` is -1 for the previous verse and 1 for the next. The button keeps a reference to the
// player, which must live as long as it does.
TransportButton* verseButton(TakePlayback& playback, Icon icon, int direction) {
    return new TransportButton({.icon = icon, .iconSize = 16, .onPressed = [&playback, direction] {
                                    playback.seekToAdjacentVerse(direction);
                                }});
}

AudioSeekButton* seekButton(TakePlayback& playback, int seconds) {
    return new AudioSeekButton(
        {.seconds = seconds, .iconSize = 18, .onPressed = [&playback, seconds] {
             playback.seekRelative(seconds);
         }});
}

} // namespace

TakeTransport::TakeTransport(const Ui& ui, TakePlayback& playback)
    : _ui(ui),
      _playback(playback),
      _previous(verseButton(playback, Icon::SkipPrevious, -1)),
      _play(new TransportButton({.iconSize = 24,
                                 .size = 56,
                                 .tinted = true,
                                 .onPressed = [&playback] { playback.togglePlayback(); }})),
      _next(verseButton(playback, Icon::SkipNext, 1)),
      _speed(new SpeedChip(
          colors::scriptureAccent, [&playback] { playback.cycleSpeed(); },
          SpeedChip::Size::compact)) {
    // Play turns into Pause under the pointer: a double click would stop what it started.
    takeSinglePresses(*_play);
    // Time runs from left to right here in every language, so a right-to-left interface must not
    // mirror the row and put the next verse on the left.
    setLayoutDirection(Qt::LeftToRight);
    setLayout(column({new AdaptiveControlRow({.pack = AdaptiveRowPack::Center, .spacing = 0},
                                             {{_previous},
                                              {seekButton(playback, -seekSeconds)},
                                              {_play},
                                              {seekButton(playback, seekSeconds)},
                                              {_next},
                                              {_speed, ControlPriority::Secondary}})}));
    // The play button has no icon yet: it gets one from the first change of the player or the
    // first setDivisions().
    connect(&playback, &TakePlayback::changed, this, &TakeTransport::showPlayback);
}

void TakeTransport::setDivisions(Divisions divisions) {
    const AppLocalizations& l10n = _ui.l10n();
    // Anything but verses takes the section wording. With none, the texts are still set, but both
    // skip buttons are hidden and only seeking, play and speed remain.
    const bool verses = divisions == Divisions::verses;
    _previous->setTooltip(verses ? l10n.previousVerse() : l10n.previousSection());
    _next->setTooltip(verses ? l10n.nextVerse() : l10n.nextSection());
    setShown(*_previous, divisions != Divisions::none);
    setShown(*_next, divisions != Divisions::none);
    _speed->setTooltip(l10n.ttsSpeechSpeed());
    // The play button's tooltip depends on the language too, so it is renewed along with the
    // others.
    showPlayback();
}

// Reads everything anew from the player and keeps no state of its own, so it may be called at any
// time. The icon and tooltip tell what a press will do, while the colour tells what is happening
// now: during playback, Pause in the playing accent.
void TakeTransport::showPlayback() {
    const bool playing = _playback.isPlaying();
    _play->setIcon(playing ? Icon::Pause : Icon::PlayArrow);
    _play->setColor(playing ? colors::playingAccent : colors::scriptureAccent);
    _play->setTooltip(playing ? _ui.l10n().pauseTooltip() : _ui.l10n().playTooltip());
    _speed->setRate(_playback.rate());
}

} // namespace orvel
