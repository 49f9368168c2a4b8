#pragma once

#include "scripture/usfm_line_data.h"
#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace orvel {

/// The stretch of one audio file that belongs to a passage.
struct ScriptureAudioSegment {
    QString audioUrl;
    double startSeconds = 0;
    double endSeconds = 0;

    [[nodiscard]] Json toJson() const;

    bool operator==(const ScriptureAudioSegment&) const = default;
};

/// Where a verse starts in the audio of a scripture passage, or in its speech timeline.
struct VerseMarker {
    int verseNumber = 0;
    qint64 offsetMs = 0;
    /// May begin with its verse number.
    QString text;
    /// The verse key.
    std::optional<int> reference;

    [[nodiscard]] Json toJson() const;

    bool operator==(const VerseMarker&) const = default;
};

/// An estimate of when each verse begins while a passage is read aloud.
struct ScriptureTtsTimeline {
    QList<VerseMarker> markers;
    std::chrono::milliseconds duration{};

    bool operator==(const ScriptureTtsTimeline&) const = default;
};

/// One passage of an installed Bible: its text and the recorded audio that covers it.
struct ScripturePassage {
    QString translation;
    QString reference;
    /// One verse on each line.
    QString text;
    QList<ScriptureAudioSegment> audioSegments;
    QList<VerseMarker> verseMarkers;
    QList<UsfmLineData> usfmLines;

    [[nodiscard]] bool hasAudio() const { return !audioSegments.isEmpty(); }
    [[nodiscard]] std::chrono::milliseconds totalDuration() const;

    /// Without markers of its own, the verses come from the USFM lines, else from the text.
    [[nodiscard]] ScriptureTtsTimeline ttsTimeline(double rate) const;

    /// The verse key among the USFM lines that belongs to `markers[index]`.
    [[nodiscard]] std::optional<int>
    usfmReferenceForMarker(qsizetype index, const QList<VerseMarker>& markers) const;

    /// The trimmed text without a leading "5 " or "5–6 ".
    [[nodiscard]] static QString stripVerseLabel(const QString& text);

    [[nodiscard]] Json toJson() const;

    bool operator==(const ScripturePassage&) const = default;
};

/// The last marker that the position has reached; -1 before the first.
[[nodiscard]] int activeVerseMarkerIndex(const QList<VerseMarker>& markers, qint64 positionMs);

/// The texts that are not blank, with an empty line between them.
[[nodiscard]] QString joinPassageText(const QList<ScripturePassage>& passages);

} // namespace orvel
