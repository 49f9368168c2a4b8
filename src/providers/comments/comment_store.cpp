/*
 * Keeps the comments of takes in memory, one thread for each take id, and writes changes to two
 * row lists: comments and viewed times. load() fills the threads; until then, edits that can wait
 * are queued by heldUntilRead(), while imports throw. A comment's place is its index in the
 * session; the order table maps shown positions to places and is empty when the two agree. Edits
 * to comments go through append(), replace() and removeAt(), which keep row ids, lookup tables,
 * media counts, journal and saved rows in step.
 */
#include "providers/comments/comment_store.h"

#include "models/bundles/manifest/comment_twins.h"
#include "models/comments/comment_merge.h"
#include "models/projects/project.h"
#include "platform/disk/file_presence.h"
#include "platform/preferences/preference_store.h"
#include "providers/comments/comment_files.h"
#include "providers/store/media_file.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text_pool.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace orvel {
namespace {

/// How long a thread grows before its lookups go through tables of their own.
constexpr qsizetype indexedFrom = 16;
/// How many of a thread's latest changes are told to whoever shows it; after more at once it is
/// read again, as a whole import of it is.
constexpr qsizetype journalLength = 32;

/// By round, then by time.
std::pair<int, qint64> threadKey(const RefineComment& comment) {
    // Pairs compare the round first, so a comment of round 1 made at 11:00 still comes before one
    // of round 2 made at 10:00.
    return {comment.round, comment.createdAt.microsecondsSinceEpoch()};
}

std::optional<RefineComment> readComment(const PreferenceRow& row, const QString& supportFolder,
                                         const FolderPresence& files, TextPool& texts) {
    auto comment = withMappedPaths(RefineComment::fromStored(row.json, &texts, row.group),
                                   resolveStoredPath, supportFolder);
    if (comment.audioPath && !comment.isAudio()) {
        return std::nullopt;
    }
    // A voice note that is away may come back, and the text and pictures sent with it wait for it.
    if (comment.isAudio() && isMediaFileGone(*comment.audioPath, files)) {
        throw RowList::KeptAsideWith<RefineComment>{std::move(comment)};
    }
    // Pictures are dropped one by one when gone: a comment with text and two pictures, one of them
    // gone, stays with one picture. Without text or audio, and with its last picture gone, it is
    // dropped whole below.
    comment.images.removeIf(
        [&files](const ImageAsset& image) { return isMediaFileGone(image.path, files); });
    if (!comment.isText() && !comment.isAudio() && !comment.hasImages()) {
        return std::nullopt;
    }
    return comment;
}

const auto commentsKey = u"refine_sessions"_s;
const auto viewedKey = u"refine_sessions_viewed"_s;

} // namespace

CommentsNotReadException::CommentsNotReadException()
    : std::runtime_error("The comments could not be read, so none can be imported") {}

CommentStore::CommentStore(StoreCore& core, const StoreContext& context)
    : _core(core),
      _context(context),
      _commentRows(core, commentsKey),
      _viewedRows(core, viewedKey, RowList::Media::none),
      _keptAside(core, _commentRows) {}

QStringList CommentStore::preferenceLists() {
    return {commentsKey, viewedKey};
}

QCoro::Task<> CommentStore::fetchRows() {
    for (const QString& key : preferenceLists()) {
        co_await guarded(this, _core.preferences().loadList(key));
    }
}

QCoro::Task<> CommentStore::load() {
    // Both lists are in memory before anything is taken in: when one cannot be read, the comments
    // stay unread and their edits held, for a later attempt to make.
    co_await guarded(this, fetchRows());
    // From here a failure no longer holds the edits back: they are made on whatever was taken in,
    // and the exception then goes on to the caller.
    try {
        co_await readRows();
    } catch (const std::exception&) {
        // Not after `Cancelled`, which ends a read that outlived the store.
        makeHeldEdits();
        throw;
    }
    makeHeldEdits();
}

