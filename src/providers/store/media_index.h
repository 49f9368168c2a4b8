#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class RealLocations;

enum class MediaKind { audio, image };

/// Knows which media files the records name, and is the only place that deletes one. Several
/// records may name the same file, so a file goes only when none does any more.
class MediaIndex {
public:
    using PathSource = std::function<QStringList()>;
    using PathTest = std::function<bool(const QString& path)>;

    /// Counts one more, or one fewer, reference to the file. A record names a file or two, so
    /// each is counted on its own, without a list made for it.
    void retain(MediaKind kind, const QString& path);
    void release(MediaKind kind, const QString& path);
    /// How the file is counted: its canonical path, or nothing for a blank one. Safe on any
    /// thread, so that a load works it out on the worker that reads the record.
    [[nodiscard]] static QString countedPath(const QString& path);
    /// The same as `retain` and `release`, for what `countedPath` gave.
    void retainCounted(MediaKind kind, const QString& counted);
    void releaseCounted(MediaKind kind, const QString& counted);
    /// Makes room for that many more files, which a load then counts one at a time.
    void reserve(MediaKind kind, qsizetype files);
    /// Adds audio whose owner does not count references, but names its files when asked.
    void addAudioSource(PathSource source);

    /// Says whether every record stored under `key` has been read.
    void setFullyRead(const QString& key, bool fullyRead);
    /// While this holds, nothing may be deleted or swept.
    [[nodiscard]] bool hasUnreadRecords() const { return !_unreadKeys.isEmpty(); }

    /// Whether a record in memory names the file. A blank path counts as referenced. A file is
    /// named by its canonical path or, through links, by where it really lies, as a deletion
    /// judges it.
    [[nodiscard]] bool isAudioFileReferenced(const QString& path) const;
    [[nodiscard]] bool isImageFileReferenced(const QString& path) const;
    /// Whether a record names a file inside the folder, by its canonical path or, through links,
    /// by where it really lies, as the folder's removal would take it.
    [[nodiscard]] bool isAudioReferencedWithin(const QString& folder) const;

    /// The questions to ask before deleting. They also keep a file whose record's removal is not
    /// yet durable, and every file while some record could not be read.
    [[nodiscard]] bool mustKeepAudioFile(const QString& path) const;
    [[nodiscard]] bool mustKeepAudioWithin(const QString& folder) const;

    /// For sweeps: whether a file must be kept, by the state as it is now, judged as
    /// `isAudioFileReferenced` judges it. Safe on any thread.
    [[nodiscard]] PathTest audioReferencePredicate() const;
    [[nodiscard]] PathTest imageReferencePredicate() const;
    /// The canonical paths that are known to be needed.
    [[nodiscard]] QSet<QString> referencedPathSet(MediaKind kind) const;
    /// Whether one of `canonicalPaths` names a file, judged as `isAudioFileReferenced` judges it,
    /// for a sweep that keeps more than the records name. Safe on any thread.
    [[nodiscard]] static PathTest namingTest(QSet<QString> canonicalPaths);

    /// The folders of the support folder in which the application writes the files that records
    /// name: takes and imports, voice notes, pictures, key-term audio and recovered projects.
    /// Beside them lie the stores, journals and installed content, which no record may have
    /// deleted.
    [[nodiscard]] static QStringList mediaFolders(const QString& supportFolder);
    /// Of them, the one into which the projects of a recovery package are extracted.
    [[nodiscard]] static QString recoveredProjectsFolder(const QString& supportFolder);

private:
    friend class StoreCore;

    struct Files {
        /// Of each file, how many records name it. A load counts thousands of files, one at a
        /// time, so this is a hash; the questions about a folder ask `sorted`.
        QHash<QString, int> references;
        /// The files that `references` counts, in order, so that those of one folder lie side by
        /// side. Made when first asked for, and again once a file came or went, as a sweep asks
        /// about many folders in a row while nothing changes.
        mutable std::optional<QStringList> sorted;
        /// Where the files really lie, and where those that are links lead. The application makes
        /// no links, but a record may name a file through one. Made, as `sorted` is, when first
        /// asked for, since it looks at every file on the disk.
        mutable std::shared_ptr<const RealLocations> realLocations;
        QSet<QString> awaitingDeletion;

        void referencesChanged() {
            sorted.reset();
            realLocations.reset();
        }
    };

    [[nodiscard]] Files& files(MediaKind kind) { return _files[static_cast<size_t>(kind)]; }
    [[nodiscard]] const Files& files(MediaKind kind) const {
        return _files[static_cast<size_t>(kind)];
    }
    [[nodiscard]] static const QStringList& sortedReferences(const Files& files);
    [[nodiscard]] static const RealLocations& realLocations(const Files& files);
    /// Safe on any thread: looks on the disk for the links among the files that records name now,
    /// and for where they lie, which the first deletion would otherwise do on the window's thread,
    /// file by file.
    [[nodiscard]] std::function<void()> linkSearch() const;
    /// Whether the next deletion round would first look at every file that records name, as it
    /// must once they changed: in a whole-Bible project, for longer than several frames.
    [[nodiscard]] bool mustSearchBeforeDeleting() const;
    [[nodiscard]] QSet<QString> uncountedPaths(MediaKind kind) const;
    [[nodiscard]] bool isReferenced(MediaKind kind, const QString& path) const;
    /// Whether a record, or one of `alsoNamed`, names audio inside the folder.
    [[nodiscard]] bool isAudioNamedWithin(const QString& folder,
                                          const QSet<QString>& alsoNamed) const;
    [[nodiscard]] bool mustKeep(MediaKind kind, const QString& path) const;
    [[nodiscard]] PathTest referencePredicate(MediaKind kind) const;

    /// What one round of deletions came to.
    struct DeletionRound {
        /// The canonical paths that left the queue, deleted or kept, of each kind.
        std::array<QStringList, 2> settled;
        bool moreWaiting = false;
    };

    /// Gives the canonical paths that were queued and were not already.
    QStringList queueDeletion(MediaKind kind, const QStringList& paths);
    /// Deletes as many as fit into a frame. While a record is unread, none goes, and none that
    /// lies outside the media folders of `supportFolder`.
    [[nodiscard]] DeletionRound deleteSomeQueuedFiles(const QString& supportFolder);
    [[nodiscard]] QStringList deleteSomeQueued(MediaKind kind, const QString& realFolder);
    /// Whether a record names the file at `location`, a canonical real location, by any way
    /// that links lead to it.
    [[nodiscard]] bool isNamedWhereItLies(MediaKind kind, const QString& location,
                                          const QSet<QString>& uncounted) const;

    std::array<Files, 2> _files;
    std::vector<PathSource> _audioSources;
    QSet<QString> _unreadKeys;
};

} // namespace orvel
