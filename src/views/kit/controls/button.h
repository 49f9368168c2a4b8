#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/controls/progress.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_style.h"

namespace orvel {

enum class ButtonKind { Filled, Tonal, Outlined, Text };

/// The colours of a button of some kind, in its present state.
struct ButtonColors {
    QColor fill;
    QColor content;
    QColor border;
};

/// What the text and icon buttons share: a kind, colours, an icon, and a busy state in which a
/// spinner stands in for the icon and taps are ignored.
class ButtonBase : public Pressable {
    Q_OBJECT

public:
    [[nodiscard]] Icon icon() const { return _icon; }
    void setIcon(Icon icon);
    [[nodiscard]] ButtonKind kind() const { return _kind; }
    void setKind(ButtonKind kind);
    /// See `color` and `contentColor` in the options.
    void setColor(const QColor& color, const QColor& contentColor = {});
    [[nodiscard]] bool isBusy() const override { return _spinner.isRunning(); }
    void setBusy(bool busy);

protected:
    ButtonBase(Icon icon, ButtonKind kind, const QColor& color, const QColor& contentColor);

    /// `plainContent` is the default for the kinds without a fill.
    [[nodiscard]] ButtonColors currentColors(const QColor& plainContent) const;
    void drawIconOrSpinner(QPainter& painter, const QRectF& rect, const QColor& color,
                           int size) const;
    [[nodiscard]] std::chrono::milliseconds spinnerTime() const { return _spinner.time(); }

    [[nodiscard]] bool takesTaps() const override { return isAvailable() && !isBusy(); }

private:
    Icon _icon;
    ButtonKind _kind;
    QColor _color;
    QColor _contentColor;
    SpinnerClock _spinner;
};

struct ButtonOptions {
    QString text;
    Icon icon = Icon::None;
    ButtonKind kind = ButtonKind::Filled;
    /// The fill of a filled button, the tint of a tonal one, the text of the others.
    QColor color;
    QColor contentColor;
    int height = 40;
    int minWidth = 48;
    int iconSize = 18;
    double radius = fullyRound;
    TextStyle style = type::labelLarge.semiBold();
    /// Fills the width of its column.
    bool fullWidth = false;
    QString tooltip;
    bool enabled = true;
    Callback onTap;
};

/// A button with a text, an icon or both. A text that is too long wraps onto a second line.
class Button : public ButtonBase {
    Q_OBJECT

public:
    using Options = ButtonOptions;

    explicit Button(Options options);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] int iconSpace() const;
    [[nodiscard]] int naturalTextWidth() const;
    [[nodiscard]] int textRoom(int width) const;

    TextStyle _style;
    QSize _least;
    int _iconSize;
    double _radius;
    mutable QString _measuredText;
    mutable int _measuredWidth = 0;
};

struct IconButtonOptions {
    Icon icon = Icon::None;
    /// Also its name for screen readers.
    QString tooltip;
    ButtonKind kind = ButtonKind::Text;
    /// The fill of a filled button, the tint of a tonal one, the icon of the others.
    QColor color;
    QColor contentColor;
    int iconSize = 24;
    /// The side of the target.
    int size = 48;
    double radius = fullyRound;
    bool enabled = true;
    Callback onTap;
};

/// A round button with only an icon. Without a colour, it is white on an app bar.
class IconButton : public ButtonBase {
    Q_OBJECT

public:
    using Options = IconButtonOptions;

    explicit IconButton(Options options);

    /// A small count over the corner of the icon; none when empty.
    void setBadge(const QString& text, const QColor& color = colors::error);

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _iconSize;
    double _radius;
    QString _badge;
    QColor _badgeColor;
};

/// Sets the colour that plain icon buttons inside `container` take by default.
void setContentColor(QWidget& container, const QColor& color);

/// Draws a count in a small pill around `center`, or a dot when `text` is empty.
void drawBadge(QPainter& painter, QPointF center, const QString& text,
               const QColor& color = colors::error);

} // namespace orvel