QCoro::Task<> CommentStore::readRows() {
    co_await _commentRows.loadStoredRuns(
        [folder = _core.supportFolder(),
         files = std::make_shared<FolderPresence>(_core.supportFolder()),
         texts = std::make_shared<TextPool>()](const PreferenceRow& row) {
            return readComment(row, folder, *files, *texts);
        },
        [this](QList<RefineComment> comments, const QString& takeId) {
            return holdAll(takeId, std::move(comments));
        },
        [this](RefineComment comment, const PreferenceRow& row) {
            _keptAside.keep(std::move(comment), row.group, row.id);
        },
        [this](size_t, size_t takes) {
            _threads.reserve(_threads.size() + static_cast<qsizetype>(takes));
        });
    // Comes after the comments, since a viewed time is set on a thread that must exist by then; a
    // time for a take without a thread is answered with nullopt.
    co_await _viewedRows.load(
        [](const Json& json, const PreferenceRow&) {
            return std::make_optional(RefineSession::fromJson(json));
        },
        [this](const RefineSession& viewed, const QString&) -> std::optional<QString> {
            const auto thread = _threads.find(viewed.recordingId);
            if (thread == _threads.end()) {
                return std::nullopt;
            }
            thread->session.lastViewedAt = viewed.lastViewedAt;
            return viewed.recordingId;
        });
    if (!_threads.isEmpty()) {
        _core.notify(Topic::comments);
    }
}

// Setting _isRead lets later edits run at once, and a load still under way then finds nothing to
// make in makeHeldEdits(). Edits held so far are discarded. The raised revision makes a thread
// started later refuse revisions handed out before.
void CommentStore::clear() {
    _isRead = true;
    ++_revision;
    _heldEdits.clear();
    for (const Thread& thread : std::exchange(_threads, {})) {
        for (const RefineComment& comment : thread.session.comments) {
            countMedia(_core.media(), comment, &MediaIndex::release);
        }
    }
    _keptAside.clear();
    _commentRows.clear();
    _viewedRows.clear();
}

// Gives an unknown take an empty session under its id. The comments come in the order of the
// session, not in that of the thread; refineCommentsFor() gives the latter.
RefineSession CommentStore::refineSessionFor(const QString& takeId) const {
    const RefineSession* session = findSession(takeId);
    return session ? *session : RefineSession{.recordingId = takeId};
}

QList<RefineComment> CommentStore::refineCommentsFor(const QString& takeId) const {
    const auto thread = _threads.constFind(takeId);
    if (thread == _threads.cend()) {
        return {};
    }
    if (thread->order.isEmpty()) {
        return thread->session.comments;
    }
    QList<RefineComment> comments;
    comments.reserve(thread->order.size());
    for (const qsizetype place : thread->order) {
        comments.append(thread->session.comments.at(place));
    }
    return comments;
}

std::optional<RefineComment> CommentStore::refineComment(const QString& takeId,
                                                         const QString& commentId) const {
    const auto thread = _threads.constFind(takeId);
    const qsizetype place = thread == _threads.cend() ? -1 : firstPlaceOf(*thread, commentId);
    return place < 0 ? std::nullopt : std::optional(thread->session.comments.at(place));
}

qsizetype CommentStore::threadSize(const QString& takeId) const {
    const RefineSession* session = findSession(takeId);
    return session ? session->comments.size() : 0;
}

// The range is cut to what the thread has: of 10 comments, first 8 and count 5 give positions 8
// and 9. A negative first starts at 0 but still shortens the end, so -2 and 5 give positions 0 to
// 2.
QList<ThreadEntry> CommentStore::threadEntries(const QString& takeId, qsizetype first,
                                               qsizetype count) const {
    const auto thread = _threads.constFind(takeId);
    if (thread == _threads.cend()) {
        return {};
    }
    const qsizetype end = std::min(first + count, thread->rowIds.size());
    QList<ThreadEntry> entries;
    entries.reserve(std::max<qsizetype>(end - first, 0));
    for (qsizetype shown = std::max<qsizetype>(first, 0); shown < end; ++shown) {
        const qsizetype place = thread->order.isEmpty() ? shown : thread->order.at(shown);
        entries.append({thread->rowIds.at(place), thread->session.comments.at(place)});
    }
    return entries;
}

