#pragma once

#include "support/ui/ui_driver.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

namespace orvel {
class OrvelSelectableRegion;
}

namespace orvel::test {

/// Whether `region` is tall enough for every line of its text at the width it has now.
[[nodiscard]] testing::AssertionResult showsWhole(const OrvelSelectableRegion& region);

/// How a view puts new text into its region, and lays it out in another direction.
struct RegionChanges {
    std::function<void(const QString&)> setText;
    std::function<void(Qt::LayoutDirection)> setDirection;
};

/// Changes the text of `region`, the width of `host` that holds it, the region's font and the
/// text's direction in turn, and expects the whole text shown after each change.
void expectShownWholeThroughChanges(const UiDriver& window, QWidget& host,
                                    OrvelSelectableRegion& region, const RegionChanges& changes);

} // namespace orvel::test
