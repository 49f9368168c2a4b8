#pragma once

#include "services/reference_playback/active_card.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

class CardTextReading;
class PlaybackCoordinator;
class PassageReadAloud;
class SharedEngine;
class TtsService;

/// What the tab's hold on playback needs of the saved states around it.
class PlaybackFocusHost {
public:
    /// Keeps the active card's state; nothing when no card is active.
    virtual void saveCurrentPlaybackState(SavePlaybackOptions options) = 0;
    /// The active project, or "__global__".
    [[nodiscard]] virtual QString playbackScopeKey() const = 0;
    virtual void clearSavedPlaybackStatesForScope(const QString& scope) = 0;

protected:
    ~PlaybackFocusHost() = default;
};

/// The study tab's hold on the one playback of the application, under the tab's owner id: taken
/// when a card starts, and given up, with whatever plays or reads coming to rest and the active
/// card saved paused, when another player takes over, the tab is left, a card is collapsed or
/// parked for the next, the passage or the project changes, a card is stopped, or a sheet reads
/// its own text.
class PlaybackFocus final : public QObject {
    Q_OBJECT

public:
    PlaybackFocus(PlaybackCoordinator& coordinator, QString ownerId, TtsService& tts,
                  ActiveCard& card, SharedEngine& engine, PassageReadAloud& readAloud,
                  CardTextReading& reading, PlaybackFocusHost& host, QObject* parent = nullptr);

    [[nodiscard]] const QString& ownerId() const { return _ownerId; }
    void claim();
    void releaseIfOwned();
    [[nodiscard]] bool isOwned() const;
    /// The coordinator's owner changed: another player that took over pauses the tab.
    void handleCoordinatorChanged();

    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus);
    [[nodiscard]] QCoro::Task<> pauseForLeavingHostTab();
    void stopForViewChange(const QString& previousScope, bool clearScope);
    [[nodiscard]] QCoro::Task<> pauseCurrentPlaybackForSwitch(bool stopInlineTts);
    [[nodiscard]] QCoro::Task<> stopAudio();
    [[nodiscard]] QCoro::Task<> pauseAudioForTts();
    [[nodiscard]] QCoro::Task<> pausePlaybackForCollapse(QString key, QString ttsText);

private:
    PlaybackCoordinator& _coordinator;
    QString _ownerId;
    TtsService& _tts;
    ActiveCard& _card;
    SharedEngine& _engine;
    PassageReadAloud& _readAloud;
    CardTextReading& _reading;
    PlaybackFocusHost& _host;
};

} // namespace orvel