// Answers nullopt when the take has no thread or its journal does not reach back to the revision,
// so the caller must read the thread again; an empty list means that nothing changed. The changes
// must be applied in their order, as each place counts positions after the changes before it.
std::optional<QList<ThreadChange>> CommentStore::threadChangesSince(const QString& takeId,
                                                                    quint64 revision) const {
    const auto thread = _threads.constFind(takeId);
    if (thread == _threads.cend() || revision < thread->journalFrom) {
        return std::nullopt;
    }
    QList<ThreadChange> changes;
    for (const auto& [made, change] : thread->journal) {
        if (made > revision) {
            changes.append(change);
        }
    }
    return changes;
}

QList<RefineComment> CommentStore::refineCommentsForTakes(const QStringList& takeIds) const {
    QList<RefineComment> comments;
    for (const QString& takeId : takeIds) {
        comments.append(refineSessionFor(takeId).comments);
    }
    std::ranges::stable_sort(comments, {}, threadKey);
    return comments;
}

int CommentStore::unreadRefineCommentCount(const QString& takeId) const {
    const RefineSession* session = findSession(takeId);
    return session ? session->unreadCount() : 0;
}

void CommentStore::addRefineComment(RefineComment comment, const QString& takeProjectId) {
    // A collection's view, or a quit that sends a voice note, comments on the takes of projects
    // that are not the active one.
    const Project* project =
        _context.findProject(takeProjectId.isEmpty() ? _context.activeProjectId() : takeProjectId);
    // The round is settled now, not when a held edit is made, so a project that moves on meanwhile
    // does not change it. An unknown project gives round 0.
    comment.round = project ? project->currentRound : 0;
    const auto add = [this, comment] {
        append(comment);
        _core.notify(Topic::comments);
    };
    if (!heldUntilRead(add)) {
        add();
    }
}

// An id may occur more than once in a thread. By id alone the first in the session is removed,
// while the overload that takes the shown comment looks for the copy that equals it.
void CommentStore::deleteRefineComment(const QString& takeId, const QString& commentId) {
    editOne(
        takeId, [commentId](const Thread& thread) { return firstPlaceOf(thread, commentId); },
        [this](Thread& thread, qsizetype place) { removeOne(thread, place); });
}

void CommentStore::deleteRefineComment(const RefineComment& shown) {
    editOne(
        shown.recordingId, [shown](const Thread& thread) { return placeOf(thread, shown); },
        [this](Thread& thread, qsizetype place) { removeOne(thread, place); });
}

void CommentStore::deleteRefineComments(const QString& takeId, const QString& commentId) {
    Q_ASSERT(_isRead);
    if (const auto thread = _threads.find(takeId); thread != _threads.end()) {
        for (qsizetype place = 0; (place = firstPlaceOf(*thread, commentId)) >= 0;) {
            removeAt(*thread, place);
        }
        saveLastViewed(*thread);
    }
    _keptAside.remove(takeId, commentId);
    _core.notify(Topic::comments);
}

void CommentStore::removeOne(Thread& thread, qsizetype place) {
    removeAt(thread, place);
    saveLastViewed(thread);
}

// Takes in a comment from outside: into its match in the thread, else into one kept aside, else as
// a new one. Returns true just for the last case, so bringing in the same comment twice counts it
// once.
bool CommentStore::importOrMergeRefineComment(const RefineComment& incoming) {
    if (!_isRead) {
        throw CommentsNotReadException();
    }
    // Looked up in place: a copy of the thread held meanwhile would make each append copy it whole.
    const auto thread = _threads.find(incoming.recordingId);
    const qsizetype place = thread == _threads.end() ? -1 : arrivalPlaceOf(*thread, incoming.id);
    bool isNew = false;
    if (place >= 0) {
        const CommentMerge merge =
            mergeRefineComment(thread->session.comments.at(place), withoutMissingAudio(incoming));
        // Replacing counts the old voice note out of the index. Asked before that, the deletion
        // would find the displaced file still referenced and leave it.
        replace(*thread, place, merge.comment);
        _core.deleteFilesIfUnreferenced(MediaKind::audio, {merge.displacedAudio});
    } else if (!mergeIntoKeptAside(incoming)) {
        append(incoming);
        isNew = true;
    }
    _core.notify(Topic::comments);
    return isNew;
}

