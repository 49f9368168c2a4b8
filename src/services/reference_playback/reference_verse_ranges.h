#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/reference_audio.h"
#include "models/references/verse_range_selection.h"
#include "models/references/verse_window.h"
#include "utils/task.h"

#include <QObject>

#include <optional>

namespace orvel {

class PassageAudio;
class PassageReadAloud;
class PlaybackAudioEngine;
class ReferencePlayhead;
class SharedEngine;
class SingleFileAudio;

/// What moving between verses and playing a picked range needs of a reference player.
class ReferenceVerseRangesHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// The passage is read aloud rather than played.
    [[nodiscard]] virtual bool isScriptureTtsMode() const = 0;
    /// The estimate of the passage read aloud at the current speech rate.
    [[nodiscard]] virtual ScriptureTtsTimeline scriptureTtsTimeline() const = 0;
    /// Moves the passage that plays to a time and plays on there; a load that fails there is a
    /// start that failed, and the card shows it stopped.
    [[nodiscard]] virtual QCoro::Task<> playPassageOnAt(qint64 ms) = 0;

protected:
    ~ReferenceVerseRangesHost() = default;
};

/// A reference player's verses and ranges: the verse windows of a take and of a passage on the
/// timeline it plays on now, jumps and steps between verses, verses picked by two taps or long
/// presses and stretches picked by a drag, and a picked range played on its own, after which the
/// player returns, paused, to its start.
class ReferenceVerseRanges final : public QObject {
    Q_OBJECT

public:
    ReferenceVerseRanges(ReferencePlayhead& playhead, SharedEngine& engine,
                         PassageAudio& passageAudio, PassageReadAloud& readAloud,
                         SingleFileAudio& singleFile, ReferenceVerseRangesHost& host,
                         QObject* parent = nullptr);

    [[nodiscard]] const VerseRangeSelection& scriptureSelection() const {
        return _scriptureSelection;
    }
    [[nodiscard]] const VerseRangeSelection& recordingSelection() const {
        return _recordingSelection;
    }
    [[nodiscard]] const std::optional<VerseWindow>& genericRange() const { return _genericRange; }

    /// Verse starts on the timeline that the passage plays on now, and that timeline's length.
    [[nodiscard]] QList<qint64> scripturePlaybackMarkerOffsets() const;
    [[nodiscard]] QList<VerseMarker> scripturePlaybackVerseMarkers() const;
    [[nodiscard]] qint64 scripturePlaybackTotalMs() const;
    [[nodiscard]] QList<qint64> recordingMarkerOffsets() const;
    [[nodiscard]] qint64 recordingTimelineMs() const;

    [[nodiscard]] std::optional<VerseWindow> recordingVerseWindowForIndex(int index) const;
    [[nodiscard]] std::optional<VerseWindow> scriptureVerseWindowForIndex(int index) const;
    [[nodiscard]] std::optional<VerseWindow> adjacentRecordingVerseWindow(int direction) const;
    [[nodiscard]] std::optional<VerseWindow> adjacentScriptureVerseWindow(int direction) const;
    [[nodiscard]] qint64 resumeStartMsForRange(const VerseWindow& range) const;

    [[nodiscard]] QCoro::Task<> seekToAdjacentVerse(int direction);
    [[nodiscard]] QCoro::Task<> navigateToRecordingVerse(int index);
    [[nodiscard]] QCoro::Task<> navigateToScriptureVerse(int index);
    void handleRecordingRangeVerseTap(int index);
    void handleScriptureVerseLongPress(int index);
    void selectRecordingTimeRange(qint64 startMs, qint64 endMs);
    void selectScriptureTimeRange(qint64 startMs, qint64 endMs);
    void selectGenericAudioTimeRange(qint64 startMs, qint64 endMs);
    void clearRecordingVerseRangeSelection();
    void clearScriptureVerseRangeSelection();
    void clearGenericAudioRangeSelection();
    /// A seek clears the range of the reference's kind.
    void clearRangeOfReferenceKind();
    /// Another reference: every range goes, without a word.
    void clearAllRanges();
    /// Verses picked on one timeline keep to the same verses on the one the passage plays on now.
    void refitScriptureVerseRange();

    /// Plays the range of the reference's kind on its own.
    [[nodiscard]] QCoro::Task<> playRange();
    /// The range played on its own reached its end: back to its start, paused.
    [[nodiscard]] QCoro::Task<> finishVersePreview();

signals:
    /// A range, or the length it was picked on, changed.
    void changed();

private:
    void selectRecordingVerseRange(int a, int b, bool setAnchor);
    void selectScriptureVerseRange(int a, int b, bool setAnchor);
    /// Lets a picked range go, and a preview of it with it.
    template <typename Range>
    void clearRange(Range& range);
    /// Where a tap on a verse of `picked`'s timeline moves to: nowhere when the verse lies in the
    /// picked verses, which the tap lets go, or has no window; else the start of its window, and
    /// the pick goes.
    [[nodiscard]] std::optional<qint64> startOfTappedVerse(VerseRangeSelection& picked, int index,
                                                           std::optional<VerseWindow> window);
    /// To a passage time, read aloud or played as the passage is now.
    [[nodiscard]] QCoro::Task<> positionScripture(qint64 ms, bool play);
    /// To a time of the passage played: a failure while it plays falls back as a failed start,
    /// one while it is paused passes on.
    [[nodiscard]] QCoro::Task<> positionPassage(qint64 ms, bool play);

    ReferencePlayhead& _playhead;
    SharedEngine& _engine;
    SingleFileAudio& _singleFile;
    PassageAudio& _passageAudio;
    PassageReadAloud& _readAloud;
    ReferenceVerseRangesHost& _host;
    VerseRangeSelection _scriptureSelection;
    VerseRangeSelection _recordingSelection;
    std::optional<VerseWindow> _genericRange;
};

} // namespace orvel
