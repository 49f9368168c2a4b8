/*
 * Keeps the list of exported paths as JSON text under one key of the secure store, oldest first.
 * Each change reads the whole list, alters it and writes it back, so the public coroutines first
 * take a turn from one shared queue and hold it until they return. The private read and write take
 * no turn themselves and rely on the caller's.
 */
#include "services/security/exported_file_registry.h"

#include "platform/secrets/secure_store.h"
#include "services/security/secure_store_keys.h"
#include "utils/async.h"
#include "utils/json_codec.h"
#include "utils/literals.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcExports, "orvel.exports")

constexpr qsizetype maxPaths = 500;

} // namespace

bool isPersistedExportUri(const QString& path) {
    return path.startsWith("content:"_L1);
}

QString exportWorkingPath(const QString& path) {
    return path + u".orvel-partial"_s;
}

QCoro::Task<std::optional<RecordedExport>> ExportedFileRegistry::recordWritten(QString path) {
    if (path.isEmpty() || isPersistedExportUri(path)) {
        co_return std::nullopt;
    }
    const auto turn = co_await guarded(this, _calls.next());
    try {
        QStringList paths = co_await read();
        // A path that is already listed keeps its place and does not become the newest. The empty
        // answer leaves the caller nothing to forget, so the earlier record stays.
        if (paths.contains(path)) {
            co_return std::nullopt;
        }
        paths.append(path);
        // With 500 paths stored, a new one makes 501, so the excess is 1: the first path goes into
        // displaced and the other 500 are written. Up to 500 in all, the excess is 0 and displaced
        // stays empty.
        const qsizetype excess = std::max<qsizetype>(0, paths.size() - maxPaths);
        co_await write(paths.sliced(excess));
        co_return RecordedExport{.path = path, .displaced = paths.first(excess)};
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not record an export:" << error.what();
        co_return std::nullopt;
    }
}

QCoro::Task<> ExportedFileRegistry::forget(RecordedExport recorded) {
    const auto turn = co_await guarded(this, _calls.next());
    try {
        QStringList paths = co_await read();
        // If the path has already left the list, nothing is written and the displaced paths stay
        // out.
        if (paths.removeAll(recorded.path) > 0) {
            // Files that were written, which the emergency delete must still find.
            QStringList restored;
            for (const QString& path : recorded.displaced) {
                if (!paths.contains(path)) {
                    restored.append(path);
                }
            }
            // The displaced paths were the oldest, so they go back in front. Taking the last 500
            // then drops from that end if the list is too long, never the newer records.
            paths = restored + paths;
            co_await write(paths.last(std::min(paths.size(), maxPaths)));
        }
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not forget an export:" << error.what();
    }
}

QCoro::Task<QStringList> ExportedFileRegistry::load() {
    try {
        co_return co_await loadOrThrow();
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not read the recorded exports:" << error.what();
        co_return QStringList();
    }
}

QCoro::Task<QStringList> ExportedFileRegistry::loadOrThrow() {
    const auto turn = co_await guarded(this, _calls.next());
    co_return co_await read();
}

QCoro::Task<> ExportedFileRegistry::clear() {
    const auto turn = co_await guarded(this, _calls.next());
    try {
        co_await _store.remove(secure_keys::exportedFiles);
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not forget the recorded exports:" << error.what();
    }
}

QCoro::Task<> ExportedFileRegistry::write(QStringList paths) {
    co_await guarded(this, _store.write(secure_keys::exportedFiles, toJsonText(encodeJson(paths))));
}

QCoro::Task<QStringList> ExportedFileRegistry::read() {
    const auto stored = co_await guarded(this, _store.read(secure_keys::exportedFiles));
    // A missing entry or text that does not parse gives an empty list, while a failed store read
    // throws to the caller.
    const auto json = tryParseJson(stored.value_or(QString()));
    QStringList paths = json ? decodeValidItems<QString>(*json) : QStringList();
    paths.removeAll(QString());
    co_return paths;
}

} // namespace orvel
