#pragma once

#include "views/audio_cards/transport_buttons.h"
#include "views/kit/ui.h"

namespace orvel {

class AdaptiveControlRow;
class NoVoiceRow;
class PlaybackTextToggle;
class SpeedChip;

struct AudioControlsState {
    bool isPlaying = false;
    bool isPaused = false;
    QColor color = colors::scriptureAccent;
    double speed = 1;
    Icon playIcon = Icon::PlayArrow;
    bool textVisible = false;
    /// It would be read aloud, and no voice is installed for its language.
    bool voiceMissing = false;

    bool operator==(const AudioControlsState&) const = default;
};

struct AudioControlsActions {
    // Without one of these, its button is disabled.
    Callback onPlayPause;
    Callback onSeekBack;
    Callback onSeekForward;
    Callback onSpeedTap;
    // Without one of these, its button is left out.
    Callback onPreviousVerse;
    Callback onNextVerse;
    Callback onChangeVoice;
    Callback onToggleText;
};

/// The transport row of a playable card.
class AudioControls : public QWidget {
    Q_OBJECT

public:
    explicit AudioControls(const Ui& ui, AudioControlsActions actions = {});

    void setState(const AudioControlsState& state);
    void setActions(AudioControlsActions actions);
    /// Gives the focus to the play and pause button, for a card whose own play button gave way to
    /// these controls while it had the focus.
    void focusPlayPause();
    [[nodiscard]] QWidget* playPause() const;

private:
    void refresh();
    void refreshTransport();
    void refreshTail();

    Ui _ui;
    AudioControlsState _state;
    AudioControlsActions _actions;
    TransportButton* _previousVerse;
    AudioSeekButton* _seekBack;
    TransportButton* _playPause;
    AudioSeekButton* _seekForward;
    TransportButton* _nextVerse;
    SpeedChip* _speed;
    TransportButton* _voice;
    PlaybackTextToggle* _textToggle;
    AdaptiveControlRow* _row;
    NoVoiceRow* _noVoice;
};

} // namespace orvel
