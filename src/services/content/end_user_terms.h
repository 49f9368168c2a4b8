#pragma once

#include "utils/promise.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class PreferenceStore;

/// Whether the user has accepted the limits on content that may be used only inside the
/// application, and the one decision that asks for them. Content marked "appOnly" is neither
/// installed nor shown before. The user is asked once at a time, and not again in the same
/// gesture after saying no.
class EndUserTermsStore : public QObject {
    Q_OBJECT

public:
    explicit EndUserTermsStore(PreferenceStore& preferences);

    /// False until the preferences are open.
    [[nodiscard]] bool accepted() const;
    /// Opens the preferences when they are not yet.
    [[nodiscard]] QCoro::Task<> accept();

    /// True at once when accepted, false at once after a decline in this gesture; otherwise asks
    /// through `showDecision`, which answers whether the user agreed. Callers that ask while a
    /// decision is open share its answer.
    [[nodiscard]] QCoro::Task<bool>
    requestAcceptance(std::function<QCoro::Task<bool>()> showDecision);
    /// Lets the next request ask again, at the end of one user action.
    void gestureEnded() { _declinedInGesture = false; }

signals:
    void acceptedChanged();

private:
    [[nodiscard]] QCoro::Task<bool> decide(std::function<QCoro::Task<bool>()> showDecision,
                                           Promise<bool> decision);

    PreferenceStore& _preferences;
    bool _declinedInGesture = false;
    std::optional<Promise<bool>> _pendingDecision;
};

} // namespace orvel
