#pragma once

#include "views/kit/theme/icon.h"
#include "views/kit/theme/painting.h"

#include <QWidget>

class QSvgRenderer;

namespace orvel {

struct IconViewOptions {
    Icon icon = Icon::None;
    int size = 24;
    QColor color = colors::onSurfaceVariant;
    /// The side of a box behind the icon, which makes it an avatar or a status mark.
    int boxSize = 0;
    Decoration box;
};

/// A tinted icon, optionally on a disc or square.
class IconView : public QWidget {
    Q_OBJECT

public:
    using Options = IconViewOptions;

    explicit IconView(const Options& options);

    [[nodiscard]] Icon icon() const { return _options.icon; }
    void setIcon(Icon icon);
    void setColor(const QColor& color);
    /// Draws the icon at `size` and fits the widget to it, or to the box when that is larger.
    void setSize(int size);
    void setBox(const Decoration& box);
    /// Of the box behind the icon.
    void setBoxSize(int side);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options _options;
};

[[nodiscard]] IconView* iconView(Icon icon, int size = 24,
                                 const QColor& color = colors::onSurfaceVariant);

/// An icon on a disc.
[[nodiscard]] IconView* avatar(Icon icon, int diameter = 40,
                               const QColor& fill = colors::primaryContainer,
                               const QColor& color = colors::onPrimaryContainer);

/// An SVG drawing from the program's resources, in its own colours.
class SvgPicture : public QWidget {
    Q_OBJECT

public:
    SvgPicture(const QString& resourcePath, QSize size);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* _renderer;
};

} // namespace orvel
