#pragma once

#include <QImage>
#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

struct mpv_handle;

namespace orvel {

class MpvFrameRenderer;

/// Plays one local video file through libmpv, inside the window: its frames come as images, at
/// the size that the view asks for. The file opens, and plays, once a view asks for frames.
class MpvVideoPlayer final : public QObject {
    Q_OBJECT

public:
    /// Throws `PlaybackException` when the file cannot be opened.
    explicit MpvVideoPlayer(const QString& path, QObject* parent = nullptr);
    ~MpvVideoPlayer() override;

    /// Frames are drawn at this size, in device pixels, from now on. A player that cannot draw
    /// them reports `failed`.
    void showFrames(QSize size);
    /// The latest frame; null before the first.
    [[nodiscard]] QImage frame() const;

    void setPaused(bool paused);
    void setRate(double rate);
    void seek(std::chrono::milliseconds position);

    [[nodiscard]] bool isPaused() const { return _paused; }
    [[nodiscard]] std::chrono::milliseconds position() const { return _position; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const { return _duration; }

signals:
    /// A new frame is ready to be shown.
    void frameReady();
    void progressed();
    void pausedChanged(bool paused);
    /// The video reached its end and holds its last frame; played again, it starts over.
    void ended();
    void failed(const QString& reason);

private:
    void drainEvents();
    void command(std::initializer_list<QByteArray> words);

    mpv_handle* _mpv = nullptr;
    std::unique_ptr<MpvFrameRenderer> _renderer;
    /// Frames come faster than a busy window may draw them; one announcement waits at a time.
    std::atomic_bool _frameAnnounced = false;
    QByteArray _address;
    bool _paused = false;
    bool _atEnd = false;
    std::chrono::milliseconds _position{};
    std::optional<std::chrono::milliseconds> _duration;
};

} // namespace orvel
