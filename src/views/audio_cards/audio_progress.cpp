/*
 * Draws elapsed and total time at the two ends of a fixed-height row, with either a marker track
 * or a plain slider between them. Both controls share one rectangle and get the same position and
 * colour; `layOut` decides which of them is visible. The slider counts in steps of `_msPerStep`
 * milliseconds, so positions are divided by it on the way in and multiplied on the way out.
 */
#include "views/audio_cards/audio_progress.h"

#include "l10n/audio_track_name.h"
#include "utils/clock_label.h"
#include "views/kit/controls/slider.h"
#include "views/kit/theme/text_block.h"

#include <QPainter>
#include <limits>

namespace orvel {

namespace {
constexpr int rowHeight = 48;
constexpr int timeGap = 2;
constexpr int keySeekMs = 5000;
constexpr TextStyle timeStyle = type::bodySmall.sized(11);

/// Milliseconds to a step of the slider, whose steps must fit an int: audio whose header claims
/// weeks still seeks to where the slider points.
qint64 millisecondsPerStep(qint64 durationMs) {
    // Division rounded up: 3,000,000,000 ms gives 2 ms a step and 1,500,000,000 steps, which fit
    // an int. Up to 2,147,483,647 ms a step is 1 ms, and a duration of 0 also gives 1, so later
    // divisions never meet a zero.
    constexpr qint64 mostSteps = std::numeric_limits<int>::max();
    return std::max<qint64>(1, (durationMs + mostSteps - 1) / mostSteps);
}
} // namespace

AudioProgress::AudioProgress(const Ui& ui, Options options)
    : _ui(ui),
      _color(options.color),
      _elapsed(formatAudioPositionMs(0)),
      _total(_elapsed),
      _markerTrack(new VerseMarkerProgress(
          ui,
          {.color = options.color, .selectionColor = options.selectionColor, .height = rowHeight})),
      _slider(new Slider(
          {.maximum = 0, .color = options.color, .slim = true, .onChanged = [this](int step) {
               // Called through a copy, so a callback that replaces the actions does not destroy
               // itself while running. The product is 64 bits wide and may exceed an int.
               if (const auto seek = _actions.onSeek) {
                   seek(std::chrono::milliseconds(step * _msPerStep));
               }
           }})) {
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    _markerTrack->setParent(this);
    _slider->setParent(this);
    setActions(options.actions);
    ui.onLanguage(this, [this](const AppLocalizations&) { layOut(); });
}

// Drops the term marks, and a lone marker too, so that such a track gets the plain slider unless
// ranges can be selected.
void AudioProgress::setTrack(VerseTrack track) {
    track.termMarks.clear();
    if (track.markers.size() < 2) {
        track.markers.clear();
    }
    _total = formatAudioPositionMs(track.durationMs);
    const qint64 durationMs = std::max<qint64>(track.durationMs, 0);
    // Comes before the slider calls below, which all count in the new step size. A negative
    // duration has been raised to 0.
    _msPerStep = millisecondsPerStep(durationMs);
    _slider->setMaximum(static_cast<int>(durationMs / _msPerStep));
    // At 1 ms a step a key moves 5000 steps, at 2 ms 2500, and never less than one.
    _slider->setSingleStep(static_cast<int>(std::max<qint64>(1, keySeekMs / _msPerStep)));
    setSliderPosition(_markerTrack->positionMs());
    _markerTrack->setTrack(std::move(track));
    layOut();
}

void AudioProgress::setPositionMs(qint64 positionMs) {
    _markerTrack->setPositionMs(positionMs);
    // While the user drags, playback must not pull the handle away; the time text still follows.
    if (!_slider->isSliderDown()) {
        setSliderPosition(positionMs);
    }
    const QString before = std::exchange(_elapsed, formatAudioPositionMs(positionMs));
    // A text of another length may need more or less room at the sides. With the same length a
    // repaint is enough, and an unchanged text needs none.
    if (before.size() != _elapsed.size()) {
        layOut();
    } else if (before != _elapsed) {
        update();
    }
}

// Positions outside the track stop at its ends: with 60,000 steps of 1 ms, 61,000 ms lands on
// 60,000.
void AudioProgress::setSliderPosition(qint64 positionMs) {
    _slider->setValue(
        static_cast<int>(std::clamp<qint64>(positionMs / _msPerStep, 0, _slider->maximum())));
}

void AudioProgress::setActions(const VerseTrackActions& actions) {
    _actions = actions;
    _markerTrack->setActions(actions);
    _slider->setEnabled(static_cast<bool>(actions.onSeek));
    // A range action alone can switch from the slider to the marker track.
    layOut();
}

void AudioProgress::setColor(const QColor& color) {
    _color = color;
    _markerTrack->setColor(color);
    _slider->setColor(color);
    update();
}

void AudioProgress::layOut() {
    const VerseTrack& track = _markerTrack->track();
    const bool marked =
        (!track.markers.isEmpty() && track.durationMs > 0) || _actions.onRangeSelected;
    // Both sides get the room of the longer time, so that the track keeps still while playing.
    const int side =
        std::max(textWidth(_elapsed, timeStyle), textWidth(_total, timeStyle)) + timeGap;
    // In a row too narrow for both times the width becomes 0 and not negative.
    const QRect middle(side, 0, std::max(0, width() - 2 * side), rowHeight);
    _markerTrack->setGeometry(middle);
    _markerTrack->setVisible(marked);
    // Depends on the language and the duration, which is why a change of either ends in this
    // method.
    _slider->setAccessibleName(audioTrackName(_ui.l10n(), track.durationMs));
    _slider->setGeometry(middle);
    _slider->setVisible(!marked);
    update();
}

void AudioProgress::resizeEvent(QResizeEvent*) {
    layOut();
}

void AudioProgress::paintEvent(QPaintEvent*) {
    // Centres the times on the rail of the control in use; for the slider that is 24, half the
    // row. `isHidden` tells what `layOut` chose even while the parent is not on screen.
    const int railY = _markerTrack->isHidden() ? rowHeight / 2 : _markerTrack->railY();
    const QRectF line(0, railY - timeStyle.lineHeight() / 2.0, width(), timeStyle.lineHeight());
    QPainter painter(this);
    // Both texts get the full width and differ in alignment: elapsed at the start, total at the
    // end.
    drawText(painter, line, _elapsed, timeStyle.colored(_color));
    drawText(painter, line, _total, timeStyle.muted(), {.align = TextAlign::End});
}

} // namespace orvel
