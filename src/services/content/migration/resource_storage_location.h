#pragma once

#include "services/content/migration/resource_migration.h"
#include "utils/json_fwd.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// Where the resource root lives: the internal folder, a removable volume, or a folder the user
// chose. This service lists the places, measures them, and switches the root without moving
// anything. Every effect on the system goes through a replaceable operation.

namespace orvel {

class AppFolders;
class Clock;
class PreferenceStore;
class ResourceStorageState;

/// A chosen place cannot hold the root.
class ResourceStorageUnavailableException : public std::runtime_error {
public:
    ResourceStorageUnavailableException() : std::runtime_error("The storage is not available") {}
};

/// A path that is neither the internal one nor a usable parent.
class ResourceStoragePathError : public std::invalid_argument {
public:
    explicit ResourceStoragePathError(const QString& path);
    QString path;
};

struct ResourceStorageCandidate {
    ResourceStorageKind kind = ResourceStorageKind::internal;
    /// Normalised; the parent of "orvel_resources" for removable and custom places.
    QString path;
    QString label;
    bool selected = false;
    std::optional<QString> uuid;
    std::optional<qint64> freeBytes;
    std::optional<qint64> consumedBytes;
    bool writable = false;
    bool absent = false;
    bool operator==(const ResourceStorageCandidate&) const = default;
};

struct ResourceStorageSnapshot {
    /// Internal first, then removable volumes as reported, then the chosen folder.
    QList<ResourceStorageCandidate> candidates;
    QString selectedPath;
    bool configuredRootAbsent = false;
    bool hasAlternatives = false;
    bool isDesktop = false;

    /// The selected candidate, else the first; none without candidates.
    [[nodiscard]] std::optional<ResourceStorageCandidate> selectedCandidate() const;
};

struct ResourceStorageLabels {
    QString internalLabel = QStringLiteral("Phone");
    QString removableLabel = QStringLiteral("Memory card");
    QString customLabel = QStringLiteral("Chosen folder");
};

/// The system's side of the service, each replaceable.
struct ResourceStorageOperations {
    std::function<QString()> internalRootPath{};
    /// Objects with "path", "label", "uuid" and "writable". A desktop lists none.
    std::function<QList<Json>()> listRemovableVolumes{};
    std::function<QCoro::Task<std::optional<qint64>>(QString)> readFreeBytes{};
    std::function<QCoro::Task<qint64>(QString)> readConsumedBytes{};
    /// Shows a folder; the callback hears when nothing could show it.
    std::function<void(QString, std::function<void()>)> revealInFileManager{};
    std::function<QCoro::Task<std::optional<QString>>(QString)> pickFolder{};
    std::function<bool()> isDesktop = [] { return true; };
    std::function<QCoro::Task<>()> onResourceRootChanged{};
};

class ResourceStorageLocationService {
public:
    /// Operations left empty get the defaults: the application support folder, no volumes, the
    /// volume's free bytes, the content's bytes on a worker, and the root change.
    ResourceStorageLocationService(PreferenceStore& preferences, const AppFolders& folders,
                                   ResourceStorageState& storage, const Clock& clock,
                                   ResourceStorageOperations operations = {});

    [[nodiscard]] QCoro::Task<ResourceStorageSnapshot>
    loadSnapshot(ResourceStorageLabels labels = {}, bool includeConsumedBytes = true) const;
    [[nodiscard]] QCoro::Task<ResourceStorageSnapshot> loadSnapshotForSpaceCheck() const;
    [[nodiscard]] QCoro::Task<ResourceStorageSnapshot>
    attachConsumedBytes(ResourceStorageSnapshot snapshot) const;

    /// Switches the root without moving content. Throws `ResourceStoragePathError` or
    /// `ResourceStorageUnavailableException`; the second leaves the earlier choice in place.
    [[nodiscard]] QCoro::Task<> selectPath(QString path);
    /// The chosen and selected folder, or none. `onUnusable` hears of a folder that cannot hold
    /// the root.
    [[nodiscard]] QCoro::Task<std::optional<QString>>
    pickCustomDesktopPath(QString title, std::function<void()> onUnusable);
    /// Shows the content folder in the file manager; `onFailed` hears, with the folder, when
    /// nothing on the system could show it.
    void revealActiveRoot(const ResourceStorageSnapshot& snapshot,
                          std::function<void(QString folder)> onFailed = {}) const;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> activeRootFreeBytes() const;
    [[nodiscard]] QCoro::Task<std::optional<qint64>> freeBytesForPath(QString path) const;

private:
    [[nodiscard]] QCoro::Task<ResourceStorageCandidate>
    candidateFor(ResourceStorageCandidate candidate, bool includeConsumedBytes) const;

    PreferenceStore& _preferences;
    ResourceStorageState& _storage;
    const Clock& _clock;
    ResourceStorageOperations _operations;
    /// A listing may still wait for the disk when its owner lets the service go, or the
    /// application its storage state; it then ends quietly instead of coming back to freed state.
    QObject _alive;
};

/// The root of a place: the place itself when internal, else "orvel_resources" in it.
[[nodiscard]] QString resourceContentRootForCandidate(const QString& path,
                                                      ResourceStorageKind kind);
/// The upper-case drive letter of a Windows path, or none.
[[nodiscard]] std::optional<QChar> windowsDriveLetterFromPath(const QString& path);

} // namespace orvel
