#pragma once

class QAccessibleInterface;
class QWidget;

namespace orvel {

/// What a reader is given for `widget` when it was made a timeline with `makeTimeline`; none for
/// any other widget.
[[nodiscard]] QAccessibleInterface* timelineAccessibility(QWidget& widget);

} // namespace orvel
