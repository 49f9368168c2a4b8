#pragma once

#include "models/key_terms/take_term_mark.h"

namespace orvel {

struct TranslationRecording;

/// Where a verse starts on a take's timeline; it tells in which verse a term mark lies.
struct TermMarkVersePoint {
    qint64 positionMs = 0;
    int verseStart = 0;
    std::optional<int> verseEnd;

    bool operator==(const TermMarkVersePoint&) const = default;
};

/// As much of a take as the key-term views need.
struct TermMarkTakeView {
    QString id;
    QString filePath;
    qint64 durationMs = 0;
    QString indexReference;
    Timestamp createdAt;
    bool isDeleted = false;
    bool isSource = false;
    QList<TakeTermMark> termMarks;
    QList<TakeTermDenial> termDenials;
    QString pericopeId;
    std::optional<QString> label;
    QList<TermMarkVersePoint> versePoints;

    bool operator==(const TermMarkTakeView&) const = default;
};

[[nodiscard]] TermMarkTakeView termMarkTakeViewOf(const TranslationRecording& take);

} // namespace orvel
