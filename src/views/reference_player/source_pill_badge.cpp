#include "views/reference_player/source_pill_badge.h"

#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/theme/painting.h"
#include "views/kit/theme/text_block.h"
#include "views/kit/theme/text_style.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int sidePadding = 20;
constexpr int leastSide = 40;
constexpr double restingOpacity = 0.15;
constexpr int maxLines = 2;

TextStyle badgeStyle(bool active, const QColor& color) {
    return type::labelMedium.weighted(800).spaced(-0.5).colored(active ? colors::white : color);
}

} // namespace

SourcePillBadge::SourcePillBadge(const QColor& color) : _color(color) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Whose source it is: a reader hears the label that the badge paints.
    makePaintedText(*this, _label);
}

void SourcePillBadge::setLabel(const QString& label) {
    // A name from another install may hold line breaks, control characters and overrides that
    // would draw it as another name.
    const QString shown = printableName(label);
    if (std::exchange(_label, shown) != shown) {
        setAccessibleName(shown);
        updateGeometry();
        update();
    }
}

void SourcePillBadge::setActive(bool active) {
    if (std::exchange(_active, active) != active) {
        update();
    }
}

QSize SourcePillBadge::measure(int availableWidth) const {
    const int room = std::max(0, availableWidth - sidePadding);
    const TextBlock block({{_label, badgeStyle(_active, _color)}}, room,
                          {.maxLines = maxLines, .align = TextAlign::Center}, layoutDirection());
    const QSize text = block.size();
    const int width = std::min(std::max(text.width() + sidePadding, leastSide),
                               std::max(availableWidth, leastSide));
    return {width, std::max(text.height(), leastSide)};
}

QSize SourcePillBadge::sizeHint() const {
    return measure(QWIDGETSIZE_MAX / 2);
}

QSize SourcePillBadge::minimumSizeHint() const {
    return {leastSide, leastSide};
}

int SourcePillBadge::heightForWidth(int width) const {
    return measure(width).height();
}

void SourcePillBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = measure(width());
    // The pill keeps to the start of the room it is given, which is the right in a right-to-left
    // row.
    const int left = layoutDirection() == Qt::RightToLeft ? width() - size.width() : 0;
    const QRectF pill(QPointF(left, (height() - size.height()) / 2.0), size);
    drawBox(painter, pill,
            {.color = _active ? _color : faded(_color, restingOpacity), .radius = fullyRound});
    const TextBlock block({{_label, badgeStyle(_active, _color)}},
                          std::max(0, size.width() - sidePadding),
                          {.maxLines = maxLines, .align = TextAlign::Center}, layoutDirection());
    block.draw(painter, pill.adjusted(sidePadding / 2.0, 0, -sidePadding / 2.0, 0));
}

} // namespace orvel