// When the merged voice note's file is here, the comment moves into the thread; otherwise the
// merged comment replaces the one kept aside. Either way the incoming comment is used up and the
// result is true, so the caller must not append it.
bool CommentStore::mergeIntoKeptAside(const RefineComment& incoming) {
    const RefineComment* kept = _keptAside.find(incoming.recordingId, incoming.id);
    if (!kept) {
        return false;
    }
    const CommentMerge merge = mergeRefineComment(*kept, withoutMissingAudio(incoming));
    // Filed under the take whose row kept it, whatever a damaged row named.
    RefineComment merged = merge.comment;
    merged.recordingId = incoming.recordingId;
    if (QFileInfo::exists(*merged.audioPath)) {
        // The row that kept it aside goes with the write that files it, in the same commit.
        _keptAside.takeOut(merged);
        append(merged);
    } else {
        _keptAside.replace(merged);
    }
    _core.deleteFilesIfUnreferenced(MediaKind::audio, {merge.displacedAudio});
    return true;
}

void CommentStore::toggleReaction(const QString& takeId, const QString& commentId,
                                  const QString& reaction) {
    editOne(
        takeId, [commentId](const Thread& thread) { return firstPlaceOf(thread, commentId); },
        [this, reaction](Thread& thread, qsizetype place) { toggleOne(thread, place, reaction); });
}

void CommentStore::toggleReaction(const RefineComment& shown, const QString& reaction) {
    editOne(
        shown.recordingId, [shown](const Thread& thread) { return placeOf(thread, shown); },
        [this, reaction](Thread& thread, qsizetype place) { toggleOne(thread, place, reaction); });
}

// A reaction is on or off here: a missing one becomes 1, and a count of 3 is removed whole rather
// than lowered to 2. The change is made on a copy, as replace() compares it with the held comment.
void CommentStore::toggleOne(Thread& thread, qsizetype place, const QString& reaction) {
    RefineComment comment = thread.session.comments.at(place);
    if (comment.reactions.value(reaction) < 1) {
        comment.reactions.insert(reaction, 1);
    } else {
        comment.reactions.remove(reaction);
    }
    replace(thread, place, comment);
}

// Takes a way to find the comment instead of its place, because places can shift while an edit
// waits; find runs right before edit. While the comments are unread the whole call is queued with
// copies of its arguments.
void CommentStore::editOne(const QString& takeId, std::function<qsizetype(const Thread&)> find,
                           std::function<void(Thread&, qsizetype)> edit) {
    if (heldUntilRead([=, this] { editOne(takeId, find, edit); })) {
        return;
    }
    const auto thread = _threads.find(takeId);
    if (thread == _threads.end()) {
        return;
    }
    if (const qsizetype place = find(*thread); place >= 0) {
        edit(*thread, place);
    }
    _core.notify(Topic::comments);
}

void CommentStore::markRefineCommentsViewed(const QString& takeId) {
    // The time is taken here, so a mark held until the read keeps the moment of viewing.
    markViewedAt(takeId, _core.clock().now());
}

void CommentStore::markViewedAt(const QString& takeId, const Timestamp& time) {
    if (heldUntilRead([=, this] { markViewedAt(takeId, time); })) {
        return;
    }
    const auto thread = _threads.find(takeId);
    if (thread == _threads.end() || !thread->session.hasComments()) {
        return;
    }
    thread->session.lastViewedAt = time;
    saveLastViewed(*thread);
    _core.notify(Topic::comments);
}

CommentStore::TakeComments CommentStore::takeComments(const QString& takeId) const {
    return {.shown = refineSessionFor(takeId).comments, .keptAside = _keptAside.entriesOf(takeId)};
}

