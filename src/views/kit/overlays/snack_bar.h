#pragma once

#include "views/kit/theme/icon.h"
#include "views/kit/theme/motion.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <optional>

namespace orvel {

struct Ui;

enum class SnackBarEnd { TimedOut, Action, Dismissed };

struct SnackBar {
    static constexpr std::chrono::milliseconds untilDismissed{0};

    QString text;
    Icon icon = Icon::None;
    QString actionLabel;
    std::function<void()> onAction;
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    bool hasCloseIcon = false;
    /// The action gets the keyboard as the bar shows, while the keyboard steers on the screen
    /// beneath: an offer that ends by itself would be gone before the Tab key came round to it.
    /// One who is typing, or working in a sheet or dialog, keeps the keyboard's place.
    bool focusesAction = false;
    /// In the error colours.
    bool isError = false;
    /// Another fill, under white text.
    QColor color;
    /// The action is withdrawn when this dies, so `onAction` may capture it. A bar that waits to
    /// be dismissed speaks of its owner's screen, and goes with it.
    QPointer<QObject> owner;
    /// Runs once, also for a bar that was cleared before it showed; not after the owner died.
    std::function<void(SnackBarEnd)> onEnd;
};

/// Shows short messages above everything else, one at a time and in order.
class SnackBarHost : public QObject {
    Q_OBJECT

public:
    explicit SnackBarHost(QWidget* window);

    /// An empty text shows nothing, nor does a bar without an action or `onEnd` that is the same
    /// as the last one showing or waiting.
    void show(const QString& text) { show(SnackBar{.text = text}); }
    void show(SnackBar bar);
    void showError(const QString& text) { show(SnackBar{.text = text, .isError = true}); }

    /// Ends the bar that is showing; the next one follows.
    void hideCurrent() { end(SnackBarEnd::Dismissed); }
    /// Ends that one and all that wait.
    void clear();
    /// Gives the keyboard to the action of the bar that is showing, as when the control that had
    /// it went away with what the bar can bring back. The keyboard goes back to where it was when
    /// the bar ends. False when no action is showing.
    bool focusAction();

    /// The text that is showing; empty when there is none.
    [[nodiscard]] QString currentText() const;
    /// The bar that is showing, or null.
    [[nodiscard]] QWidget* view() const { return _view; }

    /// Bars stay above `bar`, such as the navigation bar, whenever it is visible.
    void keepAbove(QWidget* bar);
    /// Bars stay below `banner`, such as a warning at the top of the window, whenever it is
    /// visible.
    void keepBelow(QWidget* banner);
    /// Bars that would rest on `panel`, such as an open sheet's or dialog's, while it is visible,
    /// rest above it, so that they cover none of its buttons at its foot; where the banners of
    /// `keepBelow` leave no room there, they rest under those banners over the panel's top.
    void keepClearOf(QWidget* panel);
    /// Bars that would cover `text`, such as the words of an empty state, while it shows rest above
    /// it where the window leaves room: the bar is read and gone, while the text is what the screen
    /// has to say.
    void keepClearOfText(QWidget* text);
    void place();

signals:
    /// Another bar shows, or the last one went.
    void currentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Where the panel on top of those of `keepClearOf` that show comes to rest, in the window,
    /// and how much of its top its heading takes.
    struct PanelPlace {
        QRect panel;
        int headingHeight = 0;
    };
    [[nodiscard]] std::optional<PanelPlace> topPanelPlace() const;
    /// The top of a bar at `place` once it has risen above the texts of `keepClearOfText` that
    /// it would cover, but no higher than `highest`.
    [[nodiscard]] int topClearOfTexts(QRect place, int highest) const;
    /// Adds `widget` to `widgets`, letting go of those gone meanwhile: the bar is placed again
    /// whenever one of them shows, hides, moves or changes its size.
    void watch(QList<QPointer<QWidget>>& widgets, QWidget* widget);

    struct Entry {
        SnackBar bar;
        bool hasOwner = false;

        [[nodiscard]] bool isOrphan() const { return hasOwner && !bar.owner; }
        [[nodiscard]] bool waitsForOwner() const {
            return hasOwner && bar.duration == SnackBar::untilDismissed;
        }
    };

    void showNext();
    /// Whether a bar that `focusesAction` may take the keyboard as it shows: the next key of one
    /// typing into a field, or working in a sheet or dialog, would otherwise go to the offer.
    [[nodiscard]] bool mayTakeKeyboard() const;
    void end(SnackBarEnd reason);
    [[nodiscard]] QWidget* buildView(const Entry& entry);

    QWidget* _window;
    std::deque<Entry> _queue;
    QWidget* _view = nullptr;
    QPointer<QWidget> _action;
    QPointer<QWidget> _focusReturn;
    QList<QPointer<QWidget>> _floors;
    QList<QPointer<QWidget>> _ceilings;
    QList<QPointer<QWidget>> _panels;
    QList<QPointer<QWidget>> _texts;
    QTimer _timeout{this};
    Tween _entrance;
};

/// Copies `text` and says so, with `message` or the usual words.
void copyToClipboard(const Ui& ui, const QString& text, const QString& message = {});
/// The same for a secret, which the clipboard is told is one.
void copySecretToClipboard(const Ui& ui, const QString& text, const QString& message);
/// Empties the clipboard when what it holds was copied here, so that it does not outlive the
/// application in the desktop's clipboard.
void forgetCopiedText();

} // namespace orvel
