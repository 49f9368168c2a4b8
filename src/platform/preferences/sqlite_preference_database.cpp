#include "platform/preferences/sqlite_preference_database.h"

#include "platform/preferences/preference_exception.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <future>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcDatabase, "orvel.preferences.database")

constexpr qint64 schemaVersion = 1;
/// Each reader of a long list takes at least this many rows.
constexpr qint64 rowsPerReader = 2048;
constexpr qint64 maxReaders = 4;
/// How many stretches of the file each reader reads, one after another, when all go as fast.
constexpr qint64 stretchesPerReader = 4;
/// How many lists' keys a reader keeps for the rows that follow.
constexpr size_t sharedKeys = 8;
/// Reads answer from memory, so once the store is open the file's pages are wanted only to find
/// where a write goes and to read a side value: little more than the inner pages of the tables.
/// SQLite's default of 2 MB per connection would fill with the pages of every large write.
constexpr auto setOpenPageCache = "PRAGMA cache_size = -256";
/// Reading every row through a map of the file saves copying each page into SQLite's cache. The
/// limit only caps the map: the pages mapped are those read. A connection that stays open drops
/// the map once it has read the rows, so that the pages do not stay in memory.
constexpr auto mapForReading = "PRAGMA mmap_size = 4294967296";
constexpr auto dropMap = "PRAGMA mmap_size = 0";

/// More readers than processors only take turns, and on a laptop with two they would also crowd
/// out the interface thread.
qint64 readerLimit() {
    return std::clamp<qint64>(QThread::idealThreadCount(), 1, maxReaders);
}

/// A list that is read late is read while the window is being made or used, so its readers leave
/// the interface thread a processor of its own.
qint64 lateListReaderLimit() {
    return std::clamp<qint64>(QThread::idealThreadCount() - 1, 1, maxReaders);
}

// The index on side_values lets the search for unused values skip the values themselves, and the
// one on side_id lets it skip the records.
constexpr auto createSchema = R"(
    BEGIN IMMEDIATE;
    CREATE TABLE preferences (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value BLOB NOT NULL);
    CREATE TABLE list_rows (
        key TEXT NOT NULL, group_id TEXT NOT NULL, id TEXT NOT NULL,
        group_position INTEGER NOT NULL, position INTEGER NOT NULL,
        side_id INTEGER NOT NULL, json BLOB NOT NULL,
        PRIMARY KEY (key, group_id, id));
    CREATE TABLE side_values (id INTEGER NOT NULL UNIQUE, bytes BLOB NOT NULL);
    PRAGMA user_version = 1;
    COMMIT;)";
/// Also for files made before the index existed. Readers that do not know it ignore it.
constexpr auto createSideIdIndex =
    "CREATE INDEX IF NOT EXISTS list_rows_side ON list_rows (side_id)";

/// As stored in the file.
enum class ValueType : qint64 { text = 1, textList = 2, boolean = 3, integer = 4, real = 5 };

struct EncodedValue {
    ValueType type;
    QByteArray bytes;
};

struct ValueEncoder {
    EncodedValue operator()(std::monostate) const {
        throw PreferenceException("An undecodable value cannot be written");
    }
    EncodedValue operator()(const QString& text) const { return {ValueType::text, text.toUtf8()}; }
    EncodedValue operator()(const QStringList& list) const {
        const QJsonDocument array(QJsonArray::fromStringList(list));
        return {ValueType::textList, array.toJson(QJsonDocument::Compact)};
    }
    EncodedValue operator()(bool flag) const { return {ValueType::boolean, flag ? "1" : "0"}; }
    EncodedValue operator()(qint64 number) const {
        return {ValueType::integer, QByteArray::number(number)};
    }
    EncodedValue operator()(double number) const {
        return {ValueType::real,
                QByteArray::number(number, 'g', std::numeric_limits<double>::max_digits10)};
    }
};