void CommentStore::putBackRefineComments(const QString& takeId, const TakeComments& comments) {
    Q_ASSERT(_isRead);
    // Before those kept aside: a comment brought into sight went to the row that kept it aside.
    if (const auto thread = _threads.find(takeId);
        thread == _threads.end() ? !comments.shown.isEmpty()
                                 : thread->session.comments != comments.shown) {
        // A file that the comments name again stays: each deletion asks first.
        while (thread != _threads.end() && !thread->rowIds.isEmpty()) {
            // Taken from the end, no other place shifts and the table of first places is not
            // rebuilt at each step.
            removeAt(*thread, thread->rowIds.size() - 1);
        }
        for (const RefineComment& comment : comments.shown) {
            append(comment);
        }
        _core.notify(Topic::comments);
    }
    _keptAside.putBack(takeId, comments.keptAside);
}

void CommentStore::removeRefineSessions(const QStringList& takeIds) {
    if (heldUntilRead([=, this] { removeRefineSessions(takeIds); })) {
        return;
    }
    bool removedAny = false;
    for (const QString& takeId : takeIds) {
        _keptAside.drop(takeId);
        Thread thread = _threads.take(takeId);
        // A thread started again for this take gets a journal that begins no earlier than this, so
        // a viewer with an older revision is told to read it anew.
        ++_revision;
        while (!thread.rowIds.isEmpty()) {
            removeAt(thread, thread.rowIds.size() - 1);
            removedAny = true;
        }
        _viewedRows.remove({takeId});
    }
    if (removedAny) {
        _core.notify(Topic::comments);
    }
}

int CommentStore::adoptOrphanedComments(const QSet<QString>& fingerprints) {
    Q_ASSERT(_isRead);
    const QString localFingerprint = _context.localFingerprint();
    if (localFingerprint.isEmpty()) {
        return 0;
    }
    int adopted = 0;
    for (Thread& thread : _threads) {
        for (qsizetype place = 0; place < thread.rowIds.size(); ++place) {
            RefineComment comment = thread.session.comments.at(place);
            if (!comment.authorIsImported && fingerprints.contains(comment.authorFingerprint)) {
                comment.authorFingerprint = localFingerprint;
                // This may move the comment in the thread's order but not in the session, so the
                // loop over places goes on undisturbed.
                replace(thread, place, comment);
                ++adopted;
            }
        }
    }
    if (adopted > 0) {
        _core.notify(Topic::comments);
    }
    return adopted;
}

// True means that the edit is queued and the caller must stop; false means that the caller has to
// act itself.
bool CommentStore::heldUntilRead(std::function<void()> edit) {
    if (_isRead) {
        return false;
    }
    _heldEdits.push_back(std::move(edit));
    return true;
}

void CommentStore::makeHeldEdits() {
    // Set before the edits run, since those that call their method again ask heldUntilRead() and
    // would otherwise queue themselves once more. If already set, as after clear(), there is
    // nothing left to make.
    if (std::exchange(_isRead, true)) {
        return;
    }
    const StoreCore::Batch batch(_core);
    for (const auto& edit : std::exchange(_heldEdits, {})) {
        edit();
    }
}

const RefineSession* CommentStore::findSession(const QString& takeId) const {
    const auto thread = _threads.constFind(takeId);
    return thread == _threads.cend() ? nullptr : &thread->session;
}

CommentStore::Thread& CommentStore::threadOf(const QString& takeId) {
    auto thread = _threads.find(takeId);
    if (thread == _threads.end()) {
        thread = _threads.insert(
            takeId, Thread{.session = {.recordingId = takeId}, .journalFrom = _revision});
    }
    return *thread;
}

// Takes in stored comments in bulk, without saving or noting them one by one; the restarted
// journal makes viewers read the thread again. Comments already held stay in front, and the row
// ids returned are those of the newcomers alone.
QStringList CommentStore::holdAll(const QString& takeId, QList<RefineComment> comments) {
    Thread& thread = threadOf(takeId);
    QList<RefineComment>& held = thread.session.comments;
    const qsizetype first = held.size();
    if (held.isEmpty()) {
        held = std::move(comments);
    } else {
        held.append(std::move(comments));
    }
    thread.rowIds.reserve(held.size());
    for (qsizetype place = first; place < held.size(); ++place) {
        file(thread, place);
    }
    orderAll(thread);
    restartJournal(thread);
    return thread.rowIds.mid(first);
}

