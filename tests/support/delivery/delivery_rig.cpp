/*
 * Connects the delivery to the rig's own dialogs, desktop and registry, which are declared, and so
 * constructed, before it.
 */
#include "support/delivery/delivery_rig.h"

namespace orvel::test {

DeliveryRig::DeliveryRig(const AppFolders& folders)
    : delivery(dialogs, desktop, registry, folders) {}

} // namespace orvel::test