PreferenceValue decodeValue(ValueType type, const QByteArray& bytes) {
    bool ok = false;
    PreferenceValue value;
    switch (type) {
    case ValueType::text:
        return QString::fromUtf8(bytes);
    case ValueType::textList: {
        const auto document = QJsonDocument::fromJson(bytes);
        ok = document.isArray();
        value = document.toVariant().toStringList();
        break;
    }
    case ValueType::boolean:
        value = bytes.toInt(&ok) != 0;
        break;
    case ValueType::integer:
        value = bytes.toLongLong(&ok);
        break;
    case ValueType::real:
        value = bytes.toDouble(&ok);
        break;
    }
    return ok ? value : PreferenceValue();
}

/// What each connection that commits is told. Without a size limit the log would stay as long as
/// the largest import, and be read at every start.
constexpr auto commitSettings = "PRAGMA synchronous = FULL; PRAGMA journal_size_limit = 4194304;"
                                "PRAGMA secure_delete = FAST;";

void prepareFile(SqliteConnection& connection) {
    connection.execute("PRAGMA journal_mode = WAL");
    connection.execute(commitSettings);
    const qint64 version = connection.queryInteger("PRAGMA user_version");
    if (version == 0) {
        // Only a file with nothing in it is new: one with tables of another kind, or what a log
        // from another file made of this one, is not ours to fill.
        if (connection.queryInteger("SELECT count(*) FROM sqlite_master") != 0) {
            throw PreferenceException("The preferences file holds tables of another kind");
        }
        connection.execute(createSchema);
    } else if (version > schemaVersion) {
        throw PreferenceNewerVersionException("The preferences were written by a newer version");
    } else if (version != schemaVersion) {
        throw PreferenceException("The preferences name a version that no release wrote");
    }
    connection.execute(createSideIdIndex);
}

/// Which rows of the lists a reading takes: all but those of the lists read late, or those of one
/// of them.
struct RowFilter {
    QStringList leftOut;
    std::optional<QString> onlyList;
};

/// The rows whose rowid lies between the first two parameters and that pass the filter, whose keys
/// are the parameters that follow.
QByteArray rowsQuery(const RowFilter& filter) {
    QByteArray sql = "SELECT key, group_id, id, group_position, position, json, side_id "
                     "FROM list_rows ";
    // One list's rows are found by a scan of the rowids as well: through the index, each would
    // cost a search of the table, and they would come in another order.
    if (filter.onlyList) {
        return sql + "NOT INDEXED WHERE rowid BETWEEN ? AND ? AND key = ?";
    }
    // Each list left out costs one comparison per row, far less than a lookup in a set.
    sql += "WHERE rowid BETWEEN ? AND ?";
    for (qsizetype each = 0; each < filter.leftOut.size(); ++each) {
        sql += " AND key <> ?";
    }
    return sql;
}

/// Appends the rows whose rowid lies in [first, last] and that pass the filter, in rowid order,
/// which is the order of the table.
void readRows(SqliteConnection& connection, qint64 first, qint64 last, const RowFilter& filter,
              std::vector<StoredRow>& read) {
    auto rows = connection.prepare(rowsQuery(filter).constData());
    rows.bind(first, last);
    const QStringList filterKeys = filter.onlyList ? QStringList{*filter.onlyList} : filter.leftOut;
    for (qsizetype place = 0; place < filterKeys.size(); ++place) {
        rows.bindMore(static_cast<int>(place) + 3, filterKeys[place]);
    }
    // A file holds a few large lists, whose rows lie mixed: the rows of each share one copy of
    // its key, which is known by its stored form.
    struct SharedKey {
        QByteArray stored;
        QString key;
    };
    std::vector<SharedKey> keys;
    while (rows.step()) {
        const auto known = std::ranges::find_if(
            keys, [&rows](const SharedKey& shared) { return rows.holds(0, shared.stored); });
        QString key = known != keys.end() ? known->key : rows.text(0);
        if (known == keys.end() && keys.size() < sharedKeys) {
            keys.push_back({rows.bytes(0), key});
        }
        read.push_back({.address = {std::move(key), rows.text(1), rows.text(2)},
                        .groupPosition = rows.integer(3),
                        .position = rows.integer(4),
                        .json = rows.bytes(5),
                        .sideId = rows.integer(6)});
    }
}