// The comment must already be in the session and be filed in turn, because its row id is appended
// and has to land at the same index. Repeated ids are told apart by plus signs: three comments
// with id a are filed as a, a+ and a++.
const QString& CommentStore::file(Thread& thread, qsizetype place) {
    RefineComment& comment = thread.session.comments[place];
    QString rowId = comment.id;
    while (thread.indexed ? thread.takenRowIds.contains(rowId) : thread.rowIds.contains(rowId)) {
        rowId += u'+';
    }
    if (thread.indexed) {
        if (!thread.firstPlaces.contains(comment.id)) {
            thread.firstPlaces.insert(comment.id, place);
        }
        thread.takenRowIds.insert(rowId);
    } else if (thread.rowIds.size() + 1 >= indexedFrom) {
        // Reached with the 16th row id, and not undone when the thread shrinks. In a bulk load the
        // session already has the later comments, so indexPlaces() covers them too.
        thread.indexed = true;
        thread.takenRowIds = QSet<QString>(thread.rowIds.cbegin(), thread.rowIds.cend());
        thread.takenRowIds.insert(rowId);
        indexPlaces(thread);
    }
    // Thousands of comments name the same few takes: an equal id shares the thread's text.
    if (comment.recordingId == thread.session.recordingId) {
        comment.recordingId = thread.session.recordingId;
    }
    countMedia(_core.media(), comment, &MediaIndex::retain);
    thread.rowIds.append(std::move(rowId));
    return thread.rowIds.last();
}

// The order of the steps matters: file() needs the comment in the session, orderAppended() tells
// the position to note, and save() needs the row id from file(). The viewed time is written again
// because its row is gone if the thread had been emptied.
void CommentStore::append(const RefineComment& comment) {
    Thread& thread = threadOf(comment.recordingId);
    thread.session.comments.append(comment);
    file(thread, thread.session.comments.size() - 1);
    note(thread, {.kind = ThreadChange::Kind::added, .place = orderAppended(thread)});
    save(thread, thread.rowIds.size() - 1);
    saveLastViewed(thread);
}

// The place keeps its row id even when the comment's own id changes. An equal comment ends the
// call at once, with no save and no journal entry. Deleting a displaced file is left to the
// caller.
void CommentStore::replace(Thread& thread, qsizetype place, const RefineComment& comment) {
    RefineComment& held = thread.session.comments[place];
    if (held == comment) {
        return;
    }
    const qsizetype shown = threadPlace(thread, place);
    const RefineComment replaced = std::exchange(held, comment);
    countMedia(_core.media(), replaced, &MediaIndex::release);
    countMedia(_core.media(), comment, &MediaIndex::retain);
    if (replaced.id != comment.id && thread.indexed) {
        indexPlaces(thread);
    }
    qsizetype reordered = shown;
    if (threadKey(replaced) != threadKey(comment)) {
        if (thread.order.isEmpty()) {
            thread.order.resize(thread.session.comments.size());
            std::iota(thread.order.begin(), thread.order.end(), 0);
        }
        // The place must leave the table before orderOne() enters it anew. With places 0, 1, 2 in
        // order and 0 made the latest, the table goes to 1, 2 and then 1, 2, 0, noted as removed
        // at 0 and added at 2.
        thread.order.removeAt(shown);
        reordered = orderOne(thread, place);
        dropOrderIfSorted(thread);
    }
    if (reordered == shown) {
        note(thread, {.kind = ThreadChange::Kind::changed, .place = shown});
    } else {
        note(thread, {.kind = ThreadChange::Kind::removed, .place = shown});
        note(thread, {.kind = ThreadChange::Kind::added, .place = reordered});
    }
    save(thread, place);
}

