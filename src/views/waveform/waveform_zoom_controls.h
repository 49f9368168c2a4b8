#pragma once

#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class Button;
class IconButton;

/// The floating bar with zoom out, zoom in and fit. It follows its own layout direction.
class WaveformZoomControls : public QWidget {
    Q_OBJECT

public:
    /// The room around the bar, within the widget, that its shadow falls on.
    static constexpr int shadowMargin = 4;

    explicit WaveformZoomControls(const Ui& ui, bool compact = false);

    /// Disables the buttons that would lead out of range.
    void setZoom(double zoom, double floor);
    /// The compact bar is lower and has no text.
    void setCompact(bool compact);

signals:
    void zoomOutRequested();
    void zoomInRequested();
    void fitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconButton* _zoomOut;
    IconButton* _zoomIn;
    IconButton* _compactFit;
    Button* _fit;
};

} // namespace orvel
