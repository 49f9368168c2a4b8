#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace orvel::test {

/// Every entry below the folder by its relative path, with a file's content; a folder's path ends
/// in "/" and a link's in " -> " and its target. Links are not followed.
[[nodiscard]] QMap<QString, QByteArray> folderSnapshot(const QString& folder);

} // namespace orvel::test
