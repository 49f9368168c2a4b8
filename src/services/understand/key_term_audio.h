#pragma once

#include "platform/audio/audio_player.h"
#include "platform/audio/audio_source.h"
#include "services/playback/playback_owner.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class PlaybackAudioEngine;

/// What a key term's recording is played with.
struct KeyTermAudioOptions {
    /// The player of the term's sheet; without one nothing plays.
    std::unique_ptr<PlaybackAudioEngine> engine;
    /// What plays for a term's audio address; none when it may not or cannot play here.
    std::function<std::optional<AudioSource>(const QString& address)> audioSource;
    /// The app-wide speed of recorded audio, and the step that stores the next one.
    std::function<double()> playbackRate;
    std::function<void(double)> storePlaybackRate;
};

/// Plays the recording of the key term that a sheet shows, one page at a time: it claims playback
/// under the term's owner id, pauses when another player takes it, plays a picked stretch alone,
/// and lets a start that was still under way as the page turned end there. The sheet draws it and
/// hands it each press.
class KeyTermAudio final : public QObject {
    Q_OBJECT

public:
    KeyTermAudio(PlaybackCoordinator& coordinator, KeyTermAudioOptions options,
                 QObject* parent = nullptr);
    ~KeyTermAudio() override;

    [[nodiscard]] bool hasEngine() const { return _options.engine != nullptr; }
    [[nodiscard]] PlayerState state() const { return _state; }
    /// Playing or paused.
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] std::chrono::milliseconds position() const { return _position; }
    [[nodiscard]] std::chrono::milliseconds duration() const { return _duration; }
    [[nodiscard]] const std::optional<std::pair<qint64, qint64>>& range() const { return _range; }
    /// The term's recording could not start: until the page turns it is read aloud instead.
    [[nodiscard]] bool failed() const { return _failed; }
    [[nodiscard]] double playbackRate() const;
    [[nodiscard]] const QString& ownerId() const { return _owner.playbackOwnerId(); }

    /// The term that the sheet shows: its recording's address, none for a term without an entry,
    /// and the owner id it plays under.
    void showTerm(std::optional<QString> audioAddress, QString ownerId);

    void togglePlay();
    void seekBy(std::chrono::milliseconds step);
    void seekTo(std::chrono::milliseconds position);
    void selectRange(qint64 startMs, qint64 endMs);
    void clearRange();
    void cycleSpeed();
    /// Pauses, as when the study tab is left or another player starts.
    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus = true);
    /// Stops what plays for the page that is left, and forgets it.
    [[nodiscard]] QCoro::Task<> leavePage();

signals:
    void changed();
    /// The recording did not start: the sheet reads the term aloud, or says that it cannot.
    void startFailed();

private:
    [[nodiscard]] QCoro::Task<> start(std::chrono::milliseconds from);
    [[nodiscard]] QCoro::Task<> resume();
    [[nodiscard]] QCoro::Task<> fail();
    void onEngineState(PlayerState state);
    void onEnginePosition(std::chrono::milliseconds position);
    void reset();

    /// Under the term's owner id, kept while a page turns, so that what played for it is released.
    PlaybackOwner _owner;
    KeyTermAudioOptions _options;
    std::optional<QString> _audioAddress;
    PlayerState _state = PlayerState::stopped;
    std::chrono::milliseconds _position{};
    std::chrono::milliseconds _duration{};
    std::optional<std::pair<qint64, qint64>> _range;
    bool _failed = false;
    /// Raised as a page is left, so that a start still under way for its term ends there.
    int _pagesLeft = 0;
    /// Raised by each start and each pause, so that a start paused while under way fails quietly.
    int _starts = 0;
};

} // namespace orvel
