#include "services/content/install/bundle_adoption.h"

#include "services/content/install/content_bundle_layout.h"
#include "services/resource_root/resource_contents.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>

namespace orvel {
namespace {

constexpr qint64 maxManifestBytes = 1024 * 1024;
constexpr int maxBookFolders = 4096;
constexpr qsizetype maxVersionLength = 64;

QList<FolderEntry> childDirectories(const QString& folder) {
    QList<FolderEntry> folders;
    try {
        for (FolderEntry& entry : listFolderEntries(folder)) {
            if (entry.kind == FolderEntry::Kind::folder) {
                folders.append(std::move(entry));
            }
        }
    } catch (const FileError&) {
        // A folder that cannot be listed counts as empty.
    }
    return folders;
}

bool hasPayloadBesidesManifest(const QString& folder) {
    try {
        return std::ranges::any_of(listFolderEntries(folder), [](const FolderEntry& entry) {
            return entry.kind == FolderEntry::Kind::file && entry.name != u"manifest.json"_s;
        });
    } catch (const FileError&) {
        return false;
    }
}

std::optional<qint64> manifestBookNumber(const Json& value) {
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = trim(QString::fromStdString(value.get<std::string>())).toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QString> text(const Json& manifest, const char* key) {
    const auto found = manifest.find(key);
    return found != manifest.end() && found->is_string()
               ? std::optional(trim(QString::fromStdString(found->get<std::string>())))
               : std::nullopt;
}

std::optional<AdoptableBundle> adoptOne(const QString& bookFolder, qint64 bookNumber,
                                        const QString& languageFolder,
                                        const QString& publisherFolder) {
    const QFileInfo manifestFile(bookFolder + u"/manifest.json"_s);
    if (!manifestFile.isFile() || !hasPayloadBesidesManifest(bookFolder) ||
        manifestFile.size() < 1 || manifestFile.size() > maxManifestBytes) {
        return std::nullopt;
    }
    const auto bytes = tryReadFile(manifestFile.filePath(), maxManifestBytes);
    const auto manifest = bytes ? tryParseJson(QByteArrayView(*bytes)) : std::nullopt;
    if (!manifest || !manifest->is_object()) {
        return std::nullopt;
    }
    const auto version = text(*manifest, "version");
    const auto publisher = text(*manifest, "publisher");
    const auto languageCode = text(*manifest, "languageCode");
    if (!version || version->isEmpty() || version->size() > maxVersionLength || !publisher ||
        !languageCode) {
        return std::nullopt;
    }
    const QString lowerPublisher = publisher->toLower();
    const auto book = manifest->contains("bookNumber")
                          ? manifestBookNumber((*manifest)["bookNumber"])
                          : std::nullopt;
    if (lowerPublisher != publisherFolder.toLower() || *languageCode != languageFolder ||
        book != bookNumber || isUnsafeContentBundleSegment(lowerPublisher) ||
        isUnsafeContentBundleSegment(*languageCode)) {
        return std::nullopt;
    }
    return AdoptableBundle{.id = u"%1-%2-%3"_s.arg(lowerPublisher, *languageCode).arg(bookNumber),
                           .version = *version};
}

} // namespace

QList<AdoptableBundle> adoptableBundlesIn(const QString& root) {
    const QString bundles = QDir::cleanPath(root + u'/' + contentBundlesFolder.toString());
    QList<AdoptableBundle> found;
    if (!QFileInfo(bundles).isDir()) {
        return found;
    }
    int counted = 0;
    for (const FolderEntry& publisher : childDirectories(bundles)) {
        if (isUnsafeContentBundleSegment(publisher.name)) {
            continue;
        }
        for (const FolderEntry& language : childDirectories(publisher.path)) {
            if (isUnsafeContentBundleSegment(language.name)) {
                continue;
            }
            for (const FolderEntry& book : childDirectories(language.path)) {
                if (++counted > maxBookFolders) {
                    return found;
                }
                bool isNumber = false;
                const qint64 number = book.name.toLongLong(&isNumber);
                if (isUnsafeContentBundleSegment(book.name) || !isNumber ||
                    !QDir::cleanPath(book.path).startsWith(bundles + u'/')) {
                    continue;
                }
                if (auto bundle = adoptOne(book.path, number, language.name, publisher.name)) {
                    found.append(std::move(*bundle));
                }
            }
        }
    }
    return found;
}

} // namespace orvel
