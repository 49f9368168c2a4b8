#pragma once

#include "models/comments/refine_comment.h"
#include "models/passages/pericope.h"
#include "models/projects/project.h"
#include "models/takes/translation_recording.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <ostream>

// Plain, valid records with fixed times. A test changes the fields that it is about.

namespace orvel::test {

/// Reads ISO-8601 text, and throws when it is none.
[[nodiscard]] Timestamp at(const char* iso8601);
[[nodiscard]] Json json(std::string_view text);

/// When the records below were made: 2025-03-01 at 08:00 UTC.
[[nodiscard]] Timestamp recordTime();

/// John 3:16–18, or the verses given.
[[nodiscard]] Pericope makePericope(const QString& id = u"passage-1"_s,
                                    const QString& indexReference = u"43003016-43003018"_s);

[[nodiscard]] Project makeProject(const QString& id = u"project-1"_s);
/// A project called `name`, whose id is "id-" and the name.
[[nodiscard]] Project namedProject(const QString& name, ProjectType type = ProjectType::ancient);
/// A project whose glossary holds `termCount` translated key terms, each found in twenty verses.
[[nodiscard]] Project makeProjectWithKeyTerms(const QString& id, int termCount);

/// Ten seconds of John 3:16–18 by nobody in particular. Its audio file does not exist.
[[nodiscard]] TranslationRecording makeTake(const QString& id = u"rec_1"_s,
                                            const QString& pericopeId = u"passage-1"_s,
                                            const QString& projectId = u"project-1"_s);

/// Passages of three verses, eight to a psalm, each with takes whose every verse has both texts.
struct PassagesWithText {
    QList<Pericope> passages;
    QList<TranslationRecording> takes;
};
[[nodiscard]] PassagesWithText psalmsWithText(int passageCount, int takesEach);

/// Markers without text for `count` verses from `firstVerse` on, evenly spaced from the start.
[[nodiscard]] QList<TranslationVerseMarker> makeMarkers(int count, int firstVerse = 16,
                                                        qint64 spacingMs = 3000);

/// Swells and pauses like speech, between 0 and 1.
[[nodiscard]] Waveform makeWaveform(int sampleCount);

[[nodiscard]] RefineComment makeComment(const QString& id = u"comment-1"_s,
                                        const QString& recordingId = u"rec_1"_s);

} // namespace orvel::test

namespace orvel {

void PrintTo(const Pericope& pericope, std::ostream* stream);
void PrintTo(const Project& project, std::ostream* stream);
void PrintTo(const RefineComment& comment, std::ostream* stream);
void PrintTo(const TranslationRecording& take, std::ostream* stream);
void PrintTo(const TranslationVerseMarker& marker, std::ostream* stream);

} // namespace orvel
