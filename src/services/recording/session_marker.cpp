#include "services/recording/session_marker.h"

#include "services/recording/session_folders.h"

#include "utils/async.h"
#include "utils/files.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/serial_worker.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {
namespace {

using Status = SessionMarker::Content::Status;

QString siblingOf(const QString& path) {
    return path + ".tmp"_L1;
}

/// Anything but a file in the marker's place, which no rename can replace, leaves the sibling to
/// hold every take written since.
QString fileHolding(const QString& path) {
    const bool siblingHolds = !QFileInfo(path).isFile() && QFile::exists(siblingOf(path));
    return QFile::exists(path) && !siblingHolds ? path : siblingOf(path);
}

SessionMarker::Content parseMarker(const QByteArray& bytes) {
    const Json json = tryParseJson(bytes).value_or(Json());
    SessionMarker::Content content{.status = Status::damaged};
    if (const auto folder = JsonReader::orEmpty(json).lenient<QString>("sessionDirectory");
        !folder.isEmpty()) {
        content.sessionDirectory = folder;
    }
    if (auto take = tryDecodeJson<PendingTake>(json)) {
        content.status = Status::valid;
        content.take = std::move(*take);
    }
    return content;
}

SessionMarker::Content readMarker(const QString& path) {
    const QFileInfo existing(fileHolding(path));
    if (!existing.exists()) {
        return {};
    }
    // Only a file is read: a pipe in its place would hold every later write of the marker back.
    const auto bytes = existing.isFile() ? tryReadFile(existing.filePath(), SessionMarker::maxBytes)
                                         : std::nullopt;
    return bytes ? parseMarker(*bytes) : SessionMarker::Content{.status = Status::inaccessible};
}

void writeMarker(const QString& path, const PendingTake& take) {
    // A folder that went away, with the profile perhaps, is not made again: a marker there would
    // be hidden once the real one came back, and would lead the recording's next files there.
    if (const QString folder = QFileInfo(path).absolutePath(); !QFileInfo(folder).isDir()) {
        throw FileError(folder, u"The folder is missing"_s);
    }
    // A link in the sibling's place would have the write go wherever it leads.
    if (const QFileInfo sibling(siblingOf(path)); sibling.isSymLink() || sibling.isJunction()) {
        QFile::remove(sibling.filePath());
    }
    // The sibling is whole and on the disk before it takes the marker's name, and one sync of the
    // folder makes that name durable: a marker write is on the way of every recording's change.
    writeFileDurably(siblingOf(path), toJsonBytes(take.toJson()), {.syncName = false});
    try {
        renameDurably(siblingOf(path), path);
    } catch (const FileError&) {
        // Only a rename that failed gets here: the sibling still holds the take, and stands in for
        // the marker while it is missing.
        QFile::remove(path);
        renameDurably(siblingOf(path), path);
    }
}

QString otherMarkerIn(const QString& folder, const QString& path) {
    return QDir(folder).filePath(QFileInfo(path).fileName());
}

SessionMarker::Place writeSessionTake(const QString& path, const PendingTake& take,
                                      SessionMarker::Place last) {
    using Place = SessionMarker::Place;
    Place place = last == Place::none ? Place::marker : last;
    if (const auto marked = readMarker(path).sessionDirectory) {
        place = isSamePath(*marked, take.sessionDirectory) ? Place::marker : Place::waiting;
    }
    try {
        writeMarker(place == Place::waiting ? otherMarkerIn(take.sessionDirectory, path) : path,
                    take);
    } catch (const FileError& error) {
        throw SessionMarker::WriteError(error, place);
    }
    return place;
}

/// Moves the marker, from the sibling where that stands in for it, over whatever is at `to`.
/// Whether it did.
bool moveMarker(const QString& from, const QString& to) {
    try {
        moveFileDurably(fileHolding(from), to);
    } catch (const FileError&) {
        return false;
    }
    QFile::remove(siblingOf(from));
    return true;
}

} // namespace

