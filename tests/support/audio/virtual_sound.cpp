/*
 * Captures the speakers' monitor with `parec` into a growing byte buffer, and plays files with
 * `paplay`. The output handler runs from the event loop, so the waits here are also what lets
 * sound arrive.
 */
#include "support/audio/virtual_sound.h"

#include "support/waiting.h"
#include "utils/literals.h"

namespace orvel::test {
namespace {

/// 400 ms.
constexpr qsizetype quietBytes = 38'400;

} // namespace

Listener::Listener()
    : _recorder(
          u"parec"_s,
          u"--device=speakers.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=10"_s
              .split(u' '),
          {.streamOutput = true}) {
    QObject::connect(
        &_recorder, &ChildProcess::outputReceived, &_recorder, [this](const QByteArray& pcm) {
            // A chunk may end inside a sample. With 5 bytes held, 2 samples are whole, so the scan
            // resumes at byte 4.
            const qsizetype wholeSamplesBefore = _pcm.size() / 2;
            _pcm += pcm;
            _hasHeardSound = _hasHeardSound ||
                             !audiblePart(soundFromPcm(_pcm.mid(wholeSamplesBefore * 2))).isEmpty();
        });
    // Returns once the first bytes arrive, so sound played afterwards is captured.
    if (!waitUntil([this] { return !_pcm.isEmpty() || !_recorder.isRunning(); }) ||
        _pcm.isEmpty()) {
        throw std::runtime_error("There is no sound server: run this under scripts/desktop");
    }
}

Listener::~Listener() {
    _recorder.kill();
    std::ignore = waitUntil([this] { return !_recorder.isRunning(); });
}

Sound Listener::heardUntilQuiet() {
    const qsizetype start = _pcm.size() / 2 * 2;
    const bool fellQuiet = waitUntil([&] {
        const qsizetype tail = _pcm.size() / 2 * 2 - quietBytes;
        // The 400 ms tail must lie wholly after the call, so earlier quiet does not count.
        return tail >= start && audiblePart(soundFromPcm(_pcm.mid(tail))).isEmpty();
    });
    if (!fellQuiet) {
        throw std::runtime_error("The sound never ended");
    }
    return audiblePart(heard());
}

void Listener::forget() {
    // Leaves an odd last byte in place, since the next chunk completes its sample.
    _pcm.remove(0, _pcm.size() / 2 * 2);
    _hasHeardSound = false;
}

QCoro::Task<> playIntoMicrophone(QString path) {
    const auto result = co_await runProcess(u"paplay"_s, {path});
    if (!result.succeeded()) {
        throw std::runtime_error("paplay failed: " + result.errorOutput.toStdString());
    }
}

} // namespace orvel::test
