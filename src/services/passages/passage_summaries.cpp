/*
 * Computes a summary of a passage's takes on demand and caches it, along with a yes or no on
 * whether the passage has recordings. Const reads fill both caches, and a change in the state
 * empties them together, if it touches what they hold or leads to another scope. Listeners are
 * told after that, so a read in response to the signal does not meet stale entries.
 */
#include "services/passages/passage_summaries.h"

#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"

namespace orvel {

PassageSummaries::PassageSummaries(OrvelAppState& state) : _state(state), _scope(currentScope()) {
    connect(&state, &OrvelAppState::changed, this, [this](Topics topics) {
        if (!(topics & (takeListTopics | Topic::comments | Topic::passageMarks))) {
            return;
        }
        // A project's record changes with every edit of its passages, and summing up a long list
        // again each time would cost more than the edit: only what can change a summary clears
        // them.
        Scope scope = currentScope();
        // Topics outside these three clear the caches only when the scope differs, for example
        // after a switch of the active project.
        if (topics & (Topic::takes | Topic::comments | Topic::passageMarks) || scope != _scope) {
            _scope = std::move(scope);
            _summaries.clear();
            _recorded.clear();
        }
        // Sent for every change that passes the topic filter, even when the caches were kept.
        emit changed();
    });
}

PassageSummary PassageSummaries::of(const Pericope& pericope) const {
    const std::pair key(pericope.id, pericope.indexReference);
    auto known = _summaries.find(key);
    if (known == _summaries.end()) {
        known = _summaries.insert(key, summarize(pericope));
    }
    return *known;
}

int PassageSummaries::countRecorded(const QList<Pericope>& pericopes) const {
    return static_cast<int>(std::ranges::count_if(pericopes, [this](const Pericope& pericope) {
        const std::pair key(pericope.id, pericope.indexReference);
        auto known = _recorded.find(key);
        if (known == _recorded.end()) {
            // A false is remembered too, so a passage without recordings is not looked up again at
            // each count.
            known = _recorded.insert(key, _state.takes().hasRecordingsCovering(pericope));
        }
        return *known;
    }));
}

PassageSummaries::Scope PassageSummaries::currentScope() const {
    const CollectionStore& collections = _state.collections();
    // Viewing no collection gives nullopt, which compares unequal to a viewed collection with an
    // empty set of projects.
    return {.activeProjectId = _state.projects().activeProjectId(),
            .collectionProjectIds =
                collections.isViewingCollection()
                    ? std::make_optional(collections.collectionScopeProjectIds())
                    : std::nullopt,
            .coordinator = _state.projects().isCoordinator(),
            .byOverlap = _state.settings().showInclusiveRecordings()};
}

PassageSummary PassageSummaries::summarize(const Pericope& pericope) const {
    PassageSummary summary;
    for (const TranslationRecording& take : _state.takes().recordingsForPericope(pericope)) {
        ++summary.takeCount;
        summary.unreadCount += _state.comments().unreadRefineCommentCount(take.id);
        // The first take's own status stands in for the missing maximum, so no lowest status has
        // to be assumed and the field stays empty only when there are no takes. The last activity
        // below works the same way.
        summary.highestStatus = std::max(summary.highestStatus.value_or(take.status), take.status);
        const Timestamp activity = lastActivityOf(take);
        summary.lastActivity = std::max(summary.lastActivity.value_or(activity), activity);
        if (summary.backTranslationTakeId.isEmpty() && take.hasBackTranslation()) {
            summary.backTranslationTakeId = take.id;
        }
        if (summary.transcriptionTakeId.isEmpty() && take.hasTranscription()) {
            summary.transcriptionTakeId = take.id;
        }
    }
    return summary;
}

} // namespace orvel
