/*
 * Lists the places where one term is marked, each as a line of text with the seek or mark behind
 * it. The take open in the recorder is rebuilt as a view that replaces its stored copy, and then
 * goes through the same numbering and sorting as the stored takes. Takes are all gathered before
 * the first label is made, since a label may need the full count. The numbering and the marked
 * list point into `takes` and at the local live view, which must therefore stay in place until the
 * rows are built.
 */
#include "models/term_occurrences/term_occurrence_rows.h"

#include "models/term_marks/term_mark_edits.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

namespace {

// A blank id has no twin, and neither has one whose stored copy is deleted or a source recording.
// The result points into `takes`.
const TermMarkTakeView* storedTwin(const QList<TermMarkTakeView>& takes, const QString& id) {
    const auto twin = std::ranges::find_if(takes, [&id](const TermMarkTakeView& take) {
        return take.id == id && isListedForTerms(take);
    });
    return id.isEmpty() || twin == takes.end() ? nullptr : &*twin;
}

/// The live take with only the term's marks; none while it has neither those nor a stored copy.
std::optional<TermMarkTakeView> liveViewOf(const LiveTake& live, const QString& termId,
                                           const QList<TermMarkTakeView>& takes) {
    QList<TakeTermMark> marks =
        dropTermMarksPastDuration(live.session.termMarks, live.session.durationMs);
    // Filtered and sorted here because the rows of the live take are made straight from these
    // marks, without `termMarkSeeksOf`.
    marks.removeIf([&termId](const TakeTermMark& mark) { return mark.termId != termId; });
    std::ranges::stable_sort(marks, {}, &TakeTermMark::positionMs);

    const QString id = trim(live.id);
    const TermMarkTakeView* twin = storedTwin(takes, id);
    // With a stored copy the view is kept even without marks: the copy itself is left out of the
    // list, and the take must still count in the numbers of the others.
    if (!twin && marks.isEmpty()) {
        return std::nullopt;
    }
    TermMarkTakeView view = twin ? *twin : TermMarkTakeView{.id = id, .createdAt = live.createdAt};
    if (view.indexReference.isEmpty()) {
        view.indexReference = live.indexReference;
    }
    if (view.pericopeId.isEmpty()) {
        view.pericopeId = live.pericopeId;
    }
    // Only a negative length leaves the stored one in place; 0 replaces it.
    if (live.session.durationMs >= 0) {
        view.durationMs = live.session.durationMs;
    }
    view.termMarks = marks;
    // What the stored copy denies was checked on its old audio, not on what the recorder holds.
    view.termDenials.clear();
    view.versePoints = live.session.versePoints;
    return view;
}

// The id is trimmed as in `liveViewOf`, so the copy dropped here is the one that the view
// replaces. Stored takes named in `changedRecordingIds` are neither listed nor counted.
bool isLeftOut(const TermMarkTakeView& take, const std::optional<LiveTake>& live) {
    return !isListedForTerms(take) ||
           (live &&
            (take.id == trim(live->id) || live->session.changedRecordingIds.contains(take.id)));
}

} // namespace

QList<TermOccurrenceRow> termSheetOccurrenceRows(const QList<TermMarkTakeView>& takes,
                                                 const TermOccurrenceQuery& query) {
    if (query.termId.isEmpty()) {
        return {};
    }
    TakeNumbering numbering;
    QList<const TermMarkTakeView*> marked;
    const auto list = [&](const TermMarkTakeView& take) {
        // Takes without the term are numbered too: if the oldest of a passage has no mark, the
        // next one is still number 2.
        numbering.add(take);
        if (std::ranges::count(take.termMarks, query.termId, &TakeTermMark::termId) > 0) {
            marked.append(&take);
        }
    };
    for (const TermMarkTakeView& take : takes) {
        if (!isLeftOut(take, query.live)) {
            list(take);
        }
    }
    const auto live = query.live ? liveViewOf(*query.live, query.termId, takes) : std::nullopt;
    if (live) {
        list(*live);
    }
    std::ranges::stable_sort(marked, [](auto* a, auto* b) { return playsBefore(*a, *b); });

    QList<TermOccurrenceRow> rows;
    for (const TermMarkTakeView* take : std::as_const(marked)) {
        const QString takeLabel =
            termMarkTakeLabel(query.takeNumberText, *take, numbering, query.language);
        const QList<TermMarkVersePoint> versePoints = versePointsInOrder(take->versePoints);
        // Generic because places are seeks for a stored take and marks for the live one; both have
        // `positionMs` and fit the variant in the row.
        const auto addRows = [&](const auto& places) {
            for (const auto& place : places) {
                const QString passage = termMarkPassageLabelInOrder(
                    take->indexReference, place.positionMs, query.language, versePoints);
                rows.append({place, termOccurrenceLine(passage, takeLabel, place.positionMs)});
            }
        };
        // Compared by address, since the id of a new live take may be blank.
        if (live && take == &*live) {
            addRows(take->termMarks);
        } else {
            // A denied term or marks past the end can leave a marked take without rows.
            addRows(termMarkSeeksOf(*take, query.termId));
        }
    }
    return rows;
}

} // namespace orvel
