#include "platform/audio/mpv_session.h"

#include "platform/audio/audio_player.h"
#include "utils/async.h"
#include "utils/literals.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>
#include <QUrl>
#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

namespace orvel {
namespace {

using std::chrono::milliseconds;
using OptionList = std::vector<std::pair<const char*, QByteArray>>;

/// A file may say that it is this much longer than its sound.
constexpr milliseconds endTolerance{100};

QByteArray secondsText(std::chrono::duration<double> time) {
    return QByteArray::number(time.count(), 'f', 6);
}

milliseconds fromSeconds(double seconds) {
    return milliseconds{std::llround(seconds * 1000)};
}

/// mpv's quoting for a value that may hold any character.
QByteArray lengthPrefixed(const QByteArray& value) {
    return '%' + QByteArray::number(value.size()) + '%' + value;
}

/// Absolute, so that no file name can pass for a protocol.
QByteArray existingFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) {
        throw PlaybackException(u"File not found: "_s + path);
    }
    return file.absoluteFilePath().toUtf8();
}

QByteArray webAddress(const QString& text) {
    const QUrl url(text);
    if (!url.isValid() || (url.scheme() != "https"_L1 && url.scheme() != "http"_L1)) {
        throw PlaybackException(u"Not a web address"_s);
    }
    return url.toEncoded();
}

/// Whether the first bytes of a file are those of one of the audio containers that may be opened.
bool beginsAsAudio(const QByteArray& head) {
    const auto at = [&head](qsizetype offset, QByteArrayView magic) {
        return head.size() >= offset + magic.size() && head.sliced(offset, magic.size()) == magic;
    };
    const auto byte = [&head](qsizetype offset) {
        return head.size() > offset ? static_cast<unsigned char>(head[offset]) : 0U;
    };
    const bool riffWave = (at(0, "RIFF") || at(0, "RIFX") || at(0, "RF64")) && at(8, "WAVE");
    const bool aiff = at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"));
    // An MPEG audio frame, MP3 or ADTS, begins with eleven set bits.
    const bool mpegFrame = byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0;
    return at(4, "ftyp") || at(4, "moov") || at(4, "mdat") || at(4, "free") || at(4, "wide") ||
           at(0, "ID3") || mpegFrame || riffWave || at(0, "riff\x2e\x91\xcf\x11") ||
           at(0, "OggS") || at(0, "fLaC") || at(0, "\x30\x26\xb2\x75\x8e\x66\xcf\x11") ||
           at(0, "\x1a\x45\xdf\xa3") || aiff || at(0, "caff") || at(0, "#!AMR");
}

/// The clips of an edit list are opened by demuxers of the player's own, which follow what a file
/// points at (another edit list, a cue sheet, an archive), so each must begin as audio does.
QByteArray audioClipFile(const QString& path) {
    QByteArray file = existingFile(path);
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly) || !beginsAsAudio(reader.read(16))) {
        throw PlaybackException(u"Not an audio file: "_s + path);
    }
    return file;
}

QByteArray editListAddress(const QList<AudioClip>& clips) {
    QByteArray address = "edl://!no_chapters";
    QHash<QString, QByteArray> checked;
    for (const auto& clip : clips) {
        auto file = checked.constFind(clip.path);
        if (file == checked.cend()) {
            file = checked.insert(clip.path, audioClipFile(clip.path));
        }
        address += ';' + lengthPrefixed(*file) + ',' + secondsText(clip.start) + ',' +
                   secondsText(clip.length);
    }
    return address;
}

/// The protocol under which a session reads the bytes that it was given.
constexpr const char* memoryProtocol = "orvel-memory";

/// One reader of bytes in memory, which mpv opens on its own threads. The bytes are never written
/// while it reads them.
struct MemoryReader {
    const QByteArray* bytes = nullptr;
    qint64 position = 0;
};

int64_t readMemory(void* cookie, char* buffer, uint64_t size) {
    auto& reader = *static_cast<MemoryReader*>(cookie);
    const qint64 count =
        std::min<qint64>(static_cast<qint64>(size), reader.bytes->size() - reader.position);
    std::memcpy(buffer, reader.bytes->constData() + reader.position, count);
    reader.position += count;
    return count;
}

int64_t seekMemory(void* cookie, int64_t offset) {
    auto& reader = *static_cast<MemoryReader*>(cookie);
    if (offset < 0 || offset > reader.bytes->size()) {
        return MPV_ERROR_GENERIC;
    }
    reader.position = offset;
    return offset;
}

int64_t sizeOfMemory(void* cookie) {
    return static_cast<MemoryReader*>(cookie)->bytes->size();
}

void closeMemory(void* cookie) {
    delete static_cast<MemoryReader*>(cookie);
}

int openMemory(void* bytes, char* /*uri*/, mpv_stream_cb_info* info) {
    info->cookie = new MemoryReader{.bytes = static_cast<const QByteArray*>(bytes)};
    info->read_fn = readMemory;
    info->seek_fn = seekMemory;
    info->size_fn = sizeOfMemory;
    info->close_fn = closeMemory;
    return 0;
}