void CommentStore::removeAt(Thread& thread, qsizetype place) {
    const qsizetype shown = threadPlace(thread, place);
    if (!thread.order.isEmpty()) {
        thread.order.removeAt(shown);
        for (qsizetype& later : thread.order) {
            // Places behind the removed one move down by one: from 2, 0, 1, removing place 0
            // leaves 2, 1, which becomes 1, 0.
            later -= later > place ? 1 : 0;
        }
    }
    note(thread, {.kind = ThreadChange::Kind::removed, .place = shown});
    const RefineComment comment = thread.session.comments.takeAt(place);
    const QString rowId = thread.rowIds.takeAt(place);
    if (thread.indexed) {
        thread.takenRowIds.remove(rowId);
        if (place < thread.rowIds.size()) {
            indexPlaces(thread);
        } else if (thread.firstPlaces.value(comment.id) == place) {
            // The last comment was its id's first only when it was the only one with it.
            thread.firstPlaces.remove(comment.id);
        }
    }
    dropOrderIfSorted(thread);
    _commentRows.remove({rowId, thread.session.recordingId});
    // The counts go down before the deletions ask, or the comment's own references would keep its
    // files.
    countMedia(_core.media(), comment, &MediaIndex::release);
    _core.deleteFilesIfUnreferenced(MediaKind::audio, audioPathsOf(comment));
    _core.deleteFilesIfUnreferenced(MediaKind::image, imagePathsOf(comment));
    emit commentsEdited(thread.session.recordingId);
}

qsizetype CommentStore::firstPlaceOf(const Thread& thread, const QString& commentId) {
    if (thread.indexed) {
        return thread.firstPlaces.value(commentId, -1);
    }
    const QList<RefineComment>& comments = thread.session.comments;
    const auto found = std::ranges::find(comments, commentId, &RefineComment::id);
    return found == comments.cend() ? -1 : found - comments.cbegin();
}

// Finds where a travelled comment belongs: under its exact id, or else among the comments that
// share the id twinBaseOf() gives. Those are sorted by round and time, and twinCopyOf() picks one
// by index: with copies at places 0, 4 and 7 sorted as 4, 0, 7, index 1 means place 0. Without a
// match or a pick the answer is -1.
qsizetype CommentStore::arrivalPlaceOf(const Thread& thread, const QString& travelled) {
    if (const qsizetype place = firstPlaceOf(thread, travelled); place >= 0) {
        return place;
    }
    const QString id = twinBaseOf(travelled);
    const qsizetype first = id.isEmpty() ? -1 : firstPlaceOf(thread, id);
    if (first < 0) {
        return -1;
    }
    QList<qsizetype> copies;
    const QList<RefineComment>& comments = thread.session.comments;
    for (qsizetype place = first; place < comments.size(); ++place) {
        if (comments.at(place).id == id) {
            copies.append(place);
        }
    }
    // Counted as they were sent.
    std::ranges::stable_sort(
        copies, {}, [&comments](qsizetype place) { return threadKey(comments.at(place)); });
    const auto copy = twinCopyOf(travelled, id, thread.session.recordingId, copies.size());
    return copy ? copies.at(*copy) : -1;
}

// Prefers the comment that equals the shown one among those with its id. When none does, as after
// an edit since it was shown, the first with that id is taken.
qsizetype CommentStore::placeOf(const Thread& thread, const RefineComment& shown) {
    const qsizetype first = firstPlaceOf(thread, shown.id);
    if (first < 0) {
        return -1;
    }
    const QList<RefineComment>& comments = thread.session.comments;
    const auto same = std::find(comments.cbegin() + first, comments.cend(), shown);
    return same == comments.cend() ? first : same - comments.cbegin();
}

void CommentStore::indexPlaces(Thread& thread) {
    thread.firstPlaces.clear();
    const QList<RefineComment>& comments = thread.session.comments;
    for (qsizetype place = 0; place < comments.size(); ++place) {
        if (!thread.firstPlaces.contains(comments.at(place).id)) {
            thread.firstPlaces.insert(comments.at(place).id, place);
        }
    }
}

