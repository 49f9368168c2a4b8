#include "platform/preferences/sqlite_connection.h"

#include "platform/preferences/preference_exception.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace orvel {
namespace {

constexpr int busyTimeoutMs = 5000;

/// SQLite counts every allocation under one process-wide lock, for statistics that nothing here
/// reads, and so readers on connections of their own would take turns. It has to be said before
/// SQLite starts; should something else in the process have started it first, nothing changes.
void configureSqlite() {
    [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* connection, const char* sql)
    : _connection(connection), _statement(nullptr, sqlite3_finalize) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr));
    _statement.reset(statement);
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(_statement.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        check(result);
    }
    return result == SQLITE_ROW;
}

qint64 SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(_statement.get(), column);
}

QString SqliteStatement::text(int column) const {
    return QString::fromUtf8(view(column));
}

bool SqliteStatement::holds(int column, QByteArrayView bytes) const {
    return view(column) == bytes;
}

QByteArray SqliteStatement::bytes(int column) const {
    return view(column).toByteArray();
}

QByteArrayView SqliteStatement::view(int column) const {
    // SQLite wants the bytes asked for before their size, and a braced list keeps that order.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(_statement.get(), column));
    return {data, sqlite3_column_bytes(_statement.get(), column)};
}

void SqliteStatement::reset() {
    sqlite3_reset(_statement.get());
}

void SqliteStatement::bindAt(int index, qint64 value) {
    check(sqlite3_bind_int64(_statement.get(), index, value));
}

void SqliteStatement::bindAt(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text64(_statement.get(), index, utf8.constData(),
                              static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

void SqliteStatement::bindAt(int index, const QByteArray& value) {
    check(sqlite3_bind_blob64(_statement.get(), index, value.constData(),
                              static_cast<sqlite3_uint64>(value.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::check(int result) const {
    if (result != SQLITE_OK) {
        throw PreferenceException(sqlite3_errmsg(_connection));
    }
}

SqliteConnection::SqliteConnection(const QString& path, Access access)
    : _connection(nullptr, sqlite3_close_v2) {
    configureSqlite();
    // SQLite opens whatever lies at the path, and a reader's open of a pipe waits for a writer
    // that never comes: the start would wait with it.
    if (const QFileInfo file(path); file.exists() && !file.isFile()) {
        throw PreferenceException("The preferences are not kept in a plain file");
    }
    // A connection is used by one thread at a time, so SQLite need not lock it at every call.
    const int openFlags = access == Access::readOnly ? SQLITE_OPEN_READONLY
                          : access == Access::readWriteExisting
                              ? SQLITE_OPEN_READWRITE
                              : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int flags = SQLITE_OPEN_NOMUTEX | openFlags;
    sqlite3* connection = nullptr;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &connection, flags, nullptr);
    _connection.reset(connection);
    if (result != SQLITE_OK) {
        throw PreferenceException(sqlite3_errstr(result));
    }
    sqlite3_busy_timeout(connection, busyTimeoutMs);

    // Keeping the log's index between runs keeps its space, so the store opens on a full disk.
    int persist = 1;
    sqlite3_file_control(connection, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    if (access == Access::readOnly) {
        // A reader may be the last to close a file that another process writes, and must leave it
        // as it is.
        setCheckpointOnClose(false);
    }
}

void SqliteConnection::setCheckpointOnClose(bool checkpoint) {
    sqlite3_db_config(_connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, checkpoint ? 0 : 1,
                      nullptr);
}

SqliteStatement SqliteConnection::prepare(const char* sql) {
    return {_connection.get(), sql};
}

void SqliteConnection::execute(const char* sql) {
    if (!tryExecute(sql)) {
        throw PreferenceException(sqlite3_errmsg(_connection.get()));
    }
}

bool SqliteConnection::tryExecute(const char* sql) noexcept {
    return sqlite3_exec(_connection.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

qint64 SqliteConnection::queryInteger(const char* sql) {
    auto query = prepare(sql);
    return query.step() ? query.integer(0) : 0;
}

bool SqliteConnection::hasMoved() {
    int moved = 0;
    if (const int result =
            sqlite3_file_control(_connection.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved);
        result != SQLITE_OK) {
        throw PreferenceException(sqlite3_errstr(result));
    }
    return moved != 0;
}

bool SqliteConnection::isReadOnly() const {
    return sqlite3_db_readonly(_connection.get(), "main") == 1;
}

bool SqliteConnection::refusedWriting() const {
    constexpr int primaryCode = 0xff;
    return (sqlite3_extended_errcode(_connection.get()) & primaryCode) == SQLITE_READONLY;
}

} // namespace orvel
