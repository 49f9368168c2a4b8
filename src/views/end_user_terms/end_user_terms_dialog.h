#pragma once

#include "utils/task.h"
#include "views/kit/overlays/sheet.h"

#include <functional>
#include <memory>

namespace orvel {

class SpokenPrompt;
struct EndUserTermsContext;

/// The limits on content that may be used only inside the application: as a decision, which
/// closes with true only for "I agree", or as a text to read again.
class EndUserTermsDialog : public Sheet {
    Q_OBJECT

public:
    EndUserTermsDialog(const EndUserTermsContext& app, bool requiresDecision);
    ~EndUserTermsDialog() override;

private:
    void listen();
    void toggleFullTerms();

    const EndUserTermsContext& _app;
    std::unique_ptr<SpokenPrompt> _prompt;
    Label* _fullBody = nullptr;
};

/// True once the terms are accepted: at once when they were, else after asking, unless the user
/// declined already in this gesture.
[[nodiscard]] QCoro::Task<bool> requestEndUserTermsAcceptance(const EndUserTermsContext& app);

struct PassageTermsOffer {
    /// Whether the caller already made the offer for what it shows.
    bool alreadyOffered = false;
    QString indexReference;
    /// Whether installed app-only text, withheld until the terms are accepted, holds the passage.
    std::function<bool(const QString& indexReference)> withholdsAppOnlyPassage;
    /// At once, so that the caller marks the offer as made.
    std::function<void()> onWithheld;
    /// Once accepted, to show the passage.
    std::function<void()> onAccepted;
};

/// Asks for the terms, after the current turn of the event loop, when a passage exists only in
/// withheld text. Nothing follows once `owner` is gone.
void offerEndUserTermsForPassage(const EndUserTermsContext& app, QObject* owner,
                                 PassageTermsOffer offer);

/// Shows the terms without asking anything. Ends when the dialog is closed.
[[nodiscard]] QCoro::Task<> showEndUserTermsReader(const EndUserTermsContext& app);

} // namespace orvel