bool SessionMarker::Newest::give(PendingTake take) {
    const std::scoped_lock lock(_mutex);
    _take = std::move(take);
    _hasTurnEnded = false;
    return !std::exchange(_isAsked, true);
}

void SessionMarker::Newest::endTurn() {
    {
        const std::scoped_lock lock(_mutex);
        _hasTurnEnded = true;
    }
    _turnEnded.notify_all();
}

void SessionMarker::Newest::drop() {
    {
        const std::scoped_lock lock(_mutex);
        _take.reset();
        _hasTurnEnded = true;
    }
    _turnEnded.notify_all();
}

SessionMarker::Place SessionMarker::Newest::place() const {
    const std::scoped_lock lock(_mutex);
    return _place;
}

std::optional<PendingTake> SessionMarker::Newest::takeWhenDue() {
    std::unique_lock lock(_mutex);
    _turnEnded.wait_for(lock, turnGrace, [this] { return _hasTurnEnded; });
    _isAsked = false;
    return std::exchange(_take, std::nullopt);
}

void SessionMarker::Newest::setPlace(Place place) {
    const std::scoped_lock lock(_mutex);
    _place = place;
}

SessionMarker::SessionMarker(QString path)
    : _path(std::move(path)), _worker(std::make_shared<SerialWorker>(SerialWorker::Lane::urgent)) {}

bool SessionMarker::existsAt(const QString& path) {
    return QFile::exists(fileHolding(path));
}

SessionMarker SessionMarker::inFolder(const QString& folder) const {
    SessionMarker other = *this;
    other._path = otherMarkerIn(folder, _path);
    return other;
}

QCoro::Task<SessionMarker::Content> SessionMarker::read() const {
    return _worker->run([path = _path] { return readMarker(path); });
}

QCoro::Task<> SessionMarker::write(PendingTake take) const {
    if (!pendingTakeCanBeFiled(take)) {
        return readyTask();
    }
    return _worker->run([path = _path, take = std::move(take)] { writeMarker(path, take); });
}

QCoro::Task<SessionMarker::Place> SessionMarker::writeOrWait(PendingTake take, Place last) const {
    if (!pendingTakeCanBeFiled(take)) {
        return readyTask(Place::none);
    }
    return _worker->run([path = _path, take = std::move(take), last] {
        return writeSessionTake(path, take, last);
    });
}

QCoro::Task<SessionMarker::Place> SessionMarker::writeOrWait(PendingTake take,
                                                             std::shared_ptr<Newest> newest) const {
    if (!pendingTakeCanBeFiled(take)) {
        return readyTask(newest->place());
    }
    return _worker->run([path = _path, take = std::move(take), newest = std::move(newest)] {
        return writeNoting(path, take, *newest);
    });
}

QCoro::Task<SessionMarker::Place> SessionMarker::writeNewest(std::shared_ptr<Newest> newest) const {
    return _worker->run([path = _path, newest = std::move(newest)] {
        const auto take = newest->takeWhenDue();
        return take && pendingTakeCanBeFiled(*take) ? writeNoting(path, *take, *newest)
                                                    : newest->place();
    });
}

SessionMarker::Place SessionMarker::writeNoting(const QString& path, const PendingTake& take,
                                                Newest& newest) {
    try {
        const Place place = writeSessionTake(path, take, newest.place());
        newest.setPlace(place);
        return place;
    } catch (const WriteError& error) {
        newest.setPlace(error.place());
        throw;
    }
}

QCoro::Task<> SessionMarker::settled() const {
    return _worker->run([] {});
}

QCoro::Task<> SessionMarker::clear() const {
    return _worker->run([path = _path] {
        QFile::remove(siblingOf(path));
        QFile::remove(path);
    });
}

QCoro::Task<bool> SessionMarker::takeOver(const SessionMarker& other) const {
    return _worker->run(
        [from = other._path, to = _path] { return !existsAt(to) && moveMarker(from, to); });
}

QCoro::Task<bool> SessionMarker::setAside(QString path) const {
    return _worker->run(
        [from = _path, to = std::move(path)] { return existsAt(from) && moveMarker(from, to); });
}

} // namespace orvel
