#pragma once

#include "views/context/stage_tab.h"

namespace orvel {

struct AppScope;

/// The fifth stage: the Share tab, or the collection share screen in its place while a collection
/// is viewed. Both live as long as the tabs, so each keeps its own state.
class ShareStage : public StageTab {
public:
    explicit ShareStage(const AppScope& app);

private:
    void showWhatIsViewed();

    const AppScope& _app;
    QWidget* _project;
    QWidget* _collection;
};

} // namespace orvel
