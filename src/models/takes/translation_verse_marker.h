#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvel {

/// Where a verse or a range of verses begins in a take, with the texts written for that stretch.
/// A verse is a plain number, chapter × 1000 + verse, or a full verse key.
struct TranslationVerseMarker {
    int verseStart = 0;
    std::optional<int> verseEnd;
    qint64 positionMs = 0;
    QString backTranslation;
    QString transcription;

    [[nodiscard]] int lastVerse() const { return verseEnd.value_or(verseStart); }
    /// The last verse of a marker that covers several, and none for one that covers one: an end
    /// that is not after the start, which stored or received data may hold, covers the start.
    [[nodiscard]] std::optional<int> endOfRange() const {
        return verseEnd > verseStart ? verseEnd : std::nullopt;
    }
    /// "16", "3:16–3:18", "J3:16".
    [[nodiscard]] QString label() const;
    /// White space counts as text.
    [[nodiscard]] bool hasText() const;
    /// The back translation for "back_translation", the transcription for any other type.
    [[nodiscard]] QString textForType(QStringView type) const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static TranslationVerseMarker fromJson(const Json& json);

    bool operator==(const TranslationVerseMarker&) const = default;
};

/// By position, then by first and last verse; ties keep their order.
[[nodiscard]] QList<TranslationVerseMarker>
sortTranslationVerseMarkersByPosition(QList<TranslationVerseMarker> markers);

/// Whether the same verses are marked at the same positions, whatever the order and the texts.
[[nodiscard]] bool translationVerseMarkerStructureEqual(const QList<TranslationVerseMarker>& a,
                                                        const QList<TranslationVerseMarker>& b);

/// Whether the markers hold one text for the whole take instead of one for each verse.
[[nodiscard]] bool isWholeTakeVerseTextLayout(const QList<TranslationVerseMarker>& markers);

} // namespace orvel
