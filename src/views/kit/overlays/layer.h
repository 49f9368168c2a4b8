#pragma once

#include "utils/promise.h"
#include "views/kit/ui.h"

#include <QPointer>
#include <QWidget>
#include <any>

namespace orvel {

/// What pages, sheets, dialogs and menus share: each covers the window, keeps the keyboard's focus
/// to itself, and can be awaited. A layer and its content are deleted once it has closed, so
/// values leave it through `finish`.
class Layer : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] const Ui& ui() const { return _ui; }
    [[nodiscard]] bool isOpen() const { return !_outcome.isSettled(); }
    /// Whether another layer shows over it. Screen readers then find nothing of it, as the
    /// keyboard does not go there, though a sheet or dialog leaves it in sight.
    [[nodiscard]] bool isCovered() const { return _covered; }

    /// What screen readers called the control whose action opened it, as they call it now while
    /// it lives; a menu's row goes with its menu before the sheet it opened closes.
    [[nodiscard]] QString openerName() const;

    /// Closes without a result.
    void dismiss() { closeWith({}); }

    /// Closes with a result, of exactly the type that `result` is asked for.
    template <typename T>
    void finish(T value) {
        closeWith(std::move(value));
    }

    /// The value given to `finish`, or none after any other way of closing.
    template <typename T>
    [[nodiscard]] QCoro::Task<std::optional<T>> result() const {
        return valueOf<T>(_outcome.task());
    }
    [[nodiscard]] QCoro::Task<> closed() const;

    /// What "back", a tap on the scrim and a drag on the handle ask for.
    void requestClose();
    /// While false, such requests are ignored.
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    /// `handler` answers such requests instead, and calls `dismiss` if it agrees.
    void onCloseRequest(std::function<void()> handler) { _closeHandler = std::move(handler); }

signals:
    /// Emitted once, while the content is still there.
    void closing();
    /// Another layer opened over this one, or the last of those closed.
    void coveredChanged(bool covered);

protected:
    explicit Layer(const Ui& ui);

    /// An opaque layer hides those below it.
    [[nodiscard]] virtual bool isOpaque() const = 0;
    /// Called just before the layer shows, and just before it goes.
    virtual void animateIn() = 0;
    virtual void animateOut() = 0;
    /// What takes the keyboard as the layer opens, when nothing inside took it already. None
    /// leaves it with the layer itself.
    [[nodiscard]] virtual QWidget* firstFocus() { return nullptr; }

    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class LayerStack;

    template <typename T>
    static QCoro::Task<std::optional<T>> valueOf(QCoro::Task<std::any> outcome) {
        std::any value = co_await outcome;
        co_return value.has_value() ? std::optional<T>(std::any_cast<T>(std::move(value)))
                                    : std::nullopt;
    }

    void closeWith(std::any value);

    Ui _ui;
    Promise<std::any> _outcome;
    std::function<void()> _closeHandler;
    QPointer<QWidget> _focusWhenCovered;
    QPointer<QWidget> _opener;
    QString _openerName;
    bool _dismissible = true;
    bool _presented = false;
    bool _covered = false;
};

} // namespace orvel