QByteArray addressOf(const AudioSource& source) {
    switch (source.kind) {
    case AudioSource::Kind::file:
        return existingFile(source.location);
    case AudioSource::Kind::url:
        return webAddress(source.location);
    case AudioSource::Kind::editList:
        return editListAddress(source.clips);
    case AudioSource::Kind::bytes:
        return QByteArray(memoryProtocol) + "://sound";
    }
    Q_UNREACHABLE();
}

/// Whether finding the address reads the disk, which may be slow or hung.
bool touchesDisk(const AudioSource& source) {
    return source.kind == AudioSource::Kind::file || source.kind == AudioSource::Kind::editList;
}

QByteArray yesOrNo(bool value) {
    return value ? "yes" : "no";
}

OptionList optionsFor(const AudioSource& source, const MpvSession::Options& options) {
    const bool isEditList = source.kind == AudioSource::Kind::editList;
    QByteArray demuxerOptions = "format_whitelist=" + lengthPrefixed(audioDemuxers.latin1());
    if (isEditList) {
        // Opens a long recording through its index instead of through each of its fragments. The
        // file's duration is then unknown, which only an edit list can do without.
        demuxerOptions += ",use_mfra_for=pts";
    }
    return {
        // Nothing of the user's own mpv set-up, and nothing that a file points at.
        {"config", "no"},
        {"load-scripts", "no"},
        {"load-auto-profiles", "no"},
        {"load-osd-console", "no"},
        {"load-stats-overlay", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"autoload-files", "no"},
        {"access-references", yesOrNo(isEditList)},
        {"demuxer", isEditList ? "" : "lavf"},
        {"demuxer-lavf-o", demuxerOptions},
        {"tls-verify", "yes"},
        {"network-timeout", "30"},

        {"vid", "no"},
        {"sid", "no"},
#ifdef Q_OS_LINUX
        // Left to choose, mpv ends up at an output that plays into nothing and calls it success.
        {"ao", "pulse,alsa"},
#endif
        {"audio-client-name", "Orvel"},
        {"audio-pitch-correction", "yes"},
        // Otherwise the end is reported while the last of the sound is still in the device.
        {"gapless-audio", "no"},
        {"hr-seek", "yes"},
        {"start", secondsText(options.start)},
        {"speed", QByteArray::number(options.rate)},
        {"pause", yesOrNo(options.paused)},
    };
}

QString errorText(int error) {
    return error == MPV_ERROR_AO_INIT_FAILED ? u"No sound device could be opened"_s
                                             : QString::fromUtf8(mpv_error_string(error));
}

void check(int status) {
    if (status < 0) {
        throw PlaybackException(errorText(status));
    }
}

bool hasSoundDevice(mpv_handle* core) {
    const std::unique_ptr<char, decltype(&mpv_free)> name(
        mpv_get_property_string(core, "current-ao"), mpv_free);
    return name != nullptr;
}

mpv_handle* createCore(const OptionList& options) {
    // Qt adopts the user's locale at start, and libmpv refuses any decimal separator but the point.
    [[maybe_unused]] static const char* const numericLocale = std::setlocale(LC_NUMERIC, "C");

    std::unique_ptr<mpv_handle, decltype(&mpv_terminate_destroy)> core(mpv_create(),
                                                                       mpv_terminate_destroy);
    if (!core) {
        throw PlaybackException(u"The player could not be created"_s);
    }
    for (const auto& [name, value] : options) {
        // A libmpv built without scripting does not know the options that switch it off.
        const int status = mpv_set_option_string(core.get(), name, value.constData());
        check(status == MPV_ERROR_OPTION_NOT_FOUND ? 0 : status);
    }
    check(mpv_initialize(core.get()));
    return core.release();
}

} // namespace

