#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_window.h"

#include <QList>

#include <optional>

namespace orvel {

/// A passage's recorded audio laid end to end on one timeline, though its segments may lie in
/// several chapter files. Built once per passage, so that turning a file position into passage
/// time costs the same at any point of a long chapter. A segment that ends where it starts, as a
/// chapter without verse timings does, runs to the end of its file, whose length only the engine
/// can tell once it holds the file.
class PassageTimeline {
public:
    /// Engine positions this far outside the loaded segment still belong to a former source.
    static constexpr qint64 foreignPositionMarginMs = 250;

    PassageTimeline() = default;
    explicit PassageTimeline(const ScripturePassage& passage);

    /// Where passage time falls in the audio files.
    struct FilePosition {
        int segment = 0;
        qint64 fileMs = 0;

        bool operator==(const FilePosition&) const = default;
    };

    [[nodiscard]] int segmentCount() const { return int(_segments.size()); }
    [[nodiscard]] bool isEmpty() const { return _segments.isEmpty(); }
    [[nodiscard]] const QString& audioUrl(int segment) const { return _segments[segment].url; }
    /// Inside the segment's file, rounded to the millisecond.
    [[nodiscard]] qint64 segmentStartMs(int segment) const { return _segments[segment].startMs; }
    [[nodiscard]] qint64 segmentEndMs(int segment) const { return _segments[segment].endMs; }
    /// Never negative.
    [[nodiscard]] qint64 segmentLengthMs(int segment) const;
    /// The sum of the lengths of the segments before it; 0 for an index out of range.
    [[nodiscard]] qint64 segmentStartOffsetMs(int segment) const;
    /// The passage's own total, which may differ from the sum of the rounded lengths by a
    /// millisecond or so.
    [[nodiscard]] qint64 totalMs() const { return _totalMs; }

    /// The segment runs to the end of its file, whose length is not known yet.
    [[nodiscard]] bool isOpenEnded(int segment) const;
    /// Gives the segments that run to the end of the file at `url` that file's length, and moves
    /// what follows them.
    void setFileLength(const QString& url, qint64 fileMs);

    /// The time inside the passage: past its end only where a file's length is not known yet,
    /// which may well run that far.
    [[nodiscard]] qint64 clamped(qint64 passageMs) const;
    /// The segment that holds the time, clamped to the passage; the last one at its very end.
    /// Time past the known end lies in the first file whose length is not known yet.
    [[nodiscard]] std::optional<FilePosition> locate(qint64 passageMs) const;
    /// Passage time of a position reported for the segment's file; none when it lies so far
    /// outside the segment that it must be a former source's.
    [[nodiscard]] std::optional<qint64> passageTimeAt(int segment, qint64 fileMs) const;

private:
    struct Segment {
        QString url;
        qint64 startMs = 0;
        qint64 endMs = 0;
        qint64 offsetMs = 0;
        /// Runs to the end of its file, which `endMs` is once the file's length is known.
        bool toFileEnd = false;
        bool lengthKnown = true;
    };

    QList<Segment> _segments;
    qint64 _totalMs = 0;
};

/// The verse starts, in order.
[[nodiscard]] QList<qint64> verseMarkerOffsets(const QList<VerseMarker>& markers);

/// The same place in the same verse once the reading's timeline changed with its speed: the
/// position keeps its proportion inside its verse.
[[nodiscard]] qint64 remapScriptureTtsPosition(const ScriptureTtsTimeline& before,
                                               const ScriptureTtsTimeline& after, qint64 ms);

/// The verse that a seek to `ms` reads aloud from: the one that holds it, and while `preview` is
/// being played one inside it, so that a range of several verses goes on from where it was paused
/// and never starts outside itself. None without a spoken timeline.
[[nodiscard]] std::optional<VerseWindow>
spokenVerseWindowAt(const ScriptureTtsTimeline& timeline, qint64 ms,
                    const std::optional<VerseWindow>& preview);

/// A verse to be read aloud: where it lies on the spoken timeline, and its words.
struct SpokenVerse {
    VerseWindow window;
    QString text;

    bool operator==(const SpokenVerse&) const = default;
};

/// The first verse from `index` on that has words to speak, provided it begins before the end of
/// `preview`; none when no such verse is left. A verse without words is passed over, since
/// speaking nothing never ends.
[[nodiscard]] std::optional<SpokenVerse> nextSpokenVerse(const ScriptureTtsTimeline& timeline,
                                                         int index,
                                                         const std::optional<VerseWindow>& preview);

} // namespace orvel
