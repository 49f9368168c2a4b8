#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/reference_audio.h"
#include "models/references/verse_window.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/reference_playback/reference_playhead.h"
#include "services/reference_playback/scripture_tts_ticker.h"
#include "services/speech/tts_start_watchdog.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

class TtsService;

/// What reading a reference's passage aloud needs of its player.
class PassageReadAloudHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// The passage is read aloud rather than played.
    [[nodiscard]] virtual bool isScriptureTtsMode() const = 0;
    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] virtual ScriptureTtsTimeline scriptureTtsTimeline() const = 0;
    [[nodiscard]] virtual QString scriptureTtsLocale(const ReferenceAudio& reference) const = 0;
    /// Whether the stretch is the verses picked on the passage.
    [[nodiscard]] virtual bool isScriptureRange(const VerseWindow& window) const = 0;
    virtual void writeSavedState(const QString& key, const PreservedPlaybackState& state) = 0;
    virtual void claimPlayback() = 0;
    virtual void releasePlayback() = 0;

protected:
    ~PassageReadAloudHost() = default;
};

/// A reference player's passage read aloud verse by verse by the one speech service, when it has
/// no audio that may be played or its stream died: which verse is spoken, the estimated playhead
/// that moves while it is, a range read to its end and back to its start, and a start that the
/// speech engine never begins abandoned.
class PassageReadAloud final : public QObject {
    Q_OBJECT

public:
    /// Reading aloud is abandoned when the speech engine has not started within `startLimit`;
    /// the shown position moves every `tickInterval` while a passage is read aloud.
    PassageReadAloud(TtsService& tts, ReferencePlayhead& playhead, PassageReadAloudHost& host,
                     std::chrono::milliseconds startLimit, std::chrono::milliseconds tickInterval,
                     QObject* parent = nullptr);

    /// Reads the verse, or the first one after it that has text. With `preview`, reading goes on
    /// to the preview's end and returns to its start.
    [[nodiscard]] QCoro::Task<> playVerse(int index, std::optional<VerseWindow> preview = {});
    /// Moves to the verse at `ms`, and reads it when `play`.
    [[nodiscard]] QCoro::Task<> positionAt(qint64 ms, bool play,
                                           std::optional<VerseWindow> preview);
    [[nodiscard]] QCoro::Task<> togglePlayPause();
    [[nodiscard]] QCoro::Task<> stop();

    /// What the speech service now says, for the passage being read.
    void handleSpeechState();
    void clearStartWatchdog() { _startWatchdog.clear(); }

    void pauseTicker();
    void stopTicker(bool resetBase);
    /// Where the estimate starts from when reading resumes.
    void setTickerBase(qint64 ms) { _ticker.setBaseMs(ms); }

signals:
    /// The state or the length changed.
    void changed();
    /// The playhead moved.
    void positionChanged();

private:
    [[nodiscard]] QCoro::Task<> abortFailedStart();
    void finishReading();
    void finishPreview(VerseWindow finished);
    void syncTick();

    TtsService& _tts;
    ReferencePlayhead& _playhead;
    PassageReadAloudHost& _host;
    ScriptureTtsTicker _ticker;
    TtsStartWatchdog _startWatchdog;
    bool _ignoreNextStop = false;
};

} // namespace orvel
