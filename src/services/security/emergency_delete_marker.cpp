#include "services/security/emergency_delete_marker.h"

#include "platform/disk/disk_sync.h"
#include "platform/folders/app_folders.h"
#include "services/resource_root/resource_root.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QDir>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcMarker, "orvel.wipe")

/// Far more than the registry's 500 paths and a few folders ever take.
constexpr qint64 maxMarkerBytes = 4 * 1024 * 1024;

/// The marker can only have been written by a wipe of this profile, so a folder that this
/// profile's wipe could not have named is refused: a damaged or foreign marker must never empty
/// a folder of the user's own.
bool mayEmpty(const QString& root, const AppFolders& folders) {
    return canBeAResourceRoot(root, folders.applicationSupportPathOrNull().value_or(QString()));
}

bool mayDelete(const QString& file) {
    return !file.contains(QChar::Null) && QDir::isAbsolutePath(file) &&
           QDir::cleanPath(file) == file;
}

QStringList trusted(const QStringList& paths, const std::function<bool(const QString&)>& rule) {
    QStringList kept;
    for (const QString& path : paths) {
        if (rule(path)) {
            kept.append(path);
        } else {
            qCWarning(lcMarker) << "An unfinished wipe's marker names a path that is left alone:"
                                << path;
        }
    }
    return kept;
}

} // namespace

QString emergencyDeleteMarkerPath(const AppFolders& folders) {
    return QDir(folders.profileDirectory()).filePath(u"unfinished_wipe.json"_s);
}

bool hasEmergencyDeleteMarker(const AppFolders& folders) {
    return QFileInfo::exists(emergencyDeleteMarkerPath(folders));
}

void writeEmergencyDeleteMarker(const AppFolders& folders, const EmergencyDeleteMarker& marker) {
    Json json = Json::object();
    json["roots"] = encodeJson(marker.roots);
    json["exports"] = encodeJson(marker.exports);
    writeFileDurably(emergencyDeleteMarkerPath(folders), toJsonBytes(json), {.ownerOnly = true});
}

std::optional<EmergencyDeleteMarker> readEmergencyDeleteMarker(const AppFolders& folders) {
    try {
        const QString path = emergencyDeleteMarkerPath(folders);
        if (!QFileInfo::exists(path)) {
            return std::nullopt;
        }
        // The wipe writes the marker by a rename, so a link is another file's, perhaps another
        // profile's marker, whose files this profile's wipe never named.
        if (QFileInfo(path).isSymLink()) {
            qCWarning(lcMarker) << "An unfinished wipe's marker is a link and is ignored:" << path;
            return std::nullopt;
        }
        const Json json = parseJson(readFile(path, maxMarkerBytes));
        const JsonReader reader(json);
        const auto roots = reader.require<QStringList>("roots");
        // A wipe of this profile always names its support folder first.
        const auto support = folders.applicationSupportPathOrNull();
        if (!support || !roots.contains(*support)) {
            qCWarning(lcMarker) << "An unfinished wipe's marker names none of this profile's "
                                   "folders and is ignored:"
                                << path;
            return std::nullopt;
        }
        return EmergencyDeleteMarker{
            .roots =
                trusted(roots, [&folders](const QString& root) { return mayEmpty(root, folders); }),
            .exports = trusted(reader.require<QStringList>("exports"), mayDelete),
        };
    } catch (const std::exception& error) {
        // The wipe replaces the marker in one step, so one that does not read is no wipe's.
        qCWarning(lcMarker) << "An unfinished wipe's marker cannot be read and is ignored:"
                            << error.what();
        return std::nullopt;
    }
}

void removeEmergencyDeleteMarker(const AppFolders& folders) {
    try {
        const QString path = emergencyDeleteMarkerPath(folders);
        if (QFile::remove(path)) {
            // A marker that came back after a power cut would wipe what was made since.
            syncFolder(QFileInfo(path).path());
        }
    } catch (const FolderException& error) {
        qCWarning(lcMarker) << "The profile folder cannot be reached, so the marker stays:"
                            << error.what();
    }
}

} // namespace orvel
