#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace orvel {

class Layer;

/// One registration made by `Ui::onBack`.
class BackHandler : public QObject {
    Q_OBJECT

public:
    BackHandler(QWidget* owner, std::function<bool()> handler)
        : QObject(owner), _owner(owner), _handler(std::move(handler)) {}

    [[nodiscard]] bool offer() const { return _owner->isVisible() && _handler(); }

private:
    QWidget* _owner;
    std::function<bool()> _handler;
};

/// The one stack of pages, sheets, dialogs and menus, so that any of them can open over any other.
class LayerStack : public QWidget {
    Q_OBJECT

public:
    explicit LayerStack(QWidget* window) : QWidget(window) {}

    /// Takes `layer` and shows it on the next turn of the event loop, when its caller has filled
    /// it.
    void push(Layer* layer);
    /// Takes `layer` as the bottom one and shows it at once.
    void pushBottom(Layer* layer);
    void remove(Layer& layer);
    void destroyAll();

    /// From the bottom up.
    [[nodiscard]] const QList<Layer*>& all() const { return _layers; }
    [[nodiscard]] Layer* top() const { return _layers.isEmpty() ? nullptr : _layers.back(); }

    void goBack();
    /// Runs what `control` does, so that a layer opened meanwhile knows where it came from and,
    /// without a title of its own, is named after it.
    static void actFor(QWidget& control, const std::function<void()>& action);
    /// The same for a part of `control` that has no widget of its own, as a row of a list is:
    /// a layer opened meanwhile is named `name`, as a reader calls that part.
    static void actFor(QWidget& control, const QString& name, const std::function<void()>& action);

    /// Gives `control` the focus, unless a layer has opened over the one that holds it: it then
    /// takes the focus as that layer is uncovered, and the keyboard stays in what covers it.
    static void focusOrKeep(QWidget& control, Qt::FocusReason reason);
    /// Whether `control` has the keyboard of its window, or is to have it back as the layers
    /// opened over it close.
    [[nodiscard]] static bool holdsKeyboard(const QWidget& control);
    /// The control within `part` that has the keyboard of its window, or is to have it back as
    /// the layers opened over the one that holds `part` close; null if there is none.
    [[nodiscard]] static QWidget* keyboardWithin(const QWidget& part);

    bool focusNextPrevChild(bool next) override;

    /// As tall as the shown layers need, so that the window scrolls them only where it is
    /// smaller still. Their width always follows the window's.
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void changed();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void adopt(Layer& layer);
    void present(Layer& layer);
    void showUncovered();
    /// Takes what `layer` holds out of the reach of screen readers while another layer shows over
    /// it, and gives it back as that one closes.
    static void setCovered(Layer& layer, bool covered);

    QList<Layer*> _layers;
    QPointer<QWidget> _actingControl;
    QString _actingName;
};

} // namespace orvel
