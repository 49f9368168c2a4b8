/*
 * Builds small pills and badges, some as widgets with a layout and some painted directly. A status
 * pill is measured by widthBeforeLabel() and statusPillWidth() and painted by drawStatusPill(),
 * and the two sides must agree on each part and gap. StatusPill adds a cached width and height for
 * width to these functions. The badge functions paint into a rectangle given by the caller and
 * keep no state.
 */
#include "views/kit/controls/pills.h"

#include "views/kit/controls/accessibility.h"

#include <QPainter>

namespace orvel {

namespace {

// Shared by heightForWidth() and drawStatusPill(), so that the height asked for matches the lines
// painted.
constexpr int mostLabelLines = 2;

TextStyle styleOf(const StatusPillContent& content, const StatusPillMetrics& metrics) {
    return {.size = metrics.fontSize, .weight = metrics.fontWeight, .color = content.color};
}

int widthBeforeLabel(const StatusPillContent& content, const StatusPillMetrics& metrics) {
    const int icon = metrics.iconSize + metrics.gap;
    if (content.mark == Icon::None) {
        return icon;
    }
    // Counts the mark, stage number, one-pixel rule and icon, each with a gap after it. With icons
    // of 16, a gap of 4 and a number 7 wide, that is 20 + 11 + 5 + 20 = 56, against 20 without a
    // mark.
    return 2 * icon + textWidth(QString::number(content.stage), styleOf(content, metrics)) +
           2 * metrics.gap + 1;
}

// Gives the badges one size and centre, whatever the size of the rectangle passed in.
QRectF badgeIn(const QRectF& rect) {
    return centeredIn(rect, QSizeF(statusBadgeSize, statusBadgeSize));
}

} // namespace

HeaderPillLine::HeaderPillLine(FlexItems children, std::optional<int> flexibleIndex)
    : FlexLayout(Qt::Horizontal) {
    // Without an index the last child takes the spare width. An index outside the list leaves no
    // child expanded.
    const int flexible = flexibleIndex.value_or(static_cast<int>(children.size()) - 1);
    int index = 0;
    for (const auto& child : children) {
        add(index++ == flexible ? expanded(child) : child);
    }
}

HeaderPill::HeaderPill(const FlexItem& content, const Decoration& decoration, Padding padding)
    : Surface(decoration, row({.padding = padding}, {expanded(content)})) {
    // Maximum makes the hinted width the upper limit: the pill may shrink but does not stretch to
    // fill a row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

// The cast relies on the row that HeaderPill passes to Surface being the layout of this widget.
Tag::Tag(const Options& options) : HeaderPill(nullptr), _line(static_cast<FlexLayout*>(layout())) {
    _icon = _line->add<IconView>({.size = options.iconSize});
    _text = _line->add<Label>({.maxLines = options.maxLines});
    set(options);
}

void Tag::set(const Options& options) {
    setDecoration({.color = colorOr(options.fill, faded(options.color, 0.1)),
                   .radius = options.radius,
                   .border = options.border});
    _line->setOptions({.padding = options.padding, .spacing = 4});
    _icon->setIcon(options.icon);
    _icon->setColor(options.color);
    _icon->setVisible(options.icon != Icon::None);
    _text->setTextStyle(options.style.colored(options.color));
    setText(options.text);
}

StatusPill::StatusPill(const StatusPillContent& content, const StatusPillMetrics& metrics)
    : _metrics(metrics) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setContent(content);
}

void StatusPill::setContent(const StatusPillContent& content) {
    _content = content;
    // The cached width belongs to the old content and must go before updateGeometry() makes the
    // layout ask for a new hint.
    _width.reset();
    setAccessibleNameIfChanged(*this, content.label);
    updateGeometry();
    update();
}

QSize StatusPill::sizeHint() const {
    if (!_width) {
        _width = statusPillWidth(_content, _metrics);
    }
    return {*_width, std::max(_metrics.iconSize, styleOf(_content, _metrics).lineHeight())};
}

QSize StatusPill::minimumSizeHint() const {
    // Keeps the parts before the label whole and leaves up to 24 pixels of the label. The height
    // stays that of the hint, as QWIDGETSIZE_MAX does not limit it.
    return sizeHint().boundedTo({widthBeforeLabel(_content, _metrics) + 24, QWIDGETSIZE_MAX});
}

int StatusPill::heightForWidth(int width) const {
    const int room = width - widthBeforeLabel(_content, _metrics);
    return std::max(_metrics.iconSize,
                    textHeight(_content.label, styleOf(_content, _metrics), room, mostLabelLines));
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawStatusPill(painter, rect(), _content, _metrics);
}

int statusPillWidth(const StatusPillContent& content, const StatusPillMetrics& metrics) {
    return widthBeforeLabel(content, metrics) + textWidth(content.label, styleOf(content, metrics));
}

void drawStatusPill(QPainter& painter, const QRect& rect, const StatusPillContent& content,
                    const StatusPillMetrics& metrics) {
    const TextStyle style = styleOf(content, metrics);
    // The cursor hands out space from the start side, so the order of the calls is the order on
    // screen, and a part added here needs its width in widthBeforeLabel() too.
    RowCursor line(rect, directionOf(painter));
    if (content.mark != Icon::None) {
        const QString stage = QString::number(content.stage);
        // The mark has its own colour but takes the alpha of the content, so that it fades along
        // with the rest.
        drawIcon(painter, line.takeStart(metrics.iconSize, metrics.gap), content.mark,
                 faded(colors::slate, content.color.alphaF()), metrics.iconSize);
        drawText(painter, line.takeStart(textWidth(stage, style), metrics.gap), stage, style);
        painter.fillRect(centeredIn(line.takeStart(1, metrics.gap), QSizeF(1, metrics.iconSize)),
                         faded(content.color, 0.45));
    }
    drawIcon(painter, line.takeStart(metrics.iconSize, metrics.gap), content.icon, content.color,
             metrics.iconSize);
    // Uses as many lines as the height holds: with a line height of 16, a height of 20 gives one
    // line and 33 gives two. The clamp keeps one line in a lower rectangle and stops at two in a
    // taller one.
    drawText(painter, line.rest(), content.label, style,
             {.maxLines = std::clamp(rect.height() / style.lineHeight(), 1, mostLabelLines)});
}

void drawStatusBadge(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color) {
    drawBox(painter, badgeIn(rect), {.color = color, .radius = 8});
    drawIcon(painter, rect, icon, colors::white, 15);
}

void drawEmptyStatusBadge(QPainter& painter, const QRectF& rect) {
    drawBox(painter, badgeIn(rect),
            {.radius = fullyRound, .border = colors::outlineVariant, .borderWidth = 2});
}

void drawPartialStatusBadge(QPainter& painter, const QRectF& rect) {
    // The surface fill goes under the icon, so what lies behind the badge does not show through,
    // provided that colour is opaque.
    drawBox(painter, badgeIn(rect),
            {.color = colors::surface,
             .radius = fullyRound,
             .border = partialCoverageColor,
             .borderWidth = 2.5});
    drawIcon(painter, rect, Icon::Contrast, partialCoverageColor, 16);
}

} // namespace orvel
