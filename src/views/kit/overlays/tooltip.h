#pragma once

#include "views/kit/layout/surface.h"

#include <QTimer>

namespace orvel {

class Label;

/// The window's one tooltip. It shows whatever `QWidget::setToolTip` was given, as plain text.
class Tooltip : public Surface {
    Q_OBJECT

public:
    explicit Tooltip(QWidget* window);

    void showFor(const QWidget& widget, const QRect& area, const QString& text);

private:
    Label* _label;
    QTimer _timeout;
};

/// Shows a tooltip for a part of a painted widget, in answer to `QEvent::ToolTip`. An empty text
/// hides it.
void showTooltip(const QWidget& widget, const QRect& area, const QString& text);

} // namespace orvel
