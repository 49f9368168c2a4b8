/*
 * Keeps image references in memory by project, one row each, and mirrors them to a stored list.
 * `load` sorts what was stored into references that are held, rows kept aside because their
 * picture is away, and ones that merge into a reference already held. `hold` and `remove` pair
 * each row with a count in the media index, so that a file is deleted only once nothing names it.
 * Deleting and relabelling look only in the active project.
 */
#include "providers/images/image_store.h"

#include "providers/store/media_file.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "utils/uuid.h"

namespace orvel {
namespace {

struct StoredReference {
    UserImageReference reference;
    bool hasFile = false;
    QString rowId;
};

StoredReference readReference(const Json& json, const QString& supportFolder,
                              const QString& rowId) {
    auto reference = UserImageReference::fromJson(json);
    QString& path = reference.image.path;
    path = resolveStoredPath(path, supportFolder);
    // A path that is still relative cannot be checked on the disk: a picture that is there could
    // pass for gone. An empty path is let through, as there is no file to look for.
    if (!path.isEmpty() && !isAbsolutePath(path)) {
        throw std::runtime_error("The support folder is not known");
    }
    return {reference, !isMediaFileGone(path), rowId};
}

/// Returns whether `first` changed.
bool takeWinningLabel(UserImageReference& first, const UserImageReference& second) {
    const UserImageReference winner = labelWinner(first, second);
    // Equal labels count as no change even if the winner's time is newer, so no row is saved for
    // the time alone.
    if (winner.image.label == first.image.label) {
        return false;
    }
    first.image.label = winner.image.label;
    if (winner.labelUpdatedAt) {
        first.labelUpdatedAt = winner.labelUpdatedAt;
    }
    return true;
}

} // namespace

ImageStore::ImageStore(StoreCore& core, const StoreContext& context)
    : _core(core), _context(context), _stored(core, u"user_image_references"_s) {}

QCoro::Task<> ImageStore::load() {
    // Copies, as pointers into the lists would go stale when `hold` appends. A row relabelled
    // twice stands here twice, and the copy with the final label is saved last.
    QList<Row> relabelled;
    co_await _stored.load(
        [folder = _core.supportFolder()](const Json& json, const PreferenceRow& row) {
            return std::make_optional(readReference(json, folder, row.id));
        },
        [this, &relabelled](const StoredReference& stored,
                            const QString&) -> std::optional<QString> {
            const UserImageReference& reference = stored.reference;
            // The first stored row with a picture present wins; a later one with its image id in
            // the project only offers its label, whether or not its own file is there.
            Row* first = find(reference.projectId, reference.image.id);
            if (!first && stored.hasFile) {
                // `hold` gives the row a new id, which is returned because later saves and
                // removals use it.
                return hold(reference).id;
            }
            if (!first && !reference.image.path.isEmpty()) {
                // A picture that is away may come back, as a folder that was moved away does.
                _keptAside[reference.projectId].append(stored.rowId);
                throw RowList::KeptAside();
            }
            if (first && takeWinningLabel(first->reference, reference)) {
                relabelled.append(*first);
            }
            return std::nullopt;
        });
    for (const Row& row : std::as_const(relabelled)) {
        save(row);
    }
    if (!_rowsByProject.isEmpty()) {
        _core.notify(Topic::images);
    }
}

void ImageStore::clear() {
    for (const QList<Row>& rows : std::exchange(_rowsByProject, {})) {
        for (const Row& row : rows) {
            // Only held rows have a count to give back; those kept aside were never retained.
            _core.media().release(MediaKind::image, {row.reference.image.path});
        }
    }
    _stored.clear();
    _keptAside.clear();
}

QList<UserImageReference> ImageStore::imageReferencesFor(const QString& indexReference) const {
    return imageReferencesUnder({indexReference});
}

QList<UserImageReference> ImageStore::imageReferencesForPassage(const QString& indexReference,
                                                                const QString& passageId) const {
    return imageReferencesUnder(passageImageReferenceIds(indexReference, passageId));
}

QList<UserImageReference> ImageStore::imageReferencesUnder(const QStringList& referenceIds) const {
    QList<UserImageReference> references;
    for (const QList<Row> rows = _rowsByProject.value(_context.activeProjectId());
         const Row& row : rows) {
        if (referenceIds.contains(row.reference.referenceId)) {
            references.append(row.reference);
        }
    }
    return references;
}

QList<UserImageReference> ImageStore::imageReferencesForProject(const QString& projectId) const {
    const QList<Row> rows = _rowsByProject.value(projectId);
    QList<UserImageReference> references;
    std::ranges::transform(rows, std::back_inserter(references), &Row::reference);
    return references;
}

void ImageStore::addImageReference(const UserImageReference& reference) {
    // The row that `hold` returns lies in the project's list, so it must be used before anything
    // else is appended there.
    save(hold(reference));
    _core.notify(Topic::images);
}

void ImageStore::importImageReference(const UserImageReference& reference) {
    if (!find(reference.projectId, reference.image.id)) {
        addImageReference(reference);
    }
}

void ImageStore::deleteImageReference(const QString& imageId) {
    const QString projectId = _context.activeProjectId();
    if (const Row* row = find(projectId, imageId)) {
        QList<Row>& rows = _rowsByProject[projectId];
        // The distance from the list's start is the index, 2 for the third row, so the list must
        // not change between `find` and here. The row leaves the list before its file is
        // considered.
        remove(rows.takeAt(row - rows.constData()));
        _core.notify(Topic::images);
    }
}

void ImageStore::updateImageReferenceLabel(const QString& imageId, const QString& text) {
    // Kept on one line, as a pasted name could break it into several or carry a character that
    // draws as a box.
    const QString label = typedName(text);
    Row* row = find(_context.activeProjectId(), imageId);
    // Compared once cleaned, so text that differs only in what `typedName` takes out changes
    // neither the row nor its time.
    if (!row || row->reference.image.label == label) {
        return;
    }
    row->reference.image.label = label;
    row->reference.labelUpdatedAt = _core.clock().now();
    save(*row);
    _core.notify(Topic::images);
}

void ImageStore::removeProjectImages(const QString& projectId) {
    QList<RowList::Address> keptAside;
    for (QString& rowId : _keptAside.take(projectId)) {
        keptAside.append({std::move(rowId)});
    }
    _stored.removeKeptAside(keptAside);
    const QList<Row> rows = _rowsByProject.take(projectId);
    for (const Row& row : rows) {
        remove(row);
    }
    // Rows kept aside were never shown, so their removal alone notifies nobody.
    if (!rows.isEmpty()) {
        _core.notify(Topic::images);
    }
}

ImageStore::Row* ImageStore::find(const QString& projectId, const QString& imageId) {
    const auto rows = _rowsByProject.find(projectId);
    if (rows == _rowsByProject.end()) {
        return nullptr;
    }
    const auto row =
        std::ranges::find(*rows, imageId, [](const Row& each) { return each.reference.image.id; });
    return row == rows->end() ? nullptr : &*row;
}

const ImageStore::Row& ImageStore::hold(const UserImageReference& reference) {
    _core.media().retain(MediaKind::image, {reference.image.path});
    return _rowsByProject[reference.projectId].emplaceBack(Row{newUuid(), reference});
}

void ImageStore::save(const Row& row) {
    UserImageReference stored = row.reference;
    // Changed on a copy: the row in memory keeps its full path, which the media index counts by.
    stored.image.path = toStoredPath(stored.image.path, _core.supportFolder());
    _stored.put({row.id}, stored.toJson());
}

void ImageStore::remove(const Row& row) {
    _stored.remove({row.id});
    // The row's own count has to go first, or it would keep the file. A file that another
    // reference names stays.
    _core.media().release(MediaKind::image, {row.reference.image.path});
    _core.deleteFilesIfUnreferenced(MediaKind::image, {row.reference.image.path});
}

} // namespace orvel
