#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace orvel {

/// A prepared statement. Failures are `PreferenceException`s.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* connection, const char* sql);

    /// Starts the statement afresh with these parameters.
    template <typename... Values>
    SqliteStatement& bind(const Values&... values) {
        reset();
        int index = 0;
        (bindAt(++index, values), ...);
        return *this;
    }

    /// Binds one more parameter, counted from 1, after those that `bind` gave.
    SqliteStatement& bindMore(int index, const QString& value) {
        bindAt(index, value);
        return *this;
    }

    /// Whether there is another result row.
    bool step();

    [[nodiscard]] qint64 integer(int column) const;
    [[nodiscard]] QString text(int column) const;
    /// Whether the column holds these bytes, which tells without copying them.
    [[nodiscard]] bool holds(int column, QByteArrayView bytes) const;
    [[nodiscard]] QByteArray bytes(int column) const;

private:
    /// Valid until the statement steps on, or is reset.
    [[nodiscard]] QByteArrayView view(int column) const;
    void reset();
    void bindAt(int index, qint64 value);
    void bindAt(int index, const QString& value);
    void bindAt(int index, const QByteArray& value);
    void check(int result) const;

    sqlite3* _connection;
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> _statement;
};

/// An open SQLite file, for one thread at a time. Failures are `PreferenceException`s.
class SqliteConnection {
public:
    enum class Access {
        readOnly,
        readWrite,
        /// As `readWrite`, but never makes the file.
        readWriteExisting,
    };

    SqliteConnection(const QString& path, Access access);

    [[nodiscard]] SqliteStatement prepare(const char* sql);
    void execute(const char* sql);
    /// For housekeeping whose failure loses nothing.
    bool tryExecute(const char* sql) noexcept;
    /// The first column of the first result row, or 0.
    [[nodiscard]] qint64 queryInteger(const char* sql);
    /// Whether the file was renamed or deleted since it was opened.
    [[nodiscard]] bool hasMoved();
    /// Whether the connection may only read: SQLite opens a file that it may not write for reading
    /// alone, even when asked for both.
    [[nodiscard]] bool isReadOnly() const;
    /// Whether the last statement failed because the file or its log's index may not be written.
    [[nodiscard]] bool refusedWriting() const;
    /// Whether closing the last connection to the file copies its log into it, as it does unless
    /// the connection is read-only.
    void setCheckpointOnClose(bool checkpoint);

private:
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> _connection;
};

} // namespace orvel
