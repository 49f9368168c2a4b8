#include "providers/store/media_index.h"

#include "utils/stored_path.h"
#include "utils/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>

namespace orvel {
namespace {

QString prefixOfFilesIn(const QString& folder) {
    const QString canonical = canonicalPath(folder);
    return canonical.endsWith(u'/') ? canonical : canonical + u'/';
}

bool anyStartsWith(const QSet<QString>& paths, const QString& prefix) {
    return std::ranges::any_of(paths,
                               [&prefix](const QString& path) { return path.startsWith(prefix); });
}

/// Where the file really lies once the links of its folders are followed, or nothing when its
/// folder is not there. The file's own name is not followed: a link is deleted itself, never what
/// it points at.
QString realLocation(const QString& path) {
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(file.fileName());
}

/// Where the file leads when it is itself a link, or nothing.
QString linkTarget(const QString& path) {
    const QFileInfo file(path);
    const QString target = file.isSymLink() ? file.canonicalFilePath() : QString();
    return target.isEmpty() ? QString() : canonicalPath(target);
}

constexpr QStringView recoveredProjectsFolderName = u"recovered_imports";
constexpr std::array<QStringView, 5> mediaFolderNames{u"recordings", u"refine_comments",
                                                      u"comment_images", u"project_key_terms",
                                                      recoveredProjectsFolderName};

bool isInsideMediaFolder(const QString& location, const QString& realSupportFolder) {
    return std::ranges::any_of(
        MediaIndex::mediaFolders(realSupportFolder),
        [&](const QString& folder) { return isInsideFolder(location, folder); });
}

QStringView fileNameOf(QStringView path) {
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

/// The canonical form of `realLocation`, or nothing.
QString canonicalRealLocation(const QString& path) {
    const QString location = realLocation(path);
    return location.isEmpty() ? QString() : canonicalPath(location);
}

/// More links than this on one path make a loop, as the system judges it.
constexpr int mostLinksOnAPath = 40;

/// Follows the links on the way to files, once for each folder that many of them share, and notes
/// where each link that it meets lies: the removal of any of them, or of a folder that holds one,
/// leaves the paths that pass it leading nowhere.
class LinkWalk {
public:
    explicit LinkWalk(QSet<QString>& links) : _links(links) {}

    /// Where the file of an absolute, clean path really lies, its own link followed too.
    QString follow(const QString& path, int linksPassed = 0) {
        const qsizetype cut = path.lastIndexOf(u'/');
        if (cut < 0) {
            return path;
        }
        const QString location = realFolder(path.first(cut), linksPassed) + path.sliced(cut);
        const QFileInfo entry(location);
        if (!entry.isSymLink() || linksPassed >= mostLinksOnAPath) {
            return location;
        }
        _links.insert(canonicalPath(location));
        return follow(QDir::cleanPath(entry.symLinkTarget()), linksPassed + 1);
    }

private:
    QString realFolder(const QString& folder, int linksPassed) {
        // The root, or a drive.
        if (!folder.contains(u'/')) {
            return folder;
        }
        if (const auto known = _realFolders.constFind(folder); known != _realFolders.cend()) {
            return *known;
        }
        QString real = follow(folder, linksPassed);
        _realFolders.insert(folder, real);
        return real;
    }

    QSet<QString>& _links;
    QHash<QString, QString> _realFolders;
};

void addLinkTarget(QSet<QString>& targets, const QString& path) {
    if (const QString target = linkTarget(path); !target.isEmpty()) {
        targets.insert(target);
    }
}

} // namespace

/// Where the files of some paths really lie once links are followed, as a deletion finds them.
/// Each part is looked for on the disk once, when first needed, so that a sweep that asks about
/// thousands of files walks the named ones only once. May be asked on any thread.
class RealLocations {
public:
    explicit RealLocations(QStringList paths) : _paths(std::move(paths)) {}

    /// Where the paths that are links lead, and where the links that the paths pass lie.
    void findLinks() const {
        std::call_once(_linksFound, [this] {
            LinkWalk walk(_links);
            for (const QString& path : _paths) {
                addLinkTarget(_links, path);
                walk.follow(QDir::cleanPath(path));
            }
        });
    }

    /// All that the questions look for on the disk, so that none of them has to.
    void findAll() const {
        findLinks();
        std::ignore = names();
        std::ignore = places();
        _allFound.store(true, std::memory_order_release);
    }

