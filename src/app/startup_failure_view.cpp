#include "app/startup_failure_view.h"

#include "views/kit/ui.h"

namespace orvel {

QWidget* startupFailureView(const Ui& ui, StartupFailure failure, Callback retry) {
    auto* view = new EmptyState;
    ui.onLanguage(view, [view, failure, retry = std::move(retry)](const AppLocalizations& l10n) {
        view->set({.icon = Icon::LockOutlined,
                   .title = l10n.storeUnreadableTitle(),
                   .message = failure == StartupFailure::unreadableStore
                                  ? l10n.storeUnreadableBody()
                                  : l10n.profileInUseBody(),
                   .color = colors::error,
                   .actionLabel = l10n.retryButton(),
                   .actionIcon = Icon::Refresh,
                   .onAction = retry});
    });
    return view;
}

} // namespace orvel
