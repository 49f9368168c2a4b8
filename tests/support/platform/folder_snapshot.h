#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace orvel::test {

/// Every entry below the folder by its relative path, with a file's content; a folder's path ends
/// in "/" and a link's in " -> " and its target. Links are not followed.
[[nodiscard]] QMap<QString, QByteArray> folderSnapshot(const QString& folder);

/// The files at any depth below the folder whose names match `nameFilter`, such as "*.txt", hidden
/// ones too, by their relative paths in order.
[[nodiscard]] QStringList filesBelow(const QString& folder,
                                     const QString& nameFilter = QStringLiteral("*"));

} // namespace orvel::test
