#pragma once

#include "utils/turn_queue.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace orvel {

class SecureStore;

/// Whether `path` is the address of a document provider, and no file.
[[nodiscard]] bool isPersistedExportUri(const QString& path);

/// Where the copy that becomes the exported file at `path` is written until it is whole: a name
/// known beforehand, so that the emergency delete also takes a copy that a kill cut short.
[[nodiscard]] QString exportWorkingPath(const QString& path);

/// A path that a recording added, and the oldest paths that it pushed out to make room.
struct RecordedExport {
    QString path;
    QStringList displaced;
};

/// Remembers the newest 500 files that were exported out of the application's folders, so that an
/// emergency delete can find them. No call fails but `loadOrThrow`.
class ExportedFileRegistry : public QObject {
public:
    explicit ExportedFileRegistry(SecureStore& store) : _store(store) {}

    /// What was added, or none when the path was recorded before or is not recorded.
    [[nodiscard]] QCoro::Task<std::optional<RecordedExport>> recordWritten(QString path);
    /// Takes a recorded path out again, for a file that was never written after all; the paths
    /// that made room for it come back, as far as room remains.
    [[nodiscard]] QCoro::Task<> forget(RecordedExport recorded);
    /// Oldest first.
    [[nodiscard]] QCoro::Task<QStringList> load();
    /// The same, but a store that cannot be read throws `SecureStoreException` rather than reading
    /// as if nothing had been exported.
    [[nodiscard]] QCoro::Task<QStringList> loadOrThrow();
    [[nodiscard]] QCoro::Task<> clear();

private:
    QCoro::Task<QStringList> read();
    QCoro::Task<> write(QStringList paths);

    SecureStore& _store;
    /// Two exports at once must not each write a list without the other.
    TurnQueue _calls;
};

} // namespace orvel
