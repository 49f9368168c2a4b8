#include "platform/video/mpv_video_player.h"

#include "platform/audio/audio_player.h"
#include "platform/video/mpv_frame_renderer.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>

#include <mpv/client.h>

#include <clocale>
#include <memory>
#include <utility>

namespace orvel {
namespace {

using std::chrono::milliseconds;

/// The containers a guide's video may come in; none of them refers to other files.
constexpr QLatin1StringView videoDemuxers{"mov,matroska,webm,avi,mpegts,flv,ogg"};

enum Reply : quint64 { positionReply = 1, durationReply, pauseReply, endReply };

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
    // The file stays open at its end, so the end is told by this flag, not by an end of the file.
    mpv_observe_property(_mpv, endReply, "eof-reached", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(
        _mpv,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvVideoPlayer*>(self),
                                      &MpvVideoPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
    // mpv reads escapes in a file address, so every character that could start one is escaped.
    _address = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
}

MpvVideoPlayer::~MpvVideoPlayer() {
    mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
    if (_renderer) {
        _renderer->silence();
    }
    // Stopping silences the video at once. Letting go of the frames then waits for the core to take
    // down its video output, about a quarter of a second, so that and the rest run on a worker; the
    // frames' context goes before the core.
    const char* stop[] = {"stop", nullptr};
    mpv_command_async(_mpv, 0, stop);
    QThreadPool::globalInstance()->start([core = _mpv, renderer = _renderer.release()] {
        delete renderer;
        mpv_terminate_destroy(core);
    });
}

void MpvVideoPlayer::showFrames(QSize size) {
    if (!_renderer) {
        try {
            _renderer = std::make_unique<MpvFrameRenderer>(_mpv, [this] {
                if (!_frameAnnounced.exchange(true)) {
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            _frameAnnounced = false;
                            emit frameReady();
                        },
                        Qt::QueuedConnection);
                }
            });
            // Frames have nowhere to go before there is a view, so the file opens only now.
            command({"loadfile", _address});
        } catch (const PlaybackException& error) {
            // Asked from a paint, so the view hears of it once that is over.
            QMetaObject::invokeMethod(
                this, [this, reason = QString::fromUtf8(error.what())] { emit failed(reason); },
                Qt::QueuedConnection);
            return;
        }
    }
    _renderer->resize(size);
}

QImage MpvVideoPlayer::frame() const {
    return _renderer ? _renderer->frame() : QImage();
}

void MpvVideoPlayer::setPaused(bool paused) {
    // Played again from its end, a video starts over.
    if (!paused && _atEnd) {
        seek({});
    }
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
            } else if (event->reply_userdata == endReply) {
                const bool atEnd = *static_cast<const int*>(property->data) != 0;
                if (!std::exchange(_atEnd, atEnd) && atEnd) {
                    emit ended();
                }
            }
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                emit failed(QString::fromUtf8(mpv_error_string(end->error)));
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace orvel
