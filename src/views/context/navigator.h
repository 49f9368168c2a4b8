#pragma once

namespace orvel {

/// Opens the pages and sheets of other screens, which no screen includes itself. To change tabs,
/// set the tab in the application's state.
class Navigator {
public:
    virtual ~Navigator() = default;

    virtual void showAppInfoSheet() = 0;
    virtual void showProjectSelectorSheet() = 0;
    virtual void showProjectKeyTerms() = 0;
};

} // namespace orvel
