#pragma once

#include "models/comments/refine_session.h"
#include "providers/comments/kept_aside_comments.h"
#include "providers/store/row_list.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orvel {

class StoreContext;

/// A comment of a thread, with the id of its row, which no other comment of the thread shares.
struct ThreadEntry {
    QString rowId;
    RefineComment comment;
};

/// What one change did to a thread, at a place in the thread's order.
struct ThreadChange {
    enum class Kind : std::uint8_t { added, changed, removed };

    Kind kind = Kind::changed;
    qsizetype place = 0;

    bool operator==(const ThreadChange&) const = default;
};

/// An import of a comment that came before the comments could be read: a stored comment with its
/// id may be waiting on the disk, and the import would write over it instead of merging into it.
class CommentsNotReadException : public std::runtime_error {
public:
    CommentsNotReadException();
};

/// The comment threads of all takes. Changes notify `Topic::comments`.
///
/// The comments are read after the rest of the state, so an edit can come before them. It is held,
/// and made in its turn once they are read; until then, no thread shows it.
class CommentStore : public QObject {
    Q_OBJECT

public:
    CommentStore(StoreCore& core, const StoreContext& context);

    /// The preference lists that hold the comments. Only `fetchRows` and `load` read them, so the
    /// preferences may leave them on the disk when they open.
    [[nodiscard]] static QStringList preferenceLists();

    /// Has the preferences read the comments' rows on a worker, if they left them on the disk, so
    /// that `load` finds them in memory.
    QCoro::Task<> fetchRows();
    /// Leaves out the comments whose voice note is away, whose rows stay stored until it is back,
    /// an import brings the comment again or their take goes for good, and the images whose file
    /// is gone. Then makes
    /// the edits that were held, even when some rows could not be read. Throws
    /// `PreferenceException`, holding the edits still, when the lists cannot be read; it may then
    /// be called again.
    QCoro::Task<> load();
    /// Whether edits wait for the comments to be read.
    [[nodiscard]] bool holdsEdits() const { return !_heldEdits.empty(); }
    /// Empties the store without touching the preferences or any file. Held edits go too.
    void clear();

    /// An empty session for a take that has none.
    [[nodiscard]] RefineSession refineSessionFor(const QString& takeId) const;
    /// By round, then by time.
    [[nodiscard]] QList<RefineComment> refineCommentsFor(const QString& takeId) const;
    [[nodiscard]] QList<RefineComment> refineCommentsForTakes(const QStringList& takeIds) const;
    /// The first comment of the take with that id, found without walking a long thread.
    [[nodiscard]] std::optional<RefineComment> refineComment(const QString& takeId,
                                                             const QString& commentId) const;
    /// How many comments the take's thread holds.
    [[nodiscard]] qsizetype threadSize(const QString& takeId) const;
    /// Up to `count` comments of the take's thread from `first` on, in its order.
    [[nodiscard]] QList<ThreadEntry> threadEntries(const QString& takeId, qsizetype first,
                                                   qsizetype count) const;
    /// Raised by every change of any thread.
    [[nodiscard]] quint64 revision() const { return _revision; }
    /// What changed in the take's thread since `revision`, oldest first; none when that is no
    /// longer known, and whoever shows the thread must read it again.
    [[nodiscard]] std::optional<QList<ThreadChange>> threadChangesSince(const QString& takeId,
                                                                        quint64 revision) const;
    [[nodiscard]] int unreadRefineCommentCount(const QString& takeId) const;

    /// Appends the comment, in the current round of the project that its take is filed in,
    /// `takeProjectId`: of the active project for a take of none, or where the caller names none.
    void addRefineComment(RefineComment comment, const QString& takeProjectId = {});
    /// Removes the first comment of the take with that id. Comments from elsewhere, or written in
    /// one millisecond by an earlier version, may share an id: each is removed on its own.
    void deleteRefineComment(const QString& takeId, const QString& commentId);
    /// Removes the comment as a view showed it, and none of the others with its id.
    void deleteRefineComment(const RefineComment& shown);
    /// Removes every comment of the take with that id, those in sight and those kept aside while
    /// their voice note is away, as when the comment has gone to another take. Only once the
    /// comments are read.
    void deleteRefineComments(const QString& takeId, const QString& commentId);
    /// True when the comment was new, false when it was merged into the one with its id, also one
    /// kept aside while its voice note is away. Throws
    /// `CommentsNotReadException`, and changes nothing, until the comments are read, as the
    /// answer depends on them.
    bool importOrMergeRefineComment(const RefineComment& incoming);
    /// On the first comment of the take with that id.
    void toggleReaction(const QString& takeId, const QString& commentId, const QString& reaction);
    /// On the comment as a view showed it.
    void toggleReaction(const RefineComment& shown, const QString& reaction);
    void markRefineCommentsViewed(const QString& takeId);

