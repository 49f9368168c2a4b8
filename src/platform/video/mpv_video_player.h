#pragma once

#include <QObject>

#include <chrono>
#include <optional>

struct mpv_handle;
struct mpv_render_context;

namespace orvel {

/// Plays one local video file through libmpv, inside the window: its frames are drawn into the
/// OpenGL surface that the view gives it. The file opens, and plays, once there is a surface.
class MpvVideoPlayer final : public QObject {
    Q_OBJECT

public:
    /// What the surface's OpenGL context gives for a function's name.
    using ProcAddress = void* (*)(void* context, const char* name);

    /// Throws `PlaybackException` when the file cannot be opened.
    explicit MpvVideoPlayer(const QString& path, QObject* parent = nullptr);
    ~MpvVideoPlayer() override;

    /// With the surface's context current. Throws `PlaybackException`.
    void initializeRendering(ProcAddress procAddress, void* context);
    /// Before the surface's context goes away, with it current.
    void releaseRendering();
    /// Draws the current frame into the framebuffer, with the surface's context current.
    void render(int framebuffer, int width, int height);

    void setPaused(bool paused);
    void setRate(double rate);
    void seek(std::chrono::milliseconds position);

    [[nodiscard]] bool isPaused() const { return _paused; }
    [[nodiscard]] std::chrono::milliseconds position() const { return _position; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const { return _duration; }

signals:
    /// A new frame is ready to be drawn.
    void frameReady();
    void progressed();
    void pausedChanged(bool paused);
    void ended();
    void failed(const QString& reason);

private:
    void drainEvents();
    void command(std::initializer_list<QByteArray> words);

    mpv_handle* _mpv = nullptr;
    mpv_render_context* _render = nullptr;
    QByteArray _address;
    bool _loaded = false;
    bool _paused = false;
    std::chrono::milliseconds _position{};
    std::optional<std::chrono::milliseconds> _duration;
};

} // namespace orvel
