#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/timeline/waveform_zoom.h"
#include "views/audio_cards/verse_track_labels.h"

#include <QWidget>

namespace orvel {

class PanScroller;
class RefinePlayer;
class RefineSelection;
class TermMarkFlagStrip;

/// The zoomable timeline of the take being refined, over the lane of its term flags. Track x is 0
/// at the start of the take; view x is 0 at the widget's left edge.
class RefineTrack : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 32;

    RefineTrack(RefinePlayer& player, RefineSelection& selection, const QColor& cardColor);

    void setTermMarks(const QList<TakeTermMark>& marks);
    [[nodiscard]] TermMarkFlagStrip& flags() const { return *_flags; }
    [[nodiscard]] PanScroller& scroller() const { return *_scroller; }

    [[nodiscard]] double zoom() const;
    [[nodiscard]] double zoomFloor() const;
    /// Keeps the moment at `focalViewX` in place.
    void applyZoom(double zoom, double focalViewX);
    void zoomBy(double factor) { applyZoom(zoom() * factor, width() / 2.0); }
    void fitToView();
    /// Back to the usual zoom, at the start of the take.
    void resetView();
    /// Off while the user is working on the track, which must then hold still.
    void setFollowsPlayhead(bool follows) { _followsPlayhead = follows; }

    [[nodiscard]] double viewXOf(qint64 ms) const;
    [[nodiscard]] qint64 msAt(double viewX) const;

signals:
    /// The zoom, or the part of the take that is in view.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] double fitRate() const;
    [[nodiscard]] double contentWidth() const;
    void layOut();
    void updateLabels();
    /// The verse that plays at the playhead, with its time, for a reader.
    [[nodiscard]] QString momentName(qint64 positionMs) const;
    void onScrolled();
    void onPositionChanged();
    void paintRange(QPainter& painter) const;

    RefinePlayer& _player;
    RefineSelection& _selection;
    PanScroller* _scroller;
    TermMarkFlagStrip* _flags;
    QList<TakeTermMark> _termMarks;
    VerseTrackLabelPalette _palette;
    VerseTrackLabelPainting _labels;
    double _zoom = defaultWaveformZoom;
    bool _followsPlayhead = true;
};

} // namespace orvel
