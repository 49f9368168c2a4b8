#pragma once

#include "platform/audio/audio_player.h"
#include "utils/promise.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace orvel::test {

/// A player that makes no sound, and whose playhead moves only when told to. Like the real one, it
/// sends its signals from the event loop.
class ScriptedPlayer final : public AudioPlayer {
public:
    [[nodiscard]] const std::optional<AudioSource>& source() const { return _source; }
    [[nodiscard]] std::chrono::milliseconds position() const { return _position; }
    [[nodiscard]] double rate() const { return _rate; }
    /// The names of the operations so far, such as "play" and "pause".
    [[nodiscard]] const QStringList& calls() const { return _calls; }
    /// What the last `preload` asked for.
    [[nodiscard]] const std::optional<std::pair<AudioSource, std::chrono::milliseconds>>&
    preloaded() const {
        return _preloaded;
    }

    /// The duration that every source turns out to have.
    void setDuration(std::chrono::milliseconds duration) { _duration = duration; }
    void advanceTo(std::chrono::milliseconds position);
    void complete();
    void breakOff();
    void failNextPlay() { _failsNextPlay = true; }
    /// Operations from now on take effect, but end only as the promise does.
    [[nodiscard]] Promise<> stall() { return _stall.emplace(); }
    /// The next source opened takes effect, but its opening ends only as the promise does, as a
    /// stream that has not answered yet; other operations end as usual meanwhile.
    [[nodiscard]] Promise<> holdOpening() { return _openingHold.emplace(); }

    [[nodiscard]] PlayerState state() const override { return _state; }
    [[nodiscard]] std::optional<std::chrono::milliseconds> getDuration() const override;
    [[nodiscard]] QCoro::Task<> setSource(AudioSource source) override;
    [[nodiscard]] QCoro::Task<> play(AudioSource source,
                                     std::chrono::milliseconds from = {}) override;
    void preload(AudioSource source, std::chrono::milliseconds from) override {
        _preloaded.emplace(std::move(source), from);
    }
    [[nodiscard]] QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<> resume() override;
    [[nodiscard]] QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<> seek(std::chrono::milliseconds position) override;
    [[nodiscard]] QCoro::Task<> setPlaybackRate(double rate) override;
    [[nodiscard]] QCoro::Task<> release() override;

private:
    [[nodiscard]] QCoro::Task<> open(const char* call, AudioSource source, PlayerState state);
    [[nodiscard]] QCoro::Task<> finish(const char* call, bool fails = false);
    void enter(PlayerState state);
    void post(std::function<void()> event);

    std::optional<AudioSource> _source;
    std::optional<std::chrono::milliseconds> _duration;
    std::chrono::milliseconds _position{};
    double _rate = 1;
    PlayerState _state = PlayerState::stopped;
    QStringList _calls;
    std::optional<std::pair<AudioSource, std::chrono::milliseconds>> _preloaded;
    bool _failsNextPlay = false;
    std::optional<Promise<>> _stall;
    std::optional<Promise<>> _openingHold;
};

} // namespace orvel::test
