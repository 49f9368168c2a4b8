#pragma once

#include <QStringList>

#include <future>
#include <memory>

namespace orvel {

class PreferenceContents;
class SqlitePreferenceDatabase;

/// The preferences read on a thread of their own from the first moment of a launch, while the
/// application and its window are still being made, and before it is known whether this process
/// may use the profile at all. The reading takes no lock that keeps a writer out and changes
/// nothing in the file; the store that opens with it takes what was read only if nobody has
/// written to the file since, and reads it again otherwise. The lists that nothing reads before the
/// first screen can be left in the file, for the store to read when they are first wanted.
class PreferenceReadAhead {
public:
    explicit PreferenceReadAhead(const QString& path, QStringList listsReadLate = {});
    PreferenceReadAhead(PreferenceReadAhead&&) noexcept;
    PreferenceReadAhead& operator=(PreferenceReadAhead&&) noexcept;
    /// Waits for the reading to end.
    ~PreferenceReadAhead();

private:
    friend class PreferenceStore;

    /// Waits for the reading, and opens the file for writing. Throws `PreferenceException` when
    /// the store is unreadable.
    [[nodiscard]] std::unique_ptr<PreferenceContents> open();

    std::shared_ptr<SqlitePreferenceDatabase> _database;
    /// Null when the file could not be read ahead.
    std::future<std::unique_ptr<PreferenceContents>> _contents;
};

} // namespace orvel
