#pragma once

#include "platform/preferences/preference_row.h"
#include "utils/async.h"
#include "utils/json_fwd.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class StoreCore;

/// The stored form of a list of records: one row each, so that an edit writes one row. A row that
/// cannot be read is never changed or removed, and no media is deleted while there is one, since
/// it may name any file. The same holds until the list has been loaded.
class RowList : public QObject {
public:
    /// A record's id, and what it is filed under; the group is empty in a flat list.
    struct Address {
        QString id{};
        QString group{};

        bool operator==(const Address&) const = default;
        friend size_t qHash(const Address& address, size_t seed = 0) {
            return qHashMulti(seed, address.id, address.group);
        }
    };

    /// Told how many rows a load reads, and in how many groups, before it takes in the first.
    using Expect = std::function<void(size_t rows, size_t groups)>;

    /// Thrown by the `decode` or `accept` of `load` or `loadStored` for a row that gives no record
    /// now but stays stored as it is, since what it lacks may come back. It is not an error: the
    /// list still counts as fully read.
    struct KeptAside {};
    /// The same, thrown by the `decode` of `loadStoredRuns`, for a row whose record is handed to
    /// its `keepAside` instead of being taken in, so that its owner can still find it.
    template <typename Record>
    struct KeptAsideWith {
        Record record;
    };

    /// Whether the records may name media files. While a list that may is not fully read, no
    /// media file is deleted or swept.
    enum class Media { named, none };

    RowList(StoreCore& core, QString preferenceKey, Media media = Media::named);

    /// Reads the rows in their order.
    ///
    /// `decode(json, row)` runs on several workers at once and gives an optional record. It throws
    /// for a row that it cannot read, or `KeptAside`. `accept(record, group)` then takes each
    /// record in, and gives
    /// the optional id under which it will be put from now on. A row for which either gives nothing
    /// is obsolete, and goes with the next write. Before the first record is taken in, `expect`
    /// is told how many rows and groups there are.
    template <typename Decode, typename Accept>
    QCoro::Task<> load(Decode decode, Accept accept, Expect expect = {});

    /// The same for a `decode(row)` that reads the row's JSON itself, and throws `JsonError` for
    /// a row whose JSON cannot be read.
    template <typename Decode, typename Accept>
    QCoro::Task<> loadStored(Decode decode, Accept accept, Expect expect = {});

    /// The same for records that are kept together by group, as the comments of one take are. The
    /// worker that reads a slice gathers the records of each run of rows of one group into one
    /// list, so that a record is never copied once read, and `accept(records, group)` takes in a
    /// whole run at once, giving in their order the id under which each will be put from now on.
    /// `keepAside(record, row)` gets, in its turn, the record of each row whose `decode` threw
    /// `KeptAsideWith`. Neither may change this list.
    template <typename Decode, typename Accept, typename KeepAside>
    QCoro::Task<> loadStoredRuns(Decode decode, Accept accept, KeepAside keepAside,
                                 Expect expect = {});

    /// Whether the list has been loaded and every row could be read.
    [[nodiscard]] bool isFullyRead() const { return _fullyRead; }

    /// Replaces the record in its place, or appends it to its group.
    void put(const Address& address, const Json& record, SideValue side = {});
    /// The same for a record whose JSON text the caller has made.
    void putEncoded(const Address& address, QByteArray record, SideValue side = {});
    void remove(const Address& address);
    /// Removes the record with the next write.
    void markObsolete(const Address& address);
    /// Removes with the next write a row that was kept aside, once its record is put elsewhere.
    void markKeptAsideObsolete(const Address& row);
    /// Removes rows that were kept aside, once what they belong to is gone for good: what they
    /// lack can no longer bring them back.
    void removeKeptAside(const QList<Address>& rows);
    /// Writes a new record into a row that was kept aside, which stays aside.
    void putKeptAside(const Address& row, const Json& record);
    /// Forgets all rows without touching them, because the preference store is being wiped.
    void clear();

private:
    /// What the bookkeeping knows of one address: whether a stored row has it, and where the
    /// record with it is stored, if anywhere. Most records are in the row named after them, so
    /// one entry serves both, and only a record stored elsewhere costs a second one.
    struct Names {
        bool isRow = false;
        bool isRecordInOwnRow = false;
        bool isRecordElsewhere = false;

        [[nodiscard]] bool isEmpty() const {
            return !isRow && !isRecordInOwnRow && !isRecordElsewhere;
        }
    };
    /// Rows are read in slices of this many, each on the first free worker.
    static constexpr size_t rowsPerSlice = 256;

    /// Reads the rows `[first, end)` of slice `slice`. It must not throw.
    using SliceReader = std::function<void(size_t slice, size_t first, size_t end)>;

    /// Reads the stored rows in slices on the workers, `readSlice(rows, first, end)` giving what
    /// it made of the rows `[first, end)`, which must not throw, and hands each slice in its turn
    /// to `takeIn(rows, first, slice)` here, which says whether every row of it could be read.
    template <typename ReadSlice, typename TakeIn>
    QCoro::Task<> loadSlices(ReadSlice readSlice, TakeIn takeIn, Expect expect);

