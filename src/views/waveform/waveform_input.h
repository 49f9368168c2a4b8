#pragma once

#include "models/key_terms/take_term_mark.h"
#include "views/kit/input/pointer_input.h"

#include <QTimer>

namespace orvel {

class WaveformViewport;

/// Reads the mouse, fingers, wheel and keys on a waveform. It scrolls and zooms the viewport by
/// itself; everything that touches the take is a signal, as described on `WaveformTimeline`.
class WaveformInput : public PointerInput {
    Q_OBJECT

public:
    WaveformInput(QWidget* view, WaveformViewport& viewport);

    [[nodiscard]] std::optional<int> draggedVerseMarker() const;
    [[nodiscard]] std::optional<int> draggedTermMark() const;

signals:
    void pressEnded();
    void tapped(std::chrono::microseconds position);
    void held(std::chrono::microseconds position);
    void selectionDragged(std::chrono::microseconds first, std::chrono::microseconds second);
    void verseMarkerDragged(int index, qint64 positionMs);
    void verseMarkerDropped();
    void termMarkDragged(int index, qint64 positionMs);
    void termMarkDropped();
    void termMarkOpened(const orvel::TakeTermMark& mark);
    void editRefused();
    /// A marker or flag was picked up or let go.
    void grabChanged();

private:
    enum class Mode { Idle, Pressed, Held, Selecting, Panning, MarkerDrag, FlagDrag, Pinch };

    /// A marker or flag under the pointer.
    struct Grab {
        Mode mode = Mode::Idle;
        int index = 0;
        /// From its line to the pointer.
        double offset = 0;
        bool moved = false;
    };

    struct Pinch {
        double startDistance = 0;
        double startZoom = 0;
        double focusX = 0;
    };

    void pointerDown(QPointF position, bool isMouse) override;
    void pointerMove(QPointF position) override;
    void pointerUp(QPointF position) override;
    void hover(QPointF position) override;
    void abandonGesture() override;
    bool handleWheel(const QWheelEvent& event) override;
    bool handleKey(const QKeyEvent& event) override;

    void announceDrop(Mode mode);

    void hold();
    void leavePress(QPointF position);
    void dragSelectionTo(double viewX);
    void dragGrabbedTo(QPointF position);
    [[nodiscard]] std::optional<Grab> grabAt(QPointF position) const;
    [[nodiscard]] std::chrono::milliseconds positionAtViewX(double viewX) const;
    [[nodiscard]] bool hasAudio() const;

    QWidget* _view;
    WaveformViewport& _viewport;
    Mode _mode = Mode::Idle;
    QPointF _downPosition;
    bool _isMouse = false;
    QTimer _holdTimer;
    std::chrono::milliseconds _anchor{};
    std::chrono::milliseconds _selectionEnd{};
    /// The bound of the selection that the keys placed last.
    std::optional<std::chrono::microseconds> _keyedBound;
    Grab _grab;
    Pinch _pinch;
};

} // namespace orvel
