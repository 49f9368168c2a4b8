#pragma once

#include "utils/turn_queue.h"

#include <QObject>
#include <QStringList>

namespace orvel {

class SecureStore;

/// Whether `path` is the address of a document provider, and no file.
[[nodiscard]] bool isPersistedExportUri(const QString& path);

/// Where the copy that becomes the exported file at `path` is written until it is whole: a name
/// known beforehand, so that the emergency delete also takes a copy that a kill cut short.
[[nodiscard]] QString exportWorkingPath(const QString& path);

/// Remembers the newest 500 files that were exported out of the application's folders, so that an
/// emergency delete can find them. No call fails.
class ExportedFileRegistry : public QObject {
public:
    explicit ExportedFileRegistry(SecureStore& store) : _store(store) {}

    /// True when the path was not recorded before and is now.
    [[nodiscard]] QCoro::Task<bool> recordWritten(QString path);
    /// Takes a recorded path out again, for a file that was never written after all.
    [[nodiscard]] QCoro::Task<> forget(QString path);
    /// Oldest first.
    [[nodiscard]] QCoro::Task<QStringList> load();
    [[nodiscard]] QCoro::Task<> clear();

private:
    QCoro::Task<QStringList> read();
    QCoro::Task<> write(QStringList paths);

    SecureStore& _store;
    /// Two exports at once must not each write a list without the other.
    TurnQueue _calls;
};

} // namespace orvel
