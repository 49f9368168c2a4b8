#pragma once

#include "models/term_marks/term_mark_live_session.h"
#include "models/term_occurrences/term_mark_playback_plan.h"
#include "models/term_occurrences/term_occurrence_labels.h"

#include <variant>

namespace orvel {

/// One place where a term is spoken.
struct TermOccurrenceRow {
    /// On a stored take, where it can be played, or on the take that is open in the recorder.
    std::variant<TermMarkSeek, TakeTermMark> place{};
    QString line{};

    [[nodiscard]] const TermMarkSeek* seek() const { return std::get_if<TermMarkSeek>(&place); }
    [[nodiscard]] const TakeTermMark* sessionMark() const {
        return std::get_if<TakeTermMark>(&place);
    }

    bool operator==(const TermOccurrenceRow&) const = default;
};

/// The take that is open in the recorder.
struct LiveTake {
    TermMarkLiveSession session{};
    /// Blank for a new take.
    QString id{};
    // These stand in for what no stored copy of the take tells.
    Timestamp createdAt{};
    QString indexReference{};
    QString pericopeId{};
};

struct TermOccurrenceQuery {
    QString termId{};
    std::optional<LiveTake> live{};
    QString language{};
    TakeNumberText takeNumberText{};
};

/// Where the term is marked, in playing order. The live take's marks replace those of its stored
/// copy.
[[nodiscard]] QList<TermOccurrenceRow> termSheetOccurrenceRows(const QList<TermMarkTakeView>& takes,
                                                               const TermOccurrenceQuery& query);

} // namespace orvel
