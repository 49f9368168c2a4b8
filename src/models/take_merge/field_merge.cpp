/*
 * Merges each group of a take's fields with an incoming copy. Most groups build a Contest from the
 * two stamps, which compares the edit counts; the merge function adds its own verdict on the times
 * and then stores the winning value with a stamp. Term marks go through mergeTermAnnotations
 * instead. Contest copies the stamps before the take is written, so the order of those writes does
 * not change the outcome.
 */
#include "models/take_merge/field_merge.h"

#include "models/take_merge/verse_marker_merge.h"

namespace orvel {
namespace {

using Take = TranslationRecording;
using Order = IncomingCountOrder;

/// The two stamps of one group.
struct Contest {
    Contest(StampFields group, const Take& localTake, const Take& incomingTake)
        : local(group.of(localTake).withLegalCount()),
          incoming(group.of(incomingTake)),
          order(incomingCountOrder(incoming.count, local.count)) {}

    // Strict, so an equal instant leaves the local side in place; a missing local time counts as
    // earlier.
    [[nodiscard]] bool incomingIsLater() const {
        return incoming.at && (!local.at || *incoming.at > *local.at);
    }
    [[nodiscard]] bool incomingIsNamed() const { return incoming.at && !incoming.by.isEmpty(); }

    // stampVerdict is what the group's rule on times says, for the cases that the counts leave
    // open.
    [[nodiscard]] bool incomingWins(bool stampVerdict) const {
        return incomingEditWins(incoming.count, local.count, stampVerdict);
    }

    /// The stamp of a group that the incoming side won.
    [[nodiscard]] EditStamp credited() const {
        // creditedStamp takes any valid incoming count, even a lower one. The next line undoes
        // that, unless the incoming side is ahead by count, so the stored count never falls here.
        EditStamp stamp = creditedStamp(local, incoming);
        stamp.count = order == Order::incoming ? incoming.count : local.count;
        return stamp;
    }

    /// The same for the groups whose editor is never guessed.
    [[nodiscard]] EditStamp signedByIncoming() const {
        EditStamp stamp = credited();
        // Credit falls back on the local editor when the incoming one is empty; here the name
        // stays empty instead.
        stamp.by = incoming.by;
        return stamp;
    }

    /// The stamp of the last edit; the incoming one when both are of the same instant.
    [[nodiscard]] EditStamp latest() const {
        const bool notEarlier = incoming.at && (!local.at || *incoming.at >= *local.at);
        return incomingWins(notEarlier) ? credited() : local;
    }

    /// The stamp of a group whose value stays, because the incoming side has the same or none.
    [[nodiscard]] EditStamp confirmed() const { return {local.at, credited().by, local.count}; }

