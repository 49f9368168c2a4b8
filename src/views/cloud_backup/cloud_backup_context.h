#pragma once

#include "services/backup/sheet/cloud_backup_services.h"
#include "views/context/view_context.h"

namespace orvel {

/// What the views of cloud backup use: the state of every project's backup and the way to the
/// backend.
struct CloudBackupContext : ViewContext {
    CloudBackupServices cloud;
};

} // namespace orvel
