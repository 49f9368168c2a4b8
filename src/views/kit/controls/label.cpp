/*
 * Measures and paints text through a TextBlock that is laid out on demand and cached for one
 * width. Setters that find a real change call relayOut(), which drops the cached measurements and
 * tells the parent layout only when its own measurements may no longer hold. The size hint, the
 * height for a width and painting then share blockFor().
 */
#include "views/kit/controls/label.h"

#include "utils/text.h"
#include "views/kit/controls/accessibility.h"

#include <QEvent>
#include <QPainter>

namespace orvel {

Label::Label(const Options& options)
    : _style(options.style), _flow{options.maxLines, options.align, options.direction} {
    useKitAccessibility();
    setText(options.text);
}

Label::~Label() = default;

QString Label::text() const {
    QString joined;
    for (const auto& span : _spans) {
        joined += span.text;
    }
    return joined;
}

void Label::setText(const QString& text) {
    setSpans({{text, _style}});
}

void Label::setTextOrHide(const QString& text) {
    setText(text);
    setShown(*this, !text.isEmpty());
}

void Label::setSpans(const QList<TextSpan>& spans) {
    if (spans != _spans) {
        _spans = spans;
        setAccessibleName(withoutDirectionalFormatting(text()));
        relayOut();
    }
}

// Joins the spans into one, so a label with several styles loses them here, also through
// setColor().
void Label::setTextStyle(const TextStyle& style) {
    _style = style;
    setText(text());
}

void Label::setTextDirection(std::optional<Qt::LayoutDirection> direction) {
    if (std::exchange(_flow.direction, direction) != direction) {
        relayOut();
    }
}

void Label::setAlign(TextAlign align) {
    if (std::exchange(_flow.align, align) != align) {
        relayOut();
    }
}

void Label::setMaxLines(int maxLines) {
    if (std::exchange(_flow.maxLines, maxLines) != maxLines) {
        relayOut();
    }
}

void Label::relayOut() {
    _block.reset();
    _heights.clear();
    // The old size is kept for comparison. An invalid one means that no hint was given since the
    // last change, so the layout is told without measuring.
    const QSize before = std::exchange(_naturalSize, {});
    // A ticking clock keeps its size, and must not lay its whole screen out again.
    if (!before.isValid() || before.width() > width() || _measuredWrapped || sizeHint() != before) {
        _measuredWrapped = false;
        updateGeometry();
    }
    update();
}

const TextBlock& Label::blockFor(int width) const {
    // A call with another width replaces the block, so a returned reference must not be kept
    // across calls.
    if (!_block || _blockWidth != width) {
        _block = std::make_unique<TextBlock>(_spans, width, _flow, layoutDirection());
        _blockWidth = width;
    }
    return *_block;
}

QSize Label::sizeHint() const {
    if (!_naturalSize.isValid()) {
        _naturalSize = blockFor(unboundedWidth).size();
    }
    return _naturalSize;
}

QSize Label::minimumSizeHint() const {
    // Lets a layout squeeze the label to about two font sizes wide and one line high, but a
    // shorter text asks for no more than its own size.
    return sizeHint().boundedTo({qRound(_style.size * 2), _style.lineHeight()});
}

int Label::heightForWidth(int width) const {
    const bool wraps = _flow.maxLines != 1 && width < sizeHint().width();
    if (!wraps) {
        return sizeHint().height();
    }
    _measuredWrapped = true;
    // Each new width builds a block, so the heights are remembered apart from it.
    return _heights.at(width, [this](int at) { return blockFor(at).size().height(); });
}

bool Label::event(QEvent* event) {
    // The text is laid out in its style's font, which a new application font may change too.
    if (event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::ApplicationFontChange) {
        relayOut();
    }
    return QWidget::event(event);
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1 : opacity::disabled);
    blockFor(width()).draw(painter, rect());
}

Label* label(const QString& text, const TextStyle& style, int maxLines) {
    return new Label({.text = text, .style = style, .maxLines = maxLines});
}

void setShown(QWidget& widget, bool shown) {
    if (shown && !widget.parentWidget()) {
        // Showing a widget without a parent would open it as a window. Clearing the flag instead
        // undoes an earlier explicit hide, so that it can appear along with its later parent.
        widget.setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    } else {
        widget.setVisible(shown);
    }
}

} // namespace orvel
