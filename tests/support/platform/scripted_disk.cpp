/*
 * Passes each call on to the real preference file, unless the flags make it wait or fail, and
 * counts what happens. One mutex guards flags, counters and the signs of a held call, and a
 * condition variable wakes stalled calls when a flag changes. The file is used outside that mutex,
 * so a test can set flags and read counts while another thread is at work on it.
 */
#include "support/platform/scripted_disk.h"

#include "platform/preferences/preference_exception.h"

namespace orvel::test {

// `flag` must be a member that `_mutex` guards.
void ScriptedDisk::setFlag(bool& flag, bool value) {
    const std::scoped_lock lock(_mutex);
    flag = value;
    // A commit or a list read that a stall holds looks at its own flag again; nobody else waits.
    _stallChanged.notify_all();
}

bool ScriptedDisk::isHoldingCommit() const {
    const std::scoped_lock lock(_mutex);
    return _holdingCommit;
}

bool ScriptedDisk::isHoldingListRead() const {
    const std::scoped_lock lock(_mutex);
    return _heldListReads > 0;
}

ScriptedDisk::Counts ScriptedDisk::counts() const {
    const std::scoped_lock lock(_mutex);
    return _counts;
}

void ScriptedDisk::resetCounts() {
    const std::scoped_lock lock(_mutex);
    _counts = {};
}

PreferenceSnapshot ScriptedDisk::load() {
    // The lock ends with this `if`, before the file is read.
    if (const std::scoped_lock lock(_mutex); _unreadable) {
        throw PreferenceException("The disk cannot be read");
    }
    return _file.load();
}

void ScriptedDisk::commit(const PreferenceChanges& changes) {
    std::unique_lock lock(_mutex);
    _holdingCommit = true;
    // Waiting releases the mutex, which lets the test see `_holdingCommit` and end the stall.
    // Without a stall the mutex stays held and the sign is never seen.
    _stallChanged.wait(lock, [this] { return !_stalled; });
    _holdingCommit = false;
    // Looked at after the stall, so a commit held back can still be made to fail before it is let
    // go.
    if (_failing) {
        ++_counts.refusedCommits;
        throw PreferenceException("The disk is full");
    }
    lock.unlock();
    _file.commit(changes);
    // Reached only if the file took the commit; one that throws there is not counted.
    lock.lock();
    ++_counts.commits;
    // Two values put and one removed count as 3.
    _counts.valuesWritten += int(std::ssize(changes.values) + changes.removedValues.size());
    _counts.rowsWritten += int(changes.rows.size() + changes.removedRows.size());
    _counts.sideValuesWritten += int(changes.sideValues.size());
}

std::optional<QByteArray> ScriptedDisk::readSideValue(qint64 id) {
    {
        const std::scoped_lock lock(_mutex);
        // Counts the attempt, refused or not. An unreadable disk gives no value here, where load()
        // throws.
        ++_counts.sideValuesRead;
        if (_unreadable) {
            return std::nullopt;
        }
    }
    return _file.readSideValue(id);
}

std::optional<QByteArray> ScriptedDisk::readRow(const RowAddress& address) {
    {
        const std::scoped_lock lock(_mutex);
        ++_counts.rowsRead;
        if (_unreadable) {
            return std::nullopt;
        }
    }
    return _file.readRow(address);
}

std::vector<StoredRow> ScriptedDisk::loadList(const QString& key) {
    {
        std::unique_lock lock(_mutex);
        // A number and not a flag, as several threads may wait here at once.
        ++_heldListReads;
        _stallChanged.wait(lock, [this] { return !_listsStalled; });
        --_heldListReads;
        // Counted once the stall is over, but before a refusal, so failed reads count too.
        ++_counts.listsRead;
        if (_unreadable || _listsUnreadable) {
            throw PreferenceException("The disk cannot be read");
        }
    }
    return _file.loadList(key);
}

} // namespace orvel::test
