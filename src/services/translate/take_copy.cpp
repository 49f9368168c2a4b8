#include "services/translate/take_copy.h"

#include "l10n/app_localizations.h"
#include "providers/takes/take_store.h"
#include "utils/files.h"

namespace orvel {

QCoro::Task<std::optional<TakeCopyFailure>> copyTakeToMine(TakeStore& takes,
                                                           TranslationRecording take) {
    const QString path = take.filePath;
    try {
        co_await takes.copyRecordingToMine(std::move(take));
    } catch (const FileError&) {
        co_return TakeCopyFailure{.fileFault = preflightTakeAudioPath(path)};
    }
    co_return std::nullopt;
}

QString takeCopyFailureMessage(const AppLocalizations& l10n, const TakeCopyFailure& failure) {
    return failure.fileFault ? takeAudioFailureMessage(l10n, *failure.fileFault)
                             : l10n.recordingSaveFailed();
}

} // namespace orvel
