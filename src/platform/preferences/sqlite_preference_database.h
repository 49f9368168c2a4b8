#pragma once

#include "platform/preferences/preference_database.h"
#include "platform/preferences/sqlite_connection.h"

#include <functional>
#include <mutex>

namespace orvel {

/// The preferences in one SQLite file in WAL mode. Side values and single rows are read over a
/// connection of their own, so that reading one never waits for a commit, and so are the lists that
/// are read late: their rows stay in the file until they are first wanted.
class SqlitePreferenceDatabase final : public PreferenceDatabase {
public:
    explicit SqlitePreferenceDatabase(QString path, QStringList listsReadLate = {});

    [[nodiscard]] PreferenceSnapshot load() override;
    /// Reads what `load` would, but takes no lock that keeps a writer out and changes nothing in
    /// the file, so that it may be done before it is known whether this process is to use it. Gives
    /// none when the file cannot be read so, such as when it does not exist yet: `load` tells why.
    [[nodiscard]] std::optional<PreferenceSnapshot> readAhead();
    /// Opens the file as `load` does. Gives none when the file still holds exactly what `readAhead`
    /// read, and otherwise what it holds now.
    [[nodiscard]] std::optional<PreferenceSnapshot> loadSinceReadAhead();
    void commit(const PreferenceChanges& changes) override;
    [[nodiscard]] std::optional<QByteArray> readSideValue(qint64 id) override;
    [[nodiscard]] std::optional<QByteArray> readRow(const RowAddress& address) override;
    [[nodiscard]] std::vector<StoredRow> loadList(const QString& key) override;

private:
    struct ReadAhead {
        SqliteConnection connection;
        /// SQLite's count of the other connections' commits, as it was for what was read.
        qint64 version = 0;
    };

    /// Prepares the file and takes the write lock.
    [[nodiscard]] SqliteConnection beginOpening() const;
    /// Releases the lock, and keeps the connection for the commits.
    void finishOpening(SqliteConnection connection);
    [[nodiscard]] static bool isUnchanged(ReadAhead& readAhead);
    /// Opens the file afresh for the commits when they could not write it or were refused, which
    /// throws while they still cannot.
    void reopenUnlessWritable();
    [[nodiscard]] std::optional<QByteArray>
    readOne(const char* what,
            const std::function<std::optional<QByteArray>(SqliteConnection&)>& read);

    QString _path;
    QStringList _listsReadLate;
    /// Empty once the store is open only while opening the file again failed.
    std::optional<SqliteConnection> _writer;
    bool _opened = false;
    /// Whether the writer's last commit was refused because it may not write.
    bool _writerRefused = false;
    std::optional<ReadAhead> _readAhead;
    std::mutex _readerMutex;
    std::optional<SqliteConnection> _reader;
};

} // namespace orvel
