#pragma once

#include "utils/task.h"
#include "views/kit/controls/button.h"
#include "views/kit/refresher.h"

#include <QPointer>
#include <QTimer>

namespace orvel {

class NoVoiceRow;
class PlaybackTextToggle;
class SpeedChip;
class TtsService;

struct TtsControlsState {
    QString text;
    /// The locale that the text is read in.
    QString locale;
    /// The stored voice, chosen again with the locale; empty for the locale's default.
    QString voiceName;
    QColor color = colors::primary;
    double speechRate = 1;
    bool textVisible = false;
    /// Of the play button.
    Icon icon = Icon::Campaign;
    /// Whether the present speech is this bar's. Left out, the bar goes by the text.
    std::optional<bool> isOwner;
    /// Stops the bar's own speech when the bar is destroyed.
    bool stopOnDispose = false;
    bool allowSpeedWhilePlaying = false;
};

struct TtsControlsActions {
    Callback onCycleSpeed;
    Callback onRestart;
    /// Before a start or a resume: the place to claim playback.
    Callback onBeforePlay;
    /// Replaces what the play button does.
    Callback onTogglePlayPause;
    // Without one of these, its button is left out.
    Callback onChangeVoice;
    Callback onToggleText;
};

/// The read-aloud bar: restart, play or pause, speed, voice and text.
class TtsControls : public QWidget {
    Q_OBJECT

public:
    TtsControls(const Ui& ui, TtsService& tts, TtsControlsState state,
                TtsControlsActions actions = {});
    ~TtsControls() override;

    void setState(TtsControlsState state);
    void setActions(TtsControlsActions actions);
    [[nodiscard]] QWidget* playPause() const;

private:
    [[nodiscard]] Callback running(Callback TtsControlsActions::* action);
    void run(Callback TtsControlsActions::* action);
    [[nodiscard]] bool isPlayingOurText() const;
    void togglePlayPause();
    /// Sets the bar's locale and voice; false when the service has no voice for the locale.
    [[nodiscard]] QCoro::Task<bool> chooseVoice();
    [[nodiscard]] QCoro::Task<> start();
    [[nodiscard]] QCoro::Task<> resume();
    void onTtsChanged();
    void refresh();
    void refreshPlayButton(bool active, bool noVoice);

    Ui _ui;
    QPointer<TtsService> _tts;
    TtsControlsState _state;
    TtsControlsActions _actions;
    /// The present speech was started here, or adopted.
    bool _owned = false;
    /// A start or a resume waits for the locale and voice to be set.
    bool _choosingVoice = false;
    /// Runs from a start until the engine is heard from.
    QTimer _starting;

    IconButton* _restart;
    IconButton* _play;
    SpeedChip* _speed;
    IconButton* _voice;
    PlaybackTextToggle* _textToggle;
    QWidget* _bar;
    NoVoiceRow* _noVoice;
    Refresher _refresher{_ui, this, [this] { refresh(); }};
};

} // namespace orvel
