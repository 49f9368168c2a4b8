/*
 * Turns a passage into verse markers with estimated start times, and maps markers back to verse
 * keys. The timeline takes the passage's own markers, else builds them from USFM lines or plain
 * text, then lays them end to end by estimated speaking time. Playback can look up the active
 * marker by position and ask for its verse key. Nothing here changes the passage: the timeline
 * works on a copy of the markers.
 */
#include "models/passages/scripture_passage.h"

#include "models/spoken_text/speech_timeline.h"
#include "scripture/verse_key.h"
#include "utils/json_record.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

constexpr SpokenPauses versePauses{
    .markMs = 120, .gapMs = 350, .shortestMs = 1200, .longestMs = 12000};

const Pattern& leadingVerseLabel() {
    // Space must follow the number, so "5th" is no label, and neither is a trimmed line that holds
    // only "5".
    static const Pattern pattern(uR"(^\s*(\d+)(?:[–-]\d+)?\s+)");
    return pattern;
}

int verseNumberOf(int verseKey) {
    return VerseAddress::fromKey(verseKey).verse;
}

QList<VerseMarker> markersFromPassageText(const QString& text) {
    QList<VerseMarker> markers;
    int verse = 1;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = trim(rawLine);
        if (line.isEmpty()) {
            continue;
        }
        if (const auto label = leadingVerseLabel().firstMatch(line)) {
            // A label resets the count and unlabelled lines go on from it: "5 a", "b", "9 c" give
            // 5, 6, 9. A number too large to parse keeps the running count.
            verse = parseInt(label->captured(1)).value_or(verse);
        }
        markers.append({.verseNumber = verse, .text = line});
        if (verse < std::numeric_limits<int>::max()) {
            ++verse;
        }
    }
    return markers;
}

QList<VerseMarker> markersFromUsfmLines(const QList<UsfmLineData>& lines) {
    OrderedMap<int, QStringList> textsByVerse;
    for (const UsfmLineData& line : lines) {
        // Lines whose key has verse 0 belong to no verse, so they get no marker. The other lines
        // of one verse are joined into a single marker.
        if (verseNumberOf(line.verseKey) != 0 && !isBlank(line.text)) {
            textsByVerse[line.verseKey].append(trim(line.text));
        }
    }
    QList<VerseMarker> markers;
    for (const auto& [key, texts] : textsByVerse) {
        markers.append(
            {.verseNumber = verseNumberOf(key), .text = texts.join(u' '), .reference = key});
    }
    return markers;
}

QList<int> distinctVerseKeys(const QList<UsfmLineData>& lines) {
    OrderedMap<int, bool> seen;
    for (const UsfmLineData& line : lines) {
        seen.insertIfAbsent(line.verseKey, true);
    }
    return seen.keys();
}

} // namespace

Json ScriptureAudioSegment::toJson() const {
    return JsonWriter()
        .set("audio_url", audioUrl)
        .set("start_seconds", startSeconds)
        .set("end_seconds", endSeconds)
        .take();
}

Json VerseMarker::toJson() const {
    return JsonWriter()
        .set("verse_number", verseNumber)
        .set("offset_ms", offsetMs)
        .set("text", text)
        .setIfPresent("reference", reference)
        .take();
}

std::chrono::milliseconds ScripturePassage::totalDuration() const {
    // Summed as fractions and rounded once, so that rounding errors do not add up over the
    // segments.
    double totalMs = 0;
    for (const ScriptureAudioSegment& segment : audioSegments) {
        totalMs += (segment.endSeconds - segment.startSeconds) * 1000;
    }
    return std::chrono::milliseconds(std::llround(totalMs));
}

ScriptureTtsTimeline ScripturePassage::ttsTimeline(double rate) const {
    QList<VerseMarker> markers = verseMarkers;
    if (markers.isEmpty()) {
        markers =
            usfmLines.isEmpty() ? markersFromPassageText(text) : markersFromUsfmLines(usfmLines);
    }
    // Zero, a negative rate and NaN all fail the comparison and are read at normal speed.
    const double usableRate = rate > 0 ? rate : 1;
    qint64 offsetMs = 0;
    for (VerseMarker& marker : markers) {
        // The offset is set before this verse's time is added, so estimates of 1200 and 3000 ms
        // give offsets 0 and 1200 and a duration of 4200. Offsets that the markers brought are
        // overwritten.
        marker.offsetMs = offsetMs;
        offsetMs += estimateSpokenDurationMs(stripVerseLabel(marker.text), usableRate, versePauses);
    }
    return {.markers = std::move(markers), .duration = std::chrono::milliseconds(offsetMs)};
}

std::optional<int>
ScripturePassage::usfmReferenceForMarker(qsizetype index, const QList<VerseMarker>& markers) const {
    if (index < 0 || index >= markers.size()) {
        return std::nullopt;
    }
    const QList<int> keys = distinctVerseKeys(usfmLines);
    // A marker with its own key is never matched by number, even when the USFM lines lack that
    // key.
    if (const auto own = markers[index].reference) {
        return keys.contains(*own) ? own : std::nullopt;
    }

    // Verse numbers repeat across chapters, so each key is used up by the first marker it suits.
    std::optional<int> match;
    auto cursor = keys.begin();
    for (const VerseMarker& marker : markers.first(index + 1)) {
        const auto key = std::ranges::find(cursor, keys.end(), marker.verseNumber, verseNumberOf);
        // Only the last marker's result counts, so an earlier match must not linger. A marker
        // without a match leaves the cursor in place. With verses 1, 2, 1 in both lists, the third
        // marker gets the second chapter's verse 1.
        match.reset();
        if (key != keys.end()) {
            match = *key;
            cursor = std::next(key);
        }
    }
    return match;
}

QString ScripturePassage::stripVerseLabel(const QString& text) {
    return trim(leadingVerseLabel().replaceFirst(trim(text), u""));
}

Json ScripturePassage::toJson() const {
    return JsonWriter()
        .set("translation", translation)
        .set("reference", reference)
        .set("text", text)
        .set("audio_segments", audioSegments)
        .set("verse_markers", verseMarkers)
        .set("usfm_lines", usfmLines)
        .take();
}

int activeVerseMarkerIndex(const QList<VerseMarker>& markers, qint64 positionMs) {
    // The offsets must ascend. With 0, 1200 and 3000, position 1200 finds index 2 ahead and gives
    // 1; when none is ahead, the last marker is active.
    const auto ahead = std::ranges::find_if(
        markers, [positionMs](const VerseMarker& marker) { return marker.offsetMs > positionMs; });
    return static_cast<int>(ahead - markers.begin()) - 1;
}

QString joinPassageText(const QList<ScripturePassage>& passages) {
    QStringList texts;
    for (const ScripturePassage& passage : passages) {
        if (!isBlank(passage.text)) {
            texts.append(passage.text);
        }
    }
    return texts.join(u"\n\n");
}

} // namespace orvel
