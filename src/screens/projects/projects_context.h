#pragma once

#include "services/backup/sheet/cloud_backup_services.h"
#include "views/context/view_context.h"

namespace orvel {

class Clock;

/// What the sheets that choose, make and group projects use.
struct ProjectsContext : ViewContext {
    const Clock& clock;
    /// For backing a new project up as the install's others are.
    CloudBackupServices cloudBackup;
};

} // namespace orvel
