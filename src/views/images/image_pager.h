#pragma once

#include "models/comments/image_asset.h"
#include "utils/task.h"
#include "views/kit/theme/motion.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

namespace orvel {

class IconButton;
struct Ui;

/// Shows pictures one at a time, fitted onto a dark ground. A drag, the arrow keys or the side
/// buttons turn the page; the wheel, a pinch, a double click and the + and - keys zoom.
class ImagePager : public QWidget {
    Q_OBJECT

public:
    ImagePager(const Ui& ui, QList<ImageAsset> images, int index, double maxZoom);

    [[nodiscard]] int index() const { return _index; }
    [[nodiscard]] const ImageAsset& current() const { return _images.at(_index); }
    [[nodiscard]] double zoom() const { return _zoom; }
    /// "2 / 5"; empty for a single picture.
    [[nodiscard]] QString counterText() const;

signals:
    void pageChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] bool hasPage(int index) const { return index >= 0 && index < _images.size(); }
    /// 1 where the next page lies to the right, -1 where it lies to the left.
    [[nodiscard]] int forward() const { return isRightToLeft() ? -1 : 1; }
    [[nodiscard]] QSizeF fittedSize(int index) const;
    void turn(int step);
    void preparePage();
    QCoro::Task<> load(int index);
    /// Reads the current page again at the size that the deepest zoom shows it, where it was read
    /// smaller, so that a map's small names stay readable.
    void sharpen();
    QCoro::Task<> loadSharp(int index, int side);
    void zoomAround(QPointF anchor, double zoom);
    void panTo(QPointF pan);
    void drawPage(QPainter& painter, int index) const;

    QList<ImageAsset> _images;
    int _index;
    double _maxZoom;
    double _zoom = 1;
    QPointF _pan;
    /// The current page and its neighbours: none while loading, null when unreadable.
    QHash<int, std::optional<QImage>> _pictures;
    /// The current page read at the size that zooming shows, once it has come.
    QImage _sharp;
    /// The page that `_sharp` is read or being read for; -1 for none.
    int _sharpened = -1;
    std::optional<QPointF> _dragPosition;
    Tween _slide{this};
    IconButton* _previous;
    IconButton* _next;
};

} // namespace orvel