    [[nodiscard]] bool isAllFound() const { return _allFound.load(std::memory_order_acquire); }

    /// Whether one of the paths leads to, or through, `location`, a canonical real location.
    [[nodiscard]] bool leadsTo(const QString& location) const {
        findLinks();
        if (_links.contains(location)) {
            return true;
        }
        // Only a path with the same name can lie there, and nearly every file asked about has a
        // name that no path has.
        if (!names().contains(fileNameOf(location))) {
            return false;
        }
        return places().contains(location);
    }

    /// Whether one of the paths lies, or leads, inside a folder, given as the canonical real
    /// location of the folder with a final separator.
    [[nodiscard]] bool reachesInto(const QString& folderPrefix) const {
        findLinks();
        const auto isInside = [&folderPrefix](const QString& location) {
            return location.startsWith(folderPrefix);
        };
        return std::ranges::any_of(_links, isInside) || std::ranges::any_of(places(), isInside);
    }

private:
    [[nodiscard]] const QSet<QStringView>& names() const {
        std::call_once(_namesFound, [this] {
            for (const QString& path : _paths) {
                _names.insert(fileNameOf(path));
            }
        });
        return _names;
    }

    /// Where each of the paths really lies.
    [[nodiscard]] const QSet<QString>& places() const {
        std::call_once(_placesFound, [this] {
            for (const QString& path : _paths) {
                if (const QString place = canonicalRealLocation(path); !place.isEmpty()) {
                    _places.insert(place);
                }
            }
        });
        return _places;
    }

    QStringList _paths;
    mutable std::once_flag _linksFound;
    mutable std::once_flag _namesFound;
    mutable std::once_flag _placesFound;
    mutable QSet<QString> _links;
    mutable QSet<QStringView> _names;
    mutable QSet<QString> _places;
    mutable std::atomic<bool> _allFound = false;
};

namespace {

/// The files that records named when it was made, as a test that may be asked on any thread. A
/// file is named when a record names it by its canonical path or, as a deletion judges it, by
/// where it really lies.
class NamedFiles {
public:
    explicit NamedFiles(QSet<QString> paths) : _paths(std::move(paths)), _real(_paths.values()) {}

