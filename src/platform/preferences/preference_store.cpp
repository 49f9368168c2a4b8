/*
 * Answers reads from contents held in memory and passes edits on to a writer. Opening builds the
 * contents, from a read-ahead or a fresh load, and adopt() pairs them with a writer; until then
 * _contents is null, which is what isOpen() tests. Row reads go through readableList(), which
 * first brings in a list left on the disk. Edits go through change(), which checks, numbers and
 * applies them before waking the writer, while clear() takes a path of its own.
 */
#include "platform/preferences/preference_store.h"

#include "platform/preferences/preference_contents.h"
#include "platform/preferences/preference_read_ahead.h"
#include "platform/preferences/preference_writer.h"
#include "platform/preferences/sqlite_preference_database.h"
#include "utils/async.h"
#include "utils/json.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcStore, "orvel.preferences")

[[noreturn]] void throwWrongType(const QString& key) {
    throw PreferenceTypeException("The preference \"" + key.toStdString() + "\" has another type");
}

// The lookup gives null for an absent key, and get_if gives null both for that and for a value of
// another type. The second test tells them apart: an absent key gives none, while a value of
// another type, an undecodable one included, or a list of rows throws.
template <typename T>
std::optional<T> valueAs(const PreferenceContents& contents, const QString& key) {
    const auto* value = contents.findValue(key);
    if (const auto* typed = std::get_if<T>(value)) {
        return *typed;
    }
    if (value || contents.holdsList(key)) {
        throwWrongType(key);
    }
    return std::nullopt;
}

// Each unbroken run of rows with the same group becomes one member, so the rows of a group must
// stand together or its name would appear twice. Rows 1 and 2 in group a and row 3 in group b give
// {"a":[1,2],"b":[3]}; with no groups the same rows give [1,2,3].
QString listAsJsonText(const std::vector<PreferenceRow>& rows) {
    if (std::ranges::all_of(rows, &QString::isEmpty, &PreferenceRow::group)) {
        QByteArrayList items;
        std::ranges::transform(rows, std::back_inserter(items), &PreferenceRow::json);
        return QString::fromUtf8('[' + items.join(',') + ']');
    }
    QByteArrayList members;
    for (auto row = rows.begin(); row != rows.end();) {
        // Refers to the first row of the run, which stays put while the iterator moves on.
        const QString& group = row->group;
        QByteArrayList items;
        for (; row != rows.end() && row->group == group; ++row) {
            items.append(row->json);
        }
        members.append(toJsonBytes(Json(group)) + ":[" + items.join(',') + ']');
    }
    return QString::fromUtf8('{' + members.join(',') + '}');
}

} // namespace

PreferenceStore::PreferenceStore(std::shared_ptr<PreferenceDatabase> database,
                                 std::chrono::milliseconds retryInterval)
    : _database(std::move(database)), _retryInterval(retryInterval) {}

PreferenceStore::PreferenceStore(const QString& path)
    : PreferenceStore(std::make_shared<SqlitePreferenceDatabase>(path)) {}

// The database is taken from the read-ahead before the body moves it away. Sharing that object
// means that later commits go through the one that did the reading.
PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceReadAhead> readAhead)
    : PreferenceStore(readAhead->_database) {
    _readAhead = std::move(readAhead);
}

// The writer is declared after the contents and the database, so it is destroyed first, while both
// are still there for its last save.
PreferenceStore::~PreferenceStore() = default;

QCoro::Task<> PreferenceStore::open() {
    const auto turn = co_await guarded(this, _openings.next());
    // Tested after the wait, since an opening ahead in the queue may have succeeded by now. If
    // that one threw, the contents are still null and this one loads from the database, the
    // read-ahead having been used up.
    if (!isOpen()) {
        // A large profile has thousands of rows to sort into place, which is no work for the
        // interface thread.
        // Only the first attempt may take what was read ahead.
        auto read = [database = _database, readAhead = std::move(_readAhead)]() mutable {
            return load(database, std::move(readAhead));
        };
        adopt(co_await guarded(this, offThread(std::move(read))));
    }
}