    /// What a take holds, in sight or kept aside, for `putBackRefineComments`.
    struct TakeComments {
        QList<RefineComment> shown;
        QList<KeptAsideComments::Entry> keptAside;
    };
    [[nodiscard]] TakeComments takeComments(const QString& takeId) const;
    /// Makes the take hold these comments again, in their order, as they were stored before an
    /// import that the disk refused changed them: those in sight, and those kept aside, which the
    /// import may have merged or brought into sight. Only once the comments are read.
    void putBackRefineComments(const QString& takeId, const TakeComments& comments);
    /// Removes the threads of takes that are gone for good, and then their files.
    void removeRefineSessions(const QStringList& takeIds);
    /// Credits the local identity with what these authors wrote on this install, and counts it.
    /// Only once the comments are read.
    int adoptOrphanedComments(const QSet<QString>& fingerprints);

signals:
    /// A comment on the take was added, changed or removed. Unlike the state's own signal it is
    /// emitted in the middle of a change, so it is for bookkeeping, not for views.
    void commentsEdited(const QString& takeId);

private:
    struct Thread {
        RefineSession session;
        /// The id of each comment's row. Two comments may have the same id, but not two rows.
        QStringList rowIds;
        /// Once the thread is long, each comment id's first place in the session and the same ids
        /// as `rowIds`, so that a lookup does not grow with the thread; kept with the comments by
        /// every change of them. A short thread, as most are, is walked instead: a whole Bible's
        /// threads would hold far more in these tables than in their comments.
        QHash<QString, qsizetype> firstPlaces;
        QSet<QString> takenRowIds;
        bool indexed = false;
        /// The places in the session of the comments in thread order, by round and then by time;
        /// empty while the session stands in that order, as it does unless comments came from
        /// elsewhere, so that a thread is never sorted as it changes.
        QList<qsizetype> order;
        /// The latest changes, with the revision that each made; all since `journalFrom`.
        QList<std::pair<quint64, ThreadChange>> journal;
        quint64 journalFrom = 0;
    };

    QCoro::Task<> readRows();
    /// Merges the comment into the one with its id that is kept aside on its take, if any, and
    /// says whether there was one. The merged comment shows once its voice note is here.
    bool mergeIntoKeptAside(const RefineComment& incoming);
    /// Holds the edit when the comments are not read yet, and says whether it did.
    bool heldUntilRead(std::function<void()> edit);
    void makeHeldEdits();
    void markViewedAt(const QString& takeId, const Timestamp& time);
    /// Makes `edit` on the one comment of the take that `find` places, if any, once the comments
    /// are read.
    void editOne(const QString& takeId, std::function<qsizetype(const Thread&)> find,
                 std::function<void(Thread&, qsizetype)> edit);
    void removeOne(Thread& thread, qsizetype place);
    void toggleOne(Thread& thread, qsizetype place, const QString& reaction);
    [[nodiscard]] const RefineSession* findSession(const QString& takeId) const;
    /// Takes in comments of the take that were read together, and gives the ids of their rows.
    QStringList holdAll(const QString& takeId, QList<RefineComment> comments);
    /// Files the comment at that place, which follows all that are filed, under a row of its own,
    /// and gives the row's id.
    const QString& file(Thread& thread, qsizetype place);
    void append(const RefineComment& comment);
    void replace(Thread& thread, qsizetype place, const RefineComment& comment);
    void removeAt(Thread& thread, qsizetype place);
    /// Where the first comment with that id stands in the thread, or -1.
    [[nodiscard]] static qsizetype firstPlaceOf(const Thread& thread, const QString& commentId);
    /// Where a comment that arrives under `travelled` merges: the first with that id, else the
    /// twin that this store sent under it; -1 when it is new.
    [[nodiscard]] static qsizetype arrivalPlaceOf(const Thread& thread, const QString& travelled);
    /// Where the comment that a view showed stands: the first with its id that is still as shown,
    /// or else the first with its id, which changed meanwhile; -1 when its id is gone.
    [[nodiscard]] static qsizetype placeOf(const Thread& thread, const RefineComment& shown);
    /// Rebuilds `firstPlaces` after the places of the comments have moved.
    static void indexPlaces(Thread& thread);
    /// The thread of the take, made empty if there is none.
    Thread& threadOf(const QString& takeId);
    /// Puts the comment that was just appended to the session in its place in thread order, and
    /// gives that place.
    static qsizetype orderAppended(Thread& thread);
    /// Puts the comment at that place of the session into `order`, which lacks it, and gives where.
    static qsizetype orderOne(Thread& thread, qsizetype place);
    /// Orders the whole thread anew, after many comments came at once.
    static void orderAll(Thread& thread);
    /// Forgets `order` once the session stands in thread order again.
    static void dropOrderIfSorted(Thread& thread);
    /// Where the comment at that place of the session stands in thread order.
    [[nodiscard]] static qsizetype threadPlace(const Thread& thread, qsizetype place);
    void note(Thread& thread, ThreadChange change);
    /// Forgets what changed before: whoever shows the thread reads it again.
    void restartJournal(Thread& thread);
    void save(const Thread& thread, qsizetype place);
    void saveLastViewed(const Thread& thread);

    StoreCore& _core;
    const StoreContext& _context;
    RowList _commentRows;
    RowList _viewedRows;
    KeptAsideComments _keptAside;
    QHash<QString, Thread> _threads;
    bool _isRead = false;
    quint64 _revision = 0;
    /// In the order they were asked for.
    std::vector<std::function<void()>> _heldEdits;
};

} // namespace orvel
