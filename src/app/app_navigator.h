#pragma once

#include "views/context/navigator.h"

namespace orvel {

struct AppContext;

/// Knows every screen, so that none has to know another.
class AppNavigator final : public Navigator {
public:
    explicit AppNavigator(const AppContext& app) : _app(app) {}

    void showAppInfoSheet() override;
    void showProjectSelectorSheet() override;
    void showProjectKeyTerms() override;

private:
    const AppContext& _app;
};

} // namespace orvel
