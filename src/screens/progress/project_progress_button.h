#pragma once

#include "screens/progress/progress_context.h"
#include "views/kit/controls/button.h"

namespace orvel {

/// The stage headers' way into "Project Progress". It shows only for a scripture project, and
/// never for a collection.
class ProjectProgressButton final : public IconButton {
public:
    explicit ProjectProgressButton(const ProgressContext& app);

private:
    void refresh();

    const ProgressContext& _app;
};

} // namespace orvel
