#pragma once

#include "platform/preferences/sqlite_preference_database.h"

#include <condition_variable>
#include <mutex>

namespace orvel::test {

/// The real preference file, behind a disk that can be told to refuse or to stall.
class ScriptedDisk final : public PreferenceDatabase {
public:
    struct Counts {
        int commits = 0;
        int refusedCommits = 0;
        /// Each counts puts and removals.
        int valuesWritten = 0;
        int rowsWritten = 0;
        int sideValuesWritten = 0;
        int sideValuesRead = 0;
        int rowsRead = 0;
        int listsRead = 0;
    };

    explicit ScriptedDisk(const QString& path, QStringList listsReadLate = {})
        : _file(path, std::move(listsReadLate)) {}

    void setFailing(bool failing) { setFlag(_failing, failing); }
    /// A commit waits until the stall ends.
    void setStalled(bool stalled) { setFlag(_stalled, stalled); }
    void setUnreadable(bool unreadable) { setFlag(_unreadable, unreadable); }
    /// Only the lists that are read late cannot be read.
    void setListsUnreadable(bool unreadable) { setFlag(_listsUnreadable, unreadable); }
    /// A late list's read waits until the stall ends.
    void setListsStalled(bool stalled) { setFlag(_listsStalled, stalled); }

    [[nodiscard]] bool isHoldingCommit() const;
    /// Whether a list's read waits for the stall to end.
    [[nodiscard]] bool isHoldingListRead() const;
    [[nodiscard]] Counts counts() const;
    void resetCounts();

    [[nodiscard]] PreferenceSnapshot load() override;
    void commit(const PreferenceChanges& changes) override;
    [[nodiscard]] std::optional<QByteArray> readSideValue(qint64 id) override;
    [[nodiscard]] std::optional<QByteArray> readRow(const RowAddress& address) override;
    [[nodiscard]] std::vector<StoredRow> loadList(const QString& key) override;

private:
    /// Every call on the disk reads its flags under the lock.
    void setFlag(bool& flag, bool value);

    SqlitePreferenceDatabase _file;
    mutable std::mutex _mutex;
    std::condition_variable _stallChanged;
    bool _failing = false;
    bool _stalled = false;
    bool _unreadable = false;
    bool _listsUnreadable = false;
    bool _listsStalled = false;
    bool _holdingCommit = false;
    int _heldListReads = 0;
    Counts _counts;
};

} // namespace orvel::test
