/*
 * Stores acceptance as one boolean preference and turns overlapping requests into a single
 * decision. A request is answered from the stored value first, then from a decline held only in
 * memory, then from the decision still open; `decide` runs only when none of these applies.
 */
#include "services/content/end_user_terms.h"

#include "platform/preferences/preference_store.h"
#include "utils/async.h"
#include "utils/literals.h"

namespace orvel {
namespace {

const QString acceptedKey = u"local_limits_v1"_s;

} // namespace

EndUserTermsStore::EndUserTermsStore(PreferenceStore& preferences) : _preferences(preferences) {}

bool EndUserTermsStore::accepted() const {
    if (!_preferences.isOpen()) {
        return false;
    }
    try {
        return _preferences.getBool(acceptedKey).value_or(false);
    } catch (const PreferenceException&) {
        // A value that cannot be read counts as not accepted, so the user is asked again.
        return false;
    }
}

QCoro::Task<> EndUserTermsStore::accept() {
    co_await guarded(this, _preferences.open());
    // Read before the write, so that accepting a second time emits no signal.
    const bool was = accepted();
    _preferences.setBool(acceptedKey, true);
    if (!was) {
        emit acceptedChanged();
    }
}

QCoro::Task<bool>
EndUserTermsStore::requestAcceptance(std::function<QCoro::Task<bool>()> showDecision) {
    if (accepted()) {
        co_return true;
    }
    if (_declinedInGesture) {
        co_return false;
    }
    if (_pendingDecision) {
        co_return co_await guarded(this, _pendingDecision->task());
    }
    const Promise<bool> decision;
    // Set before `decide` first waits, so that a request arriving meanwhile joins this decision.
    _pendingDecision = decision;
    co_return co_await guarded(this, decide(std::move(showDecision), decision));
}

QCoro::Task<bool> EndUserTermsStore::decide(std::function<QCoro::Task<bool>()> showDecision,
                                            Promise<bool> decision) {
    bool agreed = false;
    try {
        agreed = co_await guarded(this, showDecision());
        if (agreed) {
            co_await guarded(this, accept());
        } else {
            _declinedInGesture = true;
        }
    } catch (const std::exception&) {
        // Failing to store the acceptance also lands here: the user agreed, yet callers get false.
        _declinedInGesture = true;
        agreed = false;
    } catch (...) {
        // The view that asked has gone: nobody declined.
        _pendingDecision.reset();
        decision.resolve(false);
        throw;
    }
    decision.resolve(agreed);
    _pendingDecision.reset();
    co_return agreed;
}

} // namespace orvel
