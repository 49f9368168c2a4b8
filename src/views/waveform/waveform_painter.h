#pragma once

#include "models/recording/waveform_geometry.h"
#include "views/waveform/waveform_viewport.h"

#include <span>

class QColor;
class QPainter;

namespace orvel {

class AppLocalizations;

/// A bar's share of the full height. A take that peaks above -5 dBFS reaches it at its own peak.
[[nodiscard]] double waveformBarHeightFraction(std::span<const double> levels,
                                               std::optional<double> peakDbfs);

/// Paints one frame of a timeline. Its work depends on what is in view, not on the take's length.
class WaveformPainter {
public:
    /// `dirty` is the part of the view that needs painting.
    WaveformPainter(QPainter& painter, const WaveformViewport& viewport, const QRect& dirty);

    /// `highlightedMarker` is the index of the verse marker being dragged.
    void paint(const AppLocalizations& l10n, double cornerRadius,
               std::optional<int> highlightedMarker);

private:
    /// Samples that lie side by side from `left` on.
    struct Section {
        std::span<const double> samples;
        double left = 0;
        double pixelsPerSample = 0;
    };

    void drawTimeGridlines(const AppLocalizations& l10n);
    void drawBars();
    void drawSection(const Section& section, const QColor& color, double from, double to);
    void drawSelection(const TimelineSelection& selection);
    void drawCursor(double x);
    void drawPlayhead(double x);
    void drawVerseMarkers(std::optional<int> highlighted);
    void drawMarkerList(std::optional<int> highlighted);
    /// The lines of the markers at these content x, but for the one being dragged.
    void drawMarkerLines(const QList<double>& xs);
    /// The badge of a marker in view, and the line of the one being dragged.
    void drawMarker(const TranslationVerseMarker& marker, double x, bool highlighted);

    void drawVerticalLine(double x, double thickness, const QColor& color, double top = 0);
    void fillPolygon(std::initializer_list<QPointF> corners, const QColor& color);
    [[nodiscard]] bool isNearView(double x) const;

    /// A layer's painter while faded markers are drawn.
    QPainter* _painter;
    const WaveformViewport& _viewport;
    const WaveformTimelineState& _state;
    WaveformBarLayout _bars;
    double _height;
    bool _compact;
    /// The content x of the edges of what needs painting.
    double _from;
    double _to;
};

} // namespace orvel
