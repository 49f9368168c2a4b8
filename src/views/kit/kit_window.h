#pragma once

#include "views/kit/ui.h"

#include <QWidget>
#include <memory>

namespace orvel {

class DragScrolling;
class LayerStack;
class Tooltip;

/// The window that everything else lives in: pages, sheets, snack bars and tooltips. It follows
/// the reading direction of the language, and gives Escape, Alt+Left and the mouse's back button
/// one meaning. Nothing in it is a modal window, so a request to close it always arrives.
class KitWindow : public QWidget {
    Q_OBJECT

public:
    explicit KitWindow(Localization& localization);
    ~KitWindow() override;

    [[nodiscard]] Ui ui() const;
    [[nodiscard]] LayerStack& layers() const { return *_layers; }
    [[nodiscard]] Tooltip& tooltip() const { return *_tooltip; }

    [[nodiscard]] static KitWindow* around(const QWidget& widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool filterMouse(const QMouseEvent& event);
    bool filterForChild(QWidget& child, const QEvent& event);

    Localization& _localization;
    LayerStack* _layers;
    SnackBarHost* _snackBars;
    Tooltip* _tooltip;
    std::unique_ptr<SheetHost> _sheets;
    std::unique_ptr<PageStack> _pages;
    std::unique_ptr<DragScrolling> _dragScrolling;
};

} // namespace orvel
