#pragma once

#include "models/key_terms/take_term_mark.h"
#include "models/takes/translation_verse_marker.h"
#include "scripture/verse_label.h"
#include "views/term_marks/term_mark_caption.h"

#include <chrono>

namespace orvel {

/// A stretch of a take, with its bounds in the order in which they were dragged.
struct TimelineSelection {
    std::chrono::microseconds first{};
    std::chrono::microseconds second{};

    bool operator==(const TimelineSelection&) const = default;
};

/// Everything that a `WaveformTimeline` shows. Its lists are shared, so it is cheap to copy.
struct WaveformTimelineState {
    /// See `flatAmplitudes`.
    QList<double> storedSamples;
    std::chrono::microseconds totalDuration{};
    /// One level for each 100 ms of the recording in progress.
    QList<double> liveSamples;

    bool recording = false;
    bool insertRecording = false;
    std::optional<std::chrono::microseconds> insertPosition;
    bool playing = false;
    std::chrono::microseconds playbackPosition{};

    std::optional<std::chrono::microseconds> cursor;
    std::optional<TimelineSelection> selection;

    QList<TranslationVerseMarker> verseMarkers;
    /// Placed during the insert, and measured from its start.
    QList<TranslationVerseMarker> liveMarkers;
    BookAbbreviations bookAbbreviations;
    QList<TakeTermMark> termMarks;
    /// Indexed like the marks.
    QList<TermMarkCaption> termCaptions;

    /// The take is being rewritten: markers and flags are dimmed and cannot be moved.
    bool busy = false;
    /// A truer waveform is being read from the audio.
    bool refining = false;
    /// Lifts the zoom controls clear of the flags.
    bool hasKeyTerms = false;

    [[nodiscard]] bool isCapturing() const { return recording || insertRecording; }

    static constexpr std::chrono::milliseconds liveSampleLength{100};
    /// The take's length with what is being recorded into it, as the recorder counts it.
    [[nodiscard]] std::chrono::microseconds lengthWithLive() const {
        return totalDuration + liveSamples.size() * liveSampleLength;
    }
    /// Where the audio is being recorded while the microphone is open, else where it plays.
    [[nodiscard]] std::chrono::microseconds activePosition() const {
        if (insertRecording && insertPosition) {
            return *insertPosition + liveSamples.size() * liveSampleLength;
        }
        return recording ? lengthWithLive() : playbackPosition;
    }
};

} // namespace orvel
