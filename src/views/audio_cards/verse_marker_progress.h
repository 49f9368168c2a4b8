#pragma once

#include "views/audio_cards/card_colors.h"
#include "views/audio_cards/verse_track.h"
#include "views/kit/ui.h"
#include "views/term_marks/term_mark_row.h"

#include <QWidget>

namespace orvel {

class EdgeFade;
class LongPressRecognizer;
class PanScroller;
class TrackStop;

/// What a progress track reports. A gesture without its action falls through to a seek.
struct VerseTrackActions {
    std::function<void(std::chrono::milliseconds)> onSeek;
    std::function<void(int index)> onMarkerTap;
    std::function<void(int index)> onVerseLongPress;
    /// Called on every move of the drag.
    std::function<void(qint64 startMs, qint64 endMs)> onRangeSelected;
    std::function<void()> onSelectionTap;
    TermMarkAction onTermMarkTap;
    TermGroupAction onTermGroupTap;
};

struct VerseMarkerProgressOptions {
    QColor color = colors::scriptureAccent;
    QColor selectionColor = colors::selectionAccent;
    /// What lies under the track; the labels are made readable on it.
    QColor labelSurfaceColor = colors::primaryContainer;
    /// Raised to 32 when there are markers.
    int height = 48;
    VerseTrackActions actions;
};

/// The progress track of one piece of audio, with verse labels, a selection and key-term flags. It
/// scrolls when the markers need more room than it has, and never changes playback itself.
class VerseMarkerProgress : public QWidget {
    Q_OBJECT

public:
    using Options = VerseMarkerProgressOptions;

    VerseMarkerProgress(const Ui& ui, Options options);

    [[nodiscard]] const VerseTrack& track() const { return _track; }
    void setTrack(VerseTrack track);
    [[nodiscard]] qint64 positionMs() const { return _positionMs; }
    /// A tick of the player. It only repaints.
    void setPositionMs(qint64 positionMs);

    void setActions(VerseTrackActions actions);
    void setColor(const QColor& color);
    void setLabelSurfaceColor(const QColor& color);
    void setTrackHeight(int height);

    /// Where `ms` now lies in this widget.
    [[nodiscard]] double xOf(qint64 ms) const;
    [[nodiscard]] int railY() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Gesture { None, Pressed, Held, Selecting, Scrubbing, Scrolling };

    /// The verse at the moment, with its time, for a reader.
    [[nodiscard]] QString momentName(qint64 positionMs) const;
    [[nodiscard]] int trackHeight() const;
    [[nodiscard]] bool showsLane() const;
    [[nodiscard]] double contentWidth() const;
    [[nodiscard]] double contentXOf(qint64 ms) const;
    [[nodiscard]] qint64 msAt(double x) const;

    void layOut();
    void showScrollPosition();
    void updateLabels();
    /// Gives the verse labels within reach of the view a stop for the keyboard and for screen
    /// readers, which does what a tap on the label and a long press on its verse do. The labels
    /// are one stop for Tab, at the one the keyboard last reached; the arrows, Home and End move
    /// along all of them. A take of thousands of verses has stops for a few dozen, which move
    /// along as the view does: Qt walks every child of the track each time it is painted.
    void placeLabelStops();
    /// Moves the stops to the labels around `index`, or to those in view when it is none.
    void followWithStops(std::optional<qsizetype> index = std::nullopt);
    void placeLabelStop(qsizetype index);
    void markSelectedStops();
    void addLabelStop();
    void keepOneLabelTabStop();
    void stepLabelFocus(qsizetype from, Qt::Key key);
    /// The markers whose labels reach into the view.
    [[nodiscard]] std::pair<qsizetype, qsizetype> markersInView() const;
    /// The marker that a stop stands for: stops are kept at the marker's index modulo their count,
    /// so that a stop that stays within reach keeps its marker as the view moves.
    [[nodiscard]] qsizetype markerOfStop(qsizetype slot) const;
    [[nodiscard]] TrackStop* stopOf(qsizetype index) const;
    /// Whether the selection covers where the marker stands, as a tap on its label would find.
    [[nodiscard]] bool selectionHolds(int index) const;
    void tapLabel(int index);
    void followPlayhead();
    void paintRail(QPainter& painter, double from, double to) const;

    void tap(QPointF position);
    [[nodiscard]] std::optional<int> markerNear(double x) const;
    [[nodiscard]] std::optional<int> heldVerse() const;
    void seekTo(qint64 ms) const;
    void beginDrag(const QMouseEvent& event);
    void beginHold();
    void dragRangeTo(double x);
    void endHold() const;

    Ui _ui;
    Options _options;
    VerseTrack _track;
    qint64 _positionMs = 0;
    VerseTrackLabelPalette _palette;
    VerseTrackLabelPainting _labels;
    TermMarkRow* _lane;
    PanScroller* _scroller;
    EdgeFade* _fade;
    LongPressRecognizer* _longPress;
    QWidget* _labelTrack;
    QList<TrackStop*> _labelStops;
    /// The marker of the first label that has a stop.
    qsizetype _firstStopMarker = 0;
    /// The marker whose label the keyboard last reached.
    qsizetype _labelTabStop = 0;
    /// What the stops were last placed and named for, without the selection or the playhead.
    struct StopPlacement {
        VerseTrackLabels labels;
        qint64 durationMs = 0;
        int height = 0;
        bool menus = false;

        bool operator==(const StopPlacement&) const = default;
    };
    StopPlacement _stopsPlacedFor;

    Gesture _gesture = Gesture::None;
    QPointF _pressPosition;
    qint64 _anchorMs = 0;
    bool _pressIsMouse = false;
};

} // namespace orvel
