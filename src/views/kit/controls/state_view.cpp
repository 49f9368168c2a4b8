#include "views/kit/controls/state_view.h"

#include "views/kit/controls/progress.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/ui.h"

namespace orvel {
namespace {

constexpr int emptyStatePadding = 24;

FlexOptions columnOptions(int bottomRoom) {
    return {.padding = {emptyStatePadding, emptyStatePadding, emptyStatePadding,
                        emptyStatePadding + bottomRoom},
            .spacing = 8,
            .align = Align::Center,
            .justify = Align::Center,
            .maxWidth = 480};
}

} // namespace

EmptyState::EmptyState(const Options& options)
    : _icon(new IconView({.size = 48, .boxSize = 96})),
      _title(
          new Label({.style = type::titleMedium.sized(18).semiBold(), .align = TextAlign::Center})),
      _message(new Label({.style = type::bodyMedium.muted(), .align = TextAlign::Center})),
      _action(new Button({.kind = ButtonKind::Tonal, .height = 48})) {
    auto* scroller = new ScrollColumn(columnOptions(0), {padded({0, 0, 0, 8}, _icon), _title,
                                                         _message, padded({0, 12, 0, 0}, _action)});
    _column = &scroller->content();
    setLayout(column({scroller}));
    set(options);
    onceShown(this, [this] {
        if (const std::optional<Ui> ui = uiAround(*this)) {
            ui->snackBars.keepClearOfText(_title);
            ui->snackBars.keepClearOfText(_message);
        }
    });
}

void EmptyState::setBottomRoom(int room) {
    _column->setOptions(columnOptions(room));
}

void EmptyState::set(const Options& options) {
    _icon->setIcon(options.icon);
    _icon->setColor(options.color);
    _icon->setBox({.color = faded(options.color, 0.1), .radius = fullyRound});
    _icon->setVisible(options.icon != Icon::None);
    _title->setTextOrHide(options.title);
    _message->setTextOrHide(options.message);
    _action->setText(options.actionLabel);
    _action->setIcon(options.actionIcon);
    _action->setKind(options.actionKind);
    _action->setOnTap(options.onAction);
    const bool hasAction = !options.actionLabel.isEmpty();
    _action->setVisible(hasAction);
    // Focusing the state focuses what it offers to do.
    setFocusProxy(hasAction ? _action : nullptr);
}

StateView::StateView(QWidget* content)
    : _content(content), _loading(new OrvelLoadingIndicator), _empty(new EmptyState) {
    setLayout(column({expanded(_content), expanded(_loading), expanded(_empty)}));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    showContent();
    onLanguageOnceShown(this, [this](const AppLocalizations& l10n) {
        _retryLabel = l10n.retryButton();
        if (_failure.onAction) {
            showFailed(QString(_failure.message), _failure.onAction);
        }
    });
}

void StateView::showEmpty(const EmptyStateOptions& options) {
    _empty->set(options);
    showOnly(_empty);
}

void StateView::showFailed(const QString& message, Callback retry) {
    const EmptyStateOptions failure{.icon = Icon::ErrorOutline,
                                    .message = message,
                                    .color = colors::error,
                                    .actionLabel = retry ? _retryLabel : QString(),
                                    .actionIcon = Icon::Refresh,
                                    .onAction = std::move(retry)};
    showEmpty(failure);
    _failure = failure;
}

void StateView::showOnly(QWidget* chosen) {
    _failure = {};
    for (QWidget* state : {_content, _loading, static_cast<QWidget*>(_empty)}) {
        state->setVisible(state == chosen);
    }
}

} // namespace orvel
