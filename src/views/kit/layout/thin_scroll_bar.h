#pragma once

#include <QScrollBar>
#include <QTimer>

class QAbstractScrollArea;

namespace orvel {

/// Takes over the vertical scrolling of a scroll area: a thin bar that floats over the content,
/// and momentum under a finger. It also tells when the user, not the program, is scrolling.
class ThinScrollBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int wheelStep = 24;
    /// It stands over the trailing edge of its area's content.
    static constexpr int barWidth = 10;

    explicit ThinScrollBar(QAbstractScrollArea& area);

signals:
    void userScrollStarted();
    void userScrollEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRectF thumb() const;
    void place();
    void noteUserScroll();

    QAbstractScrollArea& _area;
    QTimer _rest;
    double _grabOffset = 0;
};

} // namespace orvel
