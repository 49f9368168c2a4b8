/*
 * Shows one time beside a coloured dot, both worked out afresh from the session at each refresh.
 * The constructor ties the refresher to session changes, the playback position and live samples,
 * and refresh() then picks the dot's look and the time together, with capture winning over
 * playback. The dot runs its own animation and repaints itself, so its pulse needs no refresh.
 */
#include "views/recorder/recorder_timer.h"

#include "services/recorder/recorder_session.h"
#include "utils/clock_label.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"

#include <QPainter>
#include <QVariantAnimation>

namespace orvel {

/// A dot that can fade to half and back, once every two seconds.
class PulsingDot final : public QWidget {
public:
    PulsingDot() {
        setFixedSize(10, 10);
        _pulse.setStartValue(0.5);
        // Both ends are 0.5, so the endless loop joins without a jump: 0.5 at 0 ms, 1.0 at 1000
        // ms, 0.5 again at 2000 ms.
        _pulse.setKeyValueAt(0.5, 1.0);
        _pulse.setEndValue(0.5);
        _pulse.setDuration(2000);
        _pulse.setLoopCount(-1);
        connect(&_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void setLook(const QColor& color, bool pulsing) {
        // In refresh() only red700 pulses, so a stop comes with a new colour, whose repaint below
        // draws the steady dot.
        if (pulsing != isPulsing()) {
            pulsing ? _pulse.start() : _pulse.stop();
        }
        if (std::exchange(_color, color) != color) {
            update();
        }
    }

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // A stopped dot is drawn at full strength, whatever value the pulse had reached.
        const double strength = isPulsing() ? _pulse.currentValue().toDouble() : 1;
        QPainter painter(this);
        drawBox(painter, rect(), {.color = faded(_color, strength), .radius = fullyRound});
    }

private:
    [[nodiscard]] bool isPulsing() const { return _pulse.state() == QAbstractAnimation::Running; }

    QColor _color;
    QVariantAnimation _pulse;
};

RecorderTimer::RecorderTimer(const Ui& ui, const RecorderSession& session)
    : _session(session),
      _dot(new PulsingDot),
      _time(label({}, type::titleLarge.bold(), 1)),
      _refresher(ui, this, [this] { refresh(); }) {
    setLayout(row({.padding = {0, 4}, .spacing = 8, .justify = Align::Center}, {_dot, _time}));
    _refresher.on(&session, &RecorderSession::changed);
    _refresher.on(&session, &RecorderSession::playbackPositionChanged);
    _refresher.on(&session.waveforms(), &SegmentWaveforms::liveSampleAdded);
}

void RecorderTimer::refresh() {
    auto time = _session.displayDuration();
    if (_session.isCapturing()) {
        _dot->setLook(colors::red700, true);
    } else if (_session.editor().isPlaying()) {
        _dot->setLook(colors::green800, false);
        time = _session.playbackPosition();
    } else {
        _dot->setLook(colors::outline, false);
        // While a take loads and has no audio yet, the duration from the options stands in.
        if (_session.isLoading() && !_session.hasAudio()) {
            time = _session.options().initialDuration;
        }
    }
    _time->setText(formatAudioPositionMs(wholeMilliseconds(time)));
}

} // namespace orvel
