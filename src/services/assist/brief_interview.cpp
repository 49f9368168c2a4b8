/*
 * Runs the interview as a cycle: `answer` adds the user's words and `ask` sends the whole
 * conversation, until a proposal arrives that `save` turns into a version. Each of these steps
 * hands the turns and the proposal to the project's store, from which the constructor resumes.
 */
#include "services/assist/brief_interview.h"

#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(briefInterview, "orvel.brief.interview")

} // namespace

BriefInterview::BriefInterview(OrvelAppState& state, const Clock& clock,
                               BriefInterviewer interviewer, std::optional<TranslationBrief> seed,
                               QObject* parent)
    : QObject(parent),
      _state(state),
      _clock(clock),
      _interviewer(std::move(interviewer)),
      _partialBrief(std::move(seed)) {
    if (_interviewer) {
        if (const auto session = state.assist().activeBriefDraft()) {
            _turns = session->history;
            // The stored partial brief wins over the seed, which stays only when the session has
            // none.
            _partialBrief = session->partialBrief ? session->partialBrief : _partialBrief;
            _draft = session->draft;
        }
    }
}

bool BriefInterview::awaitsAssistant() const {
    // A proposal under review means the user is next, even if the last turn is the user's because
    // the assistant sent a draft without a message.
    return !_draft && (_turns.isEmpty() || _turns.last().role == BriefTurnRole::user);
}

QCoro::Task<> BriefInterview::ask() {
    // A second request during the wait would bring a second reply to the same conversation.
    if (!_interviewer || _waiting) {
        co_return;
    }
    _waiting = true;
    _failed = false;
    emit changed();
    try {
        const BriefInterviewAnswer answer = co_await guarded(
            this, _interviewer(_turns, _partialBrief, _state.settings().uiLanguage()));
        if (!answer.assistantMessage.isEmpty()) {
            _turns.append({.role = BriefTurnRole::assistant, .text = answer.assistantMessage});
        }
        // Both are needed: a draft not marked complete is ignored, and "complete" without a draft
        // leaves the conversation open.
        if (answer.isComplete && answer.draft) {
            _draft = answer.draft;
        }
        writeDraft();
    } catch (const std::exception& error) {
        qCInfo(briefInterview) << "The interview's request failed:" << error.what();
        // When the request itself fails, the turns are unchanged, so `ask` can simply be called
        // again with the same conversation.
        _failed = true;
    }
    _waiting = false;
    emit changed();
}

QCoro::Task<> BriefInterview::answer(QString text) {
    _turns.append({.role = BriefTurnRole::user, .text = std::move(text)});
    // Stored before asking, so that the user's words outlast a request that fails or never
    // returns.
    writeDraft();
    co_await ask();
}

void BriefInterview::keepRefining() {
    // The turns stay, so the next request still carries everything said before the proposal.
    _draft.reset();
    writeDraft();
    emit changed();
}

QCoro::Task<bool> BriefInterview::save(QString reason) {
    if (!_saved) {
        if (!_draft || !_draft->hasMinimalContent()) {
            co_return false;
        }
        if (!_state.assist().finalizeBriefVersion(*_draft, _turns, reason)) {
            co_return false;
        }
        // Set before waiting for the disk, so that a failed flush leaves it true. The next call
        // then goes straight to the flush, and its `reason` is not used.
        _saved = true;
    }
    co_return co_await guarded(this, _state.flush());
}

void BriefInterview::discard() {
    _state.assist().discardBriefDraft();
}

void BriefInterview::writeDraft() {
    // The store writes in order, so a later save or discard always wins over this.
    _state.assist().saveBriefDraftSession({.history = _turns,
                                           .partialBrief = _partialBrief,
                                           .draft = _draft,
                                           .updatedAt = _clock.now()});
}

} // namespace orvel
