/*
 * Lays out the controls of a voice note for one of two places and mirrors its player in them.
 * Presses and seeks go to `VoiceNotePlayer`, and its `changed` signal is registered with the
 * refresher, whose callback `refresh` copies state, position and length back into the widgets. The
 * layout is chosen once, in the constructor.
 */
#include "screens/refine/voice_note_bar.h"

#include "screens/refine/play_button_look.h"
#include "services/refine/voice_note_player.h"
#include "utils/clock_label.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/speech/speed_chip.h"

namespace orvel {

namespace {

constexpr int preferredWidth = 340;
constexpr int trackHeight = 28;

} // namespace

VoiceNoteBar::VoiceNoteBar(const Ui& ui, VoiceNotePlayer& player, Place place)
    : _ui(ui),
      _player(player),
      _playPause(new TransportButton({.iconSize = 24,
                                      .size = place == Place::Bubble ? 44 : 40,
                                      .tinted = place == Place::Bubble,
                                      .onPressed = [&player] { player.togglePlay(); }})),
      _progress(new VerseMarkerProgress(
          ui,
          {.height = trackHeight,
           .actions = {.onSeek = [&player](auto position) { player.seekTo(position.count()); }}})),
      _time(label({}, type::bodySmall.muted(), 1)) {
    // Play turns into Pause under the pointer: a double click would stop what it started.
    takeSinglePresses(*_playPause);
    // Time runs left to right on the rail, whatever the direction of the interface language.
    setLayoutDirection(Qt::LeftToRight);
    // The rail lies low in its track; this sets it level with the buttons.
    const FlexItem track = expanded(padded({0, 0, 0, 16}, _progress));
    // Only a bubble gets the speed chip; in a preview `_speed` stays null. The time also moves,
    // from the end of the row to just after the play button.
    if (place == Place::Bubble) {
        _speed = new SpeedChip(colors::scriptureAccent, [&player] { player.cyclePlaybackRate(); });
        setLayout(row({.spacing = 6}, {_playPause, track, _speed, _time}));
    } else {
        setLayout(row({.padding = {4, 2, 16, 2}}, {_playPause, _time, gap(6), track}));
    }
    _refresher.on(&player, &VoiceNotePlayer::changed);
}

QSize VoiceNoteBar::sizeHint() const {
    // Replaces the width alone; the height still comes from the layout.
    return {preferredWidth, QWidget::sizeHint().height()};
}

QWidget* VoiceNoteBar::playButton() const {
    return _playPause;
}

void VoiceNoteBar::refresh() {
    showPlayOrPause(*_playPause, _player.isPlaying(), _ui.l10n());
    _progress->setTrack({.durationMs = _player.durationMs()});
    _progress->setPositionMs(_player.positionMs());
    // The time counts up during playback and shows the full length otherwise. A 12-second note
    // paused at 5 seconds reads as 12 seconds, while the rail still stands at 5.
    _time->setText(
        formatAudioPositionMs(_player.isPlaying() ? _player.positionMs() : _player.durationMs()));
    if (_speed) {
        _speed->setRate(_player.playbackRate());
        _speed->setTooltip(_ui.l10n().ttsSpeechSpeed());
    }
}

} // namespace orvel
