#pragma once

#include "services/reference_playback/active_card.h"
#include "utils/task.h"

#include <QObject>

namespace orvel {

class CardStates;
class InlineReading;
class PlaybackCoordinator;
class PassageReadAloud;
class SharedEngine;
class TtsService;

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
                  InlineReading& reading, CardStates& states, QObject* parent = nullptr);

    [[nodiscard]] const QString& ownerId() const { return _ownerId; }
    void claim();
    void releaseIfOwned();
    [[nodiscard]] bool isOwned() const;
    /// Another player holds playback now.
    [[nodiscard]] bool isTakenByAnother() const;
    /// The coordinator's owner changed: another player that took over pauses the tab.
    void handleCoordinatorChanged();

    /// Pauses whatever the tab plays or reads, showing paused at once.
    [[nodiscard]] QCoro::Task<> pauseForInterruption(bool releaseFocus = true);
    /// Leaving the host tab: pauses what plays or reads and gives up playback.
    [[nodiscard]] QCoro::Task<> pauseForLeavingHostTab();
    /// The passage or the project changed: saves the active card as paused under `previousScope`,
    /// stops the engine and every reading, forgets the active card and gives up playback. With
    /// `clearScope`, then drops every saved state of the current scope.
    void stopForViewChange(const QString& previousScope, bool clearScope);
    /// Parks the active card, or the card text being read, before another card takes over. With
    /// `stopInlineTts`, a card text being read is stopped rather than paused. False when another
    /// card began to take over while this waited: the later press wins, and this card gives way.
    [[nodiscard]] QCoro::Task<bool> pauseCurrentPlaybackForSwitch(bool stopInlineTts = false);
    /// The active card goes on where it was paused: a card text being read is parked first, so
    /// that one sound plays, and a card still parking the one before gives way to it.
    [[nodiscard]] QCoro::Task<> parkReadingForResume();
    /// A card text begins to be read without a card to park: a card still parking the one before
    /// gives way to it.
    void takeOverFromParking();
    /// Stops the active card and saves it stopped at the start.
    [[nodiscard]] QCoro::Task<> stopAudio();
    /// Parks the engine or scripture read aloud before another reading starts; for the sheets'
    /// own read-aloud controls too.
    [[nodiscard]] QCoro::Task<> pauseAudioForTts();
    /// Collapsing a card first pauses it.
    [[nodiscard]] QCoro::Task<> toggleExpanded(QString key, QString ttsText = {});
    [[nodiscard]] QCoro::Task<> pausePlaybackForCollapse(QString key, QString ttsText = {});
    /// Parks a card text being read, then `pauseAudioForTts`: for sheets that read their own text.
    [[nodiscard]] QCoro::Task<> prepareSharedTtsResourceSwitch();
    /// A start that ended after another player claimed playback ends paused.
    [[nodiscard]] QCoro::Task<> giveWayIfOvertaken();

private:
    PlaybackCoordinator& _coordinator;
    QString _ownerId;
    TtsService& _tts;
    ActiveCard& _card;
    SharedEngine& _engine;
    PassageReadAloud& _readAloud;
    InlineReading& _reading;
    CardStates& _states;
    /// Counts the cards that began to take over, so that one overtaken while it parked knows.
    quint64 _switches = 0;
};

} // namespace orvel
