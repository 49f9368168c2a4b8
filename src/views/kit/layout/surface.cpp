/*
 * Paints decorated boxes, builds cards and dividers from them, and makes widgets translucent
 * through graphics effects. A fade that yields to the keyboard is put in place by setFaded, which
 * then leaves the strength to setOpacity; that finds the effect through its base class. Whether to
 * yield is decided anew at each draw.
 */
#include "views/kit/layout/surface.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace orvel {

namespace {

/// An opacity that gives way while the keyboard's focus, ring shown, is inside what it fades.
class FocusClearFade : public QGraphicsOpacityEffect {
public:
    // Only draw decides whether to fade, so a focus change into, out of or within the faded widget
    // must ask for a repaint. Either widget may be null, which holds takes as outside.
    explicit FocusClearFade(QWidget& faded) : _faded(faded) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (holds(old) || holds(now)) {
                update();
            }
        });
    }

protected:
    void draw(QPainter* painter) override {
        // A ring shown by a key that moves nothing repaints only its control: the rest of what
        // is faded follows at once.
        const bool clear = keyboardInside();
        if (std::exchange(_clear, clear) != clear) {
            // Queued because a paint is under way. The next draw finds _clear already up to date
            // and asks for no further one.
            QMetaObject::invokeMethod(this, &FocusClearFade::update, Qt::QueuedConnection);
        }
        if (clear) {
            drawSource(painter);
        } else {
            QGraphicsOpacityEffect::draw(painter);
        }
    }

private:
    // A widget is not its own ancestor, so focus on the faded widget itself does not count.
    [[nodiscard]] bool holds(const QWidget* widget) const {
        return widget && _faded.isAncestorOf(widget);
    }

    [[nodiscard]] bool keyboardInside() const {
        return holds(QApplication::focusWidget()) &&
               _faded.window()->testAttribute(Qt::WA_KeyboardFocusChange);
    }

    QWidget& _faded;
    bool _clear = false;
};

} // namespace

Surface::Surface(const Decoration& decoration, QLayout* content) : _decoration(decoration) {
    if (content) {
        setLayout(content);
    }
}

void Surface::setDecoration(const Decoration& decoration) {
    if (std::exchange(_decoration, decoration) != decoration) {
        update();
    }
}

void Surface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawBox(painter, rect(), _decoration);
}

Surface* card(const FlexItem& content, Padding padding) {
    return new Surface(cardDecoration, padded(padding, content));
}

QWidget* divider(Qt::Orientation orientation, const QColor& color) {
    auto* line = new Surface({.color = color});
    if (orientation == Qt::Horizontal) {
        line->setFixedHeight(1);
    } else {
        line->setFixedWidth(1);
        line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return line;
}

void setOpacity(QWidget& widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (!effect && opacity < 1) {
        effect = new QGraphicsOpacityEffect;
        widget.setGraphicsEffect(effect);
    }
    if (effect) {
        effect->setOpacity(opacity);
        // At full opacity the effect stays for later use but is switched off, so the widget paints
        // directly.
        effect->setEnabled(opacity < 1);
    }
}

void setFaded(QWidget& widget, double opacity) {
    // The class has no Q_OBJECT, so qobject_cast could not tell it from a plain opacity effect. Qt
    // deletes the effect that is replaced.
    if (!dynamic_cast<FocusClearFade*>(widget.graphicsEffect())) {
        widget.setGraphicsEffect(new FocusClearFade(widget));
    }
    setOpacity(widget, opacity);
}

} // namespace orvel
