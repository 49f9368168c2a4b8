/*
 * Builds a card around an audio player and mirrors the player's state into it. refresh() pulls the
 * label, play state, duration and selected range from the controller, while refreshPosition()
 * updates the position alone, for calls when nothing else has changed. Taps and seeks go straight
 * to the player, whose new state shows at the next refresh.
 */
#include "views/reference_player/minimal_reference_card.h"

#include "l10n/display_text.h"
#include "utils/text.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/elevated_card.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/reference_player/track_selection.h"

namespace orvel {

namespace {
constexpr QColor accent = colors::scriptureAccent;
}

MinimalReferenceCard::MinimalReferenceCard(ReferenceAudioPlayer& player)
    : MinimalReferenceCard(player,
                           new ElevatedCard(column({.padding = {12, 8}, .spacing = 4}, {}))) {}

// The callbacks hold the player by reference, so it must outlive the card's controls.
MinimalReferenceCard::MinimalReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card)
    : ReferenceCard(player, card),
      _badge(new StepBadge(Icon::Hearing, accent)),
      _label(new Label({.style = type::bodyLarge.semiBold(), .maxLines = 2})),
      _play(
          new AudioButton({.color = accent, .onPressed = [&player] { player.togglePlayPause(); }})),
      _progress(new AudioProgress(player.ui(), {.color = accent})) {
    // Relies on the card keeping the column it was given as the first item of its layout; the
    // static_cast does not check this.
    auto& body = static_cast<FlexLayout&>(*card->layout()->itemAt(0)->layout());
    if (player.options().useStepCardStyle) {
        body.add(row({.spacing = 8}, {_badge, expanded(_label), _play}));
        body.add(_progress);
    } else {
        body.add(row({.spacing = 8}, {_badge, expanded(column({_label, _progress})), _play}));
    }
    _progress->setActions(
        {.onSeek =
             [&player](std::chrono::milliseconds at) {
                 player.run(player.controller().transport().seekAbsolute(at));
             },
         .onRangeSelected =
             [&player](qint64 start, qint64 end) {
                 player.controller().verses().selectGenericAudioTimeRange(start, end);
             },
         .onSelectionTap =
             [&player] { player.controller().verses().clearGenericAudioRangeSelection(); }});
    refresh();
}

void MinimalReferenceCard::refresh() {
    const ReferenceAudioPlayerController& controller = player().controller();
    const bool playing = controller.playhead().state() == PlayerState::playing;
    // Paused counts as active, so the progress stays in place during a pause while the badge goes
    // back to rest.
    const bool active = playing || controller.playhead().state() == PlayerState::paused;
    _badge->setActive(playing);
    _label->setText(withReferencesIsolated(printableName(controller.reference().label)));
    _play->setPlayback(playing, controller.playhead().state() == PlayerState::paused);

    const qint64 durationMs = controller.playhead().duration().count();
    // A duration of 0 gives the progress no scale, so it stays hidden until a length is known.
    setShown(*_progress, active && durationMs > 0);
    _progress->setTrack({.durationMs = durationMs,
                         .selectedTime = trackTimeRangeOf(controller.verses().genericRange())});
    refreshPosition();
}

void MinimalReferenceCard::refreshPosition() {
    _progress->setPositionMs(player().controller().playhead().position().count());
}

} // namespace orvel
