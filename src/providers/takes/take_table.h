#pragma once

#include "models/takes/translation_recording.h"
#include "providers/store/row_list.h"
#include "providers/takes/id_set.h"
#include "scripture/index_reference.h"

#include <memory>
#include <unordered_map>

namespace orvel {

/// All takes, each filed under a passage, with the indexes that spare queries a walk over them.
/// It keeps the stored rows and the media index in step, and knows no rule about takes.
///
/// Every answer is in store order: passages in the order in which they got their first take, and
/// the takes of each in the order in which they came.
class TakeTable {
public:
    /// Valid until the next change.
    using Takes = std::vector<const TranslationRecording*>;

    explicit TakeTable(StoreCore& core);

    /// Leaves out the takes whose audio is gone, whose rows stay stored until it is back or an
    /// import brings the take again, and of two with one id the worse, which is filed under a new
    /// id when it names audio of its own. The texts of their markers stay in their stored form
    /// until first read.
    QCoro::Task<> load();
    void clear();
    /// Whether every stored take was read and its audio could be looked for.
    [[nodiscard]] bool isFullyRead() const { return _stored.isFullyRead() && !_hasUnresolvedPath; }
    /// Changes with every `clear`, so that work which waited can tell that it was overtaken.
    [[nodiscard]] int generation() const { return _generation; }

    [[nodiscard]] bool isEmpty() const { return _rows.empty(); }
    [[nodiscard]] const TranslationRecording* find(const QString& id) const;
    [[nodiscard]] Takes all() const;
    [[nodiscard]] Takes filedUnder(const QString& passageId) const;
    [[nodiscard]] Takes withPericopeId(const QString& pericopeId) const;
    [[nodiscard]] Takes withSourceId(const QString& sourceRecordingId) const;
    [[nodiscard]] Takes withReference(const QString& indexReference) const;
    /// The empty id stands for the takes without a project.
    [[nodiscard]] Takes inProjects(const QSet<QString>& projectIds) const;
    /// Those whose reference names a verse of the book.
    [[nodiscard]] Takes inBook(int book) const;
    [[nodiscard]] qsizetype countInProject(const QString& projectId) const;

    /// What counts as covering a reference, besides having the same one.
    struct Covering {
        bool asSingleRange = false;
        bool byOverlap = false;
    };
    /// The takes filed under the passage, then those elsewhere that cover its reference.
    [[nodiscard]] Takes covering(const QString& passageId, const QString& indexReference,
                                 Covering covering) const;

    /// Files the take last under its own passage, in place of any take with its id.
    void append(const TranslationRecording& take);
    /// Replaces the take with the same id where it is. Returns whether that changed anything.
    /// `encodedRow`, when given, is the take's `encodeRow`, made beforehand on a worker.
    bool replace(const TranslationRecording& take, QByteArray encodedRow = {});
    /// The stored text of the take's row. It needs nothing of the table, so that a worker can make
    /// it for a take of thousands of sections.
    [[nodiscard]] static QByteArray encodeRow(TranslationRecording take,
                                              const QString& supportFolder);
    /// Leaves the audio file alone.
    std::optional<TranslationRecording> remove(const QString& id);
    /// The take with the id that the load kept aside because its audio was away, if any.
    [[nodiscard]] const TranslationRecording* findKeptAside(const QString& id) const;
    /// Files the take as `append` does, in place of the one kept aside with its id.
    void appendInPlaceOfKeptAside(const TranslationRecording& take);

    /// Grows with every change.
    [[nodiscard]] quint64 revision() const { return _revision; }
    /// The revision of the last change to the project's takes, or of `touch`.
    [[nodiscard]] quint64 projectRevision(const QString& projectId) const {
        return _projectRevisions.value(projectId);
    }
    void touch(const QString& projectId) { _projectRevisions.insert(projectId, ++_revision); }
    /// The books in which a take came, went or changed after that revision.
    [[nodiscard]] QList<int> booksChangedSince(quint64 revision) const;

private:
    using Ids = IdSet;
    using Index = QHash<QString, Ids>;

