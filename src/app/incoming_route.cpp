#include "app/incoming_route.h"

#include "models/bundles/owned_file_kind.h"
#include "platform/folders/app_folders.h"
#include "services/system/handoff_staging.h"
#include "services/tool_imports/btt_export_archive.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"
#include "utils/zip/zip_error.h"
#include "utils/zip/zip_reader.h"

#include <QDir>
#include <QRandomGenerator>
#include <QUrl>

namespace orvel {
namespace {

/// The longest name that the usual file systems take.
constexpr qsizetype maxFileNameBytes = 255;

/// Empty for a blank text.
QString incomingFilePath(const QString& raw) {
    const QString text = trim(raw);
    const QString local = QUrl(text).toLocalFile();
    return local.isEmpty() ? text : local;
}

bool isZipPath(const QString& path) {
    return path.endsWith(u".zip", Qt::CaseInsensitive);
}

/// The file's name split before its last dot. A leading dot starts no extension.
std::pair<QString, QString> splitExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? std::pair(name.first(dot), name.sliced(dot)) : std::pair(name, QString());
}

std::optional<QString> extensionByContent(const QString& path) {
    static constexpr std::pair<QStringView, QStringView> tellingEntries[] = {
        {u"starter.json", u".orvel-starter"}, {u"manifest.json", u".orvel"},
        {u"envelope.json", u".orvel"},        {u"pack.json", u".orvel"},
        {u"index.json", u".orvel-backup"},
    };
    const QString extension = splitExtension(path).second;
    if ((extension.size() > 1 && !isZipPath(extension)) || !QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    try {
        // No reader it is handed to takes more than an archive from outside may hold.
        const ZipReader archive(path, outsideArchiveBounds.maxEntries);
        for (const auto& [entry, extensionOfKind] : tellingEntries) {
            if (archive.find(entry)) {
                // A BTT export has a "manifest.json" of its own at the top, and stays an archive.
                if (entry == u"manifest.json" && bttRecordingCount(path) >= 1) {
                    return u".zip"_s;
                }
                return extensionOfKind.toString();
            }
        }
    } catch (const ZipError&) {
        return std::nullopt;
    }
    return std::nullopt;
}

IncomingRoute routeACopy(const QString& path, const QString& extension, const AppFolders& folders,
                         Timestamp now) {
    static const Pattern unsafe(u"[^A-Za-z0-9._-]");
    const QString stamp = incomingCopyPrefix + QString::number(now.microsecondsSinceEpoch()) + u'_';
    // What is left of the name is plain ASCII, one byte a character. The name gives way to the
    // stamp and the ending, which set the copy apart and say what it holds.
    const QString base = unsafe.replaceAll(splitExtension(path).first, u"_"_s)
                             .left(maxFileNameBytes - stamp.size() - extension.size());
    // Written under a working name of its own first: two copies made in the same microsecond
    // must not become one file.
    const QString working = stamp + QString::number(QRandomGenerator::global()->generate64(), 16);
    std::optional<QString> copy;
    try {
        copy = QDir(folders.orvelTempDirectory()).filePath(working + u".part"_s);
        copyFileDurably(path, *copy);
        return {.routePath = nameIncomingCopy(*copy, base + extension, now)};
    } catch (const std::runtime_error&) {
        if (copy) {
            deleteFileQuietly(*copy);
        }
        return {.problem = IncomingRoute::Problem::copyFailed,
                .copyError = std::current_exception()};
    }
}

} // namespace

std::optional<QString> normalizeIncomingImportPath(const QString& raw) {
    const QString path = incomingFilePath(raw);
    return isOrvelBundlePath(path) || isToolImportPath(path) ? std::optional(path) : std::nullopt;
}

std::optional<QString> extractInitialImportPath(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const QString path = incomingFilePath(argument);
        if (normalizeIncomingImportPath(argument) || isZipPath(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<QString> openedFileArgument(const QStringList& arguments) {
    if (auto path = extractInitialImportPath(arguments)) {
        return path;
    }
    // A bundle that lost its ending on the way is opened like any other file, and a file that is
    // none of Orvel's is told to the user rather than passed over in silence.
    for (const QString& argument : arguments) {
        if (const QString path = incomingFilePath(argument); QFileInfo(path).isFile()) {
            return path;
        }
    }
    return std::nullopt;
}

bool isRecoveryPackagePath(const QString& path) {
    return classifyOwnedOrvelPath(path) == OrvelOwnedKind::backup;
}

IncomingRoute planIncomingImportRoute(const QString& raw, const AppFolders& folders,
                                      Timestamp now) {
    const QString path = incomingFilePath(raw);
    if (path.isEmpty()) {
        return {};
    }
    if (normalizeIncomingImportPath(raw)) {
        return {.routePath = path};
    }
    if (const auto extension = extensionByContent(path)) {
        if (isZipPath(*extension) && isZipPath(path)) {
            return {.routePath = path};
        }
        return routeACopy(path, *extension, folders, now);
    }
    // Any other archive may be a recording tool's export, which only the import can tell.
    if (isZipPath(path)) {
        return {.routePath = path};
    }
    return {.problem = IncomingRoute::Problem::unrecognized};
}

} // namespace orvel
