#include "platform/video/mpv_video_player.h"

#include "platform/audio/audio_player.h"
#include "utils/literals.h"

#include <QFileInfo>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <clocale>
#include <memory>
#include <utility>

namespace orvel {
namespace {

using std::chrono::milliseconds;

/// The containers a guide's video may come in; none of them refers to other files.
constexpr QLatin1StringView videoDemuxers{"mov,matroska,webm,avi,mpegts,flv,ogg"};

enum Reply : quint64 { positionReply = 1, durationReply, pauseReply };

void check(int status) {
    if (status < 0) {
        throw PlaybackException(QString::fromUtf8(mpv_error_string(status)));
    }
}

milliseconds fromSeconds(double seconds) {
    return milliseconds(qRound64(seconds * 1000));
}

} // namespace

MpvVideoPlayer::MpvVideoPlayer(const QString& path, QObject* parent) : QObject(parent) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        throw PlaybackException(u"The video is not on this computer"_s);
    }
    // libmpv refuses any decimal separator but the point.
    [[maybe_unused]] static const char* const numericLocale = std::setlocale(LC_NUMERIC, "C");
    std::unique_ptr<mpv_handle, decltype(&mpv_terminate_destroy)> core(mpv_create(),
                                                                       mpv_terminate_destroy);
    if (!core) {
        throw PlaybackException(u"The player could not be created"_s);
    }
    // A list option takes a value with commas only with its length in front of it.
    const QByteArray whitelist(videoDemuxers.data(), videoDemuxers.size());
    const QByteArray demuxers =
        "format_whitelist=%" + QByteArray::number(whitelist.size()) + '%' + whitelist;
    const std::pair<const char*, QByteArray> options[] = {
        // Nothing of the user's own mpv set-up, and nothing that a file points at.
        {"config", "no"},
        {"load-scripts", "no"},
        {"load-auto-profiles", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"autoload-files", "no"},
        {"access-references", "no"},
        {"demuxer-lavf-o", demuxers},
        {"tls-verify", "yes"},
        {"vo", "libmpv"},
        {"keep-open", "yes"},
#ifdef Q_OS_LINUX
        // Left to choose, mpv may end up at an output that plays into nothing.
        {"ao", "pulse,alsa"},
#endif
        {"audio-client-name", "Orvel"},
        {"audio-pitch-correction", "yes"},
        {"hr-seek", "yes"},
    };
    for (const auto& [name, value] : options) {
        const int status = mpv_set_option_string(core.get(), name, value.constData());
        check(status == MPV_ERROR_OPTION_NOT_FOUND ? 0 : status);
    }
    check(mpv_initialize(core.get()));
    _mpv = core.release();
    mpv_observe_property(_mpv, positionReply, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(_mpv, durationReply, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(_mpv, pauseReply, "pause", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(
        _mpv,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvVideoPlayer*>(self),
                                      &MpvVideoPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
    _address = QFile::encodeName(u"file://"_s + file.absoluteFilePath());
}

MpvVideoPlayer::~MpvVideoPlayer() {
    if (_render) {
        mpv_render_context_free(_render);
    }
    if (_mpv) {
        mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
        mpv_terminate_destroy(_mpv);
    }
}

void MpvVideoPlayer::initializeRendering(ProcAddress procAddress, void* context) {
    if (_render) {
        return;
    }
    mpv_opengl_init_params gl{.get_proc_address = procAddress, .get_proc_address_ctx = context};
    int advancedControl = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advancedControl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    check(mpv_render_context_create(&_render, _mpv, params));
    mpv_render_context_set_update_callback(
        _render,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvVideoPlayer*>(self),
                                      &MpvVideoPlayer::frameReady, Qt::QueuedConnection);
        },
        this);
    // Frames have nowhere to go before there is a surface, so the file opens only now.
    if (!std::exchange(_loaded, true)) {
        command({"loadfile", _address});
    }
}

void MpvVideoPlayer::releaseRendering() {
    if (_render) {
        mpv_render_context_free(std::exchange(_render, nullptr));
    }
}

void MpvVideoPlayer::render(int framebuffer, int width, int height) {
    if (!_render) {
        return;
    }
    // Frames are taken as they come, so that the core never waits on the surface.
    mpv_render_context_update(_render);
    mpv_opengl_fbo fbo{.fbo = framebuffer, .w = width, .h = height, .internal_format = 0};
    int flipY = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(_render, params);
}

void MpvVideoPlayer::setPaused(bool paused) {
    int flag = paused ? 1 : 0;
    mpv_set_property_async(_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvVideoPlayer::setRate(double rate) {
    mpv_set_property_async(_mpv, 0, "speed", MPV_FORMAT_DOUBLE, &rate);
}

void MpvVideoPlayer::seek(milliseconds position) {
    command({"seek", QByteArray::number(double(position.count()) / 1000, 'f', 3), "absolute"});
}

void MpvVideoPlayer::command(std::initializer_list<QByteArray> words) {
    std::vector<const char*> arguments;
    for (const QByteArray& word : words) {
        arguments.push_back(word.constData());
    }
    arguments.push_back(nullptr);
    check(mpv_command_async(_mpv, 0, arguments.data()));
}

void MpvVideoPlayer::drainEvents() {
    while (_mpv) {
        const mpv_event* event = mpv_wait_event(_mpv, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
            return;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            if (!property->data) {
                break;
            }
            if (event->reply_userdata == positionReply) {
                _position = fromSeconds(*static_cast<const double*>(property->data));
                emit progressed();
            } else if (event->reply_userdata == durationReply) {
                _duration = fromSeconds(*static_cast<const double*>(property->data));
                emit progressed();
            } else if (event->reply_userdata == pauseReply) {
                _paused = *static_cast<const int*>(property->data) != 0;
                emit pausedChanged(_paused);
            }
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                emit failed(QString::fromUtf8(mpv_error_string(end->error)));
            } else if (end->reason == MPV_END_FILE_REASON_EOF) {
                emit ended();
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace orvel
