/*
 * Speaks text on a thread of its own and reports progress through the engine's signals. The
 * settings and the current utterance live in a worker on that thread, which the methods reach by
 * queuing work to it. Events return through `deliver`, which queues them to the engine's thread
 * and drops those whose utterance number is out of date. Speaking, pausing and stopping each raise
 * that number.
 */
#include "platform/speech/espeak_engine.h"

#include "platform/speech/espeak_utterance.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <QMediaDevices>

#include <algorithm>

namespace orvel {

struct EspeakEngine::Worker final : QObject {
    espeak::Settings settings;
    std::unique_ptr<EspeakUtterance> utterance;
};

// Work runs on the speech thread in the order in which it was queued, so a rate set before `speak`
// applies to that utterance. The task is taken before queuing, since the work may finish at once.
template <typename Work, typename Result>
QCoro::Task<Result> EspeakEngine::onWorker(Work work) {
    const Promise<Result> done;
    auto task = done.task();
    QMetaObject::invokeMethod(_worker, [worker = _worker, work = std::move(work), done] {
        if constexpr (std::is_void_v<Result>) {
            work(*worker);
            done.resolve();
        } else {
            done.resolve(work(*worker));
        }
    });
    return task;
}

EspeakEngine::EspeakEngine() : _worker(new Worker) {
    _worker->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, _worker, &QObject::deleteLater);
    _thread.setObjectName(u"speech"_s);
    _thread.start(QThread::HighPriority);
}

EspeakEngine::~EspeakEngine() {
    // The sound device goes while the speech thread still runs: once it has ended, what the device
    // left in that thread is deleted in no particular order, and the device could still reach for
    // it.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker] { worker->utterance.reset(); }, Qt::BlockingQueuedConnection);
    // The blocking call above needs the thread's event loop, so the loop is told to end only
    // afterwards.
    _thread.quit();
    _thread.wait();
}

QCoro::Task<bool> EspeakEngine::setLanguage(QString locale) {
    return onWorker([locale](Worker& worker) {
        const auto voice = espeak::defaultVoiceFor(locale);
        // Without a voice for the locale the earlier voice stays, and the answer is false.
        if (voice) {
            worker.settings.voiceName = *voice;
        }
        return voice.has_value();
    });
}

QCoro::Task<> EspeakEngine::setVoice(QString name, QString) {
    return onWorker([name](Worker& worker) {
        const auto voices = espeak::voices();
        // An unknown name changes nothing, and the caller is not told.
        if (std::ranges::any_of(voices, [&](const auto& voice) { return voice.name == name; })) {
            worker.settings.voiceName = name;
        }
    });
}

QCoro::Task<> EspeakEngine::setSpeechRate(double rate) {
    return onWorker([rate](Worker& worker) { worker.settings.rate = rate; });
}

QCoro::Task<> EspeakEngine::setVolume(double volume) {
    return onWorker([volume](Worker& worker) { worker.settings.volume = volume; });
}

QCoro::Task<> EspeakEngine::setPitch(double pitch) {
    return onWorker([pitch](Worker& worker) { worker.settings.pitch = pitch; });
}

QCoro::Task<std::optional<QList<EngineVoice>>> EspeakEngine::getVoices() {
    return onWorker([](Worker&) { return std::optional(espeak::voices()); });
}

QCoro::Task<SpeakResult> EspeakEngine::speak(QString text) {
    const quint64 id = ++_utterance;
    _speaking = true;
    // Asked here, because the first question ties Qt's sound back end to the asking thread.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();

    return onWorker([this, id, text, device](Worker& worker) {
        worker.utterance = std::make_unique<EspeakUtterance>(text, worker.settings);
        auto* utterance = worker.utterance.get();
        // These handlers have no receiver object, so they run on the thread that emits; `deliver`
        // carries them over before engine state is touched.
        connect(utterance, &EspeakUtterance::started,
                [this, id] { deliver(id, [this] { emit started(); }); });
        connect(utterance, &EspeakUtterance::wordHeard, [this, id, text](int offset) {
            deliver(id, [this, text, offset] { emit progressed(text, offset); });
        });
        connect(utterance, &EspeakUtterance::completed, [this, id] {
            deliver(id, [this] {
                // Cleared only after the number check, so the late end of an old utterance cannot
                // clear the flag of a newer one.
                _speaking = false;
                emit completed();
            });
        });
        connect(utterance, &EspeakUtterance::failed, [this, id](const QString& reason) {
            deliver(id, [this, reason] {
                _speaking = false;
                emit failed(reason);
            });
        });
        utterance->play(device);
        // The task ends once playing has been asked for; the end of the speech is told by
        // `completed` or `failed`.
        return SpeakResult::accepted;
    });
}

QCoro::Task<> EspeakEngine::pause() {
    const quint64 id = ++_utterance;
    // A second pause in a row emits nothing. The utterance is discarded below, so going on takes a
    // new `speak`.
    if (std::exchange(_speaking, false)) {
        deliver(id, [this] { emit paused(); });
    }
    return onWorker([](Worker& worker) { worker.utterance.reset(); });
}

QCoro::Task<> EspeakEngine::stop() {
    _speaking = false;
    // Also when nothing is being spoken: the caller waits for this answer.
    deliver(++_utterance, [this] { emit cancelled(); });
    return onWorker([](Worker& worker) { worker.utterance.reset(); });
}

void EspeakEngine::deliver(quint64 utterance, std::function<void()> event) {
    QMetaObject::invokeMethod(
        this,
        [this, utterance, event = std::move(event)] {
            // Compared on arrival, not when queued. If utterance 7 is stopped, the number becomes
            // 8: a word event of 7 still in the queue is dropped, while `cancelled`, sent as 8, is
            // emitted.
            if (utterance == _utterance) {
                event();
            }
        },
        Qt::QueuedConnection);
}

} // namespace orvel
