#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace orvel {

/// A picture under a frame that is moved by its inside and resized by its edges and corners. The
/// arrow keys move it, and with Shift they resize it.
class CropView : public QWidget {
    Q_OBJECT

public:
    CropView();

    void setImage(const QImage& image);
    /// What is inside the frame, in fractions of the picture's width and height.
    [[nodiscard]] QRectF part() const { return _part; }
    /// The frame as it is drawn.
    [[nodiscard]] QRectF frame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Drag {
        Qt::Edges edges;
        QPointF origin;
        QRectF frame;
    };

    [[nodiscard]] QRectF pictureRect() const;
    /// All four edges stand for the inside.
    [[nodiscard]] Qt::Edges edgesAt(QPointF position) const;
    void moveEdges(const QRectF& from, Qt::Edges edges, QPointF distance);

    QImage _image;
    QRectF _part{0, 0, 1, 1};
    std::optional<Drag> _drag;
};

} // namespace orvel
