#pragma once

#include <QSet>
#include <QString>

namespace orvel {

/// The content languages installed below a "content_bundles" folder: the names of the folders
/// inside each publisher folder that are three lower-case letters a to z, once trimmed. Files,
/// links and other names are passed over. Blocks while it lists the folders: call it on a worker,
/// as the readers' scans do. Throws `FileError` when a folder cannot be listed.
[[nodiscard]] QSet<QString> discoverInstalledLanguages(const QString& contentRoot);

} // namespace orvel
