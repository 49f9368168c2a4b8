#pragma once

#include "models/references/verse_window.h"
#include "platform/audio/audio_source.h"
#include "services/reference_playback/card_playback_parts.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

class InlineReading;

/// A study step's recorded audio, as its card knows it.
struct StepAudio {
    /// The step's source id: language, ":", passage id, ":", step index.
    QString key;
    /// A web address or a file of installed content; anything else cannot be played.
    QString audioUrl;
    /// The content language, for the "audio isn't downloaded" notice.
    QString language;
    /// The speech locale of that language.
    QString locale;
    /// What is read aloud when the audio cannot be played; may be empty.
    QString speechText;
};

/// A stretch of time picked on one study step's track.
struct StepRangeSelection {
    QString key;
    VerseWindow window;

    bool operator==(const StepRangeSelection&) const = default;
};

/// The study tab's step cards in audio mode, on the shared engine: a step's one file played,
/// paused, resumed and replayed from the start, its seeks, a picked stretch that plays once and
/// returns to its start, and reading the step aloud when its file cannot be played.
class StepAudioPlayback final : public QObject, private CardPlaybackParts {
    Q_OBJECT

public:
    StepAudioPlayback(CardPlaybackParts parts, InlineReading& reading, QObject* parent = nullptr);

    /// Whether a step card reads its text rather than playing its audio: by the source rule, for
    /// audio that may not be played, and for as long as its text is being read.
    [[nodiscard]] bool usesTts(const StepAudio& step) const;
    /// The play button of a step in audio mode.
    [[nodiscard]] QCoro::Task<> play(StepAudio step);
    [[nodiscard]] QCoro::Task<> seekAbsolute(StepAudio step, std::chrono::milliseconds position);
    [[nodiscard]] QCoro::Task<> seekRelative(StepAudio step, int seconds);

    [[nodiscard]] const std::optional<StepRangeSelection>& range() const { return _range; }
    /// A stretch under 100 ms picks nothing; picking on another step moves the selection there.
    void selectTimeRange(const QString& key, qint64 aMs, qint64 bMs, qint64 totalMs);
    void clearRange(const QString& key);

    /// An engine position while the active card is not a passage.
    void handleEnginePosition(std::chrono::milliseconds position);

signals:
    void rangeChanged();
    /// Neither the audio nor a voice: "This audio isn't downloaded…" for the language.
    void audioUnavailable(const QString& languageCode);

private:
    /// Makes the step the active card as it was saved.
    void activate(const QString& key);
    [[nodiscard]] QCoro::Task<> playSource(QString key, AudioSource source);
    [[nodiscard]] QCoro::Task<> positionSource(AudioSource source, qint64 ms, bool reload,
                                               bool play);
    [[nodiscard]] QCoro::Task<> handleDeadStep(StepAudio step);
    [[nodiscard]] QCoro::Task<> seekTo(StepAudio step, std::optional<qint64> absoluteMs,
                                       int seconds);
    [[nodiscard]] QCoro::Task<> pauseAtRangeEnd();
    [[nodiscard]] double playbackRate() const;

    InlineReading& _reading;
    std::optional<StepRangeSelection> _range;
};

} // namespace orvel
