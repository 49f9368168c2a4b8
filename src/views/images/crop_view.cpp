/*
 * Shows a picture with a frame over it and keeps what the frame holds as fractions of the picture.
 * Widget coordinates are worked out afresh from those fractions whenever they are needed, so
 * resizing the widget leaves the chosen part as it was. Mouse and keyboard both pass through
 * moveEdges(), which limits the change, turns it back into fractions and repaints. A press records
 * the edges held, the pointer and the frame; later moves are measured from that record until the
 * left button is released.
 */
#include "views/images/crop_view.h"

#include "views/kit/controls/accessibility.h"

#include "views/kit/theme/colors.h"
#include "views/kit/theme/painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvel {

namespace {

// Wider than `grabDistance`, so a frame over the whole picture can still be grabbed from outside
// its edges.
constexpr int margin = 28;
// Counts to both sides of an edge: the band that takes hold of it is 44 wide.
constexpr double grabDistance = 22;
// In widget pixels, not the picture's own, so the smallest part depends on how large the picture
// is shown.
constexpr double smallestFrame = 48;
constexpr double handleRadius = 8;
constexpr double keyStep = 8;
constexpr Qt::Edges allEdges = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool sideways = edges.testAnyFlags(Qt::LeftEdge | Qt::RightEdge);
    const bool upright = edges.testAnyFlags(Qt::TopEdge | Qt::BottomEdge);
    if (edges == allEdges) {
        return Qt::SizeAllCursor;
    }
    if (sideways && upright) {
        // Top left and bottom right, where the two flags agree, lie on the falling diagonal; the
        // other two corners lie on the rising one.
        const bool falls = edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge);
        return falls ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return sideways ? Qt::SizeHorCursor : (upright ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

/// Moves one or both ends of a span, which stays inside `low` to `high` and does not collapse.
std::pair<double, double> movedSpan(double start, double end, bool movesStart, bool movesEnd,
                                    double distance, double low, double high) {
    // A span already shorter than `smallestFrame` keeps its length as the limit: one of 30 may
    // grow but not shrink, rather than jump to 48.
    const double least = std::min(smallestFrame, end - start);
    if (movesStart && movesEnd) {
        // The shift is cut, not the ends, so the length stays. Moving 100 to 300 by 150 with
        // `high` at 400 shifts by 100 and gives 200 to 400.
        const double shift = std::max(low - start, std::min(distance, high - end));
        return {start + shift, end + shift};
    }
    // The end that stays put limits the other: with 100 to 300 and a least length of 48, a start
    // dragged by 250 stops at 252.
    return {movesStart ? std::max(low, std::min(start + distance, end - least)) : start,
            movesEnd ? std::min(high, std::max(end + distance, start + least)) : end};
}

void drawThirds(QPainter& painter, const QRectF& frame) {
    painter.setPen(faded(colors::white, 0.4));
    for (const double third : {1.0 / 3, 2.0 / 3}) {
        const double x = frame.left() + frame.width() * third;
        const double y = frame.top() + frame.height() * third;
        painter.drawLine(QLineF(x, frame.top(), x, frame.bottom()));
        painter.drawLine(QLineF(frame.left(), y, frame.right(), y));
    }
}

} // namespace

CropView::CropView() {
    // Without tracking, moves would arrive only while a button is down, and the cursor could not
    // show what a press would grab.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    makePicture(*this);
}

void CropView::setImage(const QImage& image) {
    _image = image;
    _part = {0, 0, 1, 1};
    update();
}

// A widget of 800 by 600 leaves 744 by 544 inside the margins; a picture of 1000 by 500 then takes
// 744 by 372 at (28, 114).
QRectF CropView::pictureRect() const {
    const QRectF room = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    QRectF picture({}, QSizeF(_image.size()).scaled(room.size(), Qt::KeepAspectRatio));
    picture.moveCenter(room.center());
    return picture;
}

QRectF CropView::frame() const {
    const QRectF picture = pictureRect();
    return QTransform::fromScale(picture.width(), picture.height())
        .mapRect(_part)
        .translated(picture.topLeft());
}

Qt::Edges CropView::edgesAt(QPointF position) const {
    const QRectF box = frame();
    if (_image.isNull() || !box.adjusted(-grabDistance, -grabDistance, grabDistance, grabDistance)
                                .contains(position)) {
        return {};
    }
    Qt::Edges edges;
    edges.setFlag(Qt::LeftEdge, position.x() < box.left() + grabDistance);
    edges.setFlag(Qt::RightEdge, position.x() > box.right() - grabDistance);
    edges.setFlag(Qt::TopEdge, position.y() < box.top() + grabDistance);
    edges.setFlag(Qt::BottomEdge, position.y() > box.bottom() - grabDistance);
    // Within reach of the frame but near no edge means the inside, which moves the frame whole.
    return edges ? edges : allEdges;
}

// `distance` is the whole way from `from`, not a step since the last call. A pointer that
// overshoots a limit and returns therefore finds the edge under it again.
void CropView::moveEdges(const QRectF& from, Qt::Edges edges, QPointF distance) {
    const QRectF picture = pictureRect();
    // The fractions below divide by the picture's size, which is empty when the widget has no room
    // inside its margins.
    if (_image.isNull() || picture.isEmpty()) {
        return;
    }
    const auto [left, right] =
        movedSpan(from.left(), from.right(), edges.testFlag(Qt::LeftEdge),
                  edges.testFlag(Qt::RightEdge), distance.x(), picture.left(), picture.right());
    const auto [top, bottom] =
        movedSpan(from.top(), from.bottom(), edges.testFlag(Qt::TopEdge),
                  edges.testFlag(Qt::BottomEdge), distance.y(), picture.top(), picture.bottom());
    // The reverse of frame(): off with the picture's corner, then down to a scale of 0 to 1.
    _part =
        QTransform::fromScale(1 / picture.width(), 1 / picture.height())
            .mapRect(
                QRectF(QPointF(left, top), QPointF(right, bottom)).translated(-picture.topLeft()));
    update();
}

void CropView::paintEvent(QPaintEvent*) {
    if (_image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), _image);

