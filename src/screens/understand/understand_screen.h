#pragma once

#include "screens/understand/understand_context.h"
#include "views/context/stage_tab.h"

namespace orvel {

class UnderstandView;

/// The study tab: everything installed or recorded about the selected passage.
class UnderstandScreen : public StageTab {
    Q_OBJECT

public:
    explicit UnderstandScreen(const UnderstandContext& app);

    [[nodiscard]] UnderstandView& view() const { return *_view; }

private:
    UnderstandView* _view;
};

} // namespace orvel
