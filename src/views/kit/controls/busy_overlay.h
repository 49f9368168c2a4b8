#pragma once

#include "views/kit/theme/colors.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>

namespace orvel {

/// Dims all of `host`, which owns it, under a progress ring and takes its pointer input. It starts
/// hidden.
class BusyOverlay : public QWidget {
    Q_OBJECT

public:
    explicit BusyOverlay(QWidget* host, const QColor& ringColor = colors::primary);

    /// Keeps the ring off `content`, pieces of the host that still say something while it is busy,
    /// such as an empty list's hint: where the middle would cover them, the ring stands in the
    /// middle of the larger room above or below them.
    void keepClearOf(std::initializer_list<QWidget*> content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeRing();

    QWidget* _ring;
    QList<QPointer<QWidget>> _clearOf;
};

} // namespace orvel
