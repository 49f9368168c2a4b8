#include "views/kit/layout/fades.h"

#include "views/kit/input/drag_scrolling.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/layout/surface.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>

namespace orvel {

namespace {

constexpr double chipRowFade = 0.08;
/// So much of a chip fades at a narrow row's edge that it reads as cut off, even where the edge
/// falls between two chips.
constexpr int chipRowLeastFade = 48;
constexpr double largestFadeFraction = 0.49;
/// How far beyond the shown end chips are made, in row widths: enough that a drag, a turn of the
/// wheel or Tab always finds the next chip made.
constexpr int madeAheadRows = 2;
/// The width that chips are made for before the row has one of its own.
constexpr int leastReach = 1200;

} // namespace

EdgeFade::EdgeFade(QWidget& widget, double fraction, int leastLength)
    : _widget(widget),
      _fraction(std::clamp(fraction, 0.0, largestFadeFraction)),
      _leastLength(leastLength) {
    widget.setGraphicsEffect(this);
    setEnabled(false);
}

void EdgeFade::setFlags(EdgeFadeFlags flags) {
    if (std::exchange(_flags, flags) != flags) {
        setEnabled(flags.start || flags.end);
        update();
    }
}

double EdgeFade::fractionOfWidth() const {
    const double width = _widget.width();
    return width > 0 ? std::clamp(_leastLength / width, _fraction, largestFadeFraction) : _fraction;
}

int EdgeFade::length() const {
    return qCeil(fractionOfWidth() * _widget.width());
}

void EdgeFade::draw(QPainter* painter) {
    QPoint offset;
    QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (picture.isNull()) {
        return;
    }
    const double width = _widget.width();
    const double fraction = fractionOfWidth();
    QLinearGradient mask =
        _widget.isRightToLeft() ? QLinearGradient(width, 0, 0, 0) : QLinearGradient(0, 0, width, 0);
    mask.setStops({{0, _flags.start ? colors::transparent : colors::black},
                   {fraction, colors::black},
                   {1 - fraction, colors::black},
                   {1, _flags.end ? colors::transparent : colors::black}});
    QPainter masking(&picture);
    masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    masking.fillRect(_widget.rect(), mask);
    masking.end();
    painter->drawPixmap(offset, picture);
}

FadingChipRow::FadingChipRow(FlexItems chips, const FlexOptions& options)
    : _content(row(options, chips)), _fade(new EdgeFade(*this, chipRowFade, chipRowLeastFade)) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWidget(boxed(_content));
    widget()->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setDragScroll(*this, DragScroll::ByFingerOrMouse);
    // The row has no scroll bar: a chip reached by the keyboard or a screen reader comes into view,
    // clear of the fade, which would make it look cut off or disabled.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget()->isAncestorOf(now)) {
            keepInView(*now);
            makeChipsInReach();
        }
    });

    const QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        makeChipsInReach();
        followEdges();
    });
    connect(bar, &QScrollBar::rangeChanged, this, &FadingChipRow::followEdges);
}

void FadingChipRow::setChips(int count, std::function<QWidget*(int)> make) {
    _content->clear();
    _make = std::move(make);
    _count = count;
    _made = 0;
    _madeWidth = 0;
    makeChipsInReach();
    followEdges();
}

void FadingChipRow::makeChipsInReach() {
    const int reach =
        horizontalScrollBar()->value() + madeAheadRows * std::max(viewport()->width(), leastReach);
    if (_made >= _count || _madeWidth >= reach) {
        return;
    }
    // Each new chip lays out every chip made before it, so once more are wanted, at least as
    // many again come at once: reaching the end of the row lays it out a few times, not hundreds.
    const int before = _made;
    makeChipsWhile([&] { return _madeWidth < reach || _made < 2 * before; });
}

QWidget* FadingChipRow::chipAt(int index) {
    if (index < 0 || index >= _count) {
        return nullptr;
    }
    makeChipsWhile([&] { return _made <= index; });
    return _content->itemAt(index)->widget();
}

void FadingChipRow::makeChipsWhile(const std::function<bool()>& wanted) {
    QList<QWidget*> chips;
    while (_made < _count && wanted()) {
        QWidget* chip = _make(_made++);
        chips.append(chip);
        _madeWidth += (_made > 1 ? _content->options().spacing : 0) + chip->sizeHint().width();
    }
    if (!chips.isEmpty()) {
        _content->addAll(chips);
        fitContent();
    }
}

void FadingChipRow::followEdges() {
    const QScrollBar* bar = horizontalScrollBar();
    const EdgeFadeFlags flags =
        EdgeFadeFlags::fromMetrics(bar->value(), bar->maximum() - bar->value());
    // Chips not made yet still lie beyond the end.
    _fade->setFlags({.start = flags.start, .end = flags.end || _made < _count});
}

void FadingChipRow::reveal(QWidget& chip) {
    settleLayouts();
    const QRect place(chip.mapTo(widget(), QPoint()), chip.size());
    const int centre =
        isRightToLeft() ? widget()->width() - place.center().x() : place.center().x();
    horizontalScrollBar()->setValue(centre - viewport()->width() / 2);
}

void FadingChipRow::keepInView(const QWidget& chip) {
    const int margin = _fade->length();
    const QRect place(chip.mapTo(widget(), QPoint()), chip.size());
    const QRect shown(-widget()->pos(), viewport()->size());
    int left = shown.left();
    if (place.right() + margin > shown.right()) {
        left = place.right() + margin - shown.width() + 1;
    }
    left = std::min(left, place.left() - margin);
    // Right to left, the bar counts from the right end.
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(isRightToLeft() ? bar->maximum() - left : left);
}

bool FadingChipRow::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        fitContent();
        updateGeometry();
    }
    return QScrollArea::event(event);
}

void FadingChipRow::resizeEvent(QResizeEvent* event) {
    makeChipsInReach();
    fitContent();
    QScrollArea::resizeEvent(event);
}

void FadingChipRow::fitContent() {
    widget()->resize(std::max(viewport()->width(), sizeHint().width()), viewport()->height());
}

void FadingChipRow::wheelEvent(QWheelEvent* event) {
    // Most mice have only the vertical wheel.
    const QPoint turn = event->angleDelta();
    const int sideways = isRightToLeft() ? -turn.x() : turn.x();
    const int before = horizontalScrollBar()->value();
    horizontalScrollBar()->setValue(
        before - (std::abs(turn.x()) > std::abs(turn.y()) ? sideways : turn.y()) / 2);
    event->setAccepted(horizontalScrollBar()->value() != before);
}

PulsingFade::PulsingFade(const FlexItem& child) {
    constexpr int halfCycleMs = 850;
    constexpr double faintest = 0.35;
    setLayout(padded(0, child));
    _pulse.setStartValue(-1.0);
    _pulse.setEndValue(1.0);
    _pulse.setDuration(2 * halfCycleMs);
    _pulse.setLoopCount(-1);
    connect(&_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& phase) {
        const double eased =
            QEasingCurve(QEasingCurve::InOutSine).valueForProgress(std::abs(phase.toDouble()));
        setOpacity(*this, faintest + (1 - faintest) * eased);
    });
}

void PulsingFade::setPulsing(bool pulsing) {
    _pulsing = pulsing;
    runIf(pulsing && isVisible());
}

bool PulsingFade::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        runIf(_pulsing && event->type() == QEvent::Show);
    }
    return QWidget::event(event);
}

void PulsingFade::runIf(bool running) {
    if (running) {
        _pulse.start();
    } else {
        _pulse.stop();
        setOpacity(*this, 1);
    }
}

} // namespace orvel
