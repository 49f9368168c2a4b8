#pragma once

#include "views/kit/theme/motion.h"
#include "views/kit/theme/painting.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPointer>
#include <functional>
#include <optional>

namespace orvel {

class LongPressRecognizer;

using Callback = std::function<void()>;

/// The base of everything that can be tapped: mouse, touch and keyboard, long press, and the
/// hover, press and focus looks. Subclasses paint themselves and call `drawInk`.
class Pressable : public QAbstractButton {
    Q_OBJECT

public:
    Pressable();

    /// Unlike the base's, takes "&" literally and adjusts the size.
    void setText(const QString& text);
    /// Sets the tooltip, which also names a control without text for screen readers.
    void setTooltip(const QString& tooltip);

    /// Replaces what a tap does. `tapped` is emitted as well.
    void setOnTap(Callback callback) { _onTap = std::move(callback); }
    void setOnLongPress(Callback callback);
    /// Runs on a long press, a right click and the menu key.
    void setOnMenu(Callback callback);

    [[nodiscard]] LongPressRecognizer& longPress();

    /// What screen readers take it for: a button unless said otherwise.
    [[nodiscard]] QAccessible::Role accessibleRole() const { return _accessibleRole; }
    void setAccessibleRole(QAccessible::Role role) { _accessibleRole = role; }
    /// Shows screen readers a button that stays pressed while `on`, as one that starts and
    /// stops something does, without making it checkable.
    void setPressedState(bool on);
    [[nodiscard]] std::optional<bool> pressedState() const { return _pressedState; }
    /// Shows screen readers one of a list of items that the owner selects.
    void setSelectedState(bool selected);
    [[nodiscard]] std::optional<bool> selectedState() const { return _selectedState; }
    /// Shows screen readers a control that opens and closes something, and whether it is open.
    void setExpandedState(bool expanded);
    [[nodiscard]] std::optional<bool> expandedState() const { return _expandedState; }
    /// Shows screen readers a control that is unavailable, though it still takes taps, for an
    /// owner that answers them with a notice.
    void setAnnouncedDisabled(bool disabled);
    [[nodiscard]] bool isAnnouncedDisabled() const { return _announcedDisabled; }
    /// Whether it takes taps. One that does not is drawn, and read by screen readers, as disabled.
    /// Unlike `setEnabled(false)`, from which Qt moves the keyboard on for good, it keeps the
    /// keyboard when it holds it, as a control made unavailable by the work it started must: its
    /// tap may have opened a sheet or a file picker, which give the keyboard back to it. While it
    /// holds the keyboard, Tab passes it by; once it is available again, it is an ordinary stop.
    void setAvailable(bool available);
    [[nodiscard]] bool isAvailable() const { return isEnabled() && !_unavailable; }
    /// At work, showing a spinner, and taking no taps meanwhile; screen readers hear it as busy.
    [[nodiscard]] virtual bool isBusy() const { return false; }
    /// What it shows under its name, as a row's subtitle, which screen readers hear as its
    /// description where nothing else describes it.
    [[nodiscard]] virtual QString shownDetail() const { return {}; }

signals:
    /// A click of the control while it takes taps, after what the tap does has run. Qt emits
    /// `clicked` for any enabled button, also one kept enabled only to hold the keyboard.
    void tapped(bool checked);

protected:
    /// Lays the hover, press and focus looks over `shape`, in the colour of the content. The focus
    /// ring is in `ring`: a control without a fill of its own sits on the surface that its content
    /// is coloured for, and passes that colour, which stands out there.
    void drawInk(QPainter& painter, const QRectF& shape, double radius, const QColor& content,
                 const QColor& ring = colors::onSurface) const;
    [[nodiscard]] virtual bool takesTaps() const { return isAvailable(); }
    /// While the user steers by keyboard; see `KitWindow`.
    [[nodiscard]] bool showsFocus() const {
        return hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// Qt checks a checkable button that it clicks while it is enabled, and so one unavailable.
    void nextCheckState() override;

private:
    friend class PressableAccessibility;

    void abandonPress();
    void showMenu();
    void holdKeyboard(bool hold);

    Callback _onTap;
    Callback _onLongPress;
    Callback _onMenu;
    LongPressRecognizer* _longPress = nullptr;
    Tween _press{this};
    bool _abandoned = false;
    QAccessible::Role _accessibleRole = QAccessible::Button;
    std::optional<bool> _pressedState;
    std::optional<bool> _selectedState;
    std::optional<bool> _expandedState;
    bool _announcedDisabled = false;
    bool _unavailable = false;
    bool _holdsKeyboard = false;
    Qt::FocusPolicy _heldFocusPolicy = Qt::TabFocus;
    /// The parts that are drawn disabled while it holds the keyboard.
    QList<QPointer<QWidget>> _dimmedParts;
};

struct TappableOptions {
    Decoration decoration;
    QString tooltip;
    int minHeight = 0;
    Callback onTap;
    Callback onLongPress;
    /// A long press, a right click or the menu key.
    Callback onMenu;
};

/// Any layout, made tappable: a card, a tile, a pill. Buttons inside it take their own taps.
class Tappable : public Pressable {
    Q_OBJECT

public:
    explicit Tappable(TappableOptions options, QLayout* content = nullptr);

    /// A change of the fill is animated.
    void setDecoration(const Decoration& decoration);
    /// An inert one looks the same, but gives no feedback and takes no focus or tap.
    void setInteractive(bool interactive);
    [[nodiscard]] bool isInteractive() const { return _interactive; }

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& position) const override;

private:
    Decoration _decoration;
    QColor _previousFill;
    Tween _fillChange{this, 1};
    bool _interactive = true;
};

/// Makes the controls in `area`, also those added to it later, take a double click for one press.
/// For controls that change what stands where they were pressed, or whose second press undoes
/// what the first did: the second press of a double click is a slip of the hand there. Keys, and
/// clicks apart, press them as often as they are given.
void takeSinglePresses(QWidget& area);

} // namespace orvel
