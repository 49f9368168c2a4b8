#pragma once

#include "services/file_delivery/file_delivery.h"
#include "services/security/exported_file_registry.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/scripted_secure_store.h"

namespace orvel::test {

/// The real delivery of produced files, over scripted dialogs and desktop, recording its copies
/// in a scripted secure store.
struct DeliveryRig {
    explicit DeliveryRig(const AppFolders& folders);

    ScriptedFileDialogs dialogs;
    ScriptedDesktopShell desktop;
    ScriptedSecureStore secrets;
    ExportedFileRegistry registry{secrets};
    FileDelivery delivery;
};

} // namespace orvel::test
