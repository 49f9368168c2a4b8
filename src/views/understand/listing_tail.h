#pragma once

#include <QMetaObject>
#include <QWidget>

#include <functional>

namespace orvel {

/// Stands for the items of a long list that are not made yet, at about their height, and asks for
/// them when it is first drawn, that is when it scrolls into view.
class ListingTail : public QWidget {
public:
    explicit ListingTail(std::function<void()> onShown) : _onShown(std::move(onShown)) {}

    void setStandIn(int height) {
        setMinimumHeight(height);
        _asked = false;
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (!std::exchange(_asked, true)) {
            QMetaObject::invokeMethod(this, _onShown, Qt::QueuedConnection);
        }
    }

private:
    std::function<void()> _onShown;
    bool _asked = false;
};

} // namespace orvel
