#include "providers/takes/take_table.h"

#include "models/take_merge/take_matching.h"
#include "platform/disk/file_presence.h"
#include "providers/store/media_file.h"
#include "providers/store/media_index.h"
#include "providers/store/store_core.h"
#include "providers/takes/stored_waveform.h"
#include "scripture/index_reference.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text_pool.h"
#include "utils/uuid.h"

#include <tuple>

namespace orvel {
namespace {

/// Says whether the key came or went with the entry.
template <typename Key, typename Set>
bool setListed(QHash<Key, Set>& index, const Key& key, const QString& entry, bool listed) {
    if (listed) {
        Set& entries = index[key];
        const bool isNew = entries.isEmpty();
        entries.insert(entry);
        return isNew;
    }
    const auto entries = index.find(key);
    if (entries == index.end()) {
        return false;
    }
    entries->remove(entry);
    if (entries->isEmpty()) {
        index.erase(entries);
        return true;
    }
    return false;
}

/// The take of a row, and whether its audio is away: audio that is not there now may come back,
/// as a folder that was away does, and the take's work with it. Only a take that names no audio
/// at all goes.
std::optional<std::pair<TranslationRecording, bool>> readTake(const PreferenceRow& row,
                                                              const QString& supportFolder,
                                                              const FolderPresence& files,
                                                              TextPool& texts) {
    auto take = TranslationRecording::fromStored(row.json, &texts);
    take.filePath = resolveStoredPath(take.filePath, supportFolder);
    const bool isAway = isMediaFileGone(take.filePath, files);
    if (isAway && take.filePath.isEmpty()) {
        return std::nullopt;
    }
    // Thousands of takes are filed under the passages they name, whose text their rows share.
    take.pericopeId =
        take.pericopeId == row.group ? row.group : texts.shared(std::move(take.pericopeId));
    if (!row.side.isNull()) {
        take.waveformSamples = waveformFromSideValue(row.side);
    }
    return std::pair(std::move(take), isAway);
}

/// The same for a take's id, which is listed only while the table does not hold its take, and so
/// needs no look for it.
template <typename Key>
bool setTakeListed(QHash<Key, IdSet>& index, const Key& key, const QString& id, bool listed) {
    if (listed) {
        IdSet& ids = index[key];
        const bool isNew = ids.isEmpty();
        ids.insertNew(id);
        return isNew;
    }
    return setListed(index, key, id, false);
}

/// Every book that a reference names, given its ranges.
QList<int> booksNamedBy(const QString& reference, const QList<IndexRange>& ranges) {
    QList<int> books = booksInIndexReference(reference);
    for (const IndexRange range : ranges) {
        if (!books.contains(range.book())) {
            books.append(range.book());
        }
    }
    return books;
}

} // namespace

TakeTable::TakeTable(StoreCore& core) : _core(core), _stored(core, u"translation_recordings"_s) {}

QCoro::Task<> TakeTable::load() {
    const int generation = _generation;
    co_await _stored.loadStored(
        [folder = _core.supportFolder(),
         files = std::make_shared<FolderPresence>(_core.supportFolder()),
         texts = std::make_shared<TextPool>()](const PreferenceRow& row) {
            auto read = readTake(row, folder, *files, *texts);
            if (!read) {
                return std::optional<std::unique_ptr<Row>>();
            }
            auto& [take, isAway] = *read;
            auto made =
                std::make_unique<Row>(take, row.group, MediaIndex::countedPath(take.filePath));
            if (isAway) {
                made->keptAsideRowId = row.id;
            }
            return std::optional(std::move(made));
        },
        [this](std::unique_ptr<Row> row, const QString&) { return acceptLoaded(std::move(row)); },
        [this](size_t rows, size_t passages) {
            _rows.reserve(_rows.size() + rows);
            _core.media().reserve(MediaKind::audio, static_cast<qsizetype>(rows));
            _byPassage.reserve(_byPassage.size() + static_cast<qsizetype>(passages));
        });
    std::vector<std::unique_ptr<Row>> twins = std::exchange(_twinsWithOwnAudio, {});
    if (generation != _generation) {
        co_return;
    }
    // Each goes into a row of its own in the turn in which the row it was read from goes.
    for (std::unique_ptr<Row>& twin : twins) {
        twin->take.id = newUuid();
        save(hold(std::move(twin)));
    }
}

void TakeTable::clear() {
    QStringList ids;
    ids.reserve(std::ssize(_rows));
    for (const auto& [id, row] : _rows) {
        ids.append(id);
    }
    for (const QString& id : std::as_const(ids)) {
        release(id);
    }
    for (const Row& kept : std::as_const(_keptAside)) {
        _core.media().releaseCounted(MediaKind::audio, kept.countedFile);
    }
    _stored.clear();
    _keptAside.clear();
    _twinsWithOwnAudio.clear();
    _lookups.reset();
    _hasUnresolvedPath = false;
    ++_generation;
}

const TranslationRecording* TakeTable::find(const QString& id) const {
    const auto row = _rows.find(id);
    return row == _rows.end() ? nullptr : &row->second->take;
}

TakeTable::Takes TakeTable::all() const {
    // Several readers ask in turn right after a load, and sorting thousands of takes is not free.
    if (!_allInStoreOrder) {
        _allInStoreOrder = inStoreOrder(rowsInStoreOrder());
    }
    return *_allInStoreOrder;
}

TakeTable::Takes TakeTable::filedUnder(const QString& passageId) const {
    const auto passage = _byPassage.constFind(passageId);
    return passage == _byPassage.cend() ? Takes() : inStoreOrder(passage->takes);
}

TakeTable::Takes TakeTable::withPericopeId(const QString& pericopeId) const {
    std::vector<const Row*> rows;
    if (const auto passage = _byPassage.constFind(pericopeId); passage != _byPassage.cend()) {
        for (const QString& id : passage->takes) {
            if (const Row& row = rowOf(id); row.take.pericopeId == pericopeId) {
                rows.push_back(&row);
            }
        }
    }
    for (const QString& id : lookups().filedElsewhereByPericopeId.value(pericopeId)) {
        rows.push_back(&rowOf(id));
    }
    return inStoreOrder(std::move(rows));
}

TakeTable::Takes TakeTable::withSourceId(const QString& sourceRecordingId) const {
    return inStoreOrder(lookups().bySourceId.value(sourceRecordingId));
}

TakeTable::Takes TakeTable::withReference(const QString& indexReference) const {
    return inStoreOrder(lookups().byReference.value(indexReference));
}

TakeTable::Takes TakeTable::inProjects(const QSet<QString>& projectIds) const {
    // A take is in one project, so no two projects list the same one.
    std::vector<const Row*> rows;
    for (const QString& projectId : projectIds) {
        for (const QString& id : _byProject.value(projectId)) {
            rows.push_back(&rowOf(id));
        }
    }
    return inStoreOrder(std::move(rows));
}

TakeTable::Takes TakeTable::inBook(int book) const {
    return inStoreOrder(lookups().byBook.value(book));
}

QList<int> TakeTable::booksChangedSince(quint64 revision) const {
    // A take listed before the lookups were made tells its books only when they are.
    std::ignore = lookups();
    QList<int> books;
    for (const auto [book, changedAt] : _bookRevisions.asKeyValueRange()) {
        if (changedAt > revision) {
            books.append(book);
        }
    }
    return books;
}

qsizetype TakeTable::countInProject(const QString& projectId) const {
    return _byProject.value(projectId).size();
}

TakeTable::Takes TakeTable::covering(const QString& passageId, const QString& indexReference,
                                     Covering covering) const {
    Takes takes = filedUnder(passageId);
    if (indexReference.isEmpty()) {
        return takes;
    }
    const Lookups& lookedUp = lookups();
    QSet<QString> references{indexReference};
    if (covering.asSingleRange) {
        for (const QString& reference : lookedUp.referencesByRange.value(indexReference)) {
            references.insert(reference);
        }
    }
    if (covering.byOverlap) {
        const QList<IndexRange> wanted = parseIndexRanges(indexReference);
        const auto overlapsWanted = [&wanted](const QList<IndexRange>& ranges) {
            return std::ranges::any_of(ranges, [&wanted](IndexRange range) {
                return std::ranges::any_of(
                    wanted, [range](IndexRange other) { return range.overlaps(other); });
            });
        };
        for (const IndexRange range : wanted) {
            const auto inBook = lookedUp.referencesByBook.constFind(range.book());
            if (inBook == lookedUp.referencesByBook.cend()) {
                continue;
            }
            for (const auto& [reference, ranges] : inBook->asKeyValueRange()) {
                if (overlapsWanted(ranges)) {
                    references.insert(reference);
                }
            }
        }
    }
    // A take has one reference, so no two references list the same one.
    std::vector<const Row*> elsewhere;
    for (const QString& reference : std::as_const(references)) {
        for (const QString& id : lookedUp.byReference.value(reference)) {
            if (const Row& row = rowOf(id); row.passageId != passageId) {
                elsewhere.push_back(&row);
            }
        }
    }
    std::ranges::copy(inStoreOrder(std::move(elsewhere)), std::back_inserter(takes));
    return takes;
}

void TakeTable::append(const TranslationRecording& take) {
    remove(take.id);
    save(
        hold(std::make_unique<Row>(take, take.pericopeId, MediaIndex::countedPath(take.filePath))));
}

bool TakeTable::replace(const TranslationRecording& take, QByteArray encodedRow) {
    const auto found = _rows.find(take.id);
    if (found == _rows.end() || found->second->take == take) {
        return false;
    }
    Row& row = *found->second;
    if (row.take.waveformSamples != take.waveformSamples) {
        row.storedWaveform = {};
    }
    setIndexed(row, false);
    if (row.take.filePath != take.filePath) {
        row.countedFile = MediaIndex::countedPath(take.filePath);
    }
    row.take = take;
    setIndexed(row, true);
    save(row, std::move(encodedRow));
    return true;
}

std::optional<TranslationRecording> TakeTable::remove(const QString& id) {
    if (!_rows.contains(id)) {
        return std::nullopt;
    }
    const Row row = release(id);
    _stored.remove({row.take.id, row.passageId});
    return row.take;
}

const TranslationRecording* TakeTable::findKeptAside(const QString& id) const {
    const auto kept = _keptAside.constFind(id);
    return kept == _keptAside.cend() ? nullptr : &kept->take;
}

void TakeTable::appendInPlaceOfKeptAside(const TranslationRecording& take) {
    const auto kept = _keptAside.constFind(take.id);
    if (kept == _keptAside.cend()) {
        append(take);
        return;
    }
    // Gone with the write that files the take, in the same commit.
    _stored.markKeptAsideObsolete({kept->keptAsideRowId, kept->passageId});
    // The take's audio is named by the new row before the one kept aside lets it go.
    append(take);
    _core.media().releaseCounted(MediaKind::audio, kept->countedFile);
    _keptAside.erase(kept);
}

std::vector<const TakeTable::Row*> TakeTable::rowsInStoreOrder() const {
    std::vector<const Row*> rows;
    rows.reserve(_rows.size());
    for (const auto& [id, row] : _rows) {
        rows.push_back(row.get());
    }
    std::ranges::sort(rows, {}, &Row::order);
    return rows;
}

TakeTable::Takes TakeTable::inStoreOrder(const Ids& ids) const {
    std::vector<const Row*> rows;
    rows.reserve(static_cast<size_t>(ids.size()));
    for (const QString& id : ids) {
        rows.push_back(&rowOf(id));
    }
    return inStoreOrder(std::move(rows));
}

TakeTable::Takes TakeTable::inStoreOrder(std::vector<const Row*> rows) {
    // A list filed while the table loads is in store order already, and looking costs far less
    // than sorting thousands of takes again.
    if (!std::ranges::is_sorted(rows, {}, &Row::order)) {
        std::ranges::sort(rows, {}, &Row::order);
    }
    Takes takes(rows.size());
    std::ranges::transform(rows, takes.begin(), [](const Row* row) { return &row->take; });
    return takes;
}

std::optional<QString> TakeTable::acceptLoaded(std::unique_ptr<Row> row) {
    const TranslationRecording& take = row->take;
    if (!row->keptAsideRowId.isEmpty()) {
        // Its audio may come back while the application runs, and no sweep may take it then.
        if (QString id = take.id; !_keptAside.contains(id)) {
            _core.media().retainCounted(MediaKind::audio, row->countedFile);
            _keptAside.emplace(std::move(id), std::move(*row));
        }
        throw RowList::KeptAside();
    }
    // Nearly every take loaded is new to the table, so the look for a twin makes its place.
    auto [slot, isNew] = _rows.try_emplace(take.id);
    if (!isNew) {
        const Row& held = *slot->second;
        if (!isBetterDuplicate({take, row->passageId}, {held.take, held.passageId})) {
            keepTwinWithOwnAudio(std::move(row), held);
            return std::nullopt;
        }
        auto worse = std::make_unique<Row>(release(take.id));
        _stored.markObsolete({take.id, worse->passageId});
        keepTwinWithOwnAudio(std::move(worse), *row);
        slot = _rows.try_emplace(take.id).first;
    }
    _hasUnresolvedPath |= !isAbsolutePath(take.filePath);
    return place(slot->second, std::move(row)).take.id;
}

void TakeTable::keepTwinWithOwnAudio(std::unique_ptr<Row> worse, const Row& better) {
    // Two takes of one id that name different audio are two recordings, as a clash of ids makes
    // them: the worse is not the better's old form, whose audio goes once it is replaced.
    if (worse->countedFile != better.countedFile) {
        _twinsWithOwnAudio.push_back(std::move(worse));
    }
}

TakeTable::Row& TakeTable::hold(std::unique_ptr<Row> held) {
    std::unique_ptr<Row>& slot = _rows[held->take.id];
    return place(slot, std::move(held));
}

TakeTable::Row& TakeTable::place(std::unique_ptr<Row>& slot, std::unique_ptr<Row> held) {
    Passage& passage = _byPassage[held->passageId];
    const quint64 order = ++_lastOrder;
    if (passage.takes.isEmpty()) {
        passage.place = order;
    }
    held->order = {passage.place, order};
    passage.takes.insertNew(held->take.id);
    slot = std::move(held);
    Row& row = *slot;
    _allInStoreOrder.reset();
    setIndexed(row, true);
    return row;
}

TakeTable::Row TakeTable::release(const QString& id) {
    Row row = std::move(*_rows.extract(id).mapped());
    _allInStoreOrder.reset();
    if (const auto passage = _byPassage.find(row.passageId); passage != _byPassage.end()) {
        passage->takes.remove(row.take.id);
        if (passage->takes.isEmpty()) {
            _byPassage.erase(passage);
        }
    }
    setIndexed(row, false);
    return row;
}

void TakeTable::setIndexed(Row& row, bool indexed) {
    const TranslationRecording& take = row.take;
    setTakeListed(_byProject, take.projectId, take.id, indexed);
    QList<int> books;
    if (_lookups) {
        books = setLookedUp(*_lookups, row, indexed);
    } else if (!indexed) {
        // Lookups made later will not know that the take was ever here.
        books = booksNamedBy(take.indexReference, parseIndexRanges(take.indexReference));
    }
    if (indexed) {
        _core.media().retainCounted(MediaKind::audio, row.countedFile);
    } else {
        _core.media().releaseCounted(MediaKind::audio, row.countedFile);
    }
    touch(take.projectId);
    if (indexed) {
        row.listedAt = _revision;
    }
    for (const int book : std::as_const(books)) {
        _bookRevisions.insert(book, _revision);
    }
}

const TakeTable::Lookups& TakeTable::lookups() const {
    if (!_lookups) {
        Lookups& lookups = _lookups.emplace();
        // In store order, so that each list is in that order already.
        for (const Row* row : rowsInStoreOrder()) {
            for (const int book : setLookedUp(lookups, *row, true)) {
                quint64& changedAt = _bookRevisions[book];
                changedAt = std::max(changedAt, row->listedAt);
            }
        }
    }
    return *_lookups;
}

QList<int> TakeTable::setLookedUp(Lookups& lookups, const Row& row, bool listed) {
    const TranslationRecording& take = row.take;
    if (take.pericopeId != row.passageId) {
        setTakeListed(lookups.filedElsewhereByPericopeId, take.pericopeId, take.id, listed);
    }
    if (take.sourceRecordingId) {
        setTakeListed(lookups.bySourceId, *take.sourceRecordingId, take.id, listed);
    }

    // The ranges and books of a reference are worked out only when it comes into use.
    const QString& reference = take.indexReference;
    const bool changesUse = setTakeListed(lookups.byReference, reference, take.id, listed);
    QList<int> books;
    if (changesUse && listed) {
        for (const QString& range : splitIndexReferences(reference)) {
            if (range != reference) {
                setListed(lookups.referencesByRange, range, reference, true);
            }
        }
        const QList<IndexRange> ranges = parseIndexRanges(reference);
        for (const IndexRange range : ranges) {
            lookups.referencesByBook[range.book()].insert(reference, ranges);
        }
        books = booksNamedBy(reference, ranges);
        lookups.booksByReference.insert(reference, books);
    } else if (changesUse) {
        for (const QString& range : splitIndexReferences(reference)) {
            if (range != reference) {
                setListed(lookups.referencesByRange, range, reference, false);
            }
        }
        for (const IndexRange range : parseIndexRanges(reference)) {
            const auto inBook = lookups.referencesByBook.find(range.book());
            if (inBook != lookups.referencesByBook.end() && inBook->remove(reference) &&
                inBook->isEmpty()) {
                lookups.referencesByBook.erase(inBook);
            }
        }
        books = lookups.booksByReference.take(reference);
    } else {
        books = lookups.booksByReference.value(reference);
    }
    for (const int book : std::as_const(books)) {
        setTakeListed(lookups.byBook, book, take.id, listed);
    }
    return books;
}

void TakeTable::save(Row& row, QByteArray encodedRow) {
    if (row.storedWaveform.isNull()) {
        row.storedWaveform = sideValueFromWaveform(row.take.waveformSamples);
        if (!row.take.waveformSamples.isNull() && !row.take.waveformSamples.source()) {
            // Held once, as the bytes that go to disk, and written ahead of the row: they leave
            // memory once stored, even while a batch of hundreds of takes holds back its rows,
            // and the samples are read again when first wanted, as those of a loaded take are.
            row.take.waveformSamples = waveformFromSideValue(row.storedWaveform);
            _core.saveSideValueAhead(row.storedWaveform);
        }
    }
    if (encodedRow.isEmpty()) {
        encodedRow = encodeRow(row.take, _core.supportFolder());
    }
    _stored.putEncoded({row.take.id, row.passageId}, std::move(encodedRow), row.storedWaveform);
}

QByteArray TakeTable::encodeRow(TranslationRecording take, const QString& supportFolder) {
    take.filePath = toStoredPath(take.filePath, supportFolder);
    return toJsonBytes(take.toJsonWithoutWaveform());
}

} // namespace orvel
