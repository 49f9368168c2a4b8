#pragma once

#include "views/kit/theme/motion.h"
#include "views/kit/theme/painting.h"

#include <QAbstractButton>
#include <functional>

namespace orvel {

class LongPressRecognizer;

using Callback = std::function<void()>;

/// The base of everything that can be tapped: mouse, touch and keyboard, long press, and the
/// hover, press and focus looks. Subclasses paint themselves and call `drawInk`.
class Pressable : public QAbstractButton {
    Q_OBJECT

public:
    Pressable();

    /// Unlike the base's, takes "&" literally and adjusts the size.
    void setText(const QString& text);
    /// Sets the tooltip, which also names a control without text for screen readers.
    void setTooltip(const QString& tooltip);

    /// Replaces what a tap does. `clicked` is emitted as well.
    void setOnTap(Callback callback) { _onTap = std::move(callback); }
    void setOnLongPress(Callback callback);
    /// Runs on a long press, a right click and the menu key.
    void setOnMenu(Callback callback);

    [[nodiscard]] LongPressRecognizer& longPress();

protected:
    /// Lays the hover, press and focus looks over `shape`, in the colour of the content.
    void drawInk(QPainter& painter, const QRectF& shape, double radius,
                 const QColor& content) const;
    [[nodiscard]] virtual bool takesTaps() const { return isEnabled(); }
    [[nodiscard]] bool showsFocus() const { return hasFocus() && _focusedByKeyboard; }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void abandonPress();

    Callback _onTap;
    Callback _onLongPress;
    Callback _onMenu;
    LongPressRecognizer* _longPress = nullptr;
    Tween _press{this};
    bool _abandoned = false;
    bool _focusedByKeyboard = false;
};

struct TappableOptions {
    Decoration decoration;
    QString tooltip;
    int minHeight = 0;
    Callback onTap;
    Callback onLongPress;
    /// A long press, a right click or the menu key.
    Callback onMenu;
};

/// Any layout, made tappable: a card, a tile, a pill. Buttons inside it take their own taps.
class Tappable : public Pressable {
    Q_OBJECT

public:
    explicit Tappable(TappableOptions options, QLayout* content = nullptr);

    /// A change of the fill is animated.
    void setDecoration(const Decoration& decoration);
    /// An inert one looks the same, but gives no feedback and takes no focus or tap.
    void setInteractive(bool interactive);

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& position) const override;

private:
    Decoration _decoration;
    QColor _previousFill;
    Tween _fillChange{this, 1};
    bool _interactive = true;
};

} // namespace orvel
