/*
 * Runs dictation in numbered sessions. Samples from the microphone go to a worker that alone uses
 * the decoder, and its results return through the event loop. The number rises when a session
 * starts and when it ends, and jobs and events with an older number are dropped, so a late result
 * cannot reach a new listener. A session goes from opening through listening and finishing to
 * idle, or straight to idle when it is cancelled or fails.
 */
#include "platform/speech/sphinx_recognizer.h"

#include "platform/audio/microphone.h"
#include "platform/speech/sphinx_decoder.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// The model is too large to keep in memory for good.
constexpr auto unloadAfter = 2min;

} // namespace

SphinxRecognizer::SphinxRecognizer(std::unique_ptr<Microphone> microphone)
    : _microphone(std::move(microphone)) {
    // One thread runs the jobs in order and one at a time, which the decoder relies on.
    _worker.setMaxThreadCount(1);
    _unloadTimer.setSingleShot(true);
    _unloadTimer.setInterval(unloadAfter);
    // If a new session starts before this job does, the number no longer fits and the model stays
    // loaded.
    connect(&_unloadTimer, &QTimer::timeout, this,
            [this] { onWorker([this](quint64) { _decoder.reset(); }); });
    connect(_microphone.get(), &Microphone::samplesCaptured, this, &SphinxRecognizer::decode);
    connect(_microphone.get(), &Microphone::failed, this, [this](const QString& reason) {
        if (_phase == Phase::listening) {
            fail({reason, SpeechRecognitionError::Source::microphone,
                  MicrophoneException::Reason::stopped});
        }
    });
}

SphinxRecognizer::~SphinxRecognizer() {
    // Jobs still queued now return without working, and the wait lets a running one finish before
    // the members go.
    ++_session;
    _worker.waitForDone();
}

QCoro::Task<bool> SphinxRecognizer::initialize() {
    return offThread(&SphinxDecoder::isModelInstalled);
}

bool SphinxRecognizer::supportsLocale(const QString& localeId) const {
    return localeId == u"en" || localeId.startsWith(u"en-");
}

QCoro::Task<> SphinxRecognizer::listen(SpeechListenOptions options, ResultHandler onResult) {
    // The old session is over when cancel() returns; only the microphone may still be stopping.
    launch(cancel());
    _lastError.reset();
    if (options.localeId && !supportsLocale(*options.localeId)) {
        fail({u"error_language_unavailable"_s});
        co_return;
    }

    const quint64 session = ++_session;
    _phase = Phase::opening;
    _sessionEnded = {};
    _onResult = std::move(onResult);
    _pauseFor = options.pauseFor;
    _unloadTimer.stop();
    try {
        co_await guarded(this, _microphone->start(SphinxDecoder::sampleRate));
    } catch (const MicrophoneException& error) {
        // The session may have been cancelled or replaced during the wait, and its error is then
        // of no interest.
        if (session == _session) {
            fail({QString::fromUtf8(error.what()), SpeechRecognitionError::Source::microphone,
                  error.reason()});
        }
    }
    // Also false after a failed start, since fail() ends the session and so raises the number.
    if (session == _session) {
        _phase = Phase::listening;
        // Queued before any samples of this session, because decode() ignores them until the phase
        // is listening. Samples that arrive while the model loads wait behind it.
        prepareDecoder();
        announce(SpeechRecognizerStatus::listening);
    }
}

QCoro::Task<> SphinxRecognizer::stop() {
    if (_phase == Phase::idle || _phase == Phase::opening) {
        return cancel();
    }
    // Taken before finish() runs. When the session is already finishing, finish() does nothing and
    // this still waits for its end.
    auto ended = _sessionEnded.task();
    launch(finish());
    return ended;
}

QCoro::Task<> SphinxRecognizer::cancel() {
    if (_phase == Phase::idle) {
        return readyTask();
    }
    // A session that is finishing has announced this already.
    if (_phase == Phase::listening) {
        announce(SpeechRecognizerStatus::notListening);
    }
    endSession();
    return _microphone->stop();
}

