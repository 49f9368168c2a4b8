#include "bench/painting_beside/pause.h"

#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/checksum.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

/// Paints as a window does at every frame: a large picture scaled smoothly, whose rows the raster
/// engine fills on the shared pool while the window's thread waits.
class Painter {
public:
    Painter() {
        _picture.fill(Qt::darkCyan);
        QObject::connect(&_frames, &QTimer::timeout, [this] {
            const QImage shown = _picture.scaled(_picture.size() / 2, Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation);
            Q_UNUSED(shown);
        });
        _frames.start(16ms);
    }

private:
    QImage _picture{2400, 2400, QImage::Format_ARGB32_Premultiplied};
    QTimer _frames;
};

} // namespace

Milliseconds pauseDuring(const QString& largeFile, const std::function<void()>& job) {
    const Painter painter;
    test::WindowBeat beat;
    // Held on the shared pool for as long as the job runs, as the writes that must be done before
    // quitting are, such as a take's audio: a long job there beside it leaves painting no worker.
    auto jobEnded = std::make_shared<std::atomic<bool>>(false);
    auto hashing = offThread([largeFile, jobEnded] {
        bool hashed = true;
        do {
            hashed = sha256OfFileBlocking(largeFile).has_value() && hashed;
        } while (!jobEnded->load());
        return hashed;
    });
    job();
    jobEnded->store(true);
    if (!test::await(std::move(hashing))) {
        throw std::runtime_error("The large file was not hashed");
    }
    beat.stop();
    return Milliseconds(double(beat.longestPause()));
}

} // namespace orvel::bench