qsizetype CommentStore::orderAppended(Thread& thread) {
    const QList<RefineComment>& comments = thread.session.comments;
    const qsizetype place = comments.size() - 1;
    if (thread.order.isEmpty()) {
        // Comparing with the one before is enough, since an empty order means that the session is
        // sorted; a comment with an equal key rightly stays behind it.
        if (place == 0 || threadKey(comments.at(place - 1)) <= threadKey(comments.at(place))) {
            return place;
        }
        thread.order.resize(place);
        std::iota(thread.order.begin(), thread.order.end(), 0);
    }
    return orderOne(thread, place);
}

// The place must not be in the table yet. It is the second part of the search key and decides
// ties: with order 1, 0 and a new place 2 whose round and time equal those of place 1, the result
// is 1, 2, 0.
qsizetype CommentStore::orderOne(Thread& thread, qsizetype place) {
    // Comments of one round and time keep the order of the session, as a stable sort leaves them.
    const QList<RefineComment>& comments = thread.session.comments;
    const auto byKey = [&comments](qsizetype other) {
        return std::pair(threadKey(comments.at(other)), other);
    };
    const auto at = std::ranges::lower_bound(thread.order, byKey(place), {}, byKey);
    const qsizetype shown = at - thread.order.begin();
    thread.order.insert(shown, place);
    return shown;
}

void CommentStore::orderAll(Thread& thread) {
    const QList<RefineComment>& comments = thread.session.comments;
    thread.order.clear();
    if (!std::ranges::is_sorted(comments, {}, threadKey)) {
        thread.order.resize(comments.size());
        std::iota(thread.order.begin(), thread.order.end(), 0);
        std::ranges::stable_sort(
            thread.order, {}, [&comments](qsizetype place) { return threadKey(comments[place]); });
    }
}

// Returns to the empty form once the table reads 0, 1, 2 and so on, so that lookups take places as
// positions again.
void CommentStore::dropOrderIfSorted(Thread& thread) {
    qsizetype place = 0;
    if (std::ranges::all_of(thread.order, [&place](qsizetype other) { return other == place++; })) {
        thread.order.clear();
    }
}

qsizetype CommentStore::threadPlace(const Thread& thread, qsizetype place) {
    return thread.order.isEmpty() ? place : thread.order.indexOf(place);
}

void CommentStore::note(Thread& thread, ThreadChange change) {
    thread.journal.append({++_revision, change});
    // With 33 entries the oldest goes and its revision becomes the new start: if revisions 1 to 33
    // are all this thread's, 2 to 33 stay, and a viewer at 1 can still catch up while one at 0
    // must read again.
    if (thread.journal.size() > journalLength) {
        thread.journalFrom = thread.journal.takeFirst().first;
    }
}

void CommentStore::restartJournal(Thread& thread) {
    thread.journal.clear();
    // Raised first, so that even a viewer at the latest revision falls below the start and reads
    // again.
    thread.journalFrom = ++_revision;
}

// Paths stay resolved in memory and are turned into their stored form for the row alone. The key
// has the row id, not the comment id, so comments that share an id have rows of their own.
void CommentStore::save(const Thread& thread, qsizetype place) {
    const RefineSession& session = thread.session;
    _commentRows.put(
        {thread.rowIds[place], session.recordingId},
        withMappedPaths(session.comments[place], toStoredPath, _core.supportFolder()).toJson());
    emit commentsEdited(session.recordingId);
}

// The row carries the take and the time without the comments, and goes when the thread is empty or
// was never viewed. The time itself stays in the session, for a comment added later.
void CommentStore::saveLastViewed(const Thread& thread) {
    const RefineSession& session = thread.session;
    if (session.hasComments() && session.lastViewedAt) {
        const RefineSession viewed{.recordingId = session.recordingId,
                                   .lastViewedAt = session.lastViewedAt};
        _viewedRows.put({session.recordingId}, viewed.toJson());
    } else {
        _viewedRows.remove({session.recordingId});
    }
}

} // namespace orvel
