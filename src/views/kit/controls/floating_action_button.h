#pragma once

#include "views/kit/controls/button.h"

namespace orvel {

struct FloatingActionButtonOptions {
    Icon icon = Icon::Add;
    /// Makes it the wide kind.
    QString text;
    QString tooltip;
    QColor color = colors::primaryContainer;
    QColor contentColor = colors::onPrimaryContainer;
    int iconSize = 24;
    /// A smaller one, at the start corner, beside the main action.
    bool isSecondary = false;
    Callback onTap;
};

/// The main action of a screen, floating over the bottom end corner of `host`, which owns it.
/// Give the list under it `clearance` of padding at the bottom.
class FloatingActionButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int clearance = 88;

    FloatingActionButton(QWidget* host, const FloatingActionButtonOptions& options);

    [[nodiscard]] Button& button() const { return *_button; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    bool _isSecondary;
    Button* _button;
};

} // namespace orvel
