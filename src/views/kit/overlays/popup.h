#pragma once

#include "views/kit/layout/surface.h"
#include "views/kit/overlays/layer.h"
#include "views/kit/theme/motion.h"

namespace orvel {

/// A layer that shows a panel over a scrim. A tap beside the panel asks it to close.
class Popup : public Layer {
    Q_OBJECT

public:
    [[nodiscard]] Surface& panel() const { return *_panel; }
    /// Where the panel comes to rest, wherever its entrance or a drag holds it meanwhile.
    [[nodiscard]] QRect panelRestingPlace() const { return _restingPlace; }
    /// How much of the panel's top its heading takes, which says what the panel is and which a
    /// message over the panel leaves clear.
    [[nodiscard]] virtual int headingHeight() const { return 0; }

protected:
    Popup(const Ui& ui, const Decoration& panel, const QColor& scrim);

    /// Where the panel rests in a window of the present size.
    [[nodiscard]] virtual QRect restingPlace() const = 0;
    /// How far from there it starts its entrance.
    [[nodiscard]] virtual QPoint travel() const = 0;

    /// Holds the panel this far below its resting place; 0 lets it spring back.
    void pullDown(int distance);
    /// Moves the panel at once to where `restingPlace` now says.
    void moveToRestingPlace();

    [[nodiscard]] bool isOpaque() const override { return false; }
    void animateIn() override {}
    void animateOut() override;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();

    Surface* _panel;
    QColor _scrim;
    QRect _restingPlace;
    Tween _entrance{this, 0, [this] { place(); }};
    Tween _pull{this, 0, [this] { place(); }};
    bool _pressedOutside = false;
};

} // namespace orvel
