#pragma once

#include "providers/store/topics.h"
#include "utils/task.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

class PassageReadAloud;
class PlaybackOwner;
class ReferencePlayhead;
class ReferenceStates;
class ReferenceTransport;
class SharedEngine;
struct PlaybackCoreServices;
struct ReferencePlayerConfig;

/// A reference player's hold on the one playback of the application, under its owner id: claimed
/// when it starts, and given up, with what plays or reads coming to rest and kept paused, when
/// another player takes over, the host tab or the project is left, or the card collapses.
class ReferenceFocus final : public QObject {
    Q_OBJECT

public:
    struct Parts {
        ReferencePlayhead& playhead;
        SharedEngine& engine;
        PassageReadAloud& readAloud;
        ReferenceStates& states;
        const ReferenceTransport& transport;
    };

    ReferenceFocus(const ReferencePlayerConfig& config, const PlaybackCoreServices& services,
                   Parts parts, QObject* parent = nullptr);
    ~ReferenceFocus() override;

    /// "reference:" tab ":" namespace ":" key.
    [[nodiscard]] QString ownerId() const;
    void claim();
    void releaseIfOwned();
    [[nodiscard]] bool isOwned() const;
    /// Another player holds playback now.
    [[nodiscard]] bool isTakenByAnother() const;
    /// Before the configuration changes: lets go of playback held for the reference left.
    void releaseStale();
    /// After it changed: holds playback under the new owner id.
    void followConfig();
    /// The player goes away; the immersive copy keeps playback for the card it came from.
    void dispose();

    /// Pauses whatever the player plays or reads, showing paused at once and keeping its place.
    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus = true);
    /// After a start: pauses the engine when another player took playback meanwhile.
    [[nodiscard]] QCoro::Task<> giveWayIfOvertaken();

private:
    void onStateChanged(Topics topics);
    void onPlaybackInterrupted();
    /// Reads the reference aloud in place, and is playing (respectively paused).
    [[nodiscard]] bool isSpeakingInline() const;
    [[nodiscard]] bool isPausedInline() const;

    const ReferencePlayerConfig& _config;
    const PlaybackCoreServices& _services;
    ReferencePlayhead& _playhead;
    SharedEngine& _engine;
    PassageReadAloud& _readAloud;
    ReferenceStates& _states;
    const ReferenceTransport& _transport;
    std::unique_ptr<PlaybackOwner> _owner;
    std::optional<bool> _hostTabActive;
};

} // namespace orvel
