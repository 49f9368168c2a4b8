#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/layout/flex_layout.h"

#include <QElapsedTimer>

namespace orvel {

class AppLocalizations;

/// The top row of a sheet: a grab handle, optionally a close button at the start, and room for
/// something at the end.
class SheetDismissHeader : public QWidget {
    Q_OBJECT

public:
    SheetDismissHeader();

    /// Shows the close button, and lets a tap on the handle act as one.
    void setClosable(bool closable);
    /// Names the close button for a sheet whose closing only puts something away.
    void setCloseText(QString (AppLocalizations::*text)() const);
    void setHandleColor(const QColor& color);
    /// A sheet under another takes no drag, and its handle would stand just above the other's.
    void setHandleShown(bool shown);
    void addTrailing(QWidget* widget);

signals:
    void closeRequested();
    /// In pixels, and pixels per second, downwards.
    void dragged(int distance);
    void dragEnded(int distance, double velocity);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRectF handle() const;

    IconButton* _close;
    QString (AppLocalizations::*_closeText)() const;
    FlexLayout* _row;
    QColor _handleColor = faded(colors::onSurfaceVariant, 0.4);
    bool _handleShown = true;
    QElapsedTimer _sinceMove;
    int _originY = 0;
    int _distance = 0;
    double _velocity = 0;
};

} // namespace orvel
