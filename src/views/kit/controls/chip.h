#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/text_style.h"

#include <QIcon>

namespace orvel {

struct ChipOptions {
    QString text;
    Icon icon = Icon::None;
    /// A picture in place of the icon, drawn in its own colours, such as the application's mark.
    QIcon avatar;
    /// Of the leading icon or picture, and of the trailing icon.
    int iconSize = 18;
    bool selected = false;
    /// Whether a check mark replaces the icon while it is selected.
    bool showsCheck = true;
    /// A tint in place of the theme's colours.
    QColor color;
    /// Behind a chip that is not selected, in place of an outline.
    QColor fill;
    /// Of the leading icon, in place of the tint's.
    QColor iconColor;
    Icon trailingIcon = Icon::None;
    TextStyle style = type::labelLarge;
    QString tooltip;
    bool enabled = true;
    Callback onTap;
};

/// A compact action or filter. A tap only reports: the owner decides what is selected.
class Chip : public Pressable {
    Q_OBJECT

public:
    using Options = ChipOptions;

    explicit Chip(Options options);

    [[nodiscard]] bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    void setIcon(Icon icon);
    /// None brings the icon back.
    void setAvatar(const QIcon& avatar);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    struct Look {
        Decoration box;
        QColor content;
        QColor icon;
        double opacity = 1;
    };

    [[nodiscard]] virtual Look look() const;
    void nextCheckState() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] Icon leadingIcon() const;
    [[nodiscard]] bool showsAvatar() const;
    [[nodiscard]] int widthAroundText() const;

    Options _options;
    /// The width of the text last measured: a flow of many chips asks for it on every layout.
    mutable std::optional<std::pair<QString, int>> _textWidth;
};

struct StatusFilterChipOptions {
    QString label;
    QColor color;
    /// Of the label and the check mark; `color` when left out.
    QColor textColor;
    bool selected = false;
    /// Without it the chip is disabled.
    Callback onTap;
};

/// A filter chip in the colour of a status or stage, at half strength while it is off.
class StatusFilterChip : public Chip {
    Q_OBJECT

public:
    using Options = StatusFilterChipOptions;

    explicit StatusFilterChip(const Options& options);

protected:
    [[nodiscard]] Look look() const override;

private:
    QColor _color;
    QColor _textColor;
};

} // namespace orvel