MpvSession::MpvSession(const AudioSource& source, const Options& options, QObject* parent)
    : QObject(parent), _start(options.start) {
    const std::optional<QByteArray> address =
        touchesDisk(source) ? std::nullopt : std::optional(addressOf(source));
    _mpv = createCore(optionsFor(source, options));
    if (source.kind == AudioSource::Kind::bytes) {
        _bytes = std::make_shared<QByteArray>(source.data);
        if (const int status = mpv_stream_cb_add_ro(_mpv, memoryProtocol, _bytes.get(), openMemory);
            status < 0) {
            mpv_terminate_destroy(std::exchange(_mpv, nullptr));
            throw PlaybackException(errorText(status));
        }
    }
    mpv_set_wakeup_callback(
        _mpv,
        [](void* self) {
            QMetaObject::invokeMethod(static_cast<MpvSession*>(self), &MpvSession::drainEvents,
                                      Qt::QueuedConnection);
        },
        this);
    // Not "on_unload": a seek that mpv takes while it waits there, at the end of a file, makes it
    // abort the whole process. While it waits here, as the file opens, no seek is sent.
    mpv_hook_add(_mpv, 0, "on_preloaded", 0);
    // A length that the file does not state is estimated from its first frames, and corrected
    // once the whole file has been read.
    mpv_observe_property(_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    if (address) {
        command({"loadfile", *address});
    } else {
        launch(loadFromDisk(source));
    }
}

QCoro::Task<> MpvSession::loadFromDisk(AudioSource source) {
    QByteArray address;
    try {
        address = co_await guarded(this, offThread([source] { return addressOf(source); }));
    } catch (const PlaybackException& error) {
        if (_mpv) {
            emit failed(QString::fromUtf8(error.what()));
        }
        co_return;
    }
    // Closed meanwhile, it opens nothing.
    if (_mpv) {
        command({"loadfile", address});
    }
}

MpvSession::~MpvSession() {
    close();
}

void MpvSession::setPaused(bool paused) {
    command({"set", "pause", yesOrNo(paused)});
}

void MpvSession::setRate(double rate) {
    command({"set", "speed", QByteArray::number(rate)});
}

void MpvSession::seek(milliseconds position) {
    ++_seekCount;
    if (_opened) {
        command({"seek", secondsText(position), "absolute+exact"}, _seekCount);
    } else {
        _earlySeek = position;
    }
}

void MpvSession::requestPosition() {
    // The seek is carried out after the command returns: a clock read meanwhile would be the old
    // place.
    if (_landedSeekCount != _seekCount) {
        return;
    }
    // Unlike "time-pos", this is worked out from the device's clock at the moment of asking.
    mpv_get_property_async(_mpv, _seekCount, "audio-pts", MPV_FORMAT_DOUBLE);
}

Promise<> MpvSession::close() {
    if (_mpv) {
        mpv_set_wakeup_callback(_mpv, nullptr, nullptr);
        command({"stop"});
        // Closing waits for the sound server, and perhaps for the network.
        // The bytes that the core reads stay until it is gone.
        QThreadPool::globalInstance()->start(
            [core = std::exchange(_mpv, nullptr), closed = _closed, bytes = _bytes] {
                mpv_terminate_destroy(core);
                closed.resolve();
            });
    }
    return _closed;
}

void MpvSession::drainEvents() {
    while (_mpv) {
        const mpv_event* event = mpv_wait_event(_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) {
            return;
        }
        handle(*event);
    }
}

void MpvSession::handle(const mpv_event& event) {
    if (event.event_id == MPV_EVENT_PLAYBACK_RESTART) {
        // Several seeks in a row end in one restart.
        _landedSeekCount = _seekCount;
        handleRestart();
    } else if (event.event_id == MPV_EVENT_COMMAND_REPLY) {
        // A refused seek leaves the playhead where it was.
        if (event.error < 0 && event.reply_userdata != 0 && event.reply_userdata == _seekCount) {
            _landedSeekCount = _seekCount;
        }
    } else if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY) {
        const auto& property = *static_cast<const mpv_event_property*>(event.data);
        if (event.reply_userdata == _seekCount && property.format == MPV_FORMAT_DOUBLE) {
            emit positionRead(fromSeconds(*static_cast<const double*>(property.data)));
        }
    } else if (event.event_id == MPV_EVENT_PROPERTY_CHANGE) {
        // Until it opens, the length is read along with the opening.
        const auto& property = *static_cast<const mpv_event_property*>(event.data);
        if (_opened && property.format == MPV_FORMAT_DOUBLE) {
            emit durationChanged(fromSeconds(*static_cast<const double*>(property.data)));
        }
    } else if (event.event_id == MPV_EVENT_HOOK) {
        // The file is open and nothing has played. A source asked to start at or past its end ends
        // with nothing to play; only its duration, read here, tells that apart from a failure.
        const auto length = duration();
        _startsAtEnd = length && _start > milliseconds::zero() && _start >= *length - endTolerance;
        mpv_hook_continue(_mpv, static_cast<const mpv_event_hook*>(event.data)->id);
    } else if (event.event_id == MPV_EVENT_END_FILE) {
        const auto end = *static_cast<const mpv_event_end_file*>(event.data);
        if (end.reason == MPV_END_FILE_REASON_EOF ||
            (end.error == MPV_ERROR_NOTHING_TO_PLAY && _startsAtEnd)) {
            emit ended();
        } else {
            emit failed(errorText(end.error < 0 ? end.error : MPV_ERROR_LOADING_FAILED));
        }
    }
}

void MpvSession::handleRestart() {
    // mpv also says this of a source that has just failed to reach a sound device. Its end follows.
    if (_opened || !hasSoundDevice(_mpv)) {
        return;
    }
    _opened = true;
    if (_earlySeek) {
        seek(*_earlySeek);
    }
    emit opened(duration());
}

std::optional<milliseconds> MpvSession::duration() const {
    double seconds = 0;
    const bool known = mpv_get_property(_mpv, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0;
    return known ? std::optional(fromSeconds(seconds)) : std::nullopt;
}

void MpvSession::command(std::initializer_list<QByteArray> words, quint64 tag) {
    std::vector<const char*> arguments;
    for (const auto& word : words) {
        arguments.push_back(word.constData());
    }
    arguments.push_back(nullptr);
    mpv_command_async(_mpv, tag, arguments.data());
}

} // namespace orvel
