#include "services/translate/take_copy.h"

#include "l10n/app_localizations.h"
#include "providers/takes/take_store.h"
#include "utils/files.h"

namespace orvel {

QCoro::Task<std::optional<TakeCopyFailure>> copyTakeToMine(TakeStore& takes,
                                                           TranslationRecording take) {
    const QString path = take.filePath;
    bool fileFailed = false;
    try {
        co_await takes.copyRecordingToMine(std::move(take));
    } catch (const FileError&) {
        fileFailed = true;
    }
    if (!fileFailed) {
        co_return std::nullopt;
    }
    // What is wrong with the file is looked for on a worker: the disk that failed the copy may be
    // slow or hung, and the window must not wait for it.
    co_return TakeCopyFailure{.fileFault = co_await preflightTakeAudio(path)};
}

QString takeCopyFailureMessage(const AppLocalizations& l10n, const TakeCopyFailure& failure) {
    return failure.fileFault ? takeAudioFailureMessage(l10n, *failure.fileFault)
                             : l10n.recordingSaveFailed();
}

} // namespace orvel
