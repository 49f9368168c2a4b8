#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/passage_timeline.h"
#include "models/references/reference_audio.h"
#include "services/reference_playback/reference_engine_host.h"
#include "utils/task.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

class ReferenceAudioSources;
class ReferencePlayhead;
class SharedEngine;
class TtsService;

/// What playing a reference's passage over its chapter files needs of its player, beyond the
/// engine.
class PassageAudioHost : public ReferenceEngineHost {
public:
    [[nodiscard]] virtual QCoro::Task<> stop() = 0;
    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] virtual ScriptureTtsTimeline scriptureTtsTimeline() const = 0;
    /// Reads the passage aloud from the verse, until it is started afresh or the reference changes.
    [[nodiscard]] virtual QCoro::Task<> readAloudFrom(int verse) = 0;

protected:
    ~PassageAudioHost() = default;
};

/// A reference player's passage played as recorded audio: its chapter files one after the other
/// on one passage timeline, positioning on that timeline, the engine's positions turned back into
/// passage time, and a stream that never starts, after which the passage is read aloud from the
/// verse it had reached or, without a voice, the offline notice is given.
class PassageAudio final : public QObject {
    Q_OBJECT

public:
    PassageAudio(ReferenceAudioSources& sources, TtsService& tts, ReferencePlayhead& playhead,
                 SharedEngine& engine, PassageAudioHost& host, QObject* parent = nullptr);

    /// The passage of the reference, or none.
    void setPassage(const std::optional<ScripturePassage>& passage);
    [[nodiscard]] const PassageTimeline& timeline() const { return _timeline; }
    /// A chapter file is being loaded or sought in; the engine's events are not news.
    [[nodiscard]] bool isSwitchingSegment() const { return _isSwitchingSegment; }

    /// Moves to a passage time, playing or paused.
    [[nodiscard]] QCoro::Task<> positionAt(qint64 ms, bool play);
    /// Plays the next chapter file from its start, or stops after the last.
    [[nodiscard]] QCoro::Task<> advanceSegment();
    /// An engine position of the passage's current chapter file.
    void handlePosition(std::chrono::milliseconds position);

signals:
    /// The length changed.
    void changed();
    /// The passage could neither be streamed nor read aloud: "This audio isn't downloaded…" for
    /// the language.
    void audioUnavailable(const QString& languageCode);

private:
    /// Loads the chapter file into the engine, and plays it from `seekMs` (its start when none)
    /// or leaves it there.
    [[nodiscard]] QCoro::Task<> switchSegment(int index, bool armWatchdog, bool playAfterPosition,
                                              std::optional<qint64> seekMs);
    void armStreamStartWatchdog(const QString& address);
    [[nodiscard]] QCoro::Task<> handleDeadStream();

    ReferenceAudioSources& _sources;
    TtsService& _tts;
    ReferencePlayhead& _playhead;
    SharedEngine& _engine;
    PassageAudioHost& _host;
    PassageTimeline _timeline;
    bool _isSwitchingSegment = false;
};

} // namespace orvel
