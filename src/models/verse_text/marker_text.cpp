/*
 * Carries text between a take's verse markers and verse lists. For writing, markers are put in
 * order of position and reduced to verses that the plain text and USFM writers take. For
 * importing, mergeImportedVerseText indexes the markers by start verse, lets markerFor choose one
 * for each verse, and updates the index and the set of written markers as it goes, so that each
 * choice takes account of the earlier ones.
 */
#include "models/verse_text/marker_text.h"

#include "scripture/plain_text.h"
#include "scripture/usfm_writer.h"
#include "utils/text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvel {
namespace {

QList<VerseText> verseTextsOf(const QList<TranslationVerseMarker>& markers, QStringView textType) {
    QList<VerseText> verses;
    for (const auto& marker : sortTranslationVerseMarkersByPosition(markers)) {
        verses.append({marker.verseStart, marker.verseEnd, marker.textForType(textType)});
    }
    return verses;
}

/// The markers of each start verse, in order: an import of a long take's thousands of verses
/// looks only at those that a verse may go to.
using MarkersByStart = QHash<int, QList<qsizetype>>;

// A take may mark one verse twice. Its two texts must return to two markers, so a marker that this
// import has not written yet comes first.
std::optional<qsizetype> markerFor(const VerseText& verse,
                                   const QList<TranslationVerseMarker>& markers,
                                   const MarkersByStart& byStart, const QSet<qsizetype>& written) {
    std::optional<qsizetype> best;
    std::pair<bool, bool> bestRank;
    for (const qsizetype index : byStart.value(verse.verseStart)) {
        const bool sameVerses =
            markers[index].lastVerse() == verse.verseEnd.value_or(verse.verseStart);
        // Pairs compare their first part first, so equal verses outweigh being unwritten: a text
        // for verse 3 goes to a written marker of 3 rather than to an unwritten one of 3-4.
        const std::pair rank(sameVerses, !written.contains(index));
        // Only a strictly better rank replaces the choice, so among equals the earliest marker
        // wins.
        if (!best || rank > bestRank) {
            best = index;
            bestRank = rank;
        }
    }
    return best;
}

} // namespace

QList<TranslationVerseMarker> inVerseOrder(QList<TranslationVerseMarker> markers,
                                           QStringView indexReference) {
    const VerseNumbering numbering(indexReference);
    // The stable sort below keeps this order among markers with the same address, so a verse
    // marked twice stays in order of position.
    markers = sortTranslationVerseMarkersByPosition(std::move(markers));
    std::ranges::stable_sort(markers, {}, [&](const TranslationVerseMarker& marker) {
        return numbering.address(marker.verseStart);
    });
    return markers;
}

QString serializePlainText(QStringView indexReference, const QList<TranslationVerseMarker>& markers,
                           QStringView textType) {
    // The list of VerseText selects the writer's overload, not this function again.
    return serializePlainText(indexReference, verseTextsOf(markers, textType));
}

QString serializeUsfm(QStringView indexReference, const QList<TranslationVerseMarker>& markers,
                      QStringView textType) {
    return serializeUsfm(indexReference, verseTextsOf(markers, textType));
}

VerseTextMergeResult mergeImportedVerseText(QList<TranslationVerseMarker> markers,
                                            const QList<VerseText>& verses, QStringView textType) {
    VerseTextMergeResult result;
    MarkersByStart byStart;
    // Indices, unlike references, stay valid while the list grows. They hold only as long as
    // nothing is reordered, so sorting waits until all verses are written.
    for (qsizetype index = 0; index < markers.size(); ++index) {
        byStart[markers[index].verseStart].append(index);
    }
    QSet<qsizetype> written;
    for (const auto& verse : verses) {
        // A blank text neither clears what a marker holds nor adds a marker.
        if (isBlank(verse.text)) {
            continue;
        }
        auto index = markerFor(verse, markers, byStart, written);
        if (index) {
            ++result.filled;
        } else {
            index = markers.size();
            // The new marker gets its verses but no position of its own, and enters the index so
            // that later verses with the same start can find it.
            markers.append({.verseStart = verse.verseStart, .verseEnd = verse.verseEnd});
            byStart[verse.verseStart].append(*index);
            ++result.added;
        }
        // Taken after the append, which may move the list's elements. Any type other than
        // "back_translation" writes the transcription; the marker's other text is left as it was.
        auto& marker = markers[*index];
        (textType == u"back_translation" ? marker.backTranslation : marker.transcription) =
            verse.text;
        written.insert(*index);
    }
    result.markers = sortTranslationVerseMarkersByPosition(std::move(markers));
    return result;
}

} // namespace orvel
