#pragma once

#include "views/kit/layout/flex_layout.h"
#include "views/kit/theme/painting.h"

#include <QWidget>

namespace orvel {

/// A box with a fill, a border and round corners, around a layout.
class Surface : public QWidget {
    Q_OBJECT

public:
    explicit Surface(const Decoration& decoration, QLayout* content = nullptr);

    [[nodiscard]] const Decoration& decoration() const { return _decoration; }
    void setDecoration(const Decoration& decoration);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Decoration _decoration;
};

inline constexpr Decoration cardDecoration{
    .color = colors::surfaceContainerLow, .radius = 12, .border = colors::surfaceContainerHighest};

/// The standard card around `content`.
[[nodiscard]] Surface* card(const FlexItem& content, Padding padding = 16);

/// A hairline between rows or, with `Qt::Vertical`, between columns.
[[nodiscard]] QWidget* divider(Qt::Orientation orientation = Qt::Horizontal,
                               const QColor& color = colors::outlineVariant);

/// Draws `widget` and its children translucent.
void setOpacity(QWidget& widget, double opacity);
/// Draws `widget` and its children translucent, as what is gone or out of reach, but whole while
/// the keyboard is on a control inside it: a translucent focus ring is hard to see.
void setFaded(QWidget& widget, double opacity);

} // namespace orvel
