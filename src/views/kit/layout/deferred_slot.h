#pragma once

#include "views/kit/controls/accessibility.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flex_layout.h"

#include <QFocusEvent>
#include <QMetaObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace orvel {

/// The place of a widget in a long list, made only when the place is first drawn, that is when it
/// scrolls into view, so that a list of hundreds opens at once. Until then it keeps a placeholder
/// height and the latest `fill`, which the widget is given once it is made.
template <typename Widget>
class DeferredSlot : public QWidget {
public:
    DeferredSlot(int placeholderHeight, std::function<Widget*()> make) : _make(std::move(make)) {
        setMinimumHeight(placeholderHeight);
        makeStandIn(*this, true);
    }

    /// None until the place has been drawn.
    [[nodiscard]] Widget* widget() const { return _widget; }
    /// Makes the widget now, if the place has not been drawn yet.
    Widget& made() {
        make();
        return *_widget;
    }

    /// Lets the widget go, keeping the height it had for the placeholder's, so that a place far
    /// out of view holds nothing; it is made again, and given the latest `fill`, when it is next
    /// drawn.
    void unmake() {
        if (_widget == nullptr) {
            return;
        }
        const int placeholderHeight = this->height();
        delete std::exchange(_widget, nullptr);
        delete this->layout();
        _scheduled = false;
        setMinimumHeight(placeholderHeight);
        makeStandIn(*this, true);
        unmade();
    }

    /// Applied to the widget now when it is made, else as soon as it is.
    void fill(std::function<void(Widget&)> fill) {
        _fill = std::move(fill);
        if (_widget != nullptr) {
            _fill(*_widget);
        }
    }

protected:
    virtual void unmade() {}

    void paintEvent(QPaintEvent*) override {
        if (_widget == nullptr && !std::exchange(_scheduled, true)) {
            // Not while painting: the widget changes the layout.
            QMetaObject::invokeMethod(this, [this] { make(); }, Qt::QueuedConnection);
        }
    }

private:
    void make() {
        if (_widget != nullptr) {
            return;
        }
        _widget = _make();
        if (_fill) {
            _fill(*_widget);
        }
        setLayout(column({_widget}));
        _widget->show();
        setMinimumHeight(0);
        makeStandIn(*this, false);
    }

    std::function<Widget*()> _make;
    std::function<void(Widget&)> _fill;
    Widget* _widget = nullptr;
    bool _scheduled = false;
};

/// A deferred place that Tab stops at until its widget is made: it then makes the widget and hands
/// the focus on to the widget's first stop, or its last for Shift+Tab, so that the keyboard reaches
/// what has not scrolled into view yet.
template <typename Widget>
class TabbableDeferredSlot : public DeferredSlot<Widget> {
public:
    /// `takesFocus` says whether the widget, once made, will have somewhere for Tab to stop.
    TabbableDeferredSlot(int placeholderHeight, bool takesFocus, std::function<Widget*()> make)
        : DeferredSlot<Widget>(placeholderHeight,
                               [this, make = std::move(make)] {
                                   this->setFocusPolicy(Qt::NoFocus);
                                   return make();
                               }),
          _unmadeFocus(takesFocus ? Qt::TabFocus : Qt::NoFocus) {
        this->setFocusPolicy(_unmadeFocus);
    }

protected:
    void unmade() override { this->setFocusPolicy(_unmadeFocus); }

    void focusInEvent(QFocusEvent* event) override {
        Widget& made = this->made();
        // Laid out now, so that what takes the focus scrolls into view where it will stand.
        this->layout()->activate();
        if (made.layout() != nullptr) {
            made.layout()->activate();
        }
        const QWidgetList stops = focusStops(made);
        if (!stops.isEmpty()) {
            const bool back = event->reason() == Qt::BacktabFocusReason;
            focusStop(*(back ? stops.back() : stops.front()), event->reason());
        }
    }

private:
    /// Where Tab may stop while there is no widget to hand the focus on to.
    Qt::FocusPolicy _unmadeFocus;
};

} // namespace orvel
