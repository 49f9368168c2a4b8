#pragma once

#include "utils/turn_queue.h"

#include <QObject>
#include <QStringList>

namespace orvel {

class SecureStore;

/// Whether `path` is the address of a document provider, and no file.
[[nodiscard]] bool isPersistedExportUri(const QString& path);

/// Remembers the newest 500 files that were exported out of the application's folders, so that an
/// emergency delete can find them. No call fails.
class ExportedFileRegistry : public QObject {
public:
    explicit ExportedFileRegistry(SecureStore& store) : _store(store) {}

    [[nodiscard]] QCoro::Task<> recordWritten(QString path);
    /// Oldest first.
    [[nodiscard]] QCoro::Task<QStringList> load();
    [[nodiscard]] QCoro::Task<> clear();

private:
    QCoro::Task<QStringList> read();

    SecureStore& _store;
    /// Two exports at once must not each write a list without the other.
    TurnQueue _calls;
};

} // namespace orvel
