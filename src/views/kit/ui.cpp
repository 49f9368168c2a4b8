/*
 * Ties callbacks to the life of a widget or other owner: text setters run at once and on each
 * language change, and work that needs the surrounding window waits for the first show event.
 */
#include "views/kit/ui.h"

#include "views/kit/kit_window.h"
#include "views/kit/overlays/layer_stack.h"

#include <QEvent>

namespace orvel {

namespace {

class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* widget, std::function<void()> onShown)
        : QObject(widget), _onShown(std::move(onShown)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && _onShown) {
            // Emptied before the call, so a second show event, arriving during the callback or
            // before the deferred deletion, runs nothing.
            std::exchange(_onShown, {})();
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> _onShown;
};

} // namespace

void Ui::onLanguage(QObject* owner, std::function<void(const AppLocalizations&)> setTexts) const {
    setTexts(l10n());
    // Captures the texts by reference and not this `Ui`, a passed-around copy that may be gone by
    // the next change.
    QObject::connect(&localization, &Localization::changed, owner,
                     [&texts = l10n(), setTexts = std::move(setTexts)] { setTexts(texts); });
}

void Ui::onBack(QWidget* owner, std::function<bool()> handler) const {
    new BackHandler(owner, std::move(handler));
}

std::optional<Ui> uiAround(const QWidget& widget) {
    const KitWindow* window = KitWindow::around(widget);
    return window ? std::optional(window->ui()) : std::nullopt;
}

void onceShown(QWidget* widget, std::function<void()> shown) {
    // Owned by the widget, so it goes with one that is never shown.
    new FirstShowWatcher(widget, std::move(shown));
}

void onLanguageOnceShown(QWidget* control, std::function<void(const AppLocalizations&)> setTexts) {
    onceShown(control, [control, setTexts = std::move(setTexts)] {
        // Looked up only now; without a kit window around it at this first show, the control never
        // gets its texts from here.
        if (const auto ui = uiAround(*control)) {
            ui->onLanguage(control, setTexts);
        }
    });
}

} // namespace orvel
