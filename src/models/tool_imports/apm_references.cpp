/*
 * Turns the numbers, region labels and transcription of an APM passage into index references, text
 * to show and verse markers. The functions keep no state between calls, and the overloads taking a
 * passage just unpack it for the ones taking numbers. The longest path is apmMarkersAndText: it
 * builds the index reference, reads timed markers from the recording's verse layer, rewrites the
 * transcription as clean USFM, parses that against the same reference and merges the verse text
 * into the markers. A passage without a usable reference gets no markers.
 */
#include "models/tool_imports/apm_references.h"

#include "models/tool_imports/exported_text.h"
#include "models/tool_imports/import_source.h"
#include "models/verse_text/marker_text.h"
#include "scripture/book_names.h"
#include "scripture/index_reference.h"
#include "scripture/usfm_reader.h"
#include "scripture/verse_key.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

#include <cmath>

namespace orvel {
namespace {

// Where a reference spans chapters, a marker's verse is chapter * 1000 + verse, so 2:5 becomes
// 2005; otherwise it is the bare verse.
constexpr int chapterUnit = 1000;
constexpr int highestMarkerNumber = 999;
/// Far beyond any recording, and still a whole number of milliseconds.
constexpr double longestPositionMs = 9.0e15;

// None for 0 or for 1000 and up. The caller then skips such a verse, ignores such a range end, and
// stays in its chapter.
std::optional<int> markerNumber(const QString& digits) {
    const auto number = parseInt(digits);
    return number && *number >= 1 && *number <= highestMarkerNumber ? number : std::nullopt;
}

// "3:16" gives 3 for part 0 and 16 for part 1; a label without a colon has no part 1.
std::optional<int> labelPart(const QString& label, int part) {
    const QStringList parts = label.split(u':');
    return part < parts.size() ? parseInt(trim(parts[part])) : std::nullopt;
}

} // namespace

// Book 42 from 1:5 to 1:7 gives "42001005-42001007". The fixed widths let the two halves be read
// back as numbers.
QString apmIndexReference(std::optional<int> bookNumber, int startChapter, int startVerse,
                          int endChapter, int endVerse) {
    if (!bookNumber || startChapter < 1 || startVerse < 1 || endChapter < 1 || endVerse < 1) {
        return {};
    }
    const QString book = zeroPadded(*bookNumber, 2);
    return book + zeroPadded(startChapter, 3) + zeroPadded(startVerse, 3) + u'-' + book +
           zeroPadded(endChapter, 3) + zeroPadded(endVerse, 3);
}

QString apmIndexReference(const ApmPassage& passage) {
    return apmIndexReference(passage.bookNumber, passage.startChapter, passage.startVerse,
                             passage.endChapter, passage.endVerse);
}

QString apmReferenceDisplay(int startChapter, int startVerse, int endChapter, int endVerse) {
    // Chapters are compared before verses, so 1:20 to 2:3 is shown in full although its end verse
    // is the smaller.
    if (startChapter < endChapter) {
        return u"%1:%2–%3:%4"_s.arg(startChapter).arg(startVerse).arg(endChapter).arg(endVerse);
    }
    if (startVerse < endVerse) {
        return u"%1:%2–%3"_s.arg(startChapter).arg(startVerse).arg(endVerse);
    }
    return u"%1:%2"_s.arg(startChapter).arg(startVerse);
}

QString apmReferenceDisplay(const ApmPassage& passage) {
    return apmReferenceDisplay(passage.startChapter, passage.startVerse, passage.endChapter,
                               passage.endVerse);
}

QString apmCanonicalBookName(std::optional<int> bookNumber) {
    const QStringList& names = englishBookNames();
    return bookNumber && *bookNumber >= 1 && *bookNumber <= names.size() ? names[*bookNumber - 1]
                                                                         : QString();
}

QString apmPassageLabel(const ApmPassage& passage) {
    QString name = apmCanonicalBookName(passage.bookNumber);
    if (name.isEmpty()) {
        name = passage.book;
    }
    if (!name.isEmpty()) {
        return name + u' ' + apmReferenceDisplay(passage);
    }
    // The id is the export's word as well: it is shown, and read out, as a name is.
    return passage.title.isEmpty() ? u"Passage "_s + exportedName(passage.id) : passage.title;
}

QList<TranslationVerseMarker> apmVerseMarkers(const QList<ApmSegmentLayer>& layers,
                                              const QString& indexReference) {
    const auto layer =
        std::find_if(layers.cbegin(), layers.cend(),
                     [](const ApmSegmentLayer& each) { return each.name == u"Verse"; });
    if (layer == layers.cend()) {
        return {};
    }
    const bool spansChapters = referenceSpansMultipleChapters(indexReference);
    QList<TranslationVerseMarker> markers;
    for (const ApmRegion& region : layer->regions) {
        const auto chapter = labelPart(region.label, 0);
        const auto verse = labelPart(region.label, 1);
        // A number that no chapter or verse has would make a key of another verse, or none.
        const auto isVerseNumber = [](std::optional<int> number) {
            return number && *number >= 1 && *number <= highestChapterOrVerse;
        };
        // Region starts are in seconds, markers in milliseconds. Too large a position is dropped
        // before the cast below, since converting a double beyond the range of qint64 is
        // undefined.
        const double positionMs = std::round(region.start * 1000.0);
        if (!isVerseNumber(chapter) || !isVerseNumber(verse) || positionMs > longestPositionMs) {
            continue;
        }
        markers.append({.verseStart = spansChapters ? *chapter * chapterUnit + *verse : *verse,
                        .positionMs = qint64(positionMs)});
    }
    return sortTranslationVerseMarkersByPosition(std::move(markers));
}

// Rebuilds the text from its markers alone, dropping what stands before the first. With chapters 1
// to 2, "\v 1 a \v 2 b \v 1 c" becomes the lines "\c 1", "\v 1 a", "\v 2 b", "\c 2", "\v 1 c".
QString apmNormalizeTranscriptionUsfm(const QString& transcription, int endChapter,
                                      int startChapter) {
    if (isBlank(transcription)) {
        return {};
    }
    static const Pattern apmUsfmMarker(uR"(\\([cv])\s*(\d+)\s*(?:[-–]\s*(\d+))?)");
    const QList<Pattern::Match> matches = apmUsfmMarker.allMatches(transcription);
    if (matches.isEmpty()) {
        return {};
    }
    int chapter = startChapter < 1 ? 1 : startChapter;
    const int upperChapter = std::max(endChapter, chapter);
    std::optional<int> lastWrittenChapter;
    std::optional<int> previousVerseEnd;
    QStringList lines;
    for (qsizetype index = 0; index < matches.size(); ++index) {
        const Pattern::Match& match = matches[index];
        const auto number = markerNumber(match.captured(2));
        if (match.captured(1) == u"c") {
            if (number) {
                chapter = *number;
            }
            // A chapter line is written only once a verse follows. Forgetting the last verse keeps
            // verse 1 after "\c 2" from being taken for a further chapter turn.
            previousVerseEnd.reset();
            continue;
        }
        if (!number) {
            continue;
        }
        // A verse number that fails to rise means a chapter turn nobody marked. The passage's last
        // chapter is the limit, so a repeated verse there stays in it.
        if (previousVerseEnd && *previousVerseEnd >= *number && chapter < upperChapter) {
            ++chapter;
        }
        const auto end = match.hasCaptured(3) ? markerNumber(match.captured(3)) : std::nullopt;
        if (chapter != lastWrittenChapter) {
            lines.append(u"\\c %1"_s.arg(chapter));
            lastWrittenChapter = chapter;
        }
        // The text ends at the next marker of either kind, even one that gets skipped, so the
        // words of a skipped verse never run into the verse before it.
        const qsizetype textEnd =
            index + 1 < matches.size() ? matches[index + 1].capturedStart(0) : transcription.size();
        const QString text =
            collapseWhitespace(QStringView(transcription)
                                   .sliced(match.capturedEnd(0), textEnd - match.capturedEnd(0)));
        QString line = u"\\v %1"_s.arg(*number);
        if (end) {
            line += u"-%1"_s.arg(*end);
        }
        if (!text.isEmpty()) {
            line += u' ' + text;
        }
        lines.append(line);
        // After "\v 1-4" the next verse is compared with 4, so "\v 3" counts as a step back.
        previousVerseEnd = end.value_or(*number);
    }
    return lines.join(u'\n');
}

QList<TranslationVerseMarker> apmMarkersAndText(const ApmPassage& passage, const ApmMedia& media) {
    const QString indexReference = apmIndexReference(passage);
    if (indexReference.isEmpty()) {
        return {};
    }
    // Only as many as a take keeps: the merge compares every verse with every marker.
    QList<TranslationVerseMarker> markers = apmVerseMarkers(media.segments, indexReference);
    // Taking the smaller size means resize can shorten the list but never pad it with blank
    // markers.
    markers.resize(std::min(markers.size(), mostImportedVerseMarkers));
    if (isBlank(media.transcription)) {
        return markers;
    }
    const QString usfm = apmNormalizeTranscriptionUsfm(media.transcription, passage.endChapter,
                                                       passage.startChapter);
    if (usfm.isEmpty()) {
        return markers;
    }
    QList<VerseText> verses = parseUsfm(usfm, indexReference).verses;
    verses.resize(std::min(verses.size(), mostImportedVerseMarkers));
    return mergeImportedVerseText(std::move(markers), verses, u"transcription").markers;
}

} // namespace orvel
