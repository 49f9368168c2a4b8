#pragma once

#include "support/waiting.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace orvel::test {

/// Uses a window as a person would: it sees only what is showing on top, and its clicks and keys
/// go in through the window system, so a covered or disabled control does not react. Whatever
/// cannot be found in time throws, with the texts that are showing.
class UiDriver {
public:
    /// Shows `window`, with motion turned off.
    explicit UiDriver(QWidget& window);

    /// Lets pending events and layouts run.
    void settle() const;

    /// The widget whose text, accessible name, tooltip or object name is `name`; null if none is
    /// showing. Buttons come before labels. A label leads to a click on whatever holds it.
    [[nodiscard]] QWidget* tryFind(const QString& name) const;
    /// Waits for it.
    [[nodiscard]] QWidget& find(const QString& name) const;
    /// Also sees rows of lists, by their display text. The name that a reader hears a group
    /// called, as a take's card, is no text on the screen and is not seen.
    [[nodiscard]] bool shows(const QString& name) const;
    [[nodiscard]] bool waitFor(const QString& name) const;
    [[nodiscard]] bool waitForGone(const QString& name) const;
    [[nodiscard]] QStringList visibleTexts() const;

    /// The widgets of a class that are showing, from the top of the window down.
    template <typename T>
    [[nodiscard]] QList<T*> all() const {
        QList<T*> found;
        for (QWidget* widget : showing()) {
            if (auto* match = dynamic_cast<T*>(widget)) {
                found.append(match);
            }
        }
        return found;
    }

    /// Waits for the first of them.
    template <typename T>
    [[nodiscard]] T& find() const {
        require([this] { return !all<T>().isEmpty(); },
                QString::fromLatin1(T::staticMetaObject.className()));
        return *all<T>().front();
    }

    /// These scroll their target into view first. `position` is the middle when left out.
    void click(const QString& name) const;
    void click(QWidget& widget, std::optional<QPoint> position = {}) const;
    /// Waits until the button is enabled and not busy.
    void clickWhenReady(const QString& name) const;
    void rightClick(const QString& name) const;
    void rightClick(QWidget& widget, std::optional<QPoint> position = {}) const;
    void longPress(QWidget& widget, std::optional<QPoint> position = {}) const;
    /// Clicks twice in its middle as a double click does: the second press, which the window
    /// system makes a double click, goes to whatever stands there once `between` has run.
    void doubleClick(QWidget& widget, const std::function<void()>& between = {}) const;
    void drag(QWidget& widget, QPoint from, QPoint to) const;
    /// The steps of a gesture of the test's own.
    void mouseDown(QWidget& widget, std::optional<QPoint> position = {}) const;
    void mouseMove(QWidget& widget, QPoint position) const;
    void mouseUp() const;

    /// Types into whatever has the focus.
    void type(const QString& text) const;
    /// Clicks a field and replaces its text.
    void fill(QWidget& field, const QString& text) const;
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const;
    void goBack() const { press(Qt::Key_Escape); }
    /// Opens the menu of `button` with the keyboard and chooses `item` in it with the keyboard
    /// too; false where the item did not show.
    [[nodiscard]] bool chooseByKeyboard(QWidget& button, const QString& item) const;

    void resize(int width, int height) const;
    void saveScreenshot(const QString& path) const;

private:
    struct Spot {
        QWidget* widget = nullptr;
        std::optional<QPoint> position;
    };

    [[nodiscard]] QList<QWidget*> showing() const;
    [[nodiscard]] Spot locate(const QString& name) const;
    [[nodiscard]] QPoint reach(QWidget& widget, std::optional<QPoint> position) const;
    void require(const std::function<bool()>& condition, const QString& what) const;
    void clickWith(Qt::MouseButton button, const Spot& spot) const;

    QWidget& _window;
    mutable QPoint _pointer;
};

} // namespace orvel::test
