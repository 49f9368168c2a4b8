#pragma once

#include "views/kit/controls/icon_view.h"

namespace orvel {

/// The mark of community stage 1 to 6; `Icon::None` for any other number.
[[nodiscard]] Icon communityStageMark(int stage);

/// Shows the mark of a community stage, and takes no room for a stage that has none.
class CommunityStageIcon : public IconView {
public:
    CommunityStageIcon(int stage, int size, const QColor& color);
};

} // namespace orvel
