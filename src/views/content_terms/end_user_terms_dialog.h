#pragma once

#include "utils/task.h"
#include "views/kit/overlays/sheet.h"

#include <memory>

namespace orvel {

class SpokenPrompt;
struct AppContext;

/// The limits on content that may be used only inside the application: as a decision, which
/// closes with true only for "I agree", or as a text to read again.
class EndUserTermsDialog : public Sheet {
    Q_OBJECT

public:
    EndUserTermsDialog(const AppContext& app, bool requiresDecision);
    ~EndUserTermsDialog() override;

private:
    void listen();
    void toggleFullTerms();

    const AppContext& _app;
    std::unique_ptr<SpokenPrompt> _prompt;
    Label* _fullBody = nullptr;
};

/// True once the terms are accepted: at once when they were, else after asking, unless the user
/// declined already in this gesture.
[[nodiscard]] QCoro::Task<bool> requestEndUserTermsAcceptance(const AppContext& app);

/// Shows the terms without asking anything. Ends when the dialog is closed.
[[nodiscard]] QCoro::Task<> showEndUserTermsReader(const AppContext& app);

} // namespace orvel
