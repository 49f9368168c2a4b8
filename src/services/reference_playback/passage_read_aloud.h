#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_window.h"
#include "services/reference_playback/playhead.h"
#include "services/reference_playback/scripture_tts_ticker.h"
#include "services/speech/tts_start_watchdog.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

class SettingsStore;
class TtsService;

/// How a passage read aloud came to an end, for its host to show.
enum class ReadingEnd {
    /// The last verse with words has been spoken.
    finished,
    /// No verse with words was left from the one asked for.
    nothingLeft,
    /// The speech service would not take the verse.
    refused,
    /// The speech engine never began; the host has already forgotten the saved place.
    abandoned,
};

/// The verse that a recording of the passage had reached when its stream died, on the passage's
/// own verse markers: at least the start of the segment that did not come, which may never have
/// been shown. Reading aloud takes over from there.
[[nodiscard]] std::optional<VerseWindow> verseReachedByStream(const ScripturePassage& passage,
                                                              std::chrono::milliseconds position,
                                                              int segment);

/// What reading a passage aloud needs of the host around it: the passage that it reads, the
/// estimate of it at the current speech rate, and how the host shows a reading that ends.
class PassageReadAloudHost {
public:
    /// The passage that the host reads aloud now; none when it reads none.
    [[nodiscard]] virtual std::optional<ScripturePassage> passageReadAloud() const = 0;
    /// The host is in its read-aloud mode, in which the estimate moves the playhead.
    [[nodiscard]] virtual bool readsAloud() const = 0;
    /// The host still reads `passage`: it may have moved on while speech was awaited.
    [[nodiscard]] virtual bool isReadingAloud(const ScripturePassage& passage) const = 0;
    [[nodiscard]] virtual ScriptureTtsTimeline
    scriptureTtsTimeline(const ScripturePassage& passage) const = 0;
    [[nodiscard]] virtual QString scriptureTtsLocale(const ScripturePassage& passage) const = 0;
    /// The verses picked on the passage, on the timeline it is read on now.
    [[nodiscard]] virtual std::optional<VerseWindow>
    scriptureSelectionWindow(const ScripturePassage& passage) const = 0;
    /// Keeps the passage's saved state at its start, before a start that failed is undone.
    virtual void forgetReadingPlace() = 0;
    virtual void readingEnded(ReadingEnd how) = 0;
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;
    /// The host still holds the claim that it made for the reading.
    [[nodiscard]] virtual bool ownsPlaybackFocus() const = 0;

protected:
    ~PassageReadAloudHost() = default;
};

/// A passage read aloud verse by verse by the one speech service, for either host, when it has no
/// audio that may be played or its stream died: which verse is spoken, the estimated playhead
/// that moves while it is, a stretch read to its end and back to the start of the picked verses,
/// and a start that the speech engine never begins abandoned.
class PassageReadAloud final : public QObject {
    Q_OBJECT

public:
    /// Reading aloud is abandoned when the speech engine has not started within `startLimit`;
    /// the shown position moves every `tickInterval` while a passage is read aloud. It is read in
    /// the voice that `settings` keep.
    PassageReadAloud(TtsService& tts, const SettingsStore& settings, LivePlayhead& playhead,
                     PassageReadAloudHost& host, std::chrono::milliseconds startLimit,
                     std::chrono::milliseconds tickInterval, QObject* parent = nullptr);

    /// Reads the verse, or the first one after it that has text. With `preview`, reading goes on
    /// to the preview's end and returns to its start.
    [[nodiscard]] QCoro::Task<> playVerse(int index, std::optional<VerseWindow> preview = {});
    /// Moves to the verse at `ms`, and reads it when `play`.
    [[nodiscard]] QCoro::Task<> positionAt(qint64 ms, bool play,
                                           std::optional<VerseWindow> preview);
    [[nodiscard]] QCoro::Task<> togglePlayPause();
    /// Silences the reading. With `toStart` the playhead goes back to the start and playback is
    /// given up; without, it stays where it was.
    [[nodiscard]] QCoro::Task<> stop(bool toStart);

    /// What the speech service now says, for the passage being read.
    void handleSpeechState();

    /// Marks the next stop of the speech service as caused by the host itself.
    void expectStop() { _expectStop = true; }
    [[nodiscard]] bool isExpectingStop() const { return _expectStop; }
    /// A stop that the host caused has come, but reached the passage no longer being read.
    void forgetExpectedStop() { _expectStop = false; }
    void clearStartWatchdog() { _startWatchdog.clear(); }

    void pauseTicker();
    void stopTicker(bool resetBase);
    /// The host leaves the passage, or goes: no start is watched any longer, and the estimate
    /// stands still, back at the start.
    void leave();
    /// Where the estimate starts from when reading resumes.
    void setTickerBase(qint64 ms) { _ticker.setBaseMs(ms); }

signals:
    /// Anything that the host shows, but the playhead alone.
    void changed();

private:
    [[nodiscard]] QCoro::Task<> abortFailedStart();
    /// Another player that claimed playback while the voice was being set found nothing speaking
    /// to pause: the reading stays paused at `position` rather than talk over it.
    [[nodiscard]] bool gaveWay(std::chrono::milliseconds position, std::chrono::milliseconds total);
    void finishPreview(VerseWindow finished);
    void syncTick();
    [[nodiscard]] qint64 totalMs() const;

    /// Chooses the language of the passage and the stored voice.
    [[nodiscard]] QCoro::Task<> chooseVoice(const QString& locale);

    TtsService& _tts;
    const SettingsStore& _settings;
    LivePlayhead& _playhead;
    PassageReadAloudHost& _host;
    ScriptureTtsTicker _ticker;
    TtsStartWatchdog _startWatchdog;
    bool _expectStop = false;
    /// Counts the verses begun, so that one overtaken while its voice was chosen stays unread.
    quint64 _readings = 0;
};

} // namespace orvel