    /// What became of each row of a slice that is read in runs: the place of the run that holds
    /// its record, if it gave one. The records kept aside are in the order of their rows.
    template <typename Record>
    struct RunSlice {
        std::vector<qsizetype> outcomes;
        std::vector<QList<Record>> runs;
        std::vector<Record> keptAside;
    };
    static constexpr qsizetype keptAsideRow = -3;
    static constexpr qsizetype unreadableRow = -2;
    static constexpr qsizetype obsoleteRow = -1;

    /// Reads the rows `[first, end)`, gathering the records of each run of one group.
    template <typename Record, typename Decode>
    [[nodiscard]] static RunSlice<Record> readRuns(Decode& decode, const QString& key,
                                                   const std::vector<PreferenceRow>& rows,
                                                   size_t first, size_t end);
    /// Takes in the runs of the slice that begins at `place`, and says whether every row of it
    /// could be read.
    template <typename Record, typename Accept, typename KeepAside>
    bool takeInRuns(Accept& accept, KeepAside& keepAside, const std::vector<PreferenceRow>& rows,
                    size_t place, RunSlice<Record> read);
    /// How many of the rows from `place` up to `end` are of the group of the row at `place`.
    [[nodiscard]] static qsizetype groupRunLength(const std::vector<PreferenceRow>& rows,
                                                  size_t place, size_t end);

    [[nodiscard]] static Json parse(const PreferenceRow& row);
    [[nodiscard]] static size_t sliceCount(size_t rows) {
        return (rows + rowsPerSlice - 1) / rowsPerSlice;
    }
    /// Starts reading every slice on the first free worker. The reader must outlive the slices.
    [[nodiscard]] static std::vector<QCoro::Task<>> startSlices(size_t rows, SliceReader read);
    static void warnUnreadable(const QString& key, const std::exception& error);
    /// Has the rows read on a worker, if the preferences left them on the disk when they opened.
    [[nodiscard]] QCoro::Task<> loadFromDisk();
    [[nodiscard]] std::vector<PreferenceRow> storedRows();
    /// Makes ready to take in the rows read, and gives the number of their groups.
    size_t beginLoad(const std::vector<PreferenceRow>& rows);
    /// Takes in a row that was read, with the id that its record is put under from now on.
    void acceptRow(const PreferenceRow& row, const std::optional<QString>& recordId);
    void finishLoad(bool fullyRead);
    /// The row that holds the record, if it is held.
    [[nodiscard]] std::optional<QString> rowOf(const Address& record) const;
    /// Notes that the record is in that row from now on, and gives the row it was in before.
    std::optional<QString> setRowOf(const Address& record, const QString& rowId);
    /// Forgets where the record is, and gives the row it was in.
    std::optional<QString> forgetRowOf(const Address& record);
    [[nodiscard]] QString rowIdFor(const Address& address);
    void removeObsoleteRows();
    void setFullyRead(bool fullyRead);

    StoreCore& _core;
    QString _key;
    Media _media;
    bool _fullyRead = false;
    int _generation = 0;
    /// A row is named after its record, unless another row already has that name.
    QHash<Address, Names> _names;
    /// The rows of the records that are not in the row named after them.
    QHash<Address, QString> _elsewhere;
    QList<Address> _obsoleteRows;
};

template <typename Decode, typename Accept>
QCoro::Task<> RowList::load(Decode decode, Accept accept, Expect expect) {
    co_await loadStored([&decode](const PreferenceRow& row) { return decode(parse(row), row); },
                        std::move(accept), std::move(expect));
}

template <typename ReadSlice, typename TakeIn>
QCoro::Task<> RowList::loadSlices(ReadSlice readSlice, TakeIn takeIn, Expect expect) {
    using Slice =
        std::invoke_result_t<ReadSlice&, const std::vector<PreferenceRow>&, size_t, size_t>;

    const int generation = _generation;
    co_await guarded(this, loadFromDisk());
    const std::vector<PreferenceRow> rows = storedRows();
    // Each slice's records are made by the worker that reads it, and leave memory once taken in.
    std::vector<Slice> read(sliceCount(rows.size()));
    // This frame outlives the work: a task is resumed only by what it awaits, and every slice is
    // awaited, even once the rows are no longer wanted. Each slice is taken in as soon as it and
    // those before it are read, while the workers go on with the next.
    std::vector<QCoro::Task<>> slices = startSlices(
        rows.size(), [&rows, &read, &readSlice](size_t slice, size_t first, size_t end) {
            read[slice] = readSlice(rows, first, end);
        });
    const QPointer<RowList> alive(this);
    const size_t groups = beginLoad(rows);
    if (expect) {
        expect(rows.size(), groups);
    }
    bool fullyRead = true;
    for (size_t slice = 0; slice < slices.size(); ++slice) {
        co_await slices[slice];
        Slice taken = std::exchange(read[slice], {});
        if (alive && generation == _generation) {
            fullyRead &= takeIn(rows, slice * rowsPerSlice, std::move(taken));
        }
    }
    if (!alive) {
        throw Cancelled();
    }
    if (generation == _generation) {
        finishLoad(fullyRead);
    }
}

