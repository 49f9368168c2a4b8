#pragma once

#include "models/takes/term_mark_take_view.h"

namespace orvel {

/// One place where a term can be heard.
struct TermMarkSeek {
    QString recordingId{};
    QString filePath{};
    qint64 positionMs = 0;
    /// Of the take; 0 or less when it is not known.
    qint64 durationMs = 0;
    QString sourceLabel{};

    bool operator==(const TermMarkSeek&) const = default;
};

/// The stretch of a take that is played for one mark.
struct TermMarkWindow {
    qint64 startMs = 0;
    qint64 endMs = 0;

    bool operator==(const TermMarkWindow&) const = default;
};

/// The windows of neighbouring marks of one take, played without a pause.
struct TermMarkSpan {
    QString recordingId{};
    QString filePath{};
    qint64 startMs = 0;
    qint64 endMs = 0;
    qint64 durationMs = 0;
    QList<TermMarkSeek> seeks{};

    /// Whether one of its marks lies at exactly this place.
    [[nodiscard]] bool covers(const QString& takeId, qint64 positionMs) const;

    bool operator==(const TermMarkSpan&) const = default;
};

enum class TermPlaybackStep { stop, stay, seekInPlace, playNext };

struct TermPlaybackDecision {
    TermPlaybackStep step = TermPlaybackStep::stop;
    qsizetype spanIndex = -1;
    qint64 seekMs = 0;

    bool operator==(const TermPlaybackDecision&) const = default;
};

/// Whether the take is neither deleted nor a source recording.
[[nodiscard]] bool isListedForTerms(const TermMarkTakeView& take);
/// By passage, then by age, then by id.
[[nodiscard]] bool playsBefore(const TermMarkTakeView& a, const TermMarkTakeView& b);

/// The term's marks on one take, in order; none when the take denies the term.
[[nodiscard]] QList<TermMarkSeek> termMarkSeeksOf(const TermMarkTakeView& take,
                                                  const QString& termId);
/// Every place where the term is marked, in playing order.
[[nodiscard]] QList<TermMarkSeek> termMarkSeekList(const QList<TermMarkTakeView>& takes,
                                                   const QString& termId);

[[nodiscard]] TermMarkWindow termMarkWindow(qint64 durationMs, qint64 positionMs);
/// Joins only neighbours in the given order.
[[nodiscard]] QList<TermMarkSpan> termMarkPlaybackSpans(const QList<TermMarkSeek>& seeks);
/// What the player does next when it reports `positionMs` inside the span at `index`.
[[nodiscard]] TermPlaybackDecision termPlaybackAtPosition(qsizetype index, qint64 positionMs,
                                                          const QList<TermMarkSpan>& spans);

} // namespace orvel
