#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace orvel {

/// Draws a player's video frames into images on a thread of its own, in memory and without the
/// graphics card, so that the window showing them stays a plain window and its thread never waits
/// for a frame. Each new image is announced through the callback, from the drawing thread; the
/// callback must not wait for anything.
class MpvFrameRenderer final {
public:
    /// Throws `PlaybackException` when the player cannot draw into memory.
    MpvFrameRenderer(mpv_handle* mpv, std::function<void()> onFrame);
    ~MpvFrameRenderer();

    MpvFrameRenderer(const MpvFrameRenderer&) = delete;
    MpvFrameRenderer& operator=(const MpvFrameRenderer&) = delete;

    /// In device pixels. A new size draws the current frame again.
    void resize(QSize size);
    /// No frame is announced from now on.
    void silence();
    /// The latest frame; null before the first.
    [[nodiscard]] QImage frame() const;

private:
    void run();
    [[nodiscard]] QImage draw(QSize size);

    mpv_render_context* _context = nullptr;
    std::function<void()> _onFrame;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    QSize _size;
    QImage _frame;
    bool _updated = false;
    bool _resized = false;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace orvel
