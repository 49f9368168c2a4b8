#pragma once

#include "views/kit/layout/flex_layout.h"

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
    }

    /// None until the place has been drawn.
    [[nodiscard]] Widget* widget() const { return _widget; }
    /// Makes the widget now, if the place has not been drawn yet.
    Widget& made() {
        make();
        return *_widget;
    }

    /// Applied to the widget now when it is made, else as soon as it is.
    void fill(std::function<void(Widget&)> fill) {
        _fill = std::move(fill);
        if (_widget != nullptr) {
            _fill(*_widget);
        }
    }

protected:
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
    }

    std::function<Widget*()> _make;
    std::function<void(Widget&)> _fill;
    Widget* _widget = nullptr;
    bool _scheduled = false;
};

} // namespace orvel
