#pragma once

#include "services/playback/playback_owner.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvel {

class AppLocalizations;
class IconButton;
class Label;
class MpvVideoPlayer;
class PlaybackCoordinator;
class ScreenWakeService;
class Slider;

/// Where a video's frames are shown, inside the window. It is a plain widget: a surface of the
/// graphics card would make the window behind it anew, which moves it on screen.
class VideoSurface : public QWidget {
    Q_OBJECT

public:
    explicit VideoSurface(MpvVideoPlayer& player);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MpvVideoPlayer& _player;
};

struct DesktopVideoOptions {
    QString path;
    /// 1 is normal speed.
    double rate = 1;
};

/// Plays one local video in the window, fitted inside its area on black, with play, pause and a
/// position bar. It keeps the screen awake while it plays and pauses when the application goes to
/// the background. A video that cannot be opened shows an error mark instead. Its sound takes part
/// in single active playback: it silences whatever played when it starts, and pauses when another
/// player starts.
class DesktopVideoView : public QWidget {
    Q_OBJECT

public:
    DesktopVideoView(const AppLocalizations& l10n, ScreenWakeService& screenWake,
                     PlaybackCoordinator& coordinator, DesktopVideoOptions options);
    ~DesktopVideoView() override;

    [[nodiscard]] bool hasFailed() const { return _failed; }
    /// Null once it has failed.
    [[nodiscard]] MpvVideoPlayer* player() const { return _player.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();
    void fail();
    void showFailure();
    void refreshControls();
    void togglePaused();

    const AppLocalizations& _l10n;
    ScreenWakeService& _screenWake;
    DesktopVideoOptions _options;
    PlaybackOwner _playback;
    std::unique_ptr<MpvVideoPlayer> _player;
    QPointer<VideoSurface> _surface;
    IconButton* _playPause = nullptr;
    Slider* _position = nullptr;
    Label* _time = nullptr;
    bool _failed = false;
};

} // namespace orvel