template <typename Decode, typename Accept>
QCoro::Task<> RowList::loadStored(Decode decode, Accept accept, Expect expect) {
    using Record = typename std::invoke_result_t<Decode&, const PreferenceRow&>::value_type;
    /// What a worker made of a row: no record for an obsolete row, unless it said otherwise.
    struct Read {
        std::optional<Record> record{};
        bool unreadable = false;
        bool keptAside = false;
    };

    co_await loadSlices(
        [&decode, key = _key](const std::vector<PreferenceRow>& rows, size_t first, size_t end) {
            std::vector<Read> records;
            records.reserve(end - first);
            for (size_t place = first; place < end; ++place) {
                try {
                    records.push_back({.record = decode(rows[place])});
                } catch (const KeptAside&) {
                    records.push_back({.keptAside = true});
                } catch (const std::exception& error) {
                    warnUnreadable(key, error);
                    records.push_back({.unreadable = true});
                }
            }
            return records;
        },
        [this, &accept](const std::vector<PreferenceRow>& rows, size_t place,
                        std::vector<Read> records) {
            bool fullyRead = true;
            for (Read& read : records) {
                const PreferenceRow& row = rows[place++];
                if (read.unreadable) {
                    fullyRead = false;
                } else if (read.record) {
                    std::optional<QString> recordId;
                    try {
                        recordId = accept(std::move(*read.record), row.group);
                    } catch (const KeptAside&) {
                        continue;
                    }
                    acceptRow(row, recordId);
                } else if (!read.keptAside) {
                    acceptRow(row, std::nullopt);
                }
            }
            return fullyRead;
        },
        std::move(expect));
}

template <typename Decode, typename Accept, typename KeepAside>
QCoro::Task<> RowList::loadStoredRuns(Decode decode, Accept accept, KeepAside keepAside,
                                      Expect expect) {
    using Record = typename std::invoke_result_t<Decode&, const PreferenceRow&>::value_type;
    co_await loadSlices(
        [&decode, key = _key](const std::vector<PreferenceRow>& rows, size_t first, size_t end) {
            return readRuns<Record>(decode, key, rows, first, end);
        },
        [this, &accept, &keepAside](const std::vector<PreferenceRow>& rows, size_t place,
                                    RunSlice<Record> read) {
            return takeInRuns(accept, keepAside, rows, place, std::move(read));
        },
        std::move(expect));
}

template <typename Record, typename Decode>
RowList::RunSlice<Record> RowList::readRuns(Decode& decode, const QString& key,
                                            const std::vector<PreferenceRow>& rows, size_t first,
                                            size_t end) {
    RunSlice<Record> read;
    read.outcomes.reserve(end - first);
    const QString* runGroup = nullptr;
    for (size_t place = first; place < end; ++place) {
        const PreferenceRow& row = rows[place];
        try {
            std::optional<Record> record = decode(row);
            if (!record) {
                read.outcomes.push_back(obsoleteRow);
                continue;
            }
            if (!runGroup || *runGroup != row.group) {
                // A run is made at the size of its group's rows in the slice, as most of them are
                // kept.
                runGroup = &row.group;
                read.runs.emplace_back().reserve(groupRunLength(rows, place, end));
            }
            read.runs.back().append(std::move(*record));
            read.outcomes.push_back(static_cast<qsizetype>(read.runs.size()) - 1);
        } catch (KeptAsideWith<Record>& kept) {
            read.keptAside.push_back(std::move(kept.record));
            read.outcomes.push_back(keptAsideRow);
        } catch (const std::exception& error) {
            warnUnreadable(key, error);
            read.outcomes.push_back(unreadableRow);
        }
    }
    return read;
}

template <typename Record, typename Accept, typename KeepAside>
bool RowList::takeInRuns(Accept& accept, KeepAside& keepAside,
                         const std::vector<PreferenceRow>& rows, size_t place,
                         RunSlice<Record> read) {
    // A run is taken in at its first record, and its rows in their order, among the others.
    bool fullyRead = true;
    qsizetype run = -1;
    QStringList ids;
    qsizetype nextId = 0;
    auto keptAside = read.keptAside.begin();
    for (const qsizetype outcome : read.outcomes) {
        const PreferenceRow& row = rows[place++];
        if (outcome == unreadableRow) {
            fullyRead = false;
        } else if (outcome == keptAsideRow) {
            keepAside(std::move(*keptAside++), row);
        } else if (outcome == obsoleteRow) {
            acceptRow(row, std::nullopt);
        } else {
            if (outcome != run) {
                run = outcome;
                ids = accept(std::move(read.runs[static_cast<size_t>(run)]), row.group);
                nextId = 0;
            }
            acceptRow(row, ids.at(nextId++));
        }
    }
    return fullyRead;
}

} // namespace orvel
