#pragma once

#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

namespace orvel {

/// The pages of the gallery. Their texts come from the catalogue where one fits, so that every
/// language can be judged.
[[nodiscard]] QWidget* buttonExhibits(const Ui& ui);
[[nodiscard]] QWidget* inputExhibits(const Ui& ui);
[[nodiscard]] QWidget* contentExhibits(const Ui& ui);
[[nodiscard]] QWidget* listExhibits(const Ui& ui);
[[nodiscard]] QWidget* overlayExhibits(const Ui& ui);

struct OverlayExhibit {
    QString name;
    std::function<void()> open;
};

[[nodiscard]] QList<OverlayExhibit> overlays(const Ui& ui, QWidget* anchor);

inline constexpr FlexOptions exhibitColumn{.padding = 16, .spacing = 12, .maxWidth = readingWidth};

} // namespace orvel
