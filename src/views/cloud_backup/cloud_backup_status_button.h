#pragma once

#include "views/cloud_backup/cloud_backup_context.h"
#include "views/kit/controls/button.h"

namespace orvel {

/// How the header shows the active project's cloud backup. None while the project is not backed
/// up, or while a collection is viewed.
struct CloudBackupStatusLook {
    Icon icon = Icon::None;
    QColor color;
    QString tooltip;
};

/// None when nothing is to be shown.
[[nodiscard]] std::optional<CloudBackupStatusLook>
cloudBackupStatusLook(const AppLocalizations& l10n, const CloudBackupState* activeState,
                      bool isOnline);

/// The app bar's sign of the active project's cloud backup, which opens the backup sheet on its
/// Cloud tab.
class CloudBackupStatusButton final : public IconButton {
    Q_OBJECT

public:
    explicit CloudBackupStatusButton(const CloudBackupContext& app);

private:
    void refresh();

    const CloudBackupContext& _app;
};

} // namespace orvel
