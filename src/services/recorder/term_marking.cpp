/*
 * Turns taps, long presses and catalog choices into term marks on the open take, and shares those
 * marks with the key term sheets. A gesture either seeks to an existing mark, adds one at the
 * current position, or opens the term through the host when there is no position. Marks are edited
 * through the session's changeTimeline, and the session's changed signal drives
 * publishTermSession, so the edit methods do not publish themselves. Between handOffTermSession
 * and resumeTermSession nothing is published.
 */
#include "services/recorder/term_marking.h"

#include "models/term_marks/term_mark_live_session.h"
#include "services/recorder/recorder_playback.h"
#include "utils/async.h"
#include "utils/text.h"

namespace orvel {
namespace {

// The label does not count, so two marks of one term at the same millisecond are the same mark.
bool isSameMark(const TakeTermMark& a, const TakeTermMark& b) {
    return a.termId == b.termId && a.positionMs == b.positionMs;
}

} // namespace

TermMarking::TermMarking(RecorderSession& session, RecorderPlayback& playback,
                         const RecorderHost& host)
    : _session(session),
      _playback(playback),
      _host(host),
      _publication(std::make_shared<TermSessionPublication>()) {
    // Connected before setOptions, whose changed signal then brings about the first publication.
    connect(&session, &RecorderSession::changed, this, &TermMarking::publishTermSession);
    setOptions(session.options().termOptions);
}

TermMarking::~TermMarking() {
    // A sheet must not be made to redraw while its window is being taken apart.
    _publication->clear(Qt::QueuedConnection);
}

void TermMarking::setOptions(TermOptions options) {
    _options = std::move(options);
    _termOptionsById.clear();
    // The passage options come last, and insert replaces an earlier entry, so a term in both lists
    // keeps its passage option.
    for (const auto& option : _options.all + _options.passage) {
        _termOptionsById.insert(option.termId, option);
    }
    // The options are held here and not in the session, so listeners learn of the new ones only
    // through this signal.
    emit _session.changed();
}

QHash<QString, int> TermMarking::termMarkCounts() const {
    QHash<QString, int> counts;
    for (const auto& mark : _session.timeline().terms.marks) {
        ++counts[mark.termId];
    }
    return counts;
}

TermFlagPaint TermMarking::termMarkCaption(const TakeTermMark& mark) const {
    // optionFor gives null for a mark whose term is not among the options.
    return termFlagPaint(optionFor(mark.termId), mark.sourceLabel);
}

std::optional<TakeTermMark> TermMarking::removableTermMark() const {
    const auto& selected = _session.chipSelection().termMark;
    if (!selected || _session.isCapturing() || !_session.isCursorOn(selected->positionMs)) {
        return std::nullopt;
    }
    // The chip selection holds its own copy of a mark, which may be gone from the take by now, so
    // the current list has the last word.
    const auto& marks = _session.timeline().terms.marks;
    const auto found =
        std::ranges::find_if(marks, [&](const auto& mark) { return isSameMark(mark, *selected); });
    return found == marks.end() ? std::nullopt : std::optional(*found);
}

void TermMarking::handleTermChipTap(const QString& termId) {
    if (!takesInput()) {
        return;
    }
    const auto current = removableTermMark();
    // The visited position is passed on only if that mark belongs to the tapped term. A visited
    // mark of another term must not steer the search.
    const auto target = termChipSeekTarget(
        _session.timeline().terms.marks, _session.currentStampMs(),
        current && current->termId == termId ? std::optional(current->positionMs) : std::nullopt,
        termId);
    // During playback a tap always marks what is being heard, even when there is a mark to seek
    // to.
    if (target && !_session.editor().isPlaying()) {
        _playback.goToPosition(_session.cursorPositionFor(target->positionMs),
                               {.termMark = target});
    } else {
        markOrInspect(termId);
    }
}

void TermMarking::handleTermLongPress(const QString& termId) {
    if (!takesInput()) {
        return;
    }
    // The cursor already stands on a mark of this term.
    const auto current = removableTermMark();
    if (hasTermMarkPosition() && current && current->termId == termId) {
        return;
    }
    markOrInspect(termId);
}

void TermMarking::removeSelectedTermMark() {
    if (_session.refusesLaneEdit()) {
        return;
    }
    // The mark is a copy, so it stays usable after the chip selection is dropped.
    if (const auto mark = removableTermMark()) {
        _session.dropChipSelection();
        removeTermMark(*mark);
    }
}

void TermMarking::openTermMark(const TakeTermMark& mark) {
    if (!_session.refusesLaneEdit() && _host.onOpenTermMark) {
        _host.onOpenTermMark(mark, liveAccess());
    }
}

QCoro::Task<> TermMarking::openTermCatalog() {
    if (_session.refusesLaneEdit() || !hasCatalog()) {
        co_return;
    }
    // Noted before the pause and the catalog, both of which take time. A term picked there is
    // marked where the user heard it. Without playback, the position is looked up only once the
    // choice is made.
    std::optional<qint64> heardAtMs;
    if (_session.editor().isPlaying()) {
        heardAtMs = _session.currentStampMs();
        co_await guarded(this, _playback.pause());
    }
    const auto termId = co_await guarded(this, _host.showTermCatalog(catalogRequest()));
    if (termId && heardAtMs) {
        addTermMark(*termId, *heardAtMs);
    } else if (termId) {
        markOrInspect(*termId);
    }
}

LiveTermAccess TermMarking::liveAccess() {
    // The sheet may keep this callback longer than the recorder lives, so the guarded pointer is
    // checked on each call. Removal is also refused while the take is being rewritten.
    return {.liveSession = _publication,
            .onRemove = [lane = QPointer(this)](const TakeTermMark& mark) {
                if (lane && !lane->_session.takeRewriteInFlight()) {
                    lane->removeTermMark(mark);
                }
            }};
}

void TermMarking::handOffTermSession() {
    // Set before the publication is cleared, so that a change signal cannot fill it again. A
    // repeated call does no more than the first, which matters because a send may hand off both
    // when the store changes and when it ends.
    _handedOff = true;
    _changedRecordingIds.clear();
    _publication->clear();
}

void TermMarking::resumeTermSession(QSet<QString> changedRecordingIds) {
    // Must be reset before publishing, or publishTermSession would return at once. A failed send
    // gets here even if nothing was handed off.
    _handedOff = false;
    _changedRecordingIds = std::move(changedRecordingIds);
    publishTermSession();
}

const PassageTermOption* TermMarking::optionFor(const QString& termId) const {
    const auto found = _termOptionsById.constFind(termId);
    // Points into the hash, so it is valid only until setOptions rebuilds it.
    return found == _termOptionsById.constEnd() ? nullptr : &*found;
}

bool TermMarking::takesInput() const {
    return !_session.isLoading() && !_session.isCapturing();
}

bool TermMarking::hasTermMarkPosition() const {
    const TakeTimeline& timeline = _session.timeline();
    // A cursor parked by the end of playback does not count, so a tap then opens the term instead
    // of marking the end. A placed cursor counts only if there is audio.
    return _session.editor().isPlaying() || _session.hasPausedPlayhead() ||
           (timeline.cursor && !timeline.isCursorParked && _session.hasAudio());
}

TermCatalogRequest TermMarking::catalogRequest() const {
    // Works on a copy: the resolved playback references go into the request, while _options keeps
    // the original ones.
    TermCatalogRequest request{.options = _options};
    for (auto* list : {&request.options.passage, &request.options.all}) {
        for (auto& option : *list) {
            if (!isBlank(option.playbackSource) && _host.resolveTermPlaybackRef) {
                option.playbackSource = _host.resolveTermPlaybackRef(option.playbackSource);
            }
        }
    }
    for (const auto& mark : _session.timeline().terms.marks) {
        request.markedTermIds.insert(mark.termId);
    }
    return request;
}

void TermMarking::markOrInspect(const QString& termId) {
    if (hasTermMarkPosition()) {
        addTermMark(termId, _session.currentStampMs());
    } else if (!_session.refusesLaneEdit() && _host.onInspectTerm) {
        _host.onInspectTerm(termId, liveAccess());
    }
}

void TermMarking::addTermMark(const QString& termId, qint64 positionMs) {
    const PassageTermOption* option = optionFor(termId);
    // Checked again although the gestures check too, because openTermCatalog gets here after a
    // wait in which a capture may have begun.
    if (_session.refusesLaneEdit() || !takesInput() || !option) {
        return;
    }
    // An empty result leaves the timeline and the chip selection untouched.
    if (const auto terms = applyTermChipTap(_session.timeline().terms,
                                            {termId, positionMs, option->sourceLabel})) {
        _session.dropChipSelection();
        _session.changeTimeline([&](TakeTimeline& timeline) { timeline.terms = *terms; });
    }
}

void TermMarking::removeTermMark(const TakeTermMark& mark) {
    // A copy, since a sheet may hand over a mark of the very list that is about to be replaced.
    _session.changeTimeline([mark](TakeTimeline& timeline) {
        timeline.terms.marks.removeIf([&](const auto& other) { return isSameMark(other, mark); });
    });
}

void TermMarking::publishTermSession() {
    if (_handedOff) {
        return;
    }
    // While loading, the duration is -1, which sets a length not yet known apart from an empty
    // take of 0 ms.
    TermMarkLiveSession live{
        .termMarks = _session.timeline().terms.marks,
        .durationMs = _session.isLoading() ? -1 : wholeMilliseconds(_session.totalDuration()),
        .changedRecordingIds = _changedRecordingIds,
        .rewriteInFlight = _session.takeRewriteInFlight(),
    };
    // Markers of a running insert are left out; they count from the insert's start and would land
    // in the wrong place here.
    for (const auto& marker : _session.timeline().verseMarkers) {
        live.versePoints.append({marker.positionMs, marker.verseStart, marker.endOfRange()});
    }
    _publication->publish(std::move(live));
}

} // namespace orvel
