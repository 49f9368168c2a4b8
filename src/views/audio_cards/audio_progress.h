#pragma once

#include "views/audio_cards/verse_marker_progress.h"

namespace orvel {

class Slider;

struct AudioProgressOptions {
    QColor color = colors::scriptureAccent;
    QColor selectionColor = colors::selectionAccent;
    VerseTrackActions actions;
};

/// The elapsed time, a track and the total time. The track has verse labels when there are at
/// least two, and is a plain slider when there are neither labels nor ranges to select.
class AudioProgress : public QWidget {
    Q_OBJECT

public:
    using Options = AudioProgressOptions;

    AudioProgress(const Ui& ui, Options options);

    /// Key-term marks are not shown.
    void setTrack(VerseTrack track);
    /// A tick of the player. It only repaints.
    void setPositionMs(qint64 positionMs);
    void setActions(const VerseTrackActions& actions);
    void setColor(const QColor& color);

    [[nodiscard]] QString elapsedText() const { return _elapsed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();
    void setSliderPosition(qint64 positionMs);

    Ui _ui;
    QColor _color;
    VerseTrackActions _actions;
    QString _elapsed;
    QString _total;
    qint64 _msPerStep = 1;
    VerseMarkerProgress* _markerTrack;
    Slider* _slider;
};

} // namespace orvel
