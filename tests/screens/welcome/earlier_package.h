#pragma once

#include "models/identity/device_identity.h"

#include <QString>

namespace orvel::test {

/// Writes to `path` the recovery package that Amina made on another install, of the projects "mark"
/// and "ruth" with a take each, and gives her identity.
DeviceIdentity writeEarlierPackage(const QString& path);

} // namespace orvel::test
