#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_window.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/scripture_tts_ticker.h"
#include "services/speech/tts_start_watchdog.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

class TtsService;

/// What reading scripture aloud needs of the tab's playback around it.
class ScriptureReadAloudHost {
public:
    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] virtual ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const = 0;
    [[nodiscard]] virtual QString scriptureTtsLocale(const ScripturePassage& passage) const = 0;
    /// The verses picked on the passage's card, on the timeline it plays on now.
    [[nodiscard]] virtual std::optional<VerseWindow>
    scriptureSelectionWindow(const ScripturePassage& passage) const = 0;
    virtual void saveCurrentPlaybackState(SavePlaybackOptions options) = 0;
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;

protected:
    ~ScriptureReadAloudHost() = default;
};

/// The active passage read aloud verse by verse by the one speech service, for a passage without
/// playable audio or after its stream died: which verse is spoken, the estimated playhead that
/// moves while it is, a selection read to its end and back to its start, and a start that the
/// speech engine never begins abandoned.
class ScriptureReadAloud final : public QObject {
    Q_OBJECT

public:
    ScriptureReadAloud(TtsService& tts, ActiveCard& card, ScriptureReadAloudHost& host,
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

    /// Marks the next stop of the speech service as caused by the tab itself.
    void expectStop() { _expectStop = true; }
    [[nodiscard]] bool isExpectingStop() const { return _expectStop; }
    /// A stop that the tab caused has come, but reached the passage no longer being read.
    void forgetExpectedStop() { _expectStop = false; }
    void clearStartWatchdog() { _startWatchdog.clear(); }

    void pauseTicker();
    void stopTicker(bool resetBase);
    /// Where the estimate starts from when reading resumes.
    void setTickerBase(qint64 ms) { _ticker.setBaseMs(ms); }

signals:
    /// Anything that the active card shows, but the playhead alone.
    void changed();

private:
    [[nodiscard]] QCoro::Task<> abortFailedStart();
    void finishReading();
    void finishPreview(VerseWindow finished);
    void syncTick();

    TtsService& _tts;
    ActiveCard& _card;
    ScriptureReadAloudHost& _host;
    ScriptureTtsTicker _ticker;
    TtsStartWatchdog _startWatchdog;
    bool _expectStop = false;
};

} // namespace orvel
