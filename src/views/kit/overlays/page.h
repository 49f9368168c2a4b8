#pragma once

#include "views/kit/controls/app_bar.h"
#include "views/kit/overlays/layer.h"

namespace orvel {

class KitWindow;

/// A full screen over the tabs: an app bar with a back button, and a body.
class Page : public Layer {
    Q_OBJECT

public:
    explicit Page(const Ui& ui);

    /// Hide it for a page that draws its own.
    [[nodiscard]] AppBar& appBar() const { return *_appBar; }
    /// The column under the app bar. `body().add(expanded(content))` fills the page.
    [[nodiscard]] FlexLayout& body() const { return *_body; }
    void setBackground(const QColor& color);

protected:
    [[nodiscard]] bool isOpaque() const override { return true; }
    void animateIn() override;
    void animateOut() override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppBar* _appBar;
    FlexLayout* _body;
    QColor _background = colors::surface;
};

/// The home screen and the pages over it.
class PageStack {
public:
    explicit PageStack(KitWindow& window) : _window(window) {}

    /// Takes what the window shows when nothing is open, and deletes the previous one.
    void setHome(QWidget* home);

    /// Takes a page and shows it over everything, sheets included.
    template <std::derived_from<Page> T>
    T& push(T* page) {
        pushPage(page);
        return *page;
    }

    /// Does what Escape does.
    void goBack();
    /// Dismisses every page, sheet and dialog, without asking them.
    void returnHome();
    /// Whether nothing is open over the home screen.
    [[nodiscard]] bool isAtHome() const;

private:
    void pushPage(Page* page);

    KitWindow& _window;
    QPointer<Page> _home;
};

} // namespace orvel
