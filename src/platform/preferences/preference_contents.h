#pragma once

#include "platform/preferences/preference_database.h"
#include "platform/preferences/preference_row.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace orvel {

/// What the preference store holds in memory, and which of it the disk does not have yet.
///
/// A list that is read late stays in the file until it is taken in. Until then `holdsList` and
/// `keys` answer for it from the file, and nothing else may be asked of it.
class PreferenceContents {
public:
    PreferenceContents(PreferenceSnapshot snapshot, std::weak_ptr<PreferenceDatabase> database);

    /// The rows of a list that is read late, filed as the store's own are, on any thread. Throws
    /// `PreferenceException` when they cannot be read.
    [[nodiscard]] static PreferenceContents
    readList(const std::shared_ptr<PreferenceDatabase>& database, const QString& key);
    /// Whether the list's rows are still in the file only.
    [[nodiscard]] bool awaitsList(const QString& key) const { return _unreadLists.contains(key); }
    /// Takes in the rows that `readList` gave of a list that is still awaited.
    void takeInList(const QString& key, PreferenceContents read);

    [[nodiscard]] const PreferenceValue* findValue(const QString& key) const;
    [[nodiscard]] bool holdsList(const QString& key) const {
        return _lists.contains(key) || awaitsList(key);
    }
    [[nodiscard]] QStringList keys() const {
        return _values.keys() + _lists.keys() + _unreadLists.values();
    }
    [[nodiscard]] std::vector<PreferenceRow> rows(const QString& key) const;
    [[nodiscard]] std::vector<PreferenceRow> rows(const QString& key, const QString& group) const;
    [[nodiscard]] std::optional<PreferenceRow> findRow(const RowAddress& address) const;

    void setValue(const QString& key, PreferenceValue value);
    void remove(const QString& key);
    void putRow(const QString& key, PreferenceRow row);
    void removeRow(const RowAddress& address);
    void replaceGroup(const QString& key, const QString& group, std::vector<PreferenceRow> rows);
    void replaceRows(const QString& key, std::vector<PreferenceRow> rows);
    /// Takes new bytes ahead of the row that will carry them.
    void putSideValue(const SideValue& side);
    /// Lets go of the JSON of the list's rows that the file holds as they are, once their owner
    /// keeps the records that they hold. A later read takes them from the file.
    void release(const QString& key);
    void clear();

    [[nodiscard]] bool hasUnsavedChanges() const;
    /// The current form of all that is unsaved, which from now on counts as being saved.
    [[nodiscard]] PreferenceChanges takeChanges();
    void changesWereSaved(const PreferenceChanges& changes);
    void changesWereRefused(const PreferenceChanges& changes);

private:
    struct Entry {
        qint64 position = 0;
        /// Empty once released.
        QByteArray json;
        SideValue side;
        /// The file holds this very row: it was loaded and has not been put since.
        bool loaded = false;
        bool released = false;
        /// The size of the released JSON, by which most puts tell a change without reading the
        /// file.
        qsizetype releasedSize = 0;
    };
    struct Group {
        qint64 position = 0;
        qint64 lastEntryPosition = 0;
        /// Most groups have a few rows, and a hash would set room aside for dozens in each.
        QMap<QString, Entry> entries;
    };
    using List = QHash<QString, Group>;
    /// A row on its way out: by the position of its group, then by its own.
    struct PlacedRow {
        qint64 groupPosition;
        qint64 position;
        const QString* group;
        const QString* id;
        const Entry* entry;

        bool operator<(const PlacedRow& other) const;
    };

    /// A list's rows in the order in which the file gave them, with what orders them.
    struct AsRead {
        struct Place {
            qint64 groupPosition;
            qint64 position;
            size_t row;
        };
        std::vector<PreferenceRow> rows;
        std::vector<Place> places;
        /// Whether the rows of each group agree on its position, as the rows that the store writes
        /// do. Otherwise the position filed for the group orders its rows.
        bool groupsAgree = true;
    };

    /// The lists that one thread filed from the rows read.
    struct Filed {
        QHash<QString, List> lists;
        QHash<QString, std::vector<PreferenceRow>> rowsInOrder;
        qint64 lastGroupPosition = 0;
    };

    struct Unsaved {
        bool cleared = false;
        QSet<QString> values;
        QSet<RowAddress> rows;
        std::vector<StoredSideValue> sideValues;
    };

    /// The keys of the lists that each thread files from the rows read: the first share, which
    /// the thread that reads the file takes, has the largest list and every short one, and each
    /// other share one more long list, while there are processors for them.
    [[nodiscard]] static std::vector<QStringList> sharesOfLists(const std::vector<StoredRow>& rows);
    /// Files the lists of one share, taking their rows' JSON.
    [[nodiscard]] Filed file(std::vector<StoredRow>& rows, const std::vector<QStringList>& shares,
                             size_t share) const;
    /// A list that a share holds, and where its rows go when it is the one being filed.
    struct Known {
        QString key;
        List* list;
        AsRead* read;
    };
    /// Every share's lists, those of `share` with their places in `filed` and `read`.
    [[nodiscard]] static std::vector<Known> knownLists(const std::vector<QStringList>& shares,
                                                       size_t share, Filed& filed,
                                                       std::vector<AsRead>& read);
    /// Files a row of a list that `owner` names, taking its JSON.
    void fileRow(StoredRow& row, const Known& owner, Filed& filed) const;
    void takeIn(Filed filed);
    [[nodiscard]] static std::vector<PreferenceRow> inOrder(AsRead read);
    static void appendPlaced(const QString& name, const Group& group,
                             std::vector<PlacedRow>& placed);
    [[nodiscard]] std::vector<PreferenceRow> inOrder(const QString& key, const List& list) const;
    [[nodiscard]] std::vector<PreferenceRow> inOrder(const QString& key,
                                                     std::vector<PlacedRow> placed) const;
    /// Sorts `placed` and appends its rows.
    void appendInOrder(const QString& key, std::vector<PlacedRow>& placed,
                       std::vector<PreferenceRow>& ordered) const;
    /// Reads a released row back from the file, and throws `PreferenceException` if it cannot.
    [[nodiscard]] QByteArray jsonOf(const RowAddress& address, const Entry& entry) const;
    [[nodiscard]] bool holdsSame(const RowAddress& address, const Entry& held,
                                 const Entry& next) const;
    [[nodiscard]] const Group* findGroup(const QString& key, const QString& group) const;
    [[nodiscard]] const Entry* findEntry(const RowAddress& address) const;
    [[nodiscard]] std::vector<qint64> positionsFor(const QString& key, const QString& group,
                                                   const std::vector<PreferenceRow>& rows) const;
    [[nodiscard]] SideValue adopt(SideValue side);
    void place(const QString& key, PreferenceRow row, qint64 position);
    void removeList(const QString& key);

    std::weak_ptr<PreferenceDatabase> _database;
    QHash<QString, PreferenceValue> _values;
    QHash<QString, List> _lists;
    /// The lists read late that have rows in the file and none in memory yet.
    QSet<QString> _unreadLists;
    /// Each list's rows in their order, sorted where the file was read, for the first read of
    /// each: that of its owner as it loads, on the interface thread. A change to a list drops them.
    mutable QHash<QString, std::vector<PreferenceRow>> _rowsAsLoaded;
    qint64 _lastGroupPosition = 0;
    qint64 _lastSideId = 0;
    /// Side values up to this id were erased by `clear`.
    qint64 _lastErasedSideId = 0;
    Unsaved _unsaved;
};

} // namespace orvel
