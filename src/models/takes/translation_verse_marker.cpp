/*
 * Labels, stores, sorts and compares verse markers. Sorting and comparing share one key of
 * position, first verse and last verse, which leaves the texts out, so two lists can match in
 * structure while their texts differ.
 */
#include "models/takes/translation_verse_marker.h"

#include "scripture/verse_label.h"
#include "utils/json_record.h"

#include <algorithm>
#include <tuple>

namespace orvel {
namespace {

// Uses lastVerse() instead of `verseEnd`, so a marker for verse 16 without an end and one from 16
// to 16 have the same key.
auto structureKey(const TranslationVerseMarker& marker) {
    return std::tuple(marker.positionMs, marker.verseStart, marker.lastVerse());
}

} // namespace

QString TranslationVerseMarker::label() const {
    const QString start = formatVerseLabel(verseStart);
    // A range repeats the full label on both sides of the dash, as in "3:16–3:18".
    return lastVerse() == verseStart ? start : start + u'–' + formatVerseLabel(lastVerse());
}

bool TranslationVerseMarker::hasText() const {
    return !backTranslation.isEmpty() || !transcription.isEmpty();
}

QString TranslationVerseMarker::textForType(QStringView type) const {
    return type == u"back_translation" ? backTranslation : transcription;
}

Json TranslationVerseMarker::toJson() const {
    return JsonWriter()
        .set("verseStart", verseStart)
        .setIfPresent("verseEnd", verseEnd)
        .set("positionMs", positionMs)
        .setIfNotEmpty("backTranslation", backTranslation)
        .setIfNotEmpty("transcription", transcription)
        .take();
}

TranslationVerseMarker TranslationVerseMarker::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .verseStart = in.require<int>("verseStart"),
        .verseEnd = in.optional<int>("verseEnd"),
        .positionMs = in.require<qint64>("positionMs"),
        .backTranslation = in.get<QString>("backTranslation"),
        .transcription = in.get<QString>("transcription"),
    };
}

QList<TranslationVerseMarker>
sortTranslationVerseMarkersByPosition(QList<TranslationVerseMarker> markers) {
    // Markers mostly come sorted, and a take may have thousands: a list that is left as it was
    // costs neither a copy nor a sort.
    if (std::ranges::is_sorted(markers, {}, structureKey)) {
        return markers;
    }
    // Calling begin() detaches a list that shares its data, so the caller's own list keeps its
    // order.
    std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) {
        return structureKey(a) < structureKey(b);
    });
    return markers;
}

bool translationVerseMarkerStructureEqual(const QList<TranslationVerseMarker>& a,
                                          const QList<TranslationVerseMarker>& b) {
    // Sorting both sides by the key that is then compared makes the order irrelevant. Lists of
    // different length are unequal, so a marker held twice on one side must be there twice on the
    // other.
    return std::ranges::equal(sortTranslationVerseMarkersByPosition(a),
                              sortTranslationVerseMarkersByPosition(b), {}, structureKey,
                              structureKey);
}

bool isWholeTakeVerseTextLayout(const QList<TranslationVerseMarker>& markers) {
    if (markers.size() != 1) {
        return false;
    }
    const TranslationVerseMarker& only = markers.first();
    // The layout is a single marker for verse 1 at position 0 with no end stored. An end of 1 does
    // not match, although lastVerse() would be the same, and neither does an empty list.
    return only.verseStart == 1 && !only.verseEnd && only.positionMs == 0;
}

} // namespace orvel
