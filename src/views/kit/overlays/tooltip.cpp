/*
 * Places and times the window's tooltip. `showTooltip` finds the window around a widget and hands
 * over to `Tooltip::showFor`, which sets the text, measures it, fits it into the window and starts
 * the timer that hides it. An event with an empty text, or a widget with no `KitWindow` around it,
 * shows nothing.
 */
#include "views/kit/overlays/tooltip.h"

#include "views/kit/controls/label.h"
#include "views/kit/kit_window.h"

namespace orvel {

namespace {
constexpr int margin = 4;
constexpr int mostWidth = 320;
constexpr std::chrono::seconds lifetime{6};
} // namespace

Tooltip::Tooltip(QWidget* window)
    : Surface({.color = colors::inverseSurface, .radius = 6}),
      _label(label({}, type::bodySmall.colored(colors::onInverseSurface), 8)) {
    setParent(window);
    setLayout(padded({8, 4}, _label));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    _timeout.setSingleShot(true);
    connect(&_timeout, &QTimer::timeout, this, &QWidget::hide);
}

void Tooltip::showFor(const QWidget& widget, const QRect& area, const QString& text) {
    hide();
    if (text.isEmpty()) {
        return;
    }
    _label->setText(text);
    // Drops the cached size, so that the hint below is measured for the new text.
    layout()->invalidate();
    const QRect room = parentWidget()->rect().adjusted(margin, margin, -margin, -margin);
    const QRect anchor(widget.mapTo(parentWidget(), area.topLeft()), area.size());
    const int width = std::min({sizeHint().width(), mostWidth, room.width()});
    const int height = naturalHeight(*this, width);
    const bool fitsBelow = anchor.bottom() + margin + height <= room.bottom();
    // Centred on the anchor, then pushed inside the room. `right()` is the last pixel inside,
    // hence the `+ 1`: with room from 4 to 395 and a width of 100, the left edge goes up to 296.
    setGeometry(std::clamp(anchor.center().x() - width / 2, room.left(), room.right() + 1 - width),
                fitsBelow ? anchor.bottom() + margin
                          : std::max(room.top(), anchor.top() - margin - height),
                width, height);
    raise();
    show();
    _timeout.start(lifetime);
}

void showTooltip(const QWidget& widget, const QRect& area, const QString& text) {
    if (const KitWindow* window = KitWindow::around(widget)) {
        window->tooltip().showFor(widget, area, text);
    }
}

} // namespace orvel
