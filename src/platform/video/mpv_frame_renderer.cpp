#include "platform/video/mpv_frame_renderer.h"

#include "platform/audio/audio_player.h"

#include <QSysInfo>

#include <mpv/client.h>
#include <mpv/render.h>

#include <cstdlib>
#include <utility>

namespace orvel {
namespace {

/// In bytes: the scaler's vector code reads and writes rows at this alignment without copying.
constexpr qsizetype rowAlignment = 64;

/// The memory order of `QImage::Format_RGB32`, in the player's names.
constexpr const char* frameFormat = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "bgr0" : "0rgb";

/// Null when the memory is not there.
QImage blankFrame(QSize size) {
    const qsizetype stride =
        (qsizetype(size.width()) * 4 + rowAlignment - 1) / rowAlignment * rowAlignment;
    void* pixels =
        size.isEmpty() ? nullptr : std::aligned_alloc(rowAlignment, size_t(stride * size.height()));
    if (!pixels) {
        return {};
    }
    return {static_cast<uchar*>(pixels),
            size.width(),
            size.height(),
            stride,
            QImage::Format_RGB32,
            [](void* memory) { std::free(memory); },
            pixels};
}

} // namespace

MpvFrameRenderer::MpvFrameRenderer(mpv_handle* mpv, std::function<void()> onFrame)
    : _onFrame(std::move(onFrame)) {
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int status = mpv_render_context_create(&_context, mpv, params); status < 0) {
        throw PlaybackException(QString::fromUtf8(mpv_error_string(status)));
    }
    // The core calls this from its own threads, which must never wait for a frame being drawn.
    mpv_render_context_set_update_callback(
        _context,
        [](void* self) {
            auto& renderer = *static_cast<MpvFrameRenderer*>(self);
            {
                const std::scoped_lock lock(renderer._mutex);
                renderer._updated = true;
            }
            renderer._wake.notify_one();
        },
        this);
    _thread = std::thread(&MpvFrameRenderer::run, this);
}

MpvFrameRenderer::~MpvFrameRenderer() {
    {
        const std::scoped_lock lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
    mpv_render_context_set_update_callback(_context, nullptr, nullptr);
    mpv_render_context_free(_context);
}

void MpvFrameRenderer::resize(QSize size) {
    {
        const std::scoped_lock lock(_mutex);
        if (size == _size) {
            return;
        }
        _size = size;
        _resized = true;
    }
    _wake.notify_one();
}

void MpvFrameRenderer::silence() {
    const std::scoped_lock lock(_mutex);
    _onFrame = nullptr;
}

QImage MpvFrameRenderer::frame() const {
    const std::scoped_lock lock(_mutex);
    return _frame;
}

void MpvFrameRenderer::run() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [this] { return _updated || _resized || _stopping; });
        if (_stopping) {
            return;
        }
        _updated = false;
        const bool resized = std::exchange(_resized, false);
        const QSize size = _size;
        // The core's threads take the lock in the update callback, so it is never held while the
        // core is called.
        lock.unlock();
        const bool fresh = (mpv_render_context_update(_context) & MPV_RENDER_UPDATE_FRAME) != 0;
        QImage image = fresh || resized ? draw(size) : QImage();
        lock.lock();
        // Announced under the lock, so that nothing is announced once `silence` has returned.
        if (!image.isNull()) {
            _frame = std::move(image);
            if (_onFrame) {
                _onFrame();
            }
        }
    }
}

QImage MpvFrameRenderer::draw(QSize size) {
    QImage image = blankFrame(size);
    if (image.isNull()) {
        // A frame that the core has handed over is taken even when there is nowhere to put it.
        int skip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(_context, params);
        return {};
    }
    int dimensions[] = {size.width(), size.height()};
    auto stride = size_t(image.bytesPerLine());
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, dimensions},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>(frameFormat)},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(_context, params) < 0) {
        return {};
    }
    // The player leaves the fourth byte undefined, and the window takes it for opacity.
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<quint32*>(image.scanLine(y));
        for (quint32* end = pixel + image.width(); pixel != end; ++pixel) {
            *pixel |= 0xff000000U;
        }
    }
    return image;
}

} // namespace orvel
