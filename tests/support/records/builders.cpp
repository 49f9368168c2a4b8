/*
 * Builds records with fixed times and predictable ids and texts, and prints them as JSON in
 * failure messages. Larger builders start from the smaller ones: passages with text are put
 * together from single passages and takes, and a project with key terms from a plain project. The
 * printers sit outside the test namespace, in `orvel`, where GoogleTest finds them by
 * argument-dependent lookup.
 */
#include "support/records/builders.h"

#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/reference_format.h"
#include "utils/text.h"

#include <cmath>

namespace orvel::test {

Timestamp at(const char* iso8601) {
    return Timestamp::tryParse(QString::fromUtf8(iso8601)).value();
}

Json json(std::string_view text) {
    // The length goes along with the pointer, so the text needs no terminating zero.
    return parseJson(QByteArrayView(text.data(), std::ssize(text)));
}

Timestamp recordTime() {
    return at("2025-03-01T08:00:00Z");
}

Pericope makePericope(const QString& id, const QString& indexReference) {
    // Book and reference are worked out from the first range alone, while `indexReference` keeps
    // the whole text. A range that cannot be read gives book number 0 and an empty reference
    // instead of an error.
    const QString firstRange = splitIndexReferences(indexReference).value(0);
    return {
        .id = id,
        .book = localizedBookName(bookNumberFromIndexReference(firstRange).value_or(0)),
        .reference = referenceOnlyFromIndexReference(firstRange).value_or(QString()),
        .title = u"Title of "_s + id,
        .indexReference = indexReference,
    };
}

Project makeProjectWithKeyTerms(const QString& id, int termCount) {
    Project project = makeProject(id);
    for (int index = 0; index < termCount; ++index) {
        const QString termId = u"term-%1"_s.arg(index);
        ProjectKeyTerm term{.id = termId,
                            .term = {.label = u"grace %1"_s.arg(index)},
                            .translation = {.text = u"favour"_s},
                            .updatedAt = recordTime()};
        // Each term gets the same twenty references, 41001001 to 41001020, and each reference
        // starts and ends on one verse.
        for (int verse = 1; verse <= 20; ++verse) {
            term.passageRefs.append({.start = 41001000 + verse, .end = 41001000 + verse});
        }
        project.keyTerms.insert(termId, std::move(term));
    }
    return project;
}

PassagesWithText psalmsWithText(int passageCount, int takesEach) {
    PassagesWithText made;
    for (int index = 0; index < passageCount; ++index) {
        // Eight passages share a psalm and start at verses 1, 4, 7 and so on up to 22. Index 9
        // gives verse 1 + 1 * 3 = 4 of psalm 1 + 1 = 2, so `verses` becomes "19002004-19002006".
        const int first = 1 + index % 8 * 3;
        const QString psalm = u"19"_s + zeroPadded(1 + index / 8, 3);
        const QString verses =
            psalm + zeroPadded(first, 3) + u'-' + psalm + zeroPadded(first + 2, 3);
        made.passages.append(makePericope(u"passage-%1"_s.arg(index), verses));
        for (int number = 0; number < takesEach; ++number) {
            // The id holds both the passage's index and the take's number, so no two takes made
            // here share one.
            TranslationRecording take =
                makeTake(u"rec_%1_%2"_s.arg(index).arg(number), made.passages.last().id);
            // Replaces the fixed range that `makeTake` sets, so that the take covers the same
            // verses as its passage.
            take.indexReference = verses;
            // The three markers fall at 0, 3000 and 6000 ms, within the ten seconds of the take.
            for (int verse = first; verse <= first + 2; ++verse) {
                take.verseMarkers.append({.verseStart = verse,
                                          .positionMs = (verse - first) * 3000,
                                          .backTranslation = u"Sing to the Lord."_s,
                                          .transcription = u"Imbeni Bwana."_s});
            }
            made.takes.append(std::move(take));
        }
    }
    return made;
}

Project makeProject(const QString& id) {
    return {.id = id, .name = u"Name of "_s + id, .createdAt = recordTime()};
}

Project namedProject(const QString& name, ProjectType type) {
    return {.id = u"id-"_s + name, .name = name, .projectType = type, .createdAt = recordTime()};
}

TranslationRecording makeTake(const QString& id, const QString& pericopeId,
                              const QString& projectId) {
    // The path is built from the id, so "rec_1" gives "recordings/rec_1/take.m4a", and takes with
    // different ids do not share a file.
    return {
        .id = id,
        .projectId = projectId,
        .pericopeId = pericopeId,
        .filePath = u"recordings/%1/take.m4a"_s.arg(id),
        .durationMs = 10'000,
        .createdAt = recordTime(),
        .indexReference = u"43003016-43003018"_s,
    };
}

// With the defaults, a count of 3 gives verses 16, 17 and 18 at 0, 3000 and 6000 ms. A count of
// zero or less gives an empty list.
QList<TranslationVerseMarker> makeMarkers(int count, int firstVerse, qint64 spacingMs) {
    QList<TranslationVerseMarker> markers;
    for (int index = 0; index < count; ++index) {
        markers.append({.verseStart = firstVerse + index, .positionMs = index * spacingMs});
    }
    return markers;
}

Waveform makeWaveform(int sampleCount) {
    QList<double> samples;
    samples.reserve(sampleCount);
    for (int index = 0; index < sampleCount; ++index) {
        // The faster sine makes a swell about every 22 samples, and the slower one fades them to
        // nothing about every 166, which makes the pauses. The absolute value of the product stays
        // between 0 and 1, and the first sample is 0.
        samples.append(std::abs(std::sin(index / 7.0) * std::sin(index / 53.0)));
    }
    return Waveform(std::move(samples));
}

RefineComment makeComment(const QString& id, const QString& recordingId) {
    return {
        .id = id,
        .recordingId = recordingId,
        .authorName = u"Amina"_s,
        .text = u"Text of "_s + id,
        .createdAt = recordTime(),
    };
}

} // namespace orvel::test

namespace orvel {

void PrintTo(const Pericope& pericope, std::ostream* stream) {
    *stream << toJsonBytes(pericope.toJson()).toStdString();
}

void PrintTo(const Project& project, std::ostream* stream) {
    *stream << toJsonBytes(project.toJson()).toStdString();
}

void PrintTo(const RefineComment& comment, std::ostream* stream) {
    *stream << toJsonBytes(comment.toJson()).toStdString();
}

// Leaves the waveform out, so that its samples do not fill the failure message.
void PrintTo(const TranslationRecording& take, std::ostream* stream) {
    *stream << toJsonBytes(take.toJsonWithoutWaveform()).toStdString();
}

void PrintTo(const TranslationVerseMarker& marker, std::ostream* stream) {
    *stream << toJsonBytes(marker.toJson()).toStdString();
}

} // namespace orvel
