#pragma once

#include "models/timeline/waveform_overlay.h"
#include "models/timeline/waveform_zoom.h"
#include "views/waveform/waveform_timeline_state.h"

#include <QObject>
#include <QSizeF>

#include <limits>

namespace orvel {

class PanScroller;

/// A take at some zoom, and the part of it that is in view. Content x is 0 at the start of the
/// take; view x is 0 at the left edge of the view.
class WaveformViewport : public QObject {
    Q_OBJECT

public:
    /// The room before and after the content.
    static constexpr double inset = 24;

    explicit WaveformViewport(QWidget* view);

    [[nodiscard]] const WaveformTimelineState& state() const { return _state; }
    void setState(WaveformTimelineState state);
    void setPlaybackPosition(std::chrono::microseconds position);
    void appendLiveSample(double level);

    [[nodiscard]] QSizeF size() const { return _size; }
    void setSize(QSizeF size);
    [[nodiscard]] bool isCompact() const;
    /// What lies over the end of the view, such as the zoom controls: the view scrolls that much
    /// further, so that the end of the take can be brought out from under it.
    void setEndRoom(double room);
    [[nodiscard]] PanScroller& scroller() const { return *_scroller; }

    [[nodiscard]] double zoom() const { return _zoom; }
    [[nodiscard]] double zoomFloor() const;
    /// Keeps the moment at `focusViewX` in place.
    void setZoom(double zoom, double focusViewX);
    void fitToView();
    void scrollToPosition(std::chrono::microseconds position);

    [[nodiscard]] WaveformScale scale() const;
    [[nodiscard]] double pixelsPerSample() const;
    [[nodiscard]] double livePixelsPerSample() const;
    [[nodiscard]] double liveWidth() const;
    /// Of the stored and the live samples together.
    [[nodiscard]] double barsWidth() const;
    [[nodiscard]] double contentWidth() const;
    /// The level at which bars reach their full height; none while recording.
    [[nodiscard]] std::optional<double> peakReference() const;

    [[nodiscard]] double contentXOf(std::chrono::microseconds position) const;
    [[nodiscard]] double contentXFromViewX(double viewX) const;
    /// Inside a running insert, the position of that insert.
    [[nodiscard]] std::chrono::milliseconds positionAt(double contentX) const;

    /// The content x of each verse marker or term mark, those after `lastMs` at `lastMs`.
    template <typename Mark>
    [[nodiscard]] QList<double>
    contentXsOf(const QList<Mark>& marks,
                qint64 lastMs = std::numeric_limits<qint64>::max()) const {
        const WaveformScale current = scale();
        QList<double> xs;
        xs.reserve(marks.size());
        for (const Mark& mark : marks) {
            xs.append(overlayXFromPositionMs(current, std::min(mark.positionMs, lastMs)));
        }
        return xs;
    }
    /// Where the flags of term marks stand. One past the end of the take is visited at the end,
    /// and stands there.
    [[nodiscard]] QList<double> flagXsOf(const QList<TakeTermMark>& marks) const;
    /// The last place a flag stands at: the end of the take, when it has audio.
    [[nodiscard]] qint64 lastFlagMs() const;

signals:
    /// The samples, the zoom or the size changed, and with them the width of the content.
    void geometryChanged();

private:
    [[nodiscard]] double fitZoom() const;
    [[nodiscard]] double unshiftedXOf(std::chrono::microseconds position) const;
    void fitScrollRange();
    void followRecording();

    WaveformTimelineState _state;
    std::optional<double> _storedPeak;
    QSizeF _size{0, 120};
    double _zoom = defaultWaveformZoom;
    double _endRoom = 0;
    PanScroller* _scroller;
};

} // namespace orvel
