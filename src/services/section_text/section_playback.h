#pragma once

#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "services/playback/playback_owner.h"
#include "services/playback/take_audio_preflight.h"
#include "services/section_text/section_texts.h"

#include <memory>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackServices;
struct TranslationRecording;

/// Plays the take whose texts are being edited, and knows where its user is: the playhead, the
/// active section, and the selected audio, which plays by itself and then returns to its start.
class SectionPlayback : public QObject {
    Q_OBJECT

public:
    static constexpr int noSection = -1;

    /// `take` is read afresh at every use.
    SectionPlayback(PlaybackServices& services, const QString& ownerId,
                    const TranslationRecording& take, const SectionTexts& texts);
    ~SectionPlayback() override;

    [[nodiscard]] bool isPlaying() const { return _isPlaying; }
    [[nodiscard]] qint64 positionMs() const { return _positionMs; }
    [[nodiscard]] int activeIndex() const { return _activeIndex; }
    [[nodiscard]] const std::optional<VerseWindow>& selection() const { return _selection; }
    [[nodiscard]] bool canSkipPrevious() const { return _texts.count() > 0 && _positionMs > 0; }
    [[nodiscard]] bool canSkipNext() const;

    void togglePlay();
    void pause();

    // Each of these ends the selection.
    void seekTo(qint64 positionMs);
    void seekRelative(std::chrono::milliseconds distance);
    void seekToAdjacentVerse(int direction);
    /// For the selected verse it does nothing else.
    void navigateToVerse(int index);

    /// Makes the section active, and leaves the audio as it is.
    void activate(int index);
    /// Neither seeks nor plays: the next play starts inside the selection.
    void selectVerse(int index);
    /// Pauses and selects the verse, so that the next play is of that verse.
    void cueVerse(int index);
    /// A range too short to hear changes nothing.
    void selectTimeRange(qint64 startMs, qint64 endMs);
    void clearSelection();

signals:
    /// Playing, the active section or the selection.
    void changed();
    void positionChanged();
    /// The user turned to another place in the take.
    void navigated();
    /// The user asked for this section.
    void revealRequested(int index);
    /// Playback has run on into this section.
    void sectionReached(int index);
    void failed(orvel::TakeAudioOpenFailure failure);

private:
    QCoro::Task<> playFrom(qint64 positionMs);
    void jumpToVerse(const std::optional<VerseWindow>& window);
    void moveTo(qint64 positionMs);
    void moveTo(qint64 positionMs, int index);
    void finishSelection();
    void endPlaying();
    void fail(TakeAudioOpenFailure failure);
    [[nodiscard]] bool selectionHolds(int index) const;
    [[nodiscard]] int indexAt(qint64 positionMs) const;
    [[nodiscard]] bool followsPlayer() const { return _isPlaying && !_isStarting; }

    void onPlayerPosition(std::chrono::milliseconds position);
    void onPlayerState(PlayerState state);
    void onCompleted();
    void onRemapped(const SectionTexts::Markers& former);
    void onImported();

    const TranslationRecording& _take;
    const SectionTexts& _texts;
    std::unique_ptr<PlaybackAudioEngine> _player;
    PlaybackOwner _owner;
    qint64 _positionMs = 0;
    int _activeIndex = 0;
    std::optional<VerseWindow> _selection;
    bool _isPlaying = false;
    /// Until the sound has started, the player still reports on what it did before.
    bool _isStarting = false;
    quint64 _generation = 0;
};

} // namespace orvel
