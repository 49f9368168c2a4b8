#pragma once

#include <QPoint>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace orvel::test {

class UiDriver;

/// Where a person would click a control, or what kept them from it.
struct ClickSpot {
    /// In the window's coordinates; none when the control never became clickable.
    std::optional<QPoint> point;
    /// Why not, with the widget that lay under the control's centre.
    QString obstacle;
};

/// Waits, up to `patience`, until the control named `name` can be clicked as a person clicks it:
/// it shows on top, is enabled and idle, its sheet has risen, it keeps its place from one look to
/// the next, and it is what lies under its centre (no snack bar or other layer over it).
[[nodiscard]] ClickSpot waitUntilClickable(const UiDriver& ui, QWidget& window, const QString& name,
                                           std::chrono::milliseconds patience);

/// A press and a release at `point`, through the window system, with nothing in between.
void clickAt(const UiDriver& ui, QWidget& window, QPoint point);

} // namespace orvel::test