/// The stretches of rowids that the readers of a large list share out between them. Rowids may lie
/// anywhere between the smallest and the largest 64-bit value, so their range is counted without a
/// sign, and the last stretch ends at the last row: the start of one after it could lie beyond the
/// largest rowid.
struct RowStretches {
    RowStretches(qint64 firstRow, qint64 lastRow, qint64 mostReaders)
        : first(firstRow), last(lastRow) {
        const auto range = static_cast<quint64>(last) - static_cast<quint64>(first);
        readers = static_cast<qint64>(std::clamp(range / static_cast<quint64>(rowsPerReader),
                                                 quint64{1}, static_cast<quint64>(mostReaders)));
        count = readers == 1 ? 1 : readers * stretchesPerReader;
        span = range / static_cast<quint64>(count) + 1;
    }

    [[nodiscard]] qint64 startOf(qint64 stretch) const {
        return static_cast<qint64>(static_cast<quint64>(first) +
                                   static_cast<quint64>(stretch) * span);
    }

    [[nodiscard]] qint64 endOf(qint64 stretch) const {
        return stretch + 1 == count ? last : startOf(stretch + 1) - 1;
    }

    qint64 first;
    qint64 last;
    qint64 readers = 1;
    qint64 count = 1;
    quint64 span = 1;
};

/// Up to `mostReaders` readers share a large list out between them, each on a connection of its
/// own. Each takes the next stretch of the file as soon as it is free, so that a reader whose
/// processor is busy with other work reads less. Either the caller holds the write lock, or it
/// learns afterwards whether anyone committed since it began reading: so all of them see the same
/// state of the file. A stretch that another reader could not read is read on the caller's
/// connection, as a small list is. The readers have threads of their own: the load already runs on
/// a worker of the pool, and waiting there for other workers could wait for ever on a pool with no
/// worker free.
std::vector<StoredRow> readAllRows(SqliteConnection& connection, const QString& path,
                                   const RowFilter& filter, qint64 mostReaders) {
    const RowStretches stretches(connection.queryInteger("SELECT min(rowid) FROM list_rows"),
                                 connection.queryInteger("SELECT max(rowid) FROM list_rows"),
                                 mostReaders);
    // None for a stretch that is not read yet.
    std::vector<std::optional<std::vector<StoredRow>>> read(static_cast<size_t>(stretches.count));
    std::atomic<qint64> next = 0;
    const auto readStretches = [&](SqliteConnection& reader) {
        for (qint64 stretch = next++; stretch < stretches.count; stretch = next++) {
            std::vector<StoredRow> rows;
            readRows(reader, stretches.startOf(stretch), stretches.endOf(stretch), filter, rows);
            read[static_cast<size_t>(stretch)] = std::move(rows);
        }
    };
    std::vector<std::future<void>> others;
    for (qint64 reader = 1; reader < stretches.readers; ++reader) {
        others.push_back(std::async(std::launch::async, [&path, &readStretches] {
            SqliteConnection own(path, SqliteConnection::Access::readOnly);
            own.execute(mapForReading);
            readStretches(own);
        }));
    }
    readStretches(connection);
    for (auto& other : others) {
        try {
            other.get();
        } catch (const PreferenceException& error) {
            qCWarning(lcDatabase) << "A reader failed, so the writer reads its rows:"
                                  << error.what();
        }
    }
    size_t count = 0;
    for (const auto& stretch : read) {
        count += stretch ? stretch->size() : 0;
    }
    std::vector<StoredRow> rows;
    rows.reserve(count);
    for (qint64 stretch = 0; stretch < stretches.count; ++stretch) {
        if (auto& held = read[static_cast<size_t>(stretch)]) {
            std::ranges::move(*held, std::back_inserter(rows));
        } else {
            readRows(connection, stretches.startOf(stretch), stretches.endOf(stretch), filter,
                     rows);
        }
    }
    return rows;
}

