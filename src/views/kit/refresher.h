#pragma once

#include "views/kit/ui.h"

namespace orvel {

/// Keeps a view up to date without working for one that nobody sees. It runs the view's refresh
/// function when the view is first shown, and again on `request()` and on each change of
/// language: at once while the view is visible, otherwise when it is next shown.
///
///     Refresher _refresher{_ui, this, [this] { refresh(); }};
///     _refresher.on(&controller, &Controller::changed);
class Refresher : public QObject {
    Q_OBJECT

public:
    Refresher(const Ui& ui, QWidget* view, std::function<void()> refresh);

    void request();

    template <typename Sender, typename Signal>
    void on(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &Refresher::request);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void catchUp();

    QWidget* _view;
    std::function<void()> _refresh;
    bool _stale = true;
    bool _running = false;
};

} // namespace orvel
