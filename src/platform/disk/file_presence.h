#pragma once

#include <QString>

#include <system_error>

namespace orvel {

/// Whether anything is at `path`, following links, asked of the system in one call. Where the
/// system cannot tell, as for a folder on the way that may not be searched, it gives false and
/// sets `error`; a name that is simply not there is no error.
[[nodiscard]] bool pathExists(const QString& path, std::error_code& error);

} // namespace orvel
