#include "platform/audio/system_microphone.h"

#include "utils/async.h"
#include "utils/literals.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>

#include <cstring>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// What waits in the device is lost in a crash, so the buffer is short.
constexpr std::chrono::microseconds deviceBuffer = 100ms;
constexpr auto healthCheckInterval = 500ms;
/// Counted in checks, not in time: a computer that slept has not stalled.
constexpr int silentChecksUntilStalled = 8;

#if defined(Q_OS_MACOS) || defined(Q_OS_WINDOWS)
/// A privacy setting shows only as a device that is listed and yet refuses to open.
constexpr auto refusalOfListedDevice = MicrophoneException::Reason::notPermitted;
#else
/// Nothing here keeps a program from the microphone: a listed device that refuses to open is gone,
/// as when the sound server ended after it was listed, which is what a missing one is told as.
constexpr auto refusalOfListedDevice = MicrophoneException::Reason::noDevice;
#endif

} // namespace

class SystemMicrophone::Reader final : public QObject {
public:
    explicit Reader(SystemMicrophone& owner) : _owner(owner) {
        _healthCheck.setInterval(healthCheckInterval);
        connect(&_healthCheck, &QTimer::timeout, this, &Reader::checkHealth);
    }

    [[nodiscard]] bool open(const QAudioDevice& device, int sampleRate) {
        close();
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);

        auto source = std::make_unique<QAudioSource>(device, format);
        source->setBufferSize(format.bytesForDuration(deviceBuffer.count()));
        _stream = source->start();
        if (!_stream || source->error() != QAudio::NoError) {
            return false;
        }
        _source = std::move(source);
        connect(_stream, &QIODevice::readyRead, this, &Reader::read);
        _silentChecks = 0;
        _healthCheck.start();
        return true;
    }

    void close() {
        if (_source) {
            read();
            _healthCheck.stop();
            _source->stop();
            _source.reset();
            _unread.clear();
        }
    }

private:
    void read() {
        if (!_source || !_stream || _source->state() == QAudio::StoppedState) {
            return;
        }
        _unread += _stream->readAll();
        QList<qint16> samples(_unread.size() / qsizetype{sizeof(qint16)});
        if (samples.isEmpty()) {
            return;
        }
        const qsizetype bytes = samples.size() * qsizetype{sizeof(qint16)};
        std::memcpy(samples.data(), _unread.constData(), static_cast<size_t>(bytes));
        _unread.remove(0, bytes);
        _silentChecks = 0;
        deliver([&owner = _owner, samples] { emit owner.samplesCaptured(samples); });
    }

    void checkHealth() {
        if (_source->state() != QAudio::StoppedState &&
            ++_silentChecks < silentChecksUntilStalled) {
            return;
        }
        close();
        deliver([&owner = _owner] {
            emit owner.failed(QString::fromUtf8(
                MicrophoneException::describe(MicrophoneException::Reason::stopped)));
        });
    }

    template <typename Event>
    void deliver(Event event) {
        QMetaObject::invokeMethod(&_owner, std::move(event), Qt::QueuedConnection);
    }

    SystemMicrophone& _owner;
    std::unique_ptr<QAudioSource> _source;
    QPointer<QIODevice> _stream;
    /// The first byte of a sample whose second has not arrived.
    QByteArray _unread;
    QTimer _healthCheck{this};
    int _silentChecks = 0;
};

SystemMicrophone::~SystemMicrophone() {
    _thread.quit();
    _thread.wait();
}

QCoro::Task<> SystemMicrophone::start(int sampleRate) {
    const Promise<> opened;
    auto outcome = opened.task();

    // Asked here, because the first question ties Qt's sound back end to the asking thread.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        opened.reject(MicrophoneException(MicrophoneException::Reason::noDevice));
        return outcome;
    }
    if (!_reader) {
        _reader = new Reader(*this);
        _reader->moveToThread(&_thread);
        connect(&_thread, &QThread::finished, _reader, &QObject::deleteLater);
        _thread.setObjectName(u"microphone"_s);
        _thread.start(QThread::HighPriority);
    }

    QMetaObject::invokeMethod(_reader, [reader = _reader, device, sampleRate, opened] {
        if (reader->open(device, sampleRate)) {
            opened.resolve();
        } else {
            opened.reject(MicrophoneException(refusalOfListedDevice));
        }
    });
    return outcome;
}

QCoro::Task<> SystemMicrophone::stop() {
    if (!_reader) {
        return readyTask();
    }
    const Promise<> closed;
    auto task = closed.task();
    QMetaObject::invokeMethod(_reader, [reader = _reader, closed] {
        reader->close();
        closed.resolve();
    });
    return task;
}

} // namespace orvel
