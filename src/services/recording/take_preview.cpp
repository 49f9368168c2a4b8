/*
 * Turns recorded segments into an edit list for the player and passes the player's signals on as
 * the preview's own. A request counts as preparing from `play` until the player reports playing or
 * its start task ends, and a generation number tells the latest request from older ones.
 */
#include "services/recording/take_preview.h"

#include "utils/async.h"

namespace orvel {
namespace {

AudioSource sourceOf(const QList<AudioSegment>& segments) {
    QList<AudioClip> clips;
    for (const auto& segment : segments) {
        clips.append({segment.filePath, segment.trimStart, segment.effectiveDuration()});
    }
    return AudioSource::editList(std::move(clips));
}

} // namespace

TakePreview::TakePreview(std::unique_ptr<PlaybackAudioEngine> player) : _player(std::move(player)) {
    connect(_player.get(), &AudioPlayer::playerStateChanged, this, [this](PlayerState state) {
        _preparing = _preparing && state != PlayerState::playing;
        emit changed();
    });
    connect(_player.get(), &AudioPlayer::playerFailed, this, &TakePreview::failed);
    connect(_player.get(), &AudioPlayer::playerCompleted, this, [this] {
        if (_extent == Extent::portion) {
            emit portionEnded();
        } else {
            emit completed();
        }
    });
}

QCoro::Task<> TakePreview::play(QList<AudioSegment> segments, std::chrono::microseconds from,
                                Extent extent) {
    // A later call raises `_generation`, so an older one that resumes after its wait can tell that
    // it was replaced.
    const auto generation = ++_generation;
    _extent = extent;
    _preparing = true;
    // QCoro tasks run at once up to their first suspension, so the extent and the flag must be set
    // before this call.
    auto starting =
        _player->play(sourceOf(segments), std::chrono::floor<std::chrono::milliseconds>(from));
    emit changed();
    try {
        co_await guarded(this, std::move(starting));
    } catch (const std::exception& error) {
        emit failed(QString::fromUtf8(error.what()));
    }
    // A replaced call stops at the first test and leaves the flag to its successor. If playing was
    // already reported, the exchange gives false and `changed` is not repeated.
    if (generation == _generation && std::exchange(_preparing, false)) {
        emit changed();
    }
}

QCoro::Task<> TakePreview::stop() {
    return _player->stop();
}

} // namespace orvel
