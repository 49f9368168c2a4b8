#include "services/recording/session_marker.h"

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

QString fileHolding(const QString& path) {
    return QFile::exists(path) ? path : siblingOf(path);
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
    const QString existing = fileHolding(path);
    if (!QFile::exists(existing)) {
        return {};
    }
    const auto bytes = tryReadFile(existing);
    return bytes ? parseMarker(*bytes) : SessionMarker::Content{.status = Status::inaccessible};
}

void writeMarker(const QString& path, const PendingTake& take) {
    writeFileDurably(siblingOf(path), toJsonBytes(take.toJson()));
    try {
        moveFileDurably(siblingOf(path), path);
    } catch (const FileError&) {
        QFile::remove(path);
        moveFileDurably(siblingOf(path), path);
    }
}

} // namespace

SessionMarker::SessionMarker(QString path)
    : _path(std::move(path)), _worker(std::make_shared<SerialWorker>()) {}

bool SessionMarker::existsAt(const QString& path) {
    return QFile::exists(fileHolding(path));
}

SessionMarker SessionMarker::inFolder(const QString& folder) const {
    SessionMarker other = *this;
    other._path = QDir(folder).filePath(QFileInfo(_path).fileName());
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

QCoro::Task<> SessionMarker::clear() const {
    return _worker->run([path = _path] {
        QFile::remove(siblingOf(path));
        QFile::remove(path);
    });
}

QCoro::Task<bool> SessionMarker::takeOver(const SessionMarker& other) const {
    return _worker->run([from = other._path, to = _path] {
        if (existsAt(to)) {
            return false;
        }
        try {
            moveFileDurably(fileHolding(from), to);
        } catch (const FileError&) {
            return false;
        }
        QFile::remove(siblingOf(from));
        return true;
    });
}

} // namespace orvel
