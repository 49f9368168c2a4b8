#pragma once

#include "models/takes/recent_recording.h"
#include "providers/takes/take_table.h"

namespace orvel {

class StoreContext;

using TakeList = QList<TranslationRecording>;

struct ProjectTakeFilter {
    bool includeDeleted = false;
    bool includeSource = true;
};

/// Which of an import's takes are already here.
struct ImportCoverage {
    bool allPresent = true;
    /// The projects that hold those present, in the order found.
    QStringList projectIds{};
};

/// The questions that can be asked of the take store. Lists hold live translation takes, oldest
/// first, unless they say otherwise. `takeListTopics` names what their answers depend on.
class TakeQueries {
public:
    [[nodiscard]] std::optional<TranslationRecording> recordingById(const QString& takeId) const;
    [[nodiscard]] bool hasRecordingId(const QString& takeId, const QString& projectId) const;
    /// Also true while the take's author, or the local identity, is unknown.
    [[nodiscard]] bool isOwnRecording(const TranslationRecording& take) const;

    /// The active project's takes filed under the passage, in store order.
    [[nodiscard]] TakeList recordingsFor(const QString& pericopeId) const;
    /// With the takes of other passages that cover the same verses: those of the collection being
    /// viewed, or else of the active project.
    [[nodiscard]] TakeList recordingsForPericope(const Pericope& pericope) const;
    /// Whether the active project has any take that covers the passage's verses, as its list
    /// counts them, without copying it: a take may be filed under another passage of them.
    [[nodiscard]] bool hasRecordingsCovering(const Pericope& pericope) const;
    [[nodiscard]] TakeList recordingsForPericopeInProjects(const Pericope& pericope,
                                                           const QSet<QString>& projectIds) const;
    /// That list for each passage, in the same order, without the takes that an earlier passage
    /// lists: passages over the same verses would otherwise copy the same takes again and again.
    [[nodiscard]] QList<TakeList>
    firstRecordingsForPericopesInProjects(const QList<Pericope>& pericopes,
                                          const QSet<QString>& projectIds) const;
    /// Those of the selected passage.
    [[nodiscard]] TakeList currentRecordings() const;
    /// The same with the deleted ones, except in the collection view.
    [[nodiscard]] TakeList allRecordings() const;
    [[nodiscard]] TakeList affirmedSourcesForCurrentPericope() const;
    /// In store order.
    [[nodiscard]] TakeList deletedSourcesForCurrentPericope() const;
    /// The first refined take of the selected passage, or else its first.
    [[nodiscard]] std::optional<TranslationRecording>
    preferredRefineRecordingForCurrentPericope() const;
    /// The number that names a take without a label: its place among the live takes of the
    /// selected passage, as its list shows them, counted from 1. A take that list does not show has
    /// the number of the place it took when it was made.
    [[nodiscard]] int takeNumber(const TranslationRecording& take) const;

    // The answers below grow with the project: keep them, and ask again when `revision` changes.

    [[nodiscard]] TakeList allProjectRecordings() const;
    /// Takes without a project belong to every project, and all takes to the empty id.
    [[nodiscard]] TakeList recordingsForProjectId(const QString& projectId,
                                                  ProjectTakeFilter filter = {}) const;
    /// In store order.
    [[nodiscard]] TakeList recordingsForProjects(const QSet<QString>& projectIds) const;
    /// Those of `recordingsForProjects` whose reference names a verse of the book.
    [[nodiscard]] TakeList recordingsInBookForProjects(int book,
                                                       const QSet<QString>& projectIds) const;
    /// Deleted and source takes too, in store order.
    [[nodiscard]] TakeList takesInProject(const QString& projectId) const;
    /// One passage for each range of each reference that has takes, in the order of the Bible.
    [[nodiscard]] QList<Pericope> pericopesWithRecordings() const;
    /// The latest activity first.
    [[nodiscard]] QList<RecentRecording> recentRecordings() const;

    /// Deleted and source takes count.
    [[nodiscard]] int recordingCountForProject(const QString& projectId) const;
    [[nodiscard]] bool hasOwnWork(const QString& projectId) const;
    /// The stage at which a new take of the passage enters; none in a project without stages.
    [[nodiscard]] std::optional<int> stageForNewTake(const QString& pericopeId,
                                                     const QString& projectId) const;

    /// The authors of takes that were recorded on this install under another identity.
    [[nodiscard]] QStringList orphanedAuthorFingerprints() const;
    [[nodiscard]] std::optional<TranslationRecording>
    findRecordingBySourceId(const QString& sourceRecordingId) const;
    [[nodiscard]] ImportCoverage importCoverageForSourceIds(const QStringList& sourceIds) const;

    /// Grows with every change of a take or of a comment on one.
    [[nodiscard]] quint64 revision() const { return _table.revision(); }
    /// Changes when one of the project's takes does, or a comment on one that is live.
    [[nodiscard]] quint64 contentRevision(const QString& projectId) const;
    /// The books in which a take came, went or changed after that `revision`.
    [[nodiscard]] QList<int> booksChangedSince(quint64 revision) const {
        return _table.booksChangedSince(revision);
    }

protected:
    TakeQueries(StoreCore& core, const StoreContext& context);
    ~TakeQueries() = default;

    [[nodiscard]] TakeTable& table() { return _table; }
    [[nodiscard]] const TakeTable& table() const { return _table; }
    [[nodiscard]] bool belongsToActiveProject(const TranslationRecording& take) const;

private:
    [[nodiscard]] TakeTable::Takes covering(const Pericope& pericope) const;
    /// Live, and in one of the projects or, for a coordinator, in none.
    [[nodiscard]] bool isInProjects(const TranslationRecording& take,
                                    const QSet<QString>& projectIds) const;
    [[nodiscard]] TakeTable::Takes sourcesOfSelectedPassage() const;
    [[nodiscard]] TakeTable::Takes liveTakesInProjects(const QSet<QString>& projectIds) const;
    /// Who coordinates also counts the takes without a project.
    [[nodiscard]] QSet<QString> projectScope(const QSet<QString>& projectIds) const;
    /// Valid until the next change.
    [[nodiscard]] TakeTable::Takes takesOfPassageViews() const;
    [[nodiscard]] bool isSharedAncientResourceSource(const TranslationRecording& take) const;

    const StoreContext& _context;
    TakeTable _table;
};

} // namespace orvel