    const QRectF box = frame();
    QPainterPath outside;
    outside.addRect(rect());
    // Under the path's odd-even fill the second rectangle cuts a hole in the first, so the mask
    // leaves the frame's inside clear.
    outside.addRect(box);
    painter.fillPath(outside, colors::cropMask);
    drawThirds(painter, box);
    painter.setPen(QPen(colors::white, 2));
    painter.drawRect(box);
    // Set after the outline is drawn, or the rectangle would be filled and hide the picture.
    painter.setBrush(colors::white);
    for (const QPointF corner :
         {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        painter.drawEllipse(corner, handleRadius, handleRadius);
    }
    // The arrows move the frame: the keyboard's focus shows round it, on a picture of any colour.
    if (hasFocus()) {
        const double gap = handleRadius / 2;
        drawControlFocus(painter, box.adjusted(-gap, -gap, gap, gap), gap);
    }
}

void CropView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press out of reach holds no edges; the drag it starts moves nothing.
        _drag = Drag{edgesAt(event->position()), event->position(), frame()};
    } else {
        event->ignore();
    }
}

void CropView::mouseMoveEvent(QMouseEvent* event) {
    if (_drag) {
        moveEdges(_drag->frame, _drag->edges, event->position() - _drag->origin);
    } else {
        setCursor(cursorFor(edgesAt(event->position())));
    }
}

void CropView::mouseReleaseEvent(QMouseEvent* event) {
    // A click of another button on the way does not drop the edges held.
    if (event->button() == Qt::LeftButton) {
        _drag.reset();
    }
}

void CropView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Opposite keys give opposite signs, and a key that is no arrow gives a null point, which is
    // passed on below.
    const QPointF direction(int(key == Qt::Key_Right) - int(key == Qt::Key_Left),
                            int(key == Qt::Key_Down) - int(key == Qt::Key_Up));
    if (direction.isNull() || event->modifiers().testFlag(Qt::AltModifier)) {
        event->ignore();
        return;
    }
    const bool resizes = event->modifiers().testFlag(Qt::ShiftModifier);
    // Resizing keeps the top left corner: Shift with Right widens the frame by 8, Shift with Up
    // lowers its height by 8.
    moveEdges(frame(), resizes ? Qt::RightEdge | Qt::BottomEdge : allEdges, direction * keyStep);
}

} // namespace orvel
