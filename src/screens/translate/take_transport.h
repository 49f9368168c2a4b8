#pragma once

#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class SpeedChip;
class TakePlayback;
class TransportButton;

/// The play, seek, verse and speed buttons of a take's card.
class TakeTransport : public QWidget {
    Q_OBJECT

public:
    enum class Divisions { none, verses, sections };

    TakeTransport(const Ui& ui, TakePlayback& playback);

    /// Also brings the texts up to date.
    void setDivisions(Divisions divisions);

private:
    void showPlayback();

    Ui _ui;
    TakePlayback& _playback;
    TransportButton* _previous;
    TransportButton* _play;
    TransportButton* _next;
    SpeedChip* _speed;
};

} // namespace orvel
