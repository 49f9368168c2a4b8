#pragma once

#include "platform/preferences/preference_exception.h"
#include "platform/preferences/preference_row.h"
#include "utils/promise.h"
#include "utils/turn_queue.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class PreferenceContents;
class PreferenceDatabase;
class PreferenceReadAhead;
class PreferenceWriter;
struct PreferenceSnapshot;

/// Keys with this prefix, such as the window's geometry, are not application state: they do not
/// tell an old install from a fresh one.
inline constexpr QStringView reservedPreferencePrefix = u"platform.";

/// All settings and records. Reads answer from memory and writes change memory at once. Everything
/// written in one turn of the event loop reaches the disk as one transaction, on a writer thread.
/// A write that the disk refuses stays pending and is tried again until it succeeds.
class PreferenceStore : public QObject {
    Q_OBJECT

public:
    explicit PreferenceStore(std::shared_ptr<PreferenceDatabase> database,
                             std::chrono::milliseconds retryInterval = std::chrono::seconds(3));
    /// The store kept in the SQLite file at `path`.
    explicit PreferenceStore(const QString& path);
    /// The same for the file that `readAhead` has begun to read, which the first opening takes.
    explicit PreferenceStore(std::unique_ptr<PreferenceReadAhead> readAhead);
    /// Makes a last, blocking attempt to save what is pending.
    ~PreferenceStore() override;

    /// Loads everything but the side values; does nothing once that has succeeded. Throws
    /// `PreferenceException` when the store is unreadable, and may then be called again. Until the
    /// store is open, reads throw and writes are refused, so it never passes for empty.
    [[nodiscard]] QCoro::Task<> open();
    /// The same for code without an event loop.
    void openBlocking();
    [[nodiscard]] bool isOpen() const;

    /// An absent key gives none; a value of another type throws `PreferenceTypeException`. A list
    /// of rows reads as JSON text: an array, or for grouped rows an object of arrays.
    [[nodiscard]] std::optional<QString> getString(const QString& key) const;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString& key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString& key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString& key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString& key) const;
    /// A list of rows is present while it has at least one row.
    [[nodiscard]] bool containsKey(const QString& key) const;
    [[nodiscard]] QStringList keys() const;

    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    /// Removes a value or a whole list of rows.
    void remove(const QString& key);

    /// A list's rows: groups in the order in which they were first put, each in its own order.
    /// Throws `PreferenceTypeException` when the key holds a plain value, and `PreferenceException`
    /// when a released row cannot be read back.
    [[nodiscard]] std::vector<PreferenceRow> rows(const QString& key) const;
    [[nodiscard]] std::vector<PreferenceRow> rows(const QString& key, const QString& group) const;
    [[nodiscard]] std::optional<PreferenceRow> findRow(const QString& key, const QString& group,
                                                       const QString& id) const;
    /// Moves on with every write under `key` and with `clear`, so that the owner of a copy of a
    /// long list can tell whether anyone has written to it since, without comparing every row.
    [[nodiscard]] quint64 revision(const QString& key) const;

    /// Replaces the row with the same group and id in its place, or appends to the group.
    void putRow(const QString& key, PreferenceRow row);
    void removeRow(const QString& key, const QString& group, const QString& id);
    /// Makes one group hold exactly `rows`, in that order, and writes only what differs.
    void replaceGroup(const QString& key, const QString& group, std::vector<PreferenceRow> rows);
    /// The same for a whole list. Groups that exist keep their place.
    void replaceRows(const QString& key, std::vector<PreferenceRow> rows);
    /// Writes new side bytes now, so that they leave memory before the row that will carry them
    /// is written. Until a row refers to them they are no part of any list, and opening the store
    /// drops them if none ever does.
    void putSideValue(const SideValue& side);

    /// Reads the rows of a list that is read late on a worker, unless they are in memory already,
    /// so that the list's owner can load it without waiting for the disk. Any other use of the list
    /// reads them first, on the spot. Throws `PreferenceException` when they cannot be read: then
    /// the list reads as an unreadable store does, and its writes are refused, until a later
    /// attempt reads it.
    [[nodiscard]] QCoro::Task<> loadList(QString key);

    /// For the owner of a list that keeps every record of it from now on: the rows that the file
    /// holds as they are leave memory, and are read back from the file when asked for. What the
    /// list reads and writes stays the same.
    void releaseRows(const QString& key);

    /// Cancels the queued writes and erases everything, leaving no trace of it in the file.
    void clear();
    /// While set, every write but `clear` is ignored, so that nothing comes back after a wipe.
    void setWritesStopped(bool stopped) { _writesStopped = stopped; }

    /// True once everything written so far is durable; false as soon as the disk has refused it
    /// (it then stays pending).
    [[nodiscard]] QCoro::Task<bool> flush();
    [[nodiscard]] bool hasPendingWrites() const;
    /// Whether the latest attempt to save was refused.
    [[nodiscard]] bool isSavingFailing() const;

signals:
    void savingFailingChanged(bool failing);
    /// Everything written so far has become durable, at the first attempt or a later one.
    void saved();

private:
    /// Reads the file, or takes what `readAhead` read of it if that is still current.
    [[nodiscard]] static std::unique_ptr<PreferenceContents>
    load(const std::shared_ptr<PreferenceDatabase>& database,
         std::unique_ptr<PreferenceReadAhead> readAhead);
    void adopt(std::unique_ptr<PreferenceContents> contents);
    [[nodiscard]] const PreferenceContents& readable() const;
    /// The contents, with the rows of the list under `key` in memory. Throws `PreferenceException`
    /// when it cannot be read.
    [[nodiscard]] PreferenceContents& withList(const QString& key) const;
    [[nodiscard]] const PreferenceContents& readableList(const QString& key) const;
    /// Makes an edit that touches only what is under `key`.
    void change(const QString& key, const std::function<void(PreferenceContents&)>& edit);

    std::shared_ptr<PreferenceDatabase> _database;
    std::chrono::milliseconds _retryInterval;
    std::unique_ptr<PreferenceReadAhead> _readAhead;
    TurnQueue _openings;
    bool _writesStopped = false;
    std::unique_ptr<PreferenceContents> _contents;
    std::unique_ptr<PreferenceWriter> _writer;
    /// The lists read late that are on their way from the disk.
    QHash<QString, Promise<>> _listReads;
    /// The count of writes so far, when `key` was last written and when everything was cleared.
    quint64 _writes = 0;
    QHash<QString, quint64> _writtenAt;
    quint64 _clearedAt = 0;
};

} // namespace orvel
