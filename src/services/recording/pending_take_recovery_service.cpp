#include "services/recording/pending_take_recovery_service.h"

#include "services/recording/recording_services.h"
#include "services/recording/segment_scan.h"
#include "services/recording/take_encoding.h"
#include "services/recording/take_rendering.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/stored_path.h"

#include <QDateTime>
#include <QDirIterator>
#include <QLoggingCategory>

#include <algorithm>

// Each flow here begins by copying the service, which may be gone before the flow ends.

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcRecovery, "orvel.recovery")

using Status = SessionMarker::Content::Status;

/// A younger folder may belong to a session that is still open.
constexpr std::chrono::hours abandonedAfter{1};
/// The superseded marker holds one path.
constexpr qint64 maxSupersededMarkerBytes = 64 * 1024;

bool isUntouchedSince(const QFileInfo& folder, const QDateTime& time) {
    QDirIterator entries(folder.filePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (entries.nextFileInfo().lastModified() > time) {
            return false;
        }
    }
    return folder.lastModified() <= time;
}

QFileInfoList sessionFoldersIn(const QString& recordingsFolder,
                               QDir::SortFlags order = QDir::Unsorted) {
    return QDir(recordingsFolder)
        .entryInfoList({u"edit_*"_s, u"translations_*"_s},
                       QDir::Dirs | QDir::NoSymLinks | QDir::CaseSensitive, order);
}

/// The oldest first, so that of two edits of one take the later is stored last.
QStringList findWaitingSessions(const QString& recordingsFolder) {
    QStringList folders;
    for (const auto& folder : sessionFoldersIn(recordingsFolder, QDir::Time | QDir::Reversed)) {
        if (holdsPendingTake(folder.filePath())) {
            folders.append(folder.filePath());
        }
    }
    return folders;
}

