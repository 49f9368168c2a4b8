#pragma once

#include "views/kit/layout/flex_layout.h"

#include <QGraphicsEffect>
#include <QScrollArea>
#include <QVariantAnimation>

#include <functional>

namespace orvel {

/// Which edges of a scrolling strip have more content beyond them.
struct EdgeFadeFlags {
    bool start = false;
    bool end = false;

    [[nodiscard]] static EdgeFadeFlags fromMetrics(double extentBefore, double extentAfter) {
        return {extentBefore > 0, extentAfter > 0};
    }

    bool operator==(const EdgeFadeFlags&) const = default;
};

/// Fades a widget out towards its flagged edges. The widget owns it.
class EdgeFade : public QGraphicsEffect {
    Q_OBJECT

public:
    /// `fraction` is the part of the width that each fade covers, but never less than
    /// `leastLength` pixels.
    explicit EdgeFade(QWidget& widget, double fraction = 0.08, int leastLength = 0);

    void setFlags(EdgeFadeFlags flags);
    /// How far each fade reaches into the widget at its present width.
    [[nodiscard]] int length() const;

protected:
    void draw(QPainter* painter) override;

private:
    [[nodiscard]] double fractionOfWidth() const;

    QWidget& _widget;
    double _fraction;
    int _leastLength;
    EdgeFadeFlags _flags;
};

/// One line of chips that scrolls sideways by wheel or drag, and fades where there is more.
class FadingChipRow : public QScrollArea {
    Q_OBJECT

public:
    explicit FadingChipRow(FlexItems chips = {}, const FlexOptions& options = {.spacing = 8});

    [[nodiscard]] FlexLayout& content() const { return *_content; }
    void reveal(QWidget& chip);

    /// Replaces the chips by `count` that `make(index)` makes in order, each only once the row
    /// scrolls or the keyboard moves within reach of it, so that a row of thousands costs what it
    /// shows.
    void setChips(int count, std::function<QWidget*(int)> make);
    /// How many of the chips of `setChips` are made so far.
    [[nodiscard]] int madeChips() const { return _made; }
    /// The chip at `index` of `setChips`, made now with those before it where it was not yet;
    /// none past the last.
    [[nodiscard]] QWidget* chipAt(int index);

    [[nodiscard]] QSize sizeHint() const override { return _content->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return {48, sizeHint().height()}; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitContent();
    /// Scrolls so that `chip` is shown whole and clear of the fades.
    void keepInView(const QWidget& chip);
    void makeChipsInReach();
    /// Makes the next chips in order while there are more and `wanted` holds.
    void makeChipsWhile(const std::function<bool()>& wanted);
    void followEdges();

    FlexLayout* _content;
    EdgeFade* _fade;
    std::function<QWidget*(int)> _make;
    int _count = 0;
    int _made = 0;
    /// The width of the chips made, with the spacing between them.
    int _madeWidth = 0;
};

/// Shows its child with a slowly pulsing opacity, as for something live or awaited.
class PulsingFade : public QWidget {
    Q_OBJECT

public:
    explicit PulsingFade(const FlexItem& child);

    /// While off, the child is simply opaque.
    void setPulsing(bool pulsing);

protected:
    bool event(QEvent* event) override;

private:
    void runIf(bool running);

    QVariantAnimation _pulse;
    bool _pulsing = true;
};

} // namespace orvel
