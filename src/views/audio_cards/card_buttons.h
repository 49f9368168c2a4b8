#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/surface.h"

namespace orvel {

/// The round icon of a card, filled while the card is active.
class StepBadge : public IconView {
    Q_OBJECT

public:
    StepBadge(Icon icon, const QColor& color);

    void setActive(bool active);
    void setAccent(const QColor& color);

private:
    QColor _color;
    bool _active = false;
};

/// The round icon of a card that the assistant wrote.
class OrvelAssistBadge : public Surface {
    Q_OBJECT

public:
    explicit OrvelAssistBadge(const QColor& color);

    void setActive(bool active);

private:
    QColor _color;
};

/// Pins a card as a reference for recording.
class ReferencePin : public IconButton {
    Q_OBJECT

public:
    explicit ReferencePin(Callback onToggle);

    void setPinned(bool pinned);

private:
    bool _pinned = false;
};

/// Shows or hides the text of a card.
class ExpandCollapseButton : public IconButton {
    Q_OBJECT

public:
    explicit ExpandCollapseButton(Callback onPressed);

    void setExpanded(bool expanded);

private:
    bool _expanded = false;
};

/// Opens a card on the full screen.
class OpenImmersiveButton : public IconButton {
    Q_OBJECT

public:
    explicit OpenImmersiveButton(Callback onPressed);

    /// Its place in a card's header: close beside its neighbour, and the first of the secondary
    /// controls to give way when the title needs the room.
    [[nodiscard]] AdaptiveControl headerControl();
};

} // namespace orvel
