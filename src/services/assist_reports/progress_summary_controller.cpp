/*
 * Shows, requests and caches the summary of the active project's progress. start() serves a cached
 * summary or defers to load(), and refresh() runs load() at once; load() scans the takes, asks the
 * assistant and stores the answer. Since other calls can run while load() waits, a request token
 * and the project id decide afterwards whether the outcome still counts. The out-of-date check
 * compares the stored staleness key with one from a memoised scan, so that it is cheap enough to
 * call on a redraw.
 */
#include "services/assist_reports/progress_summary_controller.h"

#include "providers/assist/assist_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/assist/ai_service.h"
#include "services/assist_reports/progress_scan.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>
#include <QTimer>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcProgressSummary, "orvel.progress.summary")

// The request holds the client, so that closing the screen meanwhile frees nothing under it.
QCoro::Task<ProgressSummary> summarize(std::unique_ptr<AiService> assistant,
                                       SummarizeProgressRequest request) {
    co_return co_await assistant->summarizeProgress(std::move(request));
}

} // namespace

ProgressSummaryController::ProgressSummaryController(OrvelAppState& state, const Clock& clock,
                                                     AssistantFactory makeAssistant,
                                                     QObject* parent)
    : QObject(parent), _state(state), _clock(clock), _makeAssistant(std::move(makeAssistant)) {}

// Raising the token first disowns a request still under way, so that its answer cannot replace
// what is shown from here on. A cached summary is used even when its staleness key no longer
// matches; isOutOfDate() reports that separately. When the scan has no passages the cache is
// passed over, and load() then ends without a summary.
void ProgressSummaryController::start() {
    ++_requestToken;
    const ProgressScan scan = scanProjectProgress(_state);
    const auto cached = _state.assist().cachedProgressSummary();
    if (cached && !scan.passages.isEmpty()) {
        _summary = cached;
        _failure = SummaryFailure::none;
        _passageCount = static_cast<int>(scan.passages.size());
        _loading = false;
        emit changed();
        return;
    }
    _summary.reset();
    _failure = SummaryFailure::none;
    _loading = true;
    emit changed();
    // Listeners get the loading state before load() does its scan.
    QTimer::singleShot(0, this, [this] { launch(load()); });
}

// Does nothing during a load, so repeated presses start no second request. The shown summary is
// left in place, which is also what lets load() tell a failed refresh from a failed first request.
void ProgressSummaryController::refresh() {
    if (_loading) {
        return;
    }
    _loading = true;
    _failure = SummaryFailure::none;
    emit changed();
    launch(load());
}

void ProgressSummaryController::cancel() {
    if (!_loading) {
        return;
    }
    // The request itself is not stopped here: the changed token makes load() discard its outcome
    // when it resumes.
    ++_requestToken;
    _loading = false;
    // With a summary still on show, a cancelled refresh is no failure to report.
    if (!_summary) {
        _failure = SummaryFailure::cancelled;
    }
    emit changed();
}

// A summary stored without a staleness key cannot be compared, so it does not count as out of
// date.
bool ProgressSummaryController::isOutOfDate() const {
    return _summary && !_summary->stalenessKey.isEmpty() &&
           _summary->stalenessKey != takeFacts().stalenessKey;
}

bool ProgressSummaryController::projectHasTakes() const {
    return takeFacts().hasTakes;
}

// Returns the memoised facts, rescanning when one of the five stamped inputs differs. The
// reference points into the cache, so a later call that rescans overwrites what it refers to. An
// input that comes to affect the scan must also join the stamp and the comparison, or old facts
// would be served.
const ProgressSummaryController::TakeFacts& ProgressSummaryController::takeFacts() const {
    // A whole Bible has thousands of takes, and the screen redraws on every change of the state.
    // Whether takes without a project count depends on who the user is.
    const Project* project = _state.projects().activeProject();
    // The staleness key and hasTakes stay at their defaults here; they are results, so the
    // comparison below leaves them out.
    const TakeFacts stamp{.takesRevision = _state.takes().revision(),
                          .projectId = _state.projects().activeProjectId(),
                          .creatorFingerprint = project ? project->creatorFingerprint : QString(),
                          .localFingerprint = _state.identities().localFingerprint(),
                          .briefFingerprint = _state.assist().activeBriefFingerprint()};
    if (!_takeFacts || _takeFacts->takesRevision != stamp.takesRevision ||
        _takeFacts->projectId != stamp.projectId ||
        _takeFacts->creatorFingerprint != stamp.creatorFingerprint ||
        _takeFacts->localFingerprint != stamp.localFingerprint ||
        _takeFacts->briefFingerprint != stamp.briefFingerprint) {
        _takeFacts = stamp;
        _takeFacts->stalenessKey = scanProjectProgress(_state).stalenessKey;
        // Asked of the store and not of the scan, which leaves source takes out: a project with
        // nothing but source takes has takes but no passages.
        _takeFacts->hasTakes = !stamp.projectId.isEmpty() &&
                               !_state.takes().recordingsForProjects({stamp.projectId}).isEmpty();
    }
    return *_takeFacts;
}

// Leaves at one of several points, and each that still owns the screen clears the loading flag and
// emits changed(). The ones where the request is no longer current return without touching
// anything, because the state then belongs to whoever replaced it.
QCoro::Task<> ProgressSummaryController::load() {
    const ProgressScan scan = scanProjectProgress(_state);
    _passageCount = static_cast<int>(scan.passages.size());
    // The conjunction binds tighter than the conditional, so the factory is called when assistance
    // is configured and a factory was given. Otherwise a summary already shown stays.
    std::unique_ptr<AiService> assistant =
        _state.assist().assistConfigured() && _makeAssistant ? _makeAssistant() : nullptr;
    if (!assistant) {
        _loading = false;
        emit changed();
        co_return;
    }
    if (scan.passages.isEmpty()) {
        _loading = false;
        _summary.reset();
        emit changed();
        co_return;
    }
    // Taken after the early exits, so the token marks an actual request. If it becomes 4 here and
    // a cancel makes it 5, the answer to 4 is dropped.
    const int token = ++_requestToken;
    const QString projectId = _state.projects().activeProjectId();
    const QString language = _state.settings().uiLanguage();
    const auto isCurrent = [this, token, projectId] {
        return token == _requestToken && projectId == _state.projects().activeProjectId();
    };
    try {
        const ProgressSummary answer = co_await guarded(
            this,
            withTimeout(summarize(std::move(assistant), {.brief = _state.assist().activeBrief(),
                                                         .passages = scan.passages,
                                                         .language = language}),
                        answerTimeout));
        if (!isCurrent()) {
            co_return;
        }
        // Carries the key of the scan made before the request. Takes changed during the wait
        // therefore make the new summary out of date at once, which is right, as the assistant did
        // not see them.
        const ProgressSummaryCacheEntry entry{.narrative = answer.narrative,
                                              .flags = answer.flags,
                                              .checkedAt = _clock.now().toLocal(),
                                              .stalenessKey = scan.stalenessKey,
                                              .language = language};
        _state.assist().saveProgressSummary(entry);
        _summary = entry;
        _loading = false;
        emit changed();
        co_return;
    } catch (const std::exception& error) {
        qCInfo(lcProgressSummary) << "No progress summary:" << error.what();
    }
    // Also needed after an exception: a cancelled or replaced request must not put its failure
    // over the newer state.
    if (!isCurrent()) {
        co_return;
    }
    _loading = false;
    if (_summary) {
        emit failedOverSummary();
    } else {
        _failure = SummaryFailure::unreachable;
    }
    emit changed();
}

} // namespace orvel
