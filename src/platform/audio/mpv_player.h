#pragma once

#include "platform/audio/audio_player.h"
#include "utils/promise.h"

#include <QTimer>

#include <vector>

namespace orvel {

class MpvSession;

/// The player over libmpv. It keeps the source and the playhead itself, and holds a session only
/// while it plays and for a little while after a pause; beside it, one for the file that is to
/// play next.
class MpvPlayer final : public AudioPlayer {
    Q_OBJECT

public:
    /// A pause longer than `idleTimeout` gives the file and the sound device back.
    explicit MpvPlayer(std::chrono::milliseconds idleTimeout = std::chrono::seconds(30));

    [[nodiscard]] PlayerState state() const override { return _state; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> getDuration() const override {
        return _duration;
    }

    [[nodiscard]] QCoro::Task<> setSource(AudioSource source) override;
    [[nodiscard]] QCoro::Task<> play(AudioSource source,
                                     std::chrono::milliseconds from = {}) override;
    /// Opens a file ahead, paused. A stream is not opened ahead: it would hold its connection for
    /// as long as the source before it plays.
    void preload(AudioSource source, std::chrono::milliseconds from) override;
    [[nodiscard]] QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<> resume() override;
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<> seek(std::chrono::milliseconds position) override;
    [[nodiscard]] QCoro::Task<> setPlaybackRate(double rate) override;
    [[nodiscard]] QCoro::Task<> release() override;

private:
    /// What is expected to play next, and its session while it is open.
    struct Upcoming {
        AudioSource source;
        std::chrono::milliseconds from{};
        MpvSession* session = nullptr;
        /// Set once the session is open, with the duration it found.
        std::optional<std::optional<std::chrono::milliseconds>> opened;
    };

    [[nodiscard]] QCoro::Task<> openSession();
    /// Takes the session's reports.
    void follow(MpvSession* session);
    void closeSession();
    void letGo(MpvSession* session);
    void openUpcoming();
    void closeUpcoming();
    void forgetUpcoming();
    [[nodiscard]] bool isUpcoming(const AudioSource& source, std::chrono::milliseconds from) const;
    [[nodiscard]] QCoro::Task<> playUpcoming();
    void keepUpcomingAWhile();
    void movePlayhead(std::chrono::milliseconds position);

    void onOpened(std::optional<std::chrono::milliseconds> duration);
    /// The file's length, estimated as it opened, was corrected.
    void onDurationChanged(std::chrono::milliseconds duration);
    void onPositionRead(std::chrono::milliseconds position);
    void onEnded();
    void onFailed(const QString& reason);

    void enter(PlayerState state);
    void postDuration(std::chrono::milliseconds duration);
    void announcePosition();
    void post(std::function<void()> event);
    /// Ends after every event posted so far.
    [[nodiscard]] QCoro::Task<> eventsDelivered();

    std::optional<AudioSource> _source;
    std::optional<std::chrono::milliseconds> _duration;
    std::chrono::milliseconds _position{};
    double _rate = 1;
    PlayerState _state = PlayerState::stopped;
    /// Runs ahead of the state while a source is being opened.
    bool _wantsToPlay = false;
    /// Counts the jumps of the playhead, so that a position from before one is not delivered.
    quint64 _playheadMoves = 0;

    MpvSession* _session = nullptr;
    std::optional<Upcoming> _upcoming;
    std::optional<Promise<>> _opening;
    std::vector<Promise<>> _closingSessions;
    QTimer _positionPoll;
    QTimer _idleTimer;
};

} // namespace orvel
