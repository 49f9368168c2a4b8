/*
 * Gives the merge code one way to read and write who last edited a group of a take's fields, when,
 * and how often. StampFields names the three members of a group by pointer, of copies them out as
 * an EditStamp, and set writes such a stamp back. A stamp is therefore a snapshot: later writes to
 * the take do not alter it.
 */
#pragma once

#include "models/takes/translation_recording.h"

namespace orvel {

/// The last edit of a group of a take's fields, and how many there have been.
struct EditStamp {
    std::optional<Timestamp> at{};
    QString by{};
    int count = 0;

    // Corrects the count alone and leaves the time and editor as they are.
    [[nodiscard]] EditStamp withLegalCount() const { return {at, by, legalEditCount(count)}; }

    // Compares the count as well, so a stamp whose count was corrected differs from the raw one.
    bool operator==(const EditStamp&) const = default;
};

/// The three fields in which a take keeps the stamp of one group.
struct StampFields {
    std::optional<Timestamp> TranslationRecording::* at;
    QString TranslationRecording::* by;
    int TranslationRecording::* count;

    [[nodiscard]] EditStamp of(const TranslationRecording& take) const {
        return {take.*at, take.*by, take.*count};
    }

    // Writes all three members, also when the stamp's time or editor is empty, so that nothing of
    // the previous stamp stays behind.
    void set(TranslationRecording& take, const EditStamp& stamp) const {
        take.*at = stamp.at;
        take.*by = stamp.by;
        take.*count = stamp.count;
    }
};

// The pointers in these constants have the same types in every group, so one taken from another
// group would compile and make a merge overwrite that group's stamp. Keep the three of a constant
// together.
inline constexpr StampFields statusStamp{&TranslationRecording::statusChangedAt,
                                         &TranslationRecording::statusChangedBy,
                                         &TranslationRecording::statusEditCount};
inline constexpr StampFields backTranslationStamp{&TranslationRecording::btUpdatedAt,
                                                  &TranslationRecording::btUpdatedBy,
                                                  &TranslationRecording::btEditCount};
inline constexpr StampFields transcriptionStamp{&TranslationRecording::txUpdatedAt,
                                                &TranslationRecording::txUpdatedBy,
                                                &TranslationRecording::txEditCount};
inline constexpr StampFields labelStamp{&TranslationRecording::labelUpdatedAt,
                                        &TranslationRecording::labelUpdatedBy,
                                        &TranslationRecording::labelEditCount};
inline constexpr StampFields referenceStamp{&TranslationRecording::referenceUpdatedAt,
                                            &TranslationRecording::referenceUpdatedBy,
                                            &TranslationRecording::referenceEditCount};
inline constexpr StampFields markerStamp{&TranslationRecording::verseMarkersUpdatedAt,
                                         &TranslationRecording::verseMarkersUpdatedBy,
                                         &TranslationRecording::verseMarkersEditCount};
inline constexpr StampFields exportStamp{&TranslationRecording::sourceExportedAt,
                                         &TranslationRecording::sourceExportedBy,
                                         &TranslationRecording::sourceExportedEditCount};

} // namespace orvel