PreferenceSnapshot readSnapshot(SqliteConnection& connection, const QString& path,
                                const QStringList& listsReadLate) {
    PreferenceSnapshot snapshot;
    auto values = connection.prepare("SELECT key, type, value FROM preferences");
    while (values.step()) {
        const auto type = static_cast<ValueType>(values.integer(1));
        snapshot.values.push_back({values.text(0), decodeValue(type, values.bytes(2))});
    }
    snapshot.rows = readAllRows(connection, path, {.leftOut = listsReadLate}, readerLimit());
    auto hasRows = connection.prepare("SELECT EXISTS (SELECT 1 FROM list_rows WHERE key = ?)");
    for (const QString& key : listsReadLate) {
        if (hasRows.bind(key).step() && hasRows.integer(0) != 0) {
            snapshot.unreadLists.append(key);
        }
    }
    // A file from elsewhere may hold any id: text and blobs, which SQLite orders above every
    // number, and numbers so large that counting on from them would overflow. New ids count on
    // from the largest below a bound that no store reaches by counting, and so never meet a stored
    // one. The indexes find it at once.
    snapshot.lastSideId = std::ranges::max(
        {connection.queryInteger("SELECT max(id) FROM side_values WHERE id < (1 << 62)"),
         connection.queryInteger("SELECT max(side_id) FROM list_rows WHERE side_id < (1 << 62)")});
    return snapshot;
}

// The columns are named, so that a column added to a table by another hand does not stop every
// write.
void writeValues(SqliteConnection& connection, const PreferenceChanges& changes) {
    auto remove = connection.prepare("DELETE FROM preferences WHERE key = ?");
    for (const auto& key : changes.removedValues) {
        remove.bind(key).step();
    }
    auto put = connection.prepare("REPLACE INTO preferences (key, type, value) VALUES (?, ?, ?)");
    for (const auto& [key, value] : changes.values) {
        const auto [type, bytes] = std::visit(ValueEncoder(), value);
        put.bind(key, static_cast<qint64>(type), bytes).step();
    }
}

void writeRows(SqliteConnection& connection, const PreferenceChanges& changes) {
    auto remove =
        connection.prepare("DELETE FROM list_rows WHERE key = ? AND group_id = ? AND id = ?");
    for (const auto& [key, group, id] : changes.removedRows) {
        remove.bind(key, group, id).step();
    }
    auto put = connection.prepare(
        "REPLACE INTO list_rows (key, group_id, id, group_position, position, side_id, json) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const auto& row : changes.rows) {
        const auto& [key, group, id] = row.address;
        put.bind(key, group, id, row.groupPosition, row.position, row.sideId, row.json).step();
    }
    auto putSide = connection.prepare("REPLACE INTO side_values (id, bytes) VALUES (?, ?)");
    for (const auto& [id, value] : changes.sideValues) {
        putSide.bind(id, value.read().value_or(QByteArray())).step();
    }
}

} // namespace

SqlitePreferenceDatabase::SqlitePreferenceDatabase(QString path, QStringList listsReadLate)
    : _path(std::move(path)), _listsReadLate(std::move(listsReadLate)) {}

PreferenceSnapshot SqlitePreferenceDatabase::load() {
    _readAhead.reset();
    SqliteConnection connection = beginOpening();
    auto snapshot = readSnapshot(connection, _path, _listsReadLate);
    finishOpening(std::move(connection));
    return snapshot;
}