    [[nodiscard]] bool names(const QString& path) const {
        if (isBlank(path) || _paths.contains(canonicalPath(path))) {
            return true;
        }
        const QString location = canonicalRealLocation(path);
        return !location.isEmpty() && (_paths.contains(location) || _real.leadsTo(location));
    }

private:
    QSet<QString> _paths;
    RealLocations _real;
};

} // namespace

QStringList MediaIndex::mediaFolders(const QString& supportFolder) {
    QStringList folders;
    for (const QStringView name : mediaFolderNames) {
        folders.append(QDir(supportFolder).filePath(name.toString()));
    }
    return folders;
}

QString MediaIndex::recoveredProjectsFolder(const QString& supportFolder) {
    return QDir(supportFolder).filePath(recoveredProjectsFolderName.toString());
}

void MediaIndex::retain(MediaKind kind, const QString& path) {
    retainCounted(kind, countedPath(path));
}

void MediaIndex::release(MediaKind kind, const QString& path) {
    releaseCounted(kind, countedPath(path));
}

QString MediaIndex::countedPath(const QString& path) {
    return isBlank(path) ? QString() : canonicalPath(path);
}

void MediaIndex::retainCounted(MediaKind kind, const QString& counted) {
    Files& files = this->files(kind);
    if (!counted.isEmpty() && files.references[counted]++ == 0) {
        files.referencesChanged();
    }
}

void MediaIndex::releaseCounted(MediaKind kind, const QString& counted) {
    Files& files = this->files(kind);
    const auto found = files.references.find(counted);
    if (found != files.references.end() && --*found == 0) {
        files.references.erase(found);
        files.referencesChanged();
    }
}

void MediaIndex::reserve(MediaKind kind, qsizetype files) {
    QHash<QString, int>& references = this->files(kind).references;
    references.reserve(references.size() + files);
}

void MediaIndex::addAudioSource(PathSource source) {
    _audioSources.push_back(std::move(source));
}

void MediaIndex::setFullyRead(const QString& key, bool fullyRead) {
    if (fullyRead) {
        _unreadKeys.remove(key);
    } else {
        _unreadKeys.insert(key);
    }
}

bool MediaIndex::isAudioFileReferenced(const QString& path) const {
    return isReferenced(MediaKind::audio, path);
}

bool MediaIndex::isImageFileReferenced(const QString& path) const {
    return isReferenced(MediaKind::image, path);
}

bool MediaIndex::isAudioReferencedWithin(const QString& folder) const {
    return isBlank(folder) || isAudioNamedWithin(folder, uncountedPaths(MediaKind::audio));
}

bool MediaIndex::mustKeepAudioFile(const QString& path) const {
    return mustKeep(MediaKind::audio, path);
}

bool MediaIndex::mustKeepAudioWithin(const QString& folder) const {
    return hasUnreadRecords() || isBlank(folder) ||
           isAudioNamedWithin(folder, uncountedPaths(MediaKind::audio) +
                                          files(MediaKind::audio).awaitingDeletion);
}

bool MediaIndex::isAudioNamedWithin(const QString& folder, const QSet<QString>& alsoNamed) const {
    const QString prefix = prefixOfFilesIn(folder);
    const QStringList& references = sortedReferences(files(MediaKind::audio));
    const auto next = std::ranges::lower_bound(references, prefix);
    if ((next != references.end() && next->startsWith(prefix)) ||
        anyStartsWith(alsoNamed, prefix)) {
        return true;
    }
    // A record may name a file in it by another way, through links, and the folder's removal
    // would take that file too. What the records name is looked for in the folder, never the
    // folder's files among what they name: it may hold, or lead to, far more files than that.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    if (realFolder.isEmpty()) {
        return false;
    }
    const QString realPrefix = prefixOfFilesIn(realFolder);
    return realLocations(files(MediaKind::audio)).reachesInto(realPrefix) ||
           (!alsoNamed.isEmpty() && RealLocations(alsoNamed.values()).reachesInto(realPrefix));
}

MediaIndex::PathTest MediaIndex::audioReferencePredicate() const {
    return referencePredicate(MediaKind::audio);
}

MediaIndex::PathTest MediaIndex::imageReferencePredicate() const {
    return referencePredicate(MediaKind::image);
}

QSet<QString> MediaIndex::referencedPathSet(MediaKind kind) const {
    QSet<QString> paths = uncountedPaths(kind) + files(kind).awaitingDeletion;
    // Thousands of takes name a file each, and a set that grows one at a time hashes them anew
    // at every doubling.
    paths.reserve(paths.size() + files(kind).references.size());
    for (const auto [path, count] : files(kind).references.asKeyValueRange()) {
        paths.insert(path);
    }
    return paths;
}

const QStringList& MediaIndex::sortedReferences(const Files& files) {
    if (!files.sorted) {
        QStringList paths = files.references.keys();
        std::ranges::sort(paths);
        files.sorted = std::move(paths);
    }
    return *files.sorted;
}

const RealLocations& MediaIndex::realLocations(const Files& files) {
    if (!files.realLocations) {
        files.realLocations = std::make_shared<const RealLocations>(files.references.keys());
    }
    return *files.realLocations;
}

std::function<void()> MediaIndex::linkSearch() const {
    std::array<std::shared_ptr<const RealLocations>, 2> locations;
    for (const MediaKind kind : {MediaKind::audio, MediaKind::image}) {
        std::ignore = realLocations(files(kind));
        locations.at(static_cast<size_t>(kind)) = files(kind).realLocations;
    }
    return [locations] {
        for (const auto& each : locations) {
            each->findAll();
        }
    };
}

bool MediaIndex::mustSearchBeforeDeleting() const {
    const auto isFound = [this](MediaKind kind) {
        return files(kind).realLocations && files(kind).realLocations->isAllFound();
    };
    const bool anyQueued = !files(MediaKind::audio).awaitingDeletion.isEmpty() ||
                           !files(MediaKind::image).awaitingDeletion.isEmpty();
    return anyQueued && !hasUnreadRecords() &&
           !(isFound(MediaKind::audio) && isFound(MediaKind::image));
}

QSet<QString> MediaIndex::uncountedPaths(MediaKind kind) const {
    QSet<QString> paths;
    if (kind == MediaKind::audio) {
        for (const PathSource& source : _audioSources) {
            for (const QString& path : source()) {
                paths.insert(canonicalPath(path));
            }
        }
    }
    return paths;
}

bool MediaIndex::isReferenced(MediaKind kind, const QString& path) const {
    if (isBlank(path)) {
        return true;
    }
    const QString canonical = canonicalPath(path);
    const QSet<QString> uncounted = uncountedPaths(kind);
    if (files(kind).references.contains(canonical) || uncounted.contains(canonical)) {
        return true;
    }
    // A record may name the file by another way, through links, and a deletion would keep it.
    const QString location = canonicalRealLocation(path);
    return !location.isEmpty() && isNamedWhereItLies(kind, location, uncounted);
}

bool MediaIndex::mustKeep(MediaKind kind, const QString& path) const {
    return hasUnreadRecords() || files(kind).awaitingDeletion.contains(canonicalPath(path)) ||
           isReferenced(kind, path);
}

MediaIndex::PathTest MediaIndex::referencePredicate(MediaKind kind) const {
    if (hasUnreadRecords()) {
        return [](const QString&) { return true; };
    }
    return namingTest(referencedPathSet(kind));
}

MediaIndex::PathTest MediaIndex::namingTest(QSet<QString> canonicalPaths) {
    return [named = std::make_shared<const NamedFiles>(std::move(canonicalPaths))](
               const QString& path) { return named->names(path); };
}

QStringList MediaIndex::queueDeletion(MediaKind kind, const QStringList& paths) {
    QStringList queued;
    QSet<QString>& awaiting = files(kind).awaitingDeletion;
    for (const QString& path : paths) {
        // A relative path was never resolved, and would name a file in the current folder.
        if (!isAbsolutePath(path)) {
            continue;
        }
        const QString canonical = canonicalPath(path);
        if (!awaiting.contains(canonical)) {
            awaiting.insert(canonical);
            queued.append(canonical);
        }
    }
    return queued;
}

// On this thread, so that no record can come to name a file between the test and its deletion.
MediaIndex::DeletionRound MediaIndex::deleteSomeQueuedFiles(const QString& supportFolder) {
    const QString realFolder = QFileInfo(supportFolder).canonicalFilePath();
    DeletionRound round;
    for (const MediaKind kind : {MediaKind::audio, MediaKind::image}) {
        // A record not read yet may name any of them, so they wait for it. The comments are read
        // while the user works, and what goes meanwhile must still go once they are.
        if (!files(kind).awaitingDeletion.isEmpty() && !hasUnreadRecords()) {
            round.settled[static_cast<size_t>(kind)] = deleteSomeQueued(kind, realFolder);
            round.moreWaiting |= !files(kind).awaitingDeletion.isEmpty();
        }
    }
    return round;
}

QStringList MediaIndex::deleteSomeQueued(MediaKind kind, const QString& realFolder) {
    constexpr int filesPerTurn = 64;
    QSet<QString>& queued = files(kind).awaitingDeletion;
    const QSet<QString> uncountedAudio = uncountedPaths(MediaKind::audio);
    // A damaged or hand-edited record may name a take's audio as its picture, or the other way.
    const auto isNamed = [&](const QString& path) {
        return isNamedWhereItLies(MediaKind::audio, path, uncountedAudio) ||
               isNamedWhereItLies(MediaKind::image, path, {});
    };
    QStringList settled;
    for (int taken = 0; taken < filesPerTurn && !queued.isEmpty(); ++taken) {
        const QString path = *queued.cbegin();
        queued.remove(path);
        settled.append(path);
        // The application writes its media only in the media folders, so a record that names a
        // file anywhere else, as a damaged or hand-edited one may, names nothing of its own.
        const QString location = realLocation(path);
        if (!realFolder.isEmpty() && !location.isEmpty() &&
            isInsideMediaFolder(location, realFolder) && !isNamed(path) &&
            !isNamed(canonicalPath(location))) {
            QFile::remove(location);
        }
    }
    return settled;
}

bool MediaIndex::isNamedWhereItLies(MediaKind kind, const QString& location,
                                    const QSet<QString>& uncounted) const {
    const Files& files = this->files(kind);
    return files.references.contains(location) || uncounted.contains(location) ||
           realLocations(files).leadsTo(location) ||
           (!uncounted.isEmpty() && RealLocations(uncounted.values()).leadsTo(location));
}

} // namespace orvel