void SphinxRecognizer::prepareDecoder() {
    onWorker([this](quint64 session) {
        if (!_decoder) {
            _decoder = SphinxDecoder::load();
        }
        if (_decoder) {
            _decoder->begin();
        } else {
            deliver(session, [this] { fail({u"The dictation model could not be loaded"_s}); });
        }
    });
}

void SphinxRecognizer::decode(const QList<qint16>& samples) {
    // While finishing, the last blocks from the microphone still count.
    if (_phase != Phase::listening && _phase != Phase::finishing) {
        return;
    }
    // The pause is copied here, on the object's own thread, so that the worker does not read the
    // member.
    onWorker([this, samples, pauseFor = _pauseFor](quint64 session) {
        if (!_decoder) {
            return;
        }
        if (_decoder->hear(samples)) {
            deliver(session, [this, words = _decoder->words()] {
                // A copy, because the handler may end the session that holds it.
                const ResultHandler onResult = _onResult;
                onResult({.recognizedWords = words});
            });
        }
        if (pauseFor && _decoder->pause() >= *pauseFor) {
            // Several blocks may each ask for this before the phase changes; finish() heeds only
            // the first.
            deliver(session, [this] { launch(finish()); });
        }
    });
}

QCoro::Task<> SphinxRecognizer::finish() {
    if (_phase != Phase::listening) {
        co_return;
    }
    const quint64 finishing = _session;
    _phase = Phase::finishing;
    announce(SpeechRecognizerStatus::notListening);
    // Waits for the microphone, so that its last samples are queued ahead of the job below.
    co_await guarded(this, _microphone->stop());
    if (finishing != _session) {
        co_return;
    }
    onWorker([this](quint64 session) {
        if (!_decoder) {
            return;
        }
        _decoder->end();
        deliver(session, [this, words = _decoder->words()] {
            const ResultHandler onResult = _onResult;
            // Ends the session first, so that the handler can start a new one. The status `done`
            // is only queued and still comes after the result.
            endSession();
            if (!words.isEmpty()) {
                onResult({.recognizedWords = words, .isFinal = true});
            }
        });
    });
}

void SphinxRecognizer::fail(SpeechRecognitionError error) {
    _lastError = error;
    // Queued before cancel() queues its statuses, so the error arrives ahead of them.
    QMetaObject::invokeMethod(
        this, [this, error] { emit errorOccurred(error); }, Qt::QueuedConnection);
    launch(cancel());
}

void SphinxRecognizer::endSession() {
    // A session that was still opening has not announced `listening`, so it has nothing to close.
    if (_phase != Phase::opening) {
        announce(SpeechRecognizerStatus::done);
    }
    ++_session;
    _phase = Phase::idle;
    _onResult = {};
    // Comes after the reset, so that whoever waited for the end finds the recogniser idle.
    _sessionEnded.resolve();
    _unloadTimer.start();
}

void SphinxRecognizer::announce(SpeechRecognizerStatus status) {
    QMetaObject::invokeMethod(
        this, [this, status] { emit statusChanged(status); }, Qt::QueuedConnection);
}

void SphinxRecognizer::onWorker(std::function<void(quint64)> work) {
    _worker.start([this, session = _session.load(), work = std::move(work)] {
        // Checked only as the job starts. The session can end while it runs, which is why
        // deliver() checks again.
        if (session == _session) {
            work(session);
        }
    });
}

void SphinxRecognizer::deliver(quint64 session, std::function<void()> event) {
    QMetaObject::invokeMethod(
        this,
        [this, session, event = std::move(event)] {
            // Runs on the object's own thread, where sessions begin and end, so the number cannot
            // change between check and event.
            if (session == _session) {
                event();
            }
        },
        Qt::QueuedConnection);
}

} // namespace orvel
