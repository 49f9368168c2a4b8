#include "app/startup_failure_view.h"

#include "platform/folders/app_folders.h"
#include "utils/files.h"
#include "views/kit/ui.h"

#include <QFileInfo>

namespace orvel {
namespace {

/// Opening the store makes its log and its shared index, and the start writes a few pages more.
constexpr qint64 roomToOpenTheStore = 4 * 1024 * 1024;

QString messageOf(StartupFailure failure, const AppLocalizations& l10n) {
    switch (failure) {
    case StartupFailure::unreadableStore:
        return l10n.storeDamagedBody();
    case StartupFailure::noRoom:
        return l10n.catalogErrorDiskFull();
    case StartupFailure::unreadableSecrets:
        return l10n.storeUnreadableBody();
    case StartupFailure::profileInUse:
        return l10n.profileInUseBody();
    case StartupFailure::newerVersion:
        return l10n.storeNewerVersionBody();
    }
    return {};
}

} // namespace

StartupFailure unopenedStoreFailure(std::optional<qint64> freeBytes) {
    return freeBytes && *freeBytes < roomToOpenTheStore ? StartupFailure::noRoom
                                                        : StartupFailure::unreadableStore;
}

StartupFailure unopenedStoreFailure(const AppFolders& folders) {
    // A profile that could not be made is asked about through the folder it was to be made in.
    QFileInfo folder(folders.profileLocation());
    while (!folder.exists() && !folder.isRoot() && folder.filePath() != folder.path()) {
        folder.setFile(folder.path());
    }
    return unopenedStoreFailure(volumeFreeBytes(folder.filePath()));
}

QWidget* startupFailureView(const Ui& ui, StartupFailure failure, StartupFailureActions actions) {
    auto* view = new EmptyState;
    const bool retryHelps = failure != StartupFailure::newerVersion;
    ui.onLanguage(view, [view, failure, retryHelps,
                         action = retryHelps ? std::move(actions.retry) : std::move(actions.close)](
                            const AppLocalizations& l10n) {
        view->set({.icon = Icon::LockOutlined,
                   .title = l10n.storeUnreadableTitle(),
                   .message = messageOf(failure, l10n),
                   .color = colors::error,
                   .actionLabel = retryHelps ? l10n.retryButton() : l10n.closeButton(),
                   .actionIcon = retryHelps ? Icon::Refresh : Icon::Close,
                   .onAction = action});
    });
    // Nothing else on the page takes the keyboard: Enter acts at once.
    onceShown(view, [view] { view->setFocus(Qt::OtherFocusReason); });
    return view;
}

} // namespace orvel
