#pragma once

#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

struct EmptyStateOptions {
    Icon icon = Icon::None;
    QString title;
    QString message;
    QColor color = colors::primary;
    /// A button under the texts, when it has a label.
    QString actionLabel;
    Icon actionIcon = Icon::None;
    ButtonKind actionKind = ButtonKind::Tonal;
    Callback onAction;
};

/// Says, in the middle of the room it has, why there is nothing to show and what to do about it.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    using Options = EmptyStateOptions;

    explicit EmptyState(const Options& options = {});

    void set(const Options& options);
    /// Adds something of the screen's own under the texts.
    void addBelow(const FlexItem& child) { _column->add(child); }
    /// Keeps `room` free under the texts, as for a button that floats over them. The texts stay
    /// centred above it, and scroll clear of it where the window is too low for them.
    void setBottomRoom(int room);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToHeight();

    IconView* _icon;
    Label* _title;
    Label* _message;
    Button* _action;
    FlexLayout* _column;
    int _bottomRoom = 0;
    bool _compact = false;
};

/// Shows either its content or the loading, empty or failed state in the same place.
class StateView : public QWidget {
    Q_OBJECT

public:
    /// Starts with the content.
    explicit StateView(QWidget* content);

    void showContent() { showOnly(_content); }
    void showLoading() { showOnly(_loading); }
    void showEmpty(const EmptyStateOptions& options);
    /// Offers "Retry" when there is a way to.
    void showFailed(const QString& message, Callback retry = {});

private:
    void showOnly(QWidget* chosen);

    QWidget* _content;
    QWidget* _loading;
    EmptyState* _empty;
    QString _retryLabel;
    EmptyStateOptions _failure;
};

} // namespace orvel