void PreferenceStore::openBlocking() {
    if (!isOpen()) {
        adopt(load(_database, std::move(_readAhead)));
    }
}

bool PreferenceStore::isOpen() const {
    return _contents != nullptr;
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    if (readable().holdsList(key)) {
        return listAsJsonText(rows(key));
    }
    return valueAs<QString>(readable(), key);
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    return valueAs<QStringList>(readable(), key);
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    return valueAs<bool>(readable(), key);
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    return valueAs<qint64>(readable(), key);
}

std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    return valueAs<double>(readable(), key);
}

bool PreferenceStore::containsKey(const QString& key) const {
    return readable().findValue(key) || readable().holdsList(key);
}

QStringList PreferenceStore::keys() const {
    auto keys = readable().keys();
    keys.sort();
    return keys;
}

// change() runs the edit before it returns, so the lambdas here and in the other setters can
// capture their arguments by reference.
void PreferenceStore::setString(const QString& key, const QString& value) {
    change(key, [&](auto& contents) { contents.setValue(key, value); });
}

void PreferenceStore::setStringList(const QString& key, const QStringList& value) {
    change(key, [&](auto& contents) { contents.setValue(key, value); });
}

void PreferenceStore::setBool(const QString& key, bool value) {
    change(key, [&](auto& contents) { contents.setValue(key, value); });
}

void PreferenceStore::setInt(const QString& key, qint64 value) {
    change(key, [&](auto& contents) { contents.setValue(key, value); });
}

void PreferenceStore::setDouble(const QString& key, double value) {
    change(key, [&](auto& contents) { contents.setValue(key, value); });
}

void PreferenceStore::remove(const QString& key) {
    change(key, [&](auto& contents) { contents.remove(key); });
}

std::vector<PreferenceRow> PreferenceStore::rows(const QString& key) const {
    return readableList(key).rows(key);
}

std::vector<PreferenceRow> PreferenceStore::rows(const QString& key, const QString& group) const {
    return readableList(key).rows(key, group);
}

std::optional<PreferenceRow> PreferenceStore::findRow(const QString& key, const QString& group,
                                                      const QString& id) const {
    return readableList(key).findRow({key, group, id});
}

// One counter numbers the writes to all keys, so a revision only means something beside an earlier
// one of the same key. If a key is written as 5 and the store is cleared as 6, every key reads 6;
// a write to another key then takes 7, and this one stays at 6.
quint64 PreferenceStore::revision(const QString& key) const {
    return std::max(_writtenAt.value(key), _clearedAt);
}

void PreferenceStore::putRow(const QString& key, PreferenceRow row) {
    change(key, [&](auto& contents) { contents.putRow(key, std::move(row)); });
}

void PreferenceStore::removeRow(const QString& key, const QString& group, const QString& id) {
    change(key, [&](auto& contents) { contents.removeRow({key, group, id}); });
}

void PreferenceStore::replaceGroup(const QString& key, const QString& group,
                                   std::vector<PreferenceRow> rows) {
    change(key, [&](auto& contents) { contents.replaceGroup(key, group, std::move(rows)); });
}

void PreferenceStore::replaceRows(const QString& key, std::vector<PreferenceRow> rows) {
    change(key, [&](auto& contents) { contents.replaceRows(key, std::move(rows)); });
}

// Goes through change() as the setters do, so it is refused before opening and ignored while
// writes are stopped.
void PreferenceStore::putSideValue(const SideValue& side) {
    change({}, [&](auto& contents) { contents.putSideValue(side); });
}

