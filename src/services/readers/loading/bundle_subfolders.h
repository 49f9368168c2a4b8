#pragma once

#include <QList>
#include <QStringList>

namespace orvel {

/// The names of the folders directly inside `folder`, in name order, so that every scan of one
/// tree meets its bundles in the same order. Empty when there is no such folder; throws
/// `FileError` when it cannot be listed, which fails the scan rather than passing content over.
[[nodiscard]] QStringList bundleSubfolders(const QString& folder);

/// A book folder of an installed bundle: named by its book number, inside a language folder.
struct BookFolder {
    QString path;
    qint64 number = 0;
};

/// What makes a numbered folder a book of one kind of content.
struct BookFolderRule {
    /// The file that must stand beside "manifest.json"; none when the manifest is enough.
    QString dataFile;
    /// Whether only numbers above zero name books; otherwise any integer does.
    bool positiveOnly = false;
};

/// The book folders directly inside `languageFolder`, in the order of `bundleSubfolders`.
[[nodiscard]] QList<BookFolder> bookFolders(const QString& languageFolder,
                                            const BookFolderRule& rule);

} // namespace orvel
