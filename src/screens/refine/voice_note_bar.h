#pragma once

#include "views/kit/refresher.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class Label;
class SpeedChip;
class TransportButton;
class VerseMarkerProgress;
class VoiceNotePlayer;

/// The controls of one voice note: play, progress and time.
class VoiceNoteBar : public QWidget {
    Q_OBJECT

public:
    enum class Place {
        /// In a comment, with a choice of speed.
        Bubble,
        /// In the composer, before the note is sent.
        Preview,
    };

    VoiceNoteBar(const Ui& ui, VoiceNotePlayer& player, Place place);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QWidget* playButton() const;

private:
    void refresh();

    Ui _ui;
    VoiceNotePlayer& _player;
    TransportButton* _playPause;
    VerseMarkerProgress* _progress;
    Label* _time;
    SpeedChip* _speed = nullptr;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