    // Declared before order, whose initialiser reads both stamps; members are initialised in the
    // order of declaration.
    EditStamp local;
    EditStamp incoming;
    Order order;
};

/// Merges the stamp of one kind of text, and says whether the incoming texts win.
bool mergeTextCredit(Take& take, const Take& incoming, StampFields group) {
    const Contest contest(group, take, incoming);
    // Equal counts need a named editor as well as a later time; a higher count needs neither.
    const bool wins = contest.incomingWins(contest.incomingIsNamed() && contest.incomingIsLater());
    group.set(take, wins ? contest.signedByIncoming() : contest.local);
    return wins;
}

StampedTermAnnotations termMarksOf(const Take& take) {
    return {{take.termDenials, take.termMarks}, take.termMarksUpdatedAt, take.termMarksEditCount};
}

} // namespace

void mergeStatus(Take& take, const Take& incoming, MergeMode mode) {
    const Contest contest(statusStamp, take, incoming);
    const auto takeIncoming = [&](const EditStamp& stamp) {
        take.status = incoming.status;
        take.stage = incoming.stage ? incoming.stage : take.stage;
        statusStamp.set(take, stamp);
    };
    // Stores the corrected count first, for the paths below that leave the status alone.
    statusStamp.set(take, contest.local);

    // When the counts are level and a named incoming stamp fails here, it is not later, which
    // means that the local time is set. The comparison of instants below dereferences local.at on
    // that ground.
    if (contest.incomingWins(contest.incomingIsNamed() && contest.incomingIsLater())) {
        takeIncoming(contest.signedByIncoming());
    } else if (contest.order == Order::local) {
        // A higher local count keeps the local status even when the audio is replaced.
        return;
    } else if (contest.incomingIsNamed()) {
        // The same change, seen before by a version that knew no stages.
        const bool isSameChange = contest.local.at->isSameInstant(*contest.incoming.at) &&
                                  contest.local.by == contest.incoming.by &&
                                  take.status == incoming.status;
        // Fills an empty stage and never overwrites one.
        if (!take.stage && isSameChange) {
            take.stage = incoming.stage;
        }
    } else if (mode == MergeMode::replace) {
        // New audio brings its status though nobody signed it. If that changes the status, the old
        // time and editor no longer describe it and are cleared; the count stays.
        takeIncoming(take.status == incoming.status ? contest.local
                                                    : EditStamp{.count = contest.local.count});
    }
}

void mergeLabel(Take& take, const Take& incoming) {
    const Contest contest(labelStamp, take, incoming);
    const bool differs = incoming.label && incoming.label != take.label;
    // A higher incoming count wins even without a difference, so it can also remove the label.
    if (contest.incomingWins(differs && contest.incomingIsLater())) {
        take.label = incoming.label;
        labelStamp.set(take, contest.credited());
    } else {
        // With the same label, or none, on the incoming side, the local time and count stay, but a
        // named incoming editor is taken over.
        const bool confirms = contest.order == Order::stamp && !differs;
        labelStamp.set(take, confirms ? contest.confirmed() : contest.local);
    }
}

void mergeReference(Take& take, const Take& incoming) {
    const Contest contest(referenceStamp, take, incoming);
    const bool differs =
        !incoming.indexReference.isEmpty() && incoming.indexReference != take.indexReference;
    // Without a local time a differing reference wins even if it has no time itself, unlike a
    // label.
    if (contest.incomingWins(differs && (!contest.local.at || contest.incomingIsLater()))) {
        // A win by count may come with an empty reference, which must not erase the local one.
        take.indexReference = differs ? incoming.indexReference : take.indexReference;
        referenceStamp.set(take, contest.credited());
    } else {
        const bool confirms = contest.order == Order::stamp && !differs;
        referenceStamp.set(take, confirms ? contest.confirmed() : contest.local);
    }
}

void mergeVerseText(Take& take, const Take& incoming, MergeMode mode) {
    const Contest contest(markerStamp, take, incoming);
    const bool replaces = mode == MergeMode::replace;
    // Replaced audio forces the incoming timing, because positions belong to the audio, while the
    // texts are still judged by their own stamps. The two mergeTextCredit calls also write those
    // stamps into the take.
    const MarkerVerdicts verdicts{
        .timing = replaces || contest.incomingWins(contest.incomingIsLater()),
        .backTranslation = mergeTextCredit(take, incoming, backTranslationStamp),
        .transcription = mergeTextCredit(take, incoming, transcriptionStamp),
        .appendUnmatched = contest.order == Order::stamp,
    };
    take.verseMarkers = mergeVerseMarkers(take.verseMarkers, incoming.verseMarkers, verdicts);
    // On replacement the stamp follows the incoming markers, with their count if it is valid, even
    // when that is lower than the local one.
    markerStamp.set(take,
                    replaces ? creditedStamp(contest.local, contest.incoming) : contest.latest());
}

// Term marks carry a time and a count but no editor, so they have no StampFields. Both sides are
// packed alike, and the four fields are written back together to keep marks and stamp in step.
void mergeTermMarks(Take& take, const Take& incoming, MergeMode mode) {
    const StampedTermAnnotations merged =
        mergeTermAnnotations(mode == MergeMode::replace, termMarksOf(take), termMarksOf(incoming));
    take.termDenials = merged.annotations.denials;
    take.termMarks = merged.annotations.marks;
    take.termMarksUpdatedAt = merged.updatedAt;
    take.termMarksEditCount = merged.editCount;
}

void mergeExport(Take& take, const Take& incoming) {
    exportStamp.set(take, Contest(exportStamp, take, incoming).latest());
}

bool incomingAudioIsStale(const Take& local, const Take& incoming) {
    const Contest contest(exportStamp, local, incoming);
    // Needs both times: audio with an unknown export time is not held to be earlier.
    const bool isEarlier =
        contest.local.at && contest.incoming.at && *contest.incoming.at < *contest.local.at;
    // Counts go first: an incoming count of 3 against 2 is not stale, even with an earlier time.
    return !contest.incomingWins(!isEarlier);
}

// Each part falls back on its own, so the result may join an incoming time to a local editor.
EditStamp creditedStamp(const EditStamp& local, const EditStamp& incoming) {
    return {incoming.at ? incoming.at : local.at, incoming.by.isEmpty() ? local.by : incoming.by,
            isValidEditCount(incoming.count) ? incoming.count : legalEditCount(local.count)};
}

Take withAuthorAdoptedMarkers(Take take, const QString& localFingerprint) {
    const QString& author = take.authorFingerprint;
    const auto isSomeoneElse = [&author](const QString& editor) {
        return !editor.isEmpty() && editor != author;
    };
    // An empty author matches nobody, even when localFingerprint is empty too.
    if (!author.isEmpty() && author == localFingerprint &&
        (isSomeoneElse(take.verseMarkersUpdatedBy) || isSomeoneElse(take.btUpdatedBy) ||
         isSomeoneElse(take.txUpdatedBy))) {
        // Changes the editor of the markers alone; the helper stays named on the back translation
        // and transcription.
        take.verseMarkersUpdatedBy = author;
    }
    return take;
}

} // namespace orvel
