#pragma once

#include "views/kit/theme/colors.h"

#include <QWidget>

namespace orvel {

/// Dims all of `host`, which owns it, under a progress ring and takes its pointer input. It starts
/// hidden.
class BusyOverlay : public QWidget {
    Q_OBJECT

public:
    explicit BusyOverlay(QWidget* host, const QColor& ringColor = colors::primary);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvel
