#pragma once

#include "models/take_merge/take_merge.h"
#include "utils/task.h"

#include <QObject>
#include <QSet>

namespace orvel {

class StoreContext;
class StoreCore;
class TakeTable;

/// The one door for takes from other installs and other recording tools.
class TakeImporter : public QObject {
public:
    TakeImporter(StoreCore& core, const StoreContext& context, TakeTable& table,
                 const QSet<QString>& progressExcludedPericopeIds);

    void load();
    void clear() { _helperWorkArrivedIds.clear(); }

    /// Adds the take, or merges it into the one it is a copy of. Its audio must already be where
    /// its path says; if that file ends up unused, it is the caller's to delete. Waits only when a
    /// local file has to be hashed.
    QCoro::Task<RecordingImportResult> importOrMergeRecording(TranslationRecording incoming,
                                                              TakeSender sender = {});

    /// Whether the take got text from someone else's recording, and the user has yet to dismiss
    /// the note that says so.
    [[nodiscard]] bool helperWorkArrivedOn(const QString& takeId) const {
        return _helperWorkArrivedIds.contains(takeId);
    }
    void dismissHelperWorkArrived(const QString& takeId);

    /// Grows with every import that may have brought passages; see `Topic::contentImport`.
    [[nodiscard]] int contentImportCount() const { return _contentImportCount; }
    void notifyContentImported();

    /// The stored take that holds the incoming take's source id, as a merge of it would find it:
    /// among the takes of that source, an own take with the same audio first.
    [[nodiscard]] std::optional<TranslationRecording>
    matchBySourceId(const TranslationRecording& incoming) const;

private:
    RecordingImportResult mergeBySourceId(const TranslationRecording& local,
                                          const TranslationRecording& incoming,
                                          bool localFileHoldsIncomingAudio);
    RecordingImportResult addOrMergeById(TranslationRecording incoming, const TakeSender& sender);
    /// The take with the id, also one that the load kept aside while its audio is away.
    [[nodiscard]] const TranslationRecording* heldTake(const QString& id) const;
    /// Source material without a source id whose id a translation take already has.
    [[nodiscard]] bool isSourceMaterialOfOwnId(const TranslationRecording& incoming) const;
    bool applyHelperText(const TranslationRecording& incoming, const TranslationRecording& matched);
    void store(const TranslationRecording& take);
    void saveHelperWorkArrived();

    StoreCore& _core;
    const StoreContext& _context;
    TakeTable& _table;
    const QSet<QString>& _progressExcludedPericopeIds;
    QSet<QString> _helperWorkArrivedIds;
    int _contentImportCount = 0;
};

} // namespace orvel
