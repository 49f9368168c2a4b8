/*
 * Builds a foldable section's heading and the expander that pairs it with content. A tap on a bare
 * header only calls `onToggle`; an expander puts its own handler there, which flips the state,
 * then calls the owner's. The fold state lives in the header's tween, whose target `isCollapsed`
 * reads, so it doesn't depend on how far the chevron has turned.
 */
#include "views/kit/controls/section_header.h"

#include "views/kit/layout/surface.h"

#include <QPainter>

namespace orvel {

namespace {
constexpr int chevronSize = 20;
}

SectionHeader::SectionHeader(const Options& options)
    : Tappable({.decoration = {.radius = 8}, .minHeight = 44, .onTap = options.onToggle}),
      _title(label({}, type::labelLarge.bold(), 2)),
      _chevronPlace(new QWidget),
      _turn(this, options.collapsed ? 1 : 0) {
    // This widget only holds room in the row; `paintEvent` draws the chevron over its place.
    _chevronPlace->setFixedSize(chevronSize, chevronSize);
    setLayout(
        row({.padding = options.padding, .spacing = 8},
            {options.icon == Icon::None ? nullptr : iconView(options.icon, 18, options.accent),
             _title, expanded(divider()), options.trailing, _chevronPlace}));
    setTitle(options.title);
    setExpandedState(!options.collapsed);
}

void SectionHeader::setCollapsed(bool collapsed) {
    _turn.animateTo(collapsed ? 1 : 0);
    setExpandedState(!collapsed);
}

void SectionHeader::setTitle(const QString& title) {
    _title->setText(title);
    setAccessibleName(title);
}

void SectionHeader::paintEvent(QPaintEvent* event) {
    Tappable::paintEvent(event);
    QPainter painter(this);
    // The origin moves to the chevron's centre first, so that the rotation turns it in place.
    painter.translate(QRectF(_chevronPlace->geometry()).center());
    // Open is 0 degrees; collapsed is a quarter turn, -90 left to right and 90 right to left, so
    // the chevron points along the reading direction. Halfway, at 0.5, it stands at 45 degrees
    // either way.
    painter.rotate(_turn.value() * (isRightToLeft() ? 90 : -90));
    drawIcon(painter, {}, Icon::ExpandMore, colors::onSurfaceVariant, chevronSize);
}

Expander::Expander(SectionHeaderOptions header, const FlexItem& content)
    : _content(boxed(column({content}))) {
    // The capture takes the caller's callback before the assignment replaces it. This must come
    // before the header is built, which hands `onToggle` to its base on construction.
    header.onToggle = [this, onToggle = header.onToggle] {
        setCollapsed(!isCollapsed());
        if (onToggle) {
            onToggle();
        }
    };
    _header = new SectionHeader(header);
    setLayout(column({_header, _content}));
    // The header already starts in this state; the call brings the content's visibility into line
    // with it.
    setCollapsed(header.collapsed);
}

void Expander::setCollapsed(bool collapsed) {
    _header->setCollapsed(collapsed);
    _content->setVisible(!collapsed);
}

Label* sectionLabel(const QString& text) {
    return label(text, type::labelLarge.semiBold().colored(colors::primary));
}

} // namespace orvel
