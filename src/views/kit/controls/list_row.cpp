#include "views/kit/controls/list_row.h"

#include "views/kit/controls/accessibility.h"

#include <QAccessible>
#include <QMetaMethod>

namespace orvel {

ListRow::ListRow(Options options)
    : Tappable(
          {.minHeight = options.dense ? 48 : 56, .onTap = options.onTap, .onMenu = options.onMenu}),
      _resting(options.decoration),
      _icon(iconView(options.icon, 24, options.iconColor)),
      _title(label({}, options.titleStyle, options.titleLines)),
      _subtitle(label({}, options.subtitleStyle, options.subtitleLines)),
      _leading(row({.spacing = 12}, {_icon, options.leading})),
      _texts(column({.spacing = 2}, {_title, _subtitle})),
      _trailing(row({options.trailing})) {
    // Only the texts are padded above and below, so that a 48-pixel button fits a one-line row.
    const Padding& padding = options.padding;
    setLayout(
        row({.padding = {padding.start, 0, padding.end, 0}, .spacing = 16},
            {_leading, expanded(padded({0, padding.top, 0, padding.bottom}, _texts)), _trailing}));
    setTitle(options.title);
    setSubtitle(options.subtitle);
    setIcon(options.icon);
    setSelected(options.selected);
    setEnabled(options.enabled);
    setInteractive(options.onTap || options.onMenu);
}

void ListRow::setTitle(const QString& title) {
    _title->setText(title);
    // A list gives each row that stays its title again at every change of what it shows.
    setAccessibleNameIfChanged(*this, title);
}

void ListRow::setSubtitle(const QString& subtitle) {
    const bool changed = subtitle != _subtitle->text();
    _subtitle->setTextOrHide(subtitle);
    if (changed) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString ListRow::shownDetail() const {
    return _subtitle->isVisibleTo(this) ? _subtitle->text() : QString();
}

void ListRow::setIcon(Icon icon, const QColor& color) {
    _icon->setIcon(icon);
    _icon->setVisible(icon != Icon::None);
    if (color.isValid()) {
        _icon->setColor(color);
    }
}

void ListRow::setSelected(bool selected) {
    Decoration decoration = _resting;
    decoration.color = selected ? selectedRowColor : _resting.color;
    setDecoration(decoration);
    // A screen reader hears the chosen row of a list as selected. A row that never was stays a
    // plain button, so that rows of actions are not read out as "not selected".
    if (selected || selectedState()) {
        setSelectedState(selected);
    }
}

void ListRow::setOnTap(Callback callback) {
    setInteractive(static_cast<bool>(callback));
    Tappable::setOnTap(std::move(callback));
}

void ListRow::connectNotify(const QMetaMethod& signal) {
    if (signal == QMetaMethod::fromSignal(&QAbstractButton::clicked) ||
        signal == QMetaMethod::fromSignal(&Pressable::tapped)) {
        setInteractive(true);
    }
}

} // namespace orvel
