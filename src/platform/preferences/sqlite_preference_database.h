#pragma once

#include "platform/preferences/preference_database.h"
#include "platform/preferences/sqlite_connection.h"

#include <functional>
#include <mutex>

namespace orvel {

/// The preferences in one SQLite file in WAL mode. Side values and single rows are read over a
/// connection of their own, so that reading one never waits for a commit.
class SqlitePreferenceDatabase final : public PreferenceDatabase {
public:
    explicit SqlitePreferenceDatabase(QString path);

    [[nodiscard]] PreferenceSnapshot load() override;
    void commit(const PreferenceChanges& changes) override;
    [[nodiscard]] std::optional<QByteArray> readSideValue(qint64 id) override;
    [[nodiscard]] std::optional<QByteArray> readRow(const RowAddress& address) override;

private:
    [[nodiscard]] std::optional<QByteArray>
    readOne(const char* what,
            const std::function<std::optional<QByteArray>(SqliteConnection&)>& read);

    QString _path;
    std::optional<SqliteConnection> _writer;
    std::mutex _readerMutex;
    std::optional<SqliteConnection> _reader;
};

} // namespace orvel
