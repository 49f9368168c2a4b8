#pragma once

#include "models/timeline/waveform_overlay.h"
#include "views/kit/ui.h"
#include "views/waveform/waveform_timeline_state.h"

#include <QVariantAnimation>
#include <QWidget>

namespace orvel {

class TermMarkRow;
class WaveformInput;
class WaveformViewport;
class WaveformZoomControls;

/// The recorder's scrolling, zooming picture of a take. It keeps only the zoom and the scroll
/// position: what the user does to the take comes out as signals, and goes back in as a new state.
/// It brings its own margins and takes the height that it is given.
class WaveformTimeline : public QWidget {
    Q_OBJECT

public:
    explicit WaveformTimeline(const Ui& ui);

    [[nodiscard]] const WaveformTimelineState& state() const;
    void setState(WaveformTimelineState state);

    /// A tick of the player. While playing, the view follows it.
    void setPlaybackPosition(std::chrono::microseconds position);
    /// A tick of the microphone. The view follows the growing end, or the growing insert.
    void appendLiveSample(double level);
    /// Centres `position`, unless it is comfortably in view.
    void scrollToPosition(std::chrono::microseconds position);

    [[nodiscard]] double zoom() const;
    /// Keeps the moment in the middle of the view in place.
    void zoomBy(double factor);
    void fitToView();
    [[nodiscard]] double scrollOffset() const;
    /// Where `position` of the stored take now lies in this widget.
    [[nodiscard]] double xOf(std::chrono::microseconds position) const;

signals:
    /// A press on the waveform itself ended. It comes before the tap or hold that it made.
    void pressEnded();
    /// The cursor should go here, in place of the selection.
    void tapped(std::chrono::microseconds position);
    /// See `resolveWaveformHold`.
    void held(std::chrono::microseconds position);
    /// The selection should be this, in place of the cursor.
    void selectionDragged(std::chrono::microseconds first, std::chrono::microseconds second);

    /// The list must keep its order until the drop, which also ends a cancelled drag.
    void verseMarkerDragged(int index, qint64 positionMs);
    void verseMarkerDropped();
    void termMarkDragged(int index, qint64 positionMs);
    void termMarkDropped();
    void termMarkOpened(const orvel::TakeTermMark& mark);
    /// A marker or flag was dragged while the take is busy.
    void editRefused();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void forwardInput();
    void layOut();
    void updateLane();
    void scrollLane();
    void updateZoomControls();
    void updateAccessibleName();
    /// The marker being dragged, else the verse at the moment, with its time, for a reader.
    [[nodiscard]] QString momentName(qint64 positionMs) const;
    void syncShimmer();
    void drawShimmer(QPainter& painter, const QRectF& area, double radius) const;

    Ui _ui;
    /// The area within the margins: it takes the input and clips the lane.
    QWidget* _view;
    WaveformViewport* _viewport;
    WaveformInput* _input;
    TermMarkRow* _lane;
    WaveformZoomControls* _zoomControls;
    QVariantAnimation _shimmer;
};

} // namespace orvel
