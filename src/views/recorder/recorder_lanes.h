#pragma once

#include "scripture/verse_label.h"
#include "views/kit/refresher.h"

#include <QWidget>

namespace orvel {

class Clock;
class RecorderController;
class TermMarkStrip;
class VerseChipStrip;
class WaveformTimeline;

/// The waveform of the open take, over the strips of verse and key term chips that mark it.
class RecorderLanes final : public QWidget {
    Q_OBJECT

public:
    RecorderLanes(const Ui& ui, const Clock& clock, RecorderController& recorder);

    [[nodiscard]] bool hasBothStrips() const;
    void setWaveformRoom(int height, int gapBelow);

private:
    void connectTimeline();
    void connectStrips();
    void refresh();
    void refreshTimeline();
    void refreshStrips();

    RecorderController& _recorder;
    WaveformTimeline* _timeline;
    QWidget* _gap = new QWidget;
    VerseChipStrip* _verses;
    TermMarkStrip* _terms;
    BookAbbreviations _bookAbbreviations;
    Refresher _refresher;
};

} // namespace orvel