    /// The takes filed under a passage, and its place among the passages, which all of them
    /// share, so that filing one more needs no look at those already there.
    struct Passage {
        quint64 place = 0;
        Ids takes;
    };

    struct Row {
        TranslationRecording take;
        QString passageId;
        /// The take's file as the media index counts it, worked out by whoever made the row, so
        /// that a load leaves that to its workers.
        QString countedFile;
        /// The place of the passage, and the take's own.
        std::pair<quint64, quint64> order{};
        SideValue storedWaveform{};
        /// The revision at which the take was last listed, which its books take on when the
        /// lookups are made.
        quint64 listedAt = 0;
        /// Set by a load for a take whose audio is away: the row that keeps it aside.
        QString keptAsideRowId{};
    };

    /// The indexes that the first screen never asks for. They are made from the rows when first
    /// asked for, as working out the books and ranges of thousands of references would hold up the
    /// first picture, and kept in step from then on.
    struct Lookups {
        /// Of the takes filed under another passage than their own, by their own: the others are
        /// found under their passage.
        Index filedElsewhereByPericopeId;
        Index bySourceId;
        Index byReference;
        /// These two hold references, not takes. A reference that is its one range is not listed
        /// under it, since whoever asks for the range asks for the reference itself as well.
        Index referencesByRange;
        /// With each reference's ranges, so that a search by overlap parses none.
        QHash<int, QHash<QString, QList<IndexRange>>> referencesByBook;
        QHash<int, Ids> byBook;
        /// Of each reference in use, every book that it names, so that a change parses none.
        QHash<QString, QList<int>> booksByReference;
    };

    [[nodiscard]] const Row& rowOf(const QString& id) const { return *_rows.find(id)->second; }
    [[nodiscard]] std::vector<const Row*> rowsInStoreOrder() const;
    [[nodiscard]] Takes inStoreOrder(const Ids& ids) const;
    [[nodiscard]] static Takes inStoreOrder(std::vector<const Row*> rows);
    [[nodiscard]] std::optional<QString> acceptLoaded(std::unique_ptr<Row> row);
    /// Keeps the worse of two loaded takes of one id, to be filed under an id of its own once the
    /// load has ended, when it names other audio than the better.
    void keepTwinWithOwnAudio(std::unique_ptr<Row> worse, const Row& better);
    /// Files a row whose take's id the table does not hold.
    Row& hold(std::unique_ptr<Row> row);
    /// The same, into the empty place made for it under its take's id.
    Row& place(std::unique_ptr<Row>& slot, std::unique_ptr<Row> row);
    Row release(const QString& id);
    /// Lists the take in the indexes, and in the lookups once they are made, or takes it out of
    /// them. It is listed only while out.
    void setIndexed(Row& row, bool indexed);
    [[nodiscard]] const Lookups& lookups() const;
    /// Lists the take in the lookups, or takes it out of them, and gives the books of its
    /// reference.
    static QList<int> setLookedUp(Lookups& lookups, const Row& row, bool listed);
    void save(Row& row, QByteArray encodedRow = {});

    StoreCore& _core;
    RowList _stored;
    bool _hasUnresolvedPath = false;
    int _generation = 0;

    /// Rows stay where they are while others come and go. A loaded row is made by the worker that
    /// reads it.
    std::unordered_map<QString, std::unique_ptr<Row>> _rows;
    /// The takes that the load kept aside, by id: their audio may come back, or an import bring
    /// it, and their work must then not be lost to a twin.
    QHash<QString, Row> _keptAside;
    /// Of two takes of one id read by the load, the worse, when its audio is its own.
    std::vector<std::unique_ptr<Row>> _twinsWithOwnAudio;
    /// The answer of `all` until the next take comes or goes.
    mutable std::optional<Takes> _allInStoreOrder;
    quint64 _lastOrder = 0;
    QHash<QString, Passage> _byPassage;
    Index _byProject;
    mutable std::optional<Lookups> _lookups;

    quint64 _revision = 0;
    QHash<QString, quint64> _projectRevisions;
    /// The revision of each book's last change, as far as it is known: a take listed while there
    /// are no lookups tells its books when they are made.
    mutable QHash<int, quint64> _bookRevisions;
};

} // namespace orvel
