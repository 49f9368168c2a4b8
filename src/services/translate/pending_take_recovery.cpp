/*
 * Walks the user through takes that earlier runs left unsaved and stores or deletes each one as
 * answered. The loop looks for the next unsaved take, puts the question to the tab, and hands the
 * take to recovery or discard before it looks again. Recovery has the recording service rebuild
 * the audio and the take filing store it. The search and the recovery share one test of what is
 * already saved, drawn from the state's audio references and the file times.
 */
#include "services/translate/pending_take_recovery.h"

#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "services/translate/take_filing.h"
#include "utils/async.h"
#include "utils/stored_path.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(recoveryLog, "orvel.translate.recovery")

/// A refused save leaves the recorder open, and may yet succeed on a retry while the user records
/// on.
bool wasRecordedOnAfterMerge(const PendingTake& take) {
    // Without a merged file the answer is no. With one written at 10:00, a segment of this session
    // changed at 10:05 gives yes, and one changed at 9:58 does not.
    const QFileInfo merged(QDir(take.sessionDirectory).filePath(finalOutputFileName));
    return merged.exists() && std::ranges::any_of(take.segments, [&](const AudioSegment& segment) {
               return isInsideFolder(segment.filePath, take.sessionDirectory) &&
                      QFileInfo(segment.filePath).lastModified() > merged.lastModified();
           });
}

} // namespace

PendingTakeRecovery::PendingTakeRecovery(OrvelAppState& state, const RecordingServices& services,
                                         TakeFiling& filing)
    : _state(state), _filing(filing), _service(services) {}

bool PendingTakeRecovery::isAlreadySaved(const PendingTake& take) const {
    // A reference alone is not enough: a take may name the merged file while later segments are in
    // no take yet.
    return _state.isAudioReferencedWithin(take.sessionDirectory) && !wasRecordedOnAfterMerge(take);
}

QCoro::Task<std::optional<PendingTake>> PendingTakeRecovery::nextUnsavedTake() const {
    return loadUnsavedTake(this, _service, _filing.keepsAudio(),
                           [this](const PendingTake& take) { return isAlreadySaved(take); });
}

QCoro::Task<> PendingTakeRecovery::tidySessions() {
    co_await _service.runRecordingSessionMaintenanceOnLaunch(
        _filing.keepsAudio(), _state.takes().recordingsLoadIncomplete());
}

QCoro::Task<bool> PendingTakeRecovery::recover(PendingTake take) {
    // A take that is already stored skips the recovery, so it is not filed a second time.
    bool isStored = isAlreadySaved(take);
    try {
        if (!isStored) {
            const auto recovered = co_await guarded(this, _service.recover(take));
            isStored = recovered && co_await guarded(this, _filing.storeRecovered(*recovered));
        }
    } catch (const std::exception& error) {
        // Logged and not passed on, so the marker step below still runs and the caller gets false.
        qCWarning(recoveryLog) << "An unsaved take was not recovered:" << error.what();
    }
    co_await _service.clearMarkerIfPersisted(isStored);
    co_return isStored;
}

QCoro::Task<> PendingTakeRecovery::discard(const PendingTake& take) {
    return _service.discard(take, _filing.keepsAudio());
}

QCoro::Task<bool> PendingTakeRecovery::offerLeftOverTakes(PendingTakeQuestions& questions) {
    // Further sessions may have been waiting behind the one that has been dealt with.
    while (questions.mayOfferTake()) {
        const auto take = co_await guarded(this, nextUnsavedTake());
        if (!take) {
            co_return true;
        }
        const auto answer = co_await guarded(this, questions.askAboutTake(*take));
        if (!answer) {
            co_return true;
        }
        if (*answer == PendingTakeAnswer::discard) {
            co_await guarded(this, discard(*take));
            continue;
        }
        questions.setRecovering(true);
        const bool isStored = co_await guarded(this, recover(*take));
        questions.setRecovering(false);
        if (!isStored) {
            // Another round would search again and could offer the same take straight away.
            co_return false;
        }
    }
    co_return true;
}

} // namespace orvel
