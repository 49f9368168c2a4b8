#include "services/security/exported_file_registry.h"

#include "platform/secrets/secure_store.h"
#include "services/security/secure_store_keys.h"
#include "utils/async.h"
#include "utils/json_codec.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcExports, "orvel.exports")

constexpr qsizetype maxPaths = 500;

} // namespace

bool isPersistedExportUri(const QString& path) {
    return path.startsWith("content:"_L1);
}

QCoro::Task<> ExportedFileRegistry::recordWritten(QString path) {
    if (path.isEmpty() || isPersistedExportUri(path)) {
        co_return;
    }
    const auto turn = co_await guarded(this, _calls.next());
    try {
        QStringList paths = co_await read();
        if (paths.contains(path)) {
            co_return;
        }
        paths.append(path);
        const QStringList newest = paths.last(std::min(paths.size(), maxPaths));
        co_await _store.write(secure_keys::exportedFiles, toJsonText(encodeJson(newest)));
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not record an export:" << error.what();
    }
}

QCoro::Task<QStringList> ExportedFileRegistry::load() {
    const auto turn = co_await guarded(this, _calls.next());
    try {
        co_return co_await read();
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not read the recorded exports:" << error.what();
        co_return QStringList();
    }
}

QCoro::Task<> ExportedFileRegistry::clear() {
    const auto turn = co_await guarded(this, _calls.next());
    try {
        co_await _store.remove(secure_keys::exportedFiles);
    } catch (const std::exception& error) {
        qCWarning(lcExports) << "Could not forget the recorded exports:" << error.what();
    }
}

QCoro::Task<QStringList> ExportedFileRegistry::read() {
    const auto stored = co_await guarded(this, _store.read(secure_keys::exportedFiles));
    const auto json = tryParseJson(stored.value_or(QString()));
    QStringList paths = json ? decodeValidItems<QString>(*json) : QStringList();
    paths.removeAll(QString());
    co_return paths;
}

} // namespace orvel