// The key is taken by value because the coroutine still needs it after suspending, when the
// caller's string may be gone.
QCoro::Task<> PreferenceStore::loadList(QString key) {
    if (!isOpen() || !_contents->awaitsList(key)) {
        co_return;
    }
    // A later caller waits for the read already under way and shares its outcome, failure
    // included.
    if (const auto running = _listReads.constFind(key); running != _listReads.cend()) {
        co_await guarded(this, running->task());
        co_return;
    }
    const Promise<> done;
    _listReads.insert(key, done);
    try {
        auto read = co_await guarded(this, offThread([database = _database, key] {
                                         return PreferenceContents::readList(database, key);
                                     }));
        // Whatever used the list meanwhile read it on the spot, and a wipe left nothing to await.
        if (_contents->awaitsList(key)) {
            _contents->takeInList(key, std::move(read));
        }
    } catch (const std::exception&) {
        // The entry goes before the promise is settled, so that a waiter that tries again starts a
        // new read instead of finding the failed one.
        _listReads.remove(key);
        done.reject(std::current_exception());
        throw;
    }
    _listReads.remove(key);
    done.resolve();
}

void PreferenceStore::releaseRows(const QString& key) {
    if (isOpen()) {
        _contents->release(key);
    }
}

// Bypasses change(), so it works while writes are stopped and reads no late list first. The
// numbers of single keys can be dropped because the new clearing number is higher than all of
// them.
void PreferenceStore::clear() {
    if (isOpen()) {
        _contents->clear();
        _writtenAt.clear();
        _clearedAt = ++_writes;
        _writer->schedule();
    }
}

QCoro::Task<bool> PreferenceStore::flush() {
    return isOpen() ? _writer->flush() : readyTask(false);
}

bool PreferenceStore::hasPendingWrites() const {
    return isOpen() && _writer->hasPendingWrites();
}

bool PreferenceStore::isSavingFailing() const {
    return isOpen() && _writer->isFailing();
}

// Static, so that a worker can run it without touching the store; adopt() then installs the
// result.
std::unique_ptr<PreferenceContents>
PreferenceStore::load(const std::shared_ptr<PreferenceDatabase>& database,
                      std::unique_ptr<PreferenceReadAhead> readAhead) {
    if (readAhead) {
        return readAhead->open();
    }
    return std::make_unique<PreferenceContents>(database->load(), database);
}

// The writer is built on references to the contents and the database, so the contents have to be
// in place first.
void PreferenceStore::adopt(std::unique_ptr<PreferenceContents> contents) {
    _contents = std::move(contents);
    _writer = std::make_unique<PreferenceWriter>(*_contents, *_database, _retryInterval);
    connect(_writer.get(), &PreferenceWriter::saved, this, &PreferenceStore::saved);
    connect(_writer.get(), &PreferenceWriter::failingChanged, this,
            &PreferenceStore::savingFailingChanged);
}

const PreferenceContents& PreferenceStore::readable() const {
    if (!isOpen()) {
        throw PreferenceException("The preferences are not open");
    }
    return *_contents;
}

// Can be const because the contents are reached through a pointer, whose target may still change.
// The read blocks the calling thread. If it throws, nothing is taken in, and the next use of the
// list tries again.
PreferenceContents& PreferenceStore::withList(const QString& key) const {
    std::ignore = readable();
    if (_contents->awaitsList(key)) {
        _contents->takeInList(key, PreferenceContents::readList(_database, key));
    }
    return *_contents;
}

// Looks for a plain value first, so that a key of the wrong type throws without a list being read
// from the disk.
const PreferenceContents& PreferenceStore::readableList(const QString& key) const {
    if (readable().findValue(key)) {
        throwWrongType(key);
    }
    return withList(key);
}

void PreferenceStore::change(const QString& key,
                             const std::function<void(PreferenceContents&)>& edit) {
    if (_writesStopped) {
        return;
    }
    if (!isOpen()) {
        qCWarning(lcStore) << "A write was refused because the preferences are not open";
        return;
    }
    try {
        // The list must be complete in memory before the edit, which would otherwise be applied
        // without the rows still on the disk.
        std::ignore = withList(key);
    } catch (const PreferenceException& error) {
        qCWarning(lcStore) << "A write was refused because its list could not be read:"
                           << error.what();
        return;
    }
    _writtenAt.insert(key, ++_writes);
    edit(*_contents);
    // An edit that leaves nothing unsaved does not wake the writer, although the key's revision
    // has already moved on.
    if (_contents->hasUnsavedChanges()) {
        _writer->schedule();
    }
}

} // namespace orvel