bool isEmptyFolder(const QString& folder) {
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

/// An empty folder is abandoned whatever its age, as a start killed before it recorded leaves it:
/// a session that is open, or a folder being filled, is held as open and kept all the same.
QStringList findAbandonedSessions(const QString& recordingsFolder,
                                  const QDateTime& untouchedSince) {
    QStringList folders;
    for (const auto& folder : sessionFoldersIn(recordingsFolder)) {
        if (isEmptyFolder(folder.filePath()) ||
            (!holdsFinalOutput(folder.filePath()) && !holdsPendingTake(folder.filePath()) &&
             isUntouchedSince(folder, untouchedSince))) {
            folders.append(folder.filePath());
        }
    }
    return folders;
}

/// Whether the folder holds a file with something in it, such as the audio that a session
/// recorded before any marker named it.
bool holdsRecordedFiles(const QString& folder) {
    const auto files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    return std::ranges::any_of(files, [](const QFileInfo& file) { return file.size() > 0; });
}

/// The session folders, of any age, that hold recorded files and no take, finished or waiting.
QStringList findUnsavedRecordings(const QString& recordingsFolder) {
    QStringList folders;
    for (const auto& folder : sessionFoldersIn(recordingsFolder)) {
        if (!holdsFinalOutput(folder.filePath()) && !holdsPendingTake(folder.filePath()) &&
            holdsRecordedFiles(folder.filePath())) {
            folders.append(folder.filePath());
        }
    }
    return folders;
}

struct SessionsToSweep {
    QStringList abandoned;
    /// Those that an unreadable marker may have named.
    QStringList unsaved;
    bool isMarkerAside = false;
};

/// What a kill left of files that were being written into the folder: by `ScratchFile`, or by a
/// durable write.
QStringList findAbandonedScratchFiles(const QString& recordingsFolder,
                                      const QDateTime& untouchedSince) {
    QStringList files;
    for (const auto& file :
         QDir(recordingsFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if ((file.fileName().endsWith(ScratchFile::suffix) ||
             isDurableWriteTemporary(file.fileName())) &&
            file.lastModified() <= untouchedSince) {
            files.append(file.filePath());
        }
    }
    return files;
}

/// The segment files that the session recorded into its own folder, where it puts them all: one
/// further down may lie behind a link to anywhere.
QStringList segmentFilesIn(const PendingTake& take) {
    QStringList files;
    for (const auto& segment : take.segments) {
        if (isSamePath(QFileInfo(segment.filePath).path(), take.sessionDirectory)) {
            files.append(segment.filePath);
        }
    }
    return files;
}

/// A profile that was copied or moved keeps markers that name its folders as they were where they
/// were written, and a sweep would take the folders they mean for abandoned ones. A session folder
/// of the same name in this profile is the one meant once it holds a file that the marker lists
/// there: one that only shares the name belongs to another session, which the empty scan of a
/// marker read into it would delete.
SessionMarker::Content movedInto(SessionMarker::Content marker, const QString& recordingsFolder) {
    const QString named = QDir::cleanPath(marker.sessionDirectory.value_or(QString()));
    const QFileInfo here(QDir(recordingsFolder).filePath(QFileInfo(named).fileName()));
    if (!isRecordingSessionFolder(named) || isInsideFolder(named, recordingsFolder) ||
        !here.isDir() || here.isSymLink() || here.isJunction()) {
        return marker;
    }
    if (marker.status != Status::valid) {
        // Only ever read to keep the folder.
        marker.sessionDirectory = here.filePath();
        return marker;
    }
    PendingTake take = marker.take;
    bool holdsListedFile = false;
    for (auto& segment : take.segments) {
        const QString listed = QDir::cleanPath(segment.filePath);
        if (isInsideFolder(listed, named)) {
            segment.filePath = QDir(here.filePath()).filePath(QDir(named).relativeFilePath(listed));
            holdsListedFile = holdsListedFile || QFileInfo(segment.filePath).isFile();
        }
    }
    if (!holdsListedFile) {
        return marker;
    }
    take.sessionDirectory = here.filePath();
    return {.status = marker.status, .sessionDirectory = take.sessionDirectory, .take = take};
}

RecoveredTake recoveredFrom(const PendingTake& take, const MergedTake& merged) {
    return {
        .path = merged.path,
        .durationMs = wholeMilliseconds(merged.duration),
        .waveform = take.waveform,
        .verseMarkers = merged.timeline.mapAll(take.verseMarkers),
        .termMarks =
            take.termMarks ? std::optional(merged.timeline.mapAll(*take.termMarks)) : std::nullopt,
        .termDenials = take.termDenials,
        .pericopeId = take.pericopeId,
        .recordingId = take.recordingId,
        .projectId = take.projectId,
        .indexReference = take.indexReference,
    };
}

} // namespace

PendingTakeRecoveryService::PendingTakeRecoveryService(const RecordingServices& services)
    : PendingTakeRecoveryService(services.folders.orvelApplicationSupportDirectory(),
                                 services.ffmpeg, services.clock, services.openSessions) {}

PendingTakeRecoveryService::PendingTakeRecoveryService(const QString& supportDirectory,
                                                       Ffmpeg ffmpeg, const Clock& clock,
                                                       OpenSessions openSessions)
    : _ffmpeg(std::move(ffmpeg)),
      _clock(&clock),
      _openSessions(std::move(openSessions)),
      _recordingsFolder(QDir(supportDirectory).filePath(recordingsFolderName)),
      _takeMarker(QDir(supportDirectory).filePath(pendingTakeFileName)),
      _discardMarker(QDir(supportDirectory).filePath(u"pending_discard.json"_s)),
      _supersededMarker(QDir(supportDirectory).filePath(u"pending_superseded"_s)),
      _unreadableMarker(QDir(supportDirectory).filePath(u"pending_take.unreadable.json"_s)) {}

QCoro::Task<> PendingTakeRecoveryService::persistOpenSession(const PendingTake& take) const {
    return _takeMarker.write(take);
}

QCoro::Task<std::optional<QString>> PendingTakeRecoveryService::markedSessionDirectory() const {
    co_return (co_await readTakeMarker()).sessionDirectory;
}

QCoro::Task<SessionMarker::Content> PendingTakeRecoveryService::readTakeMarker() const {
    const QString recordingsFolder = _recordingsFolder;
    co_return movedInto(co_await _takeMarker.read(), recordingsFolder);
}

QCoro::Task<> PendingTakeRecoveryService::clearMarker() const {
    return _takeMarker.clear();
}

QCoro::Task<> PendingTakeRecoveryService::clearMarkerIfPersisted(bool persisted) const {
    return persisted ? clearMarker() : readyTask();
}

QCoro::Task<> PendingTakeRecoveryService::persistWaitingSession(const PendingTake& take) const {
    return _takeMarker.inFolder(take.sessionDirectory).write(take);
}

QCoro::Task<SessionMarker::Place>
PendingTakeRecoveryService::persistSession(PendingTake take, SessionMarker::Place last) const {
    return _takeMarker.writeOrWait(std::move(take), last);
}

QCoro::Task<SessionMarker::Place>
PendingTakeRecoveryService::persistSession(PendingTake take,
                                           std::shared_ptr<SessionMarker::Newest> newest) const {
    return _takeMarker.writeOrWait(std::move(take), std::move(newest));
}

QCoro::Task<SessionMarker::Place> PendingTakeRecoveryService::persistNewestSession(
    std::shared_ptr<SessionMarker::Newest> newest) const {
    return _takeMarker.writeNewest(std::move(newest));
}

QCoro::Task<> PendingTakeRecoveryService::markerSettled() const {
    return _takeMarker.settled();
}

QCoro::Task<>
PendingTakeRecoveryService::clearWaitingSession(const QString& sessionDirectory) const {
    return _takeMarker.inFolder(sessionDirectory).clear();
}

QCoro::Task<> PendingTakeRecoveryService::persistPendingDiscard(const PendingTake& take) const {
    return _discardMarker.write(take);
}

QCoro::Task<> PendingTakeRecoveryService::clearPendingDiscard() const {
    return _discardMarker.clear();
}

QCoro::Task<> PendingTakeRecoveryService::persistSupersededSession(QString folder) const {
    return offThread([marker = _supersededMarker, folder = std::move(folder)] {
        writeFileDurably(marker, folder.toUtf8());
    });
}

QCoro::Task<> PendingTakeRecoveryService::clearSupersededSession() const {
    return offThread([marker = _supersededMarker] { deleteFileQuietly(marker); });
}

QCoro::Task<std::optional<PendingTake>>
PendingTakeRecoveryService::loadRecoverable(ReferenceTest isReferencedWithin) const {
    const auto self = *this;
    if (auto take = co_await self.loadMarked(isReferencedWithin)) {
        co_return take;
    }
    // The start's question waits for this, so no backup or export may hold it up.
    const auto waiting = co_await offThreadPromptly(
        [folder = self._recordingsFolder] { return findWaitingSessions(folder); });
    for (const auto& folder : waiting) {
        if (self._openSessions.isOpen(folder) ||
            !co_await self._takeMarker.takeOver(self._takeMarker.inFolder(folder))) {
            continue;
        }
        if (auto take = co_await self.loadMarked(isReferencedWithin)) {
            co_return take;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PendingTake>>
PendingTakeRecoveryService::loadMarked(ReferenceTest isReferencedWithin) const {
    const auto self = *this;
    const auto marker = co_await self.readTakeMarker();
    if (marker.status == Status::damaged) {
        // Outside damage, or another version's marker: what it named may be a day's recording,
        // which the sweep keeps while the marker is aside.
        co_await self._takeMarker.setAside(self._unreadableMarker);
    }
    if (marker.status != Status::valid) {
        co_return std::nullopt;
    }
    const QFileInfo folder(QDir::cleanPath(marker.take.sessionDirectory));
    if (!isSamePath(folder.path(), self._recordingsFolder) || folder.isSymLink() ||
        folder.isJunction()) {
        // Not a session of this profile: its recovery would merge into that folder and then tidy
        // away the files there that no record here names.
        co_await self.clearMarker();
        co_return std::nullopt;
    }
    const auto scanned = co_await scanPendingTake(self._ffmpeg, marker.take);
    // Its recorder is still filling it, and wrote the marker for a crash to come: just after it
    // started, the capture's file holds nothing yet, as that of a take that was lost would.
    if (self._openSessions.isOpen(marker.take.sessionDirectory)) {
        co_return std::nullopt;
    }
    if (scanned.isInconclusive) {
        co_return marker.take;
    }
    if (scanned.take.segments.isEmpty()) {
        // Nothing is left to offer, but what else the folder holds was not the user's to lose: a
        // finished take whose record is gone, or another session that waits its turn.
        co_await deleteUnsavedSessionDirectory(isReferencedWithin, std::nullopt,
                                               marker.take.sessionDirectory);
        co_await self.clearMarker();
        co_return std::nullopt;
    }
    co_return scanned.take;
}

QCoro::Task<std::optional<RecoveredTake>>
PendingTakeRecoveryService::recover(PendingTake take) const {
    const auto self = *this;
    const auto scanned = co_await scanPendingTake(self._ffmpeg, take);
    if (scanned.isInconclusive) {
        co_return std::nullopt;
    }
    if (scanned.take.segments.isEmpty()) {
        co_await self.clearMarker();
        co_return std::nullopt;
    }
    try {
        const auto merged =
            co_await mergeSegments(self._ffmpeg, scanned.take.segments, take.sessionDirectory);
        if (merged.duration >= aacFrameDuration) {
            // As many markers as the scan moved, on a worker for the same reason.
            co_return co_await offThreadPromptly(
                [take = scanned.take, merged] { return recoveredFrom(take, merged); });
        }
    } catch (const std::exception& error) {
        qCWarning(lcRecovery) << "The pending take could not be merged:" << error.what();
    }
    co_return std::nullopt;
}

QCoro::Task<> PendingTakeRecoveryService::discard(PendingTake take,
                                                  ReferenceTest isReferencedWithin) const {
    const auto self = *this;
    if (isInsideFolder(take.sessionDirectory, self._recordingsFolder) &&
        !isReferencedWithin(take.sessionDirectory)) {
        co_await removeSessionFolder(take.sessionDirectory);
    }
    co_await self.clearMarker();
}

QCoro::Task<int>
PendingTakeRecoveryService::runRecordingSessionMaintenanceOnLaunch(ReferenceTest isReferencedWithin,
                                                                   bool skip) const {
    if (skip) {
        co_return 0;
    }
    const auto self = *this;
    // The clock is read before the first wait: the sweep may go on after its clock is gone.
    const QDateTime abandonedBefore = (self._clock->now() - abandonedAfter).toDateTime();
    co_await deleteUnreferencedFiles(
        isReferencedWithin,
        co_await offThreadInBackground([folder = self._recordingsFolder, abandonedBefore] {
            return findAbandonedScratchFiles(folder, abandonedBefore);
        }));
    const auto marked = co_await self.readTakeMarker();
    if (marked.status == Status::inaccessible) {
        // Any folder might be the one that it protects.
        co_return 0;
    }

    const QString discarded =
        (co_await self._discardMarker.read()).sessionDirectory.value_or(QString());
    if (isInsideFolder(discarded, self._recordingsFolder)) {
        co_await deleteUnsavedSessionDirectory(isReferencedWithin, marked.sessionDirectory,
                                               discarded);
    }
    co_await self.clearPendingDiscard();

    // A save whose tidy-up a kill cut short: once no record names audio in the folder of the
    // audio it replaced, that folder is the superseded one, final output and all. A folder with an
    // unsaved take waiting in it is not, whatever the note says.
    const QString superseded = co_await offThread([marker = self._supersededMarker] {
        return QString::fromUtf8(tryReadFile(marker, maxSupersededMarkerBytes).value_or(""));
    });
    if (isInsideFolder(superseded, self._recordingsFolder) &&
        isRecordingSessionFolder(superseded) && !self._openSessions.isOpen(superseded) &&
        !isSamePath(superseded, marked.sessionDirectory.value_or(QString())) &&
        !holdsPendingTake(superseded) && !isReferencedWithin(superseded)) {
        co_await removeSessionFolder(superseded);
    }
    co_await self.clearSupersededSession();

    co_return co_await self.sweepAbandonedSessions(
        isReferencedWithin, {marked.sessionDirectory.value_or(QString()), discarded},
        abandonedBefore, marked.status == Status::damaged);
}

QCoro::Task<int>
PendingTakeRecoveryService::sweepAbandonedSessions(ReferenceTest isReferencedWithin,
                                                   QStringList kept, QDateTime abandonedBefore,
                                                   bool isMarkerUnreadable) const {
    const auto self = *this;
    const auto sessions = co_await offThreadInBackground([folder = self._recordingsFolder,
                                                          aside = self._unreadableMarker,
                                                          abandonedBefore, isMarkerUnreadable] {
        SessionsToSweep found{.abandoned = findAbandonedSessions(folder, abandonedBefore),
                              .isMarkerAside = QFileInfo::exists(aside)};
        if (isMarkerUnreadable || found.isMarkerAside) {
            found.unsaved = findUnsavedRecordings(folder);
        }
        return found;
    });
    // The age of its files says nothing of a session that is open: the recorder may have opened
    // it while the sweep ran, and file times may lag the clock.
    const auto isKept = [&](const QString& folder) {
        return self._openSessions.isOpen(folder) ||
               std::ranges::any_of(kept,
                                   [&](const QString& one) { return isSamePath(folder, one); }) ||
               isReferencedWithin(folder);
    };
    // The session that an unreadable marker named is not known: each that holds recorded audio is
    // kept as though named, until a readable marker or a stored take names it.
    QStringList unnamed;
    std::ranges::copy_if(sessions.unsaved, std::back_inserter(unnamed),
                         [&](const QString& folder) { return !isKept(folder); });
    if (sessions.isMarkerAside && !isMarkerUnreadable && unnamed.isEmpty()) {
        co_await offThread([aside = self._unreadableMarker] { deleteFileQuietly(aside); });
    }
    int deleted = 0;
    for (const auto& folder : sessions.abandoned) {
        if (!unnamed.contains(folder) && !isKept(folder) && co_await removeSessionFolder(folder)) {
            ++deleted;
        }
    }
    co_return deleted;
}

QCoro::Task<std::optional<PendingTake>>
loadUnsavedTake(const QObject* owner, PendingTakeRecoveryService service,
                ReferenceTest isReferenced,
                std::function<bool(const PendingTake&)> isAlreadySaved) {
    auto take = co_await guarded(owner, service.loadRecoverable(isReferenced));
    while (take && isAlreadySaved(*take)) {
        // The application ended between storing the take and tidying its session. The marker goes
        // last: while it stays, the next start finishes what a kill cut short here.
        co_await guarded(owner, deleteUnreferencedFiles(isReferenced, segmentFilesIn(*take)));
        co_await guarded(owner, service.clearMarker());
        const auto saved = std::move(take);
        take = co_await guarded(owner, service.loadRecoverable(isReferenced));
        if (take == saved) {
            // The marker cannot be deleted.
            take.reset();
        }
    }
    co_return take;
}

} // namespace orvel