std::optional<PreferenceSnapshot> SqlitePreferenceDatabase::readAhead() {
    // A first run has no file yet.
    if (!QFileInfo::exists(_path)) {
        return std::nullopt;
    }
    try {
        SqliteConnection connection(_path, SqliteConnection::Access::readOnly);
        connection.execute(mapForReading);
        connection.execute("BEGIN");
        // Read inside the transaction, the count is that of the state that it reads.
        const qint64 version = connection.queryInteger("PRAGMA data_version");
        if (connection.queryInteger("PRAGMA user_version") != schemaVersion) {
            return std::nullopt;
        }
        auto snapshot = readSnapshot(connection, _path, _listsReadLate);
        connection.execute("COMMIT");
        // Until the store opens, the connection only tells whether the file changed, which needs
        // none of the pages that it read.
        connection.execute(dropMap);
        connection.execute("PRAGMA shrink_memory");
        _readAhead.emplace(std::move(connection), version);
        return snapshot;
    } catch (const PreferenceException& error) {
        // Opening the store reads the file again and reports what is wrong with it.
        qCInfo(lcDatabase) << "The preferences were not read ahead:" << error.what();
    }
    return std::nullopt;
}

std::optional<PreferenceSnapshot> SqlitePreferenceDatabase::loadSinceReadAhead() {
    std::optional<ReadAhead> readAhead = std::exchange(_readAhead, std::nullopt);
    SqliteConnection connection = beginOpening();
    // Nobody else can commit while the write lock is held, so what was read ahead is still what
    // the file holds if nobody did so before.
    std::optional<PreferenceSnapshot> snapshot;
    if (!readAhead || !isUnchanged(*readAhead)) {
        snapshot = readSnapshot(connection, _path, _listsReadLate);
    }
    finishOpening(std::move(connection));
    return snapshot;
}

SqliteConnection SqlitePreferenceDatabase::beginOpening() const {
    SqliteConnection connection(_path, SqliteConnection::Access::readWrite);
    // SQLite takes any log beside the file for the file's own. Until the file proves sound, a
    // failure must leave both as they are: copying a log from another file into this one would
    // destroy what it holds.
    connection.setCheckpointOnClose(false);
    prepareFile(connection);
    connection.execute("BEGIN IMMEDIATE");
    return connection;
}

void SqlitePreferenceDatabase::finishOpening(SqliteConnection connection) {
    connection.execute("COMMIT");
    connection.setCheckpointOnClose(true);
    // Only now is it certain that no handle still refers to a value that lost its row.
    connection.tryExecute("DELETE FROM side_values WHERE rowid IN (SELECT rowid FROM side_values"
                          " WHERE id NOT IN (SELECT side_id FROM list_rows))");
    connection.execute(setOpenPageCache);
    _writer = std::move(connection);
    _opened = true;
}

bool SqlitePreferenceDatabase::isUnchanged(ReadAhead& readAhead) {
    try {
        // A file put in place of the one read would keep the count of the one read.
        return !readAhead.connection.hasMoved() &&
               readAhead.connection.queryInteger("PRAGMA data_version") == readAhead.version;
    } catch (const PreferenceException& error) {
        qCWarning(lcDatabase) << "The preferences read ahead are read again:" << error.what();
    }
    return false;
}

void SqlitePreferenceDatabase::commit(const PreferenceChanges& changes) {
    if (!_opened) {
        throw PreferenceException("The preferences are not open");
    }
    reopenUnlessWritable();
    try {
        _writer->execute("BEGIN IMMEDIATE");
        if (changes.clearFirst) {
            _writer->execute(
                "DELETE FROM preferences; DELETE FROM list_rows; DELETE FROM side_values;");
        }
        writeValues(*_writer, changes);
        writeRows(*_writer, changes);
        _writer->execute("COMMIT");
        // SQLite goes on writing a file that was deleted or moved, where no later start finds what
        // it holds.
        if (_writer->hasMoved()) {
            throw PreferenceException("The preferences file is no longer where it was opened");
        }
    } catch (...) {
        _writerRefused = _writer->refusedWriting();
        _writer->tryExecute("ROLLBACK");
        // On a full disk, emptying the log may free just the room that the next attempt needs.
        _writer->tryExecute("PRAGMA wal_checkpoint(PASSIVE)");
        throw;
    }
    if (changes.clearFirst) {
        // Deleted records linger in free pages and in the log until both are cut off.
        _writer->execute("VACUUM");
        if (_writer->queryInteger("PRAGMA wal_checkpoint(TRUNCATE)") != 0) {
            throw PreferenceException("The erased preferences are still being read");
        }
    }
}

