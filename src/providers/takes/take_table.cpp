#include "providers/takes/take_table.h"

#include "models/take_merge/take_matching.h"
#include "providers/store/media_file.h"
#include "providers/store/store_core.h"
#include "providers/takes/stored_waveform.h"
#include "scripture/index_reference.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text_pool.h"

namespace orvel {
namespace {

template <typename Key, typename Set>
void setListed(QHash<Key, Set>& index, const Key& key, const QString& entry, bool listed) {
    Set& entries = index[key];
    if (listed) {
        entries.insert(entry);
    } else {
        entries.remove(entry);
    }
    if (entries.isEmpty()) {
        index.remove(key);
    }
}

std::optional<TranslationRecording> readTake(const PreferenceRow& row, const QString& supportFolder,
                                             TextPool& texts) {
    auto take = TranslationRecording::fromStored(row.json);
    take.filePath = resolveStoredPath(take.filePath, supportFolder);
    if (isMediaFileGone(take.filePath)) {
        return std::nullopt;
    }
    for (QString* text :
         {&take.projectId, &take.pericopeId, &take.indexReference, &take.authorFingerprint}) {
        *text = texts.shared(std::move(*text));
    }
    if (!row.side.isNull()) {
        take.waveformSamples = waveformFromSideValue(row.side);
    }
    return take;
}

} // namespace

TakeTable::TakeTable(StoreCore& core) : _core(core), _stored(core, u"translation_recordings"_s) {}

QCoro::Task<> TakeTable::load() {
    co_await _stored.loadStored(
        [folder = _core.supportFolder(), texts = std::make_shared<TextPool>()](
            const PreferenceRow& row) { return readTake(row, folder, *texts); },
        [this](TranslationRecording take, const QString& passageId) {
            return acceptLoaded(std::move(take), passageId);
        });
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
    _stored.clear();
    _hasUnresolvedPath = false;
    ++_generation;
}

const TranslationRecording* TakeTable::find(const QString& id) const {
    const auto row = _rows.find(id);
    return row == _rows.end() ? nullptr : &row->second.take;
}

TakeTable::Takes TakeTable::all() const {
    std::vector<const Row*> rows;
    rows.reserve(_rows.size());
    for (const auto& [id, row] : _rows) {
        rows.push_back(&row);
    }
    return inStoreOrder(std::move(rows));
}

TakeTable::Takes TakeTable::filedUnder(const QString& passageId) const {
    return inStoreOrder(_byPassage.value(passageId));
}

TakeTable::Takes TakeTable::withPericopeId(const QString& pericopeId) const {
    return inStoreOrder(_byPericopeId.value(pericopeId));
}

TakeTable::Takes TakeTable::withSourceId(const QString& sourceRecordingId) const {
    return inStoreOrder(_bySourceId.value(sourceRecordingId));
}

TakeTable::Takes TakeTable::withReference(const QString& indexReference) const {
    return inStoreOrder(_byReference.value(indexReference));
}

TakeTable::Takes TakeTable::inProjects(const QSet<QString>& projectIds) const {
    // A take is in one project, so no two projects list the same one.
    std::vector<const Row*> rows;
    for (const QString& projectId : projectIds) {
        for (const QString& id : _byProject.value(projectId)) {
            rows.push_back(&_rows.find(id)->second);
        }
    }
    return inStoreOrder(std::move(rows));
}

TakeTable::Takes TakeTable::inBook(int book) const {
    return inStoreOrder(_byBook.value(book));
}

QList<int> TakeTable::booksChangedSince(quint64 revision) const {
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
    QSet<QString> references{indexReference};
    if (covering.asSingleRange) {
        for (const QString& reference : _referencesByRange.value(indexReference)) {
            references.insert(reference);
        }
    }
    if (covering.byOverlap) {
        for (const IndexRange range : parseIndexRanges(indexReference)) {
            for (const auto inBook = _referencesByBook.value(range.book());
                 const QString& reference : inBook) {
                if (indexRangesOverlap(indexReference, reference)) {
                    references.insert(reference);
                }
            }
        }
    }
    // A take has one reference, so no two references list the same one.
    std::vector<const Row*> elsewhere;
    for (const QString& reference : std::as_const(references)) {
        for (const QString& id : _byReference.value(reference)) {
            if (const Row& row = _rows.find(id)->second; row.passageId != passageId) {
                elsewhere.push_back(&row);
            }
        }
    }
    std::ranges::copy(inStoreOrder(std::move(elsewhere)), std::back_inserter(takes));
    return takes;
}

void TakeTable::append(const TranslationRecording& take) {
    remove(take.id);
    save(hold(take, take.pericopeId));
}

bool TakeTable::replace(const TranslationRecording& take) {
    const auto found = _rows.find(take.id);
    if (found == _rows.end() || found->second.take == take) {
        return false;
    }
    Row& row = found->second;
    if (row.take.waveformSamples != take.waveformSamples) {
        row.storedWaveform = {};
    }
    setIndexed(row.take, false);
    row.take = take;
    setIndexed(take, true);
    save(row);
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

TakeTable::Takes TakeTable::inStoreOrder(const Ids& ids) const {
    std::vector<const Row*> rows;
    rows.reserve(static_cast<size_t>(ids.size()));
    for (const QString& id : ids) {
        rows.push_back(&_rows.find(id)->second);
    }
    return inStoreOrder(std::move(rows));
}

TakeTable::Takes TakeTable::inStoreOrder(std::vector<const Row*> rows) {
    std::ranges::sort(rows, {}, &Row::order);
    Takes takes(rows.size());
    std::ranges::transform(rows, takes.begin(), [](const Row* row) { return &row->take; });
    return takes;
}

std::optional<QString> TakeTable::acceptLoaded(TranslationRecording take,
                                               const QString& passageId) {
    if (const auto twin = _rows.find(take.id); twin != _rows.end()) {
        if (!isBetterDuplicate({take, passageId}, {twin->second.take, twin->second.passageId})) {
            return std::nullopt;
        }
        _stored.markObsolete({take.id, release(take.id).passageId});
    }
    _hasUnresolvedPath |= !isAbsolutePath(take.filePath);
    return hold(std::move(take), passageId).take.id;
}

TakeTable::Row& TakeTable::hold(TranslationRecording take, const QString& passageId) {
    Ids& siblings = _byPassage[passageId];
    const quint64 order = ++_lastOrder;
    const quint64 passageOrder =
        siblings.isEmpty() ? order : _rows.find(*siblings.begin())->second.order.first;
    siblings.insert(take.id);
    const QString id = take.id;
    Row& row = _rows.try_emplace(id, std::move(take), passageId, std::pair(passageOrder, order))
                   .first->second;
    setIndexed(row.take, true);
    return row;
}

TakeTable::Row TakeTable::release(const QString& id) {
    Row row = std::move(_rows.extract(id).mapped());
    setListed(_byPassage, row.passageId, row.take.id, false);
    setIndexed(row.take, false);
    return row;
}

void TakeTable::setIndexed(const TranslationRecording& take, bool indexed) {
    setListed(_byPericopeId, take.pericopeId, take.id, indexed);
    setListed(_byProject, take.projectId, take.id, indexed);
    if (take.sourceRecordingId) {
        setListed(_bySourceId, *take.sourceRecordingId, take.id, indexed);
    }

    const QString& reference = take.indexReference;
    const bool wasInUse = _byReference.contains(reference);
    setListed(_byReference, reference, take.id, indexed);
    const bool isInUse = _byReference.contains(reference);
    if (wasInUse != isInUse) {
        for (const QString& range : splitIndexReferences(reference)) {
            setListed(_referencesByRange, range, reference, indexed);
        }
        QList<int> named = booksInIndexReference(reference);
        for (const IndexRange range : parseIndexRanges(reference)) {
            setListed(_referencesByBook, range.book(), reference, indexed);
            if (!named.contains(range.book())) {
                named.append(range.book());
            }
        }
        if (isInUse) {
            _booksByReference.insert(reference, named);
        }
    }
    const QList<int> books = _booksByReference.value(reference);
    if (!isInUse) {
        _booksByReference.remove(reference);
    }
    for (const int book : books) {
        setListed(_byBook, book, take.id, indexed);
    }

    if (indexed) {
        _core.media().retain(MediaKind::audio, {take.filePath});
    } else {
        _core.media().release(MediaKind::audio, {take.filePath});
    }
    touch(take.projectId);
    for (const int book : books) {
        _bookRevisions.insert(book, _revision);
    }
}

void TakeTable::save(Row& row) {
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
    TranslationRecording stored = row.take;
    stored.filePath = toStoredPath(stored.filePath, _core.supportFolder());
    _stored.put({stored.id, row.passageId}, stored.toJsonWithoutWaveform(), row.storedWaveform);
}

} // namespace orvel
