#pragma once

#include "views/kit/ui.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;

namespace orvel {

class DragScrolling;
class LayerStack;
class Tooltip;

/// The window that everything else lives in: pages, sheets, snack bars and tooltips. It follows
/// the reading direction of the language, and gives Escape, Alt+Left and the mouse's back button
/// one meaning. Nothing in it is a modal window, so a request to close it always arrives. It opens
/// and shrinks only as far as the screen has room, and scrolls what does not fit.
class KitWindow : public QWidget {
    Q_OBJECT

public:
    explicit KitWindow(Localization& localization);
    ~KitWindow() override;

    [[nodiscard]] Ui ui() const;
    [[nodiscard]] LayerStack& layers() const { return *_layers; }
    [[nodiscard]] Tooltip& tooltip() const { return *_tooltip; }

    [[nodiscard]] static KitWindow* around(const QWidget& widget);
    /// Whether the keyboard steered the window of `widget` up to the press of the mouse that it
    /// is handling now.
    [[nodiscard]] static bool keyboardSteeredBeforePress(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void fitToScreen();
    /// Tells every piece that the fonts of the text styles changed.
    static void tellFontsChanged();
    void fitOnceFramed();

    bool filterMouse(const QMouseEvent& event);
    [[nodiscard]] bool secondPressSlipped() const;
    bool filterForChild(QWidget& child, const QEvent& event);

    Localization& _localization;
    /// Scrolls the layers only on a screen too small for the least size that they work down to.
    QScrollArea* _body;
    LayerStack* _layers;
    SnackBarHost* _snackBars;
    Tooltip* _tooltip;
    std::unique_ptr<SheetHost> _sheets;
    std::unique_ptr<PageStack> _pages;
    std::unique_ptr<DragScrolling> _dragScrolling;
    bool _awaitsFrame = true;
    bool _keyboardSteeredBeforePress = false;
    /// What the last two presses landed on: a double click's second press and the one before.
    QPointer<QWidget> _pressedBefore;
    QPointer<QWidget> _pressedLast;
};

} // namespace orvel
