#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel {

class ParsedBundleFolders;

// A link inside the bundles folder may lead anywhere on the disk, so the scans follow none: a
// folder or file reached through one is not content.

/// Whether `path` is a folder, or a plain file, itself rather than a link to one.
[[nodiscard]] bool isRealBundleFolder(const QString& path);
[[nodiscard]] bool isRealBundleFile(const QString& path);

/// The names of the real folders directly inside `folder`, in name order, so that every scan of
/// one tree meets its bundles in the same order. Empty when there is no such folder or it is a
/// link; throws `FileError` when it cannot be listed, which fails the scan rather than passing
/// content over.
[[nodiscard]] QStringList bundleSubfolders(const QString& folder);

/// The folders of `language` under every publisher folder of `contentRoot`, in the order the
/// publishers are listed. An older install filed a bundle whose manifest had blanks around its
/// language under a folder with those blanks, which is read as that language too; under one
/// publisher such a folder comes before the well-formed one, so that what the well-formed one
/// holds wins.
[[nodiscard]] QStringList languageFolders(const QString& contentRoot, const QString& language);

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

/// The JSON of a file of a bundle; one larger than any bundle file, or a link, is refused. Throws
/// `FileError` or `JsonError`.
[[nodiscard]] Json readBundleJson(const QString& path);
/// The same, refusing as damaged a file that holds more than `mostValues` keys and values.
[[nodiscard]] Json readBundleJson(const QString& path, std::size_t mostValues);

/// The manifest of the bundle folder `folder` when it names `contentType` as its kind; none for
/// another kind. Throws when the manifest cannot be read or parsed.
[[nodiscard]] std::optional<Json> manifestOfType(const QString& folder, QStringView contentType);

/// One scan's walk over the book folders of its bundles: each folder it meets is parsed through
/// `folders`, which forgets the folders that the walk did not meet once it is finished.
class BookFolderWalk {
public:
    BookFolderWalk(ParsedBundleFolders& folders, BookFolderRule rule)
        : _folders(folders), _rule(std::move(rule)) {}

    /// Gives `use` each book folder inside `languageFolder` with its parsed form, in the order of
    /// `bookFolders`; `parse` reads a folder that was not parsed before or has changed since. The
    /// form is `use`'s to keep: a book's may run to hundreds of megabytes, which a copy doubles.
    void visit(const QString& languageFolder, const std::function<Json(const QString& path)>& parse,
               const std::function<void(const BookFolder& book, Json& parsed)>& use);
    void finish();

private:
    ParsedBundleFolders& _folders;
    BookFolderRule _rule;
    QSet<QString> _seen;
};

} // namespace orvel