void SqlitePreferenceDatabase::reopenUnlessWritable() {
    if (_writer && !_writer->isReadOnly() && !_writerRefused) {
        return;
    }
    // A file that could not be written when it was opened stays read-only for that connection, so
    // only a new one learns that it may be written again. So do a log and its index that could not
    // be written, even once the file itself may be. A file of the same name put in place of the one
    // opened would hold other preferences.
    if (_writer && _writer->hasMoved()) {
        throw PreferenceException("The preferences file is no longer where it was opened");
    }
    // The connections of one process share what SQLite knows of a file, its log's index among it,
    // and one made while the index could only be read keeps it so: the old ones go first.
    _writer.reset();
    {
        const std::scoped_lock lock(_readerMutex);
        _reader.reset();
    }
    _writer.emplace(_path, SqliteConnection::Access::readWriteExisting);
    // Before the settings, which read the file: SQLite gives an empty log that it opens the file's
    // own rights, and would take back those just given to the log while the file has none yet.
    if (_writer->isReadOnly()) {
        throw PreferenceException("The preferences file may not be written");
    }
    _writer->execute(commitSettings);
    _writer->execute(setOpenPageCache);
    _writerRefused = false;
}

std::optional<QByteArray> SqlitePreferenceDatabase::readSideValue(qint64 id) {
    return readOne("a side value", [id](SqliteConnection& reader) -> std::optional<QByteArray> {
        auto query = reader.prepare("SELECT bytes FROM side_values WHERE id = ?");
        return query.bind(id).step() ? std::optional(query.bytes(0)) : std::nullopt;
    });
}

std::optional<QByteArray> SqlitePreferenceDatabase::readRow(const RowAddress& address) {
    return readOne("a row", [&address](SqliteConnection& reader) -> std::optional<QByteArray> {
        auto query =
            reader.prepare("SELECT json FROM list_rows WHERE key = ? AND group_id = ? AND id = ?");
        return query.bind(address.key, address.group, address.id).step()
                   ? std::optional(query.bytes(0))
                   : std::nullopt;
    });
}

std::vector<StoredRow> SqlitePreferenceDatabase::loadList(const QString& key) {
    // A connection of its own reads the file as it is, which holds the list as it was when the
    // store opened: the store changes nothing of a list that it has not read.
    SqliteConnection connection(_path, SqliteConnection::Access::readOnly);
    connection.execute(mapForReading);
    connection.execute("BEGIN");
    std::vector<StoredRow> rows =
        readAllRows(connection, _path, {.onlyList = key}, lateListReaderLimit());
    connection.execute("COMMIT");
    return rows;
}

std::optional<QByteArray> SqlitePreferenceDatabase::readOne(
    const char* what, const std::function<std::optional<QByteArray>(SqliteConnection&)>& read) {
    const std::scoped_lock lock(_readerMutex);
    try {
        if (!_reader) {
            _reader.emplace(_path, SqliteConnection::Access::readOnly);
            _reader->execute(setOpenPageCache);
        }
        return read(*_reader);
    } catch (const PreferenceException& error) {
        qCWarning(lcDatabase) << "Could not read" << what << ":" << error.what();
    }
    return std::nullopt;
}

} // namespace orvel
