/*
 * Finds takes whose author or checksum was stored wrongly and writes corrected copies back through
 * the table. Both repairs first copy the matching takes out, so that their loops do not depend on
 * a table that changes under them. The author repair runs without a pause inside one batch. The
 * checksum repair waits for each file to be hashed, so it compares the take with the table again
 * before it writes.
 */
#include "providers/takes/take_repairs.h"

#include "models/authorship/restamped_takes.h"
#include "models/tool_imports/import_source.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_table.h"
#include "utils/checksum.h"

namespace orvel {
namespace {

using Take = TranslationRecording;

template <typename Test>
QList<Take> takesWhere(const TakeTable& table, Test test) {
    QList<Take> takes;
    for (const Take* take : table.all()) {
        if (test(*take)) {
            takes.append(*take);
        }
    }
    return takes;
}

/// Nothing when the take changed while its file was being hashed, or needs no correction.
std::optional<Take> withRepairedChecksum(const Take* current, const Take& hashed,
                                         const std::optional<QString>& fileChecksum) {
    // The hash belongs to the path and checksum that the take had when it was copied out. A take
    // since removed, given other audio or corrected must not receive it.
    if (!current || current->filePath != hashed.filePath || current->checksum != hashed.checksum ||
        !importedChecksumNeedsFile(*current)) {
        return std::nullopt;
    }
    const auto checksums = repairedStoredChecksum(
        current->checksum, fileChecksum, current->sourceFileChecksum, current->sourceRecordingId);
    if (!checksums) {
        return std::nullopt;
    }
    Take repaired = *current;
    repaired.checksum = checksums->checksum;
    repaired.sourceFileChecksum = checksums->sourceFileChecksum;
    return repaired;
}

} // namespace

TakeRepairs::TakeRepairs(StoreCore& core, const StoreContext& context, TakeTable& table)
    : _core(core), _context(context), _table(table) {}

void TakeRepairs::repairRestampedAuthorRecordings() {
    const QString fingerprint = _context.localFingerprint();
    const QList<Take> restamped = takesWhere(_table, [&fingerprint](const Take& take) {
        // Takes that were worked on here after the restamp keep the local author.
        return recordingAuthorWasRestamped(take, fingerprint) &&
               !recordingHasLocalWorkAfterRestamp(take, fingerprint);
    });
    const StoreCore::Batch batch(_core);
    for (Take take : restamped) {
        if (const auto author = sourceRecordingAuthorFingerprint(take.sourceRecordingId)) {
            take.authorFingerprint = *author;
            _table.replace(take);
            _core.notify(Topic::takes);
        }
    }
}

QCoro::Task<> TakeRepairs::repairImportedChecksums() {
    const auto turn = co_await guarded(this, _checksumRuns.next());
    const QString fingerprint = _context.localFingerprint();
    // Clearing the table raises its generation, which tells this run that the takes it copied are
    // no longer the ones held.
    const int generation = _table.generation();
    if (fingerprint.isEmpty()) {
        co_return;
    }

    bool repairedAny = false;
    const QList<Take> suspects = takesWhere(_table, importedChecksumNeedsFile);
    for (const Take& take : suspects) {
        const auto fileChecksum = co_await guarded(this, sha256OfFile(take.filePath));
        // Checked after every wait and before any write. One mismatch ends the whole run, and
        // repairs already made are still announced below.
        if (generation != _table.generation() || fingerprint != _context.localFingerprint()) {
            break;
        }
        if (const auto repaired = withRepairedChecksum(_table.find(take.id), take, fileChecksum)) {
            repairedAny |= _table.replace(*repaired);
        }
    }
    if (repairedAny) {
        _core.notify(Topic::takes);
    }
}

} // namespace orvel
