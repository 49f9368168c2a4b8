#include "app/startup_failure_view.h"

#include "views/kit/ui.h"

namespace orvel {
namespace {

QString messageOf(StartupFailure failure, const AppLocalizations& l10n) {
    switch (failure) {
    case StartupFailure::unreadableStore:
        return l10n.storeDamagedBody();
    case StartupFailure::unreadableSecrets:
        return l10n.storeUnreadableBody();
    case StartupFailure::profileInUse:
        return l10n.profileInUseBody();
    }
    return {};
}

} // namespace

QWidget* startupFailureView(const Ui& ui, StartupFailure failure, Callback retry) {
    auto* view = new EmptyState;
    ui.onLanguage(view, [view, failure, retry = std::move(retry)](const AppLocalizations& l10n) {
        view->set({.icon = Icon::LockOutlined,
                   .title = l10n.storeUnreadableTitle(),
                   .message = messageOf(failure, l10n),
                   .color = colors::error,
                   .actionLabel = l10n.retryButton(),
                   .actionIcon = Icon::Refresh,
                   .onAction = retry});
    });
    // Nothing else on the page takes the keyboard: Enter retries at once.
    onceShown(view, [view] { view->setFocus(Qt::OtherFocusReason); });
    return view;
}

} // namespace orvel
