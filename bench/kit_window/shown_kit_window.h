#pragma once

#include "l10n/localization.h"
#include "views/kit/kit_window.h"

#include <QSize>

#include <optional>

namespace orvel::bench {

/// Lets the events that a change posted and the layouts that it marked run, as the next frame
/// would, so that a time taken around it holds all that the change costs.
void settle();

/// A window of the kit on the screen, its home an empty page until a benchmark shows there what it
/// measures.
struct ShownKitWindow {
    /// Left at the window's own size when none is given.
    explicit ShownKitWindow(std::optional<QSize> size = std::nullopt);

    Localization localization;
    KitWindow window{localization};
};

} // namespace orvel::bench
