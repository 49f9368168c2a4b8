/*
 * Checks a take's file before a player gets it, and words a failure for the user. The blocking
 * checks run from the most basic to an actual read, and the coroutine runs them on a worker.
 */
#include "services/playback/take_audio_preflight.h"

#include "l10n/app_localizations.h"
#include "utils/async.h"

#include <QFile>
#include <QFileInfo>

namespace orvel {

std::optional<TakeAudioOpenFailure> preflightTakeAudioPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return TakeAudioOpenFailure::missing;
    }
    // Tested before the read, which gives no byte for an empty file either and would call it
    // unreadable.
    if (info.size() == 0) {
        return TakeAudioOpenFailure::incomplete;
    }
    QFile file(path);
    // Opening alone does not show that the content can be reached, so one byte is read too.
    if (!file.open(QIODevice::ReadOnly) || file.read(1).isEmpty()) {
        return TakeAudioOpenFailure::unreadable;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<TakeAudioOpenFailure>> preflightTakeAudio(QString path) {
    co_return co_await offThread([path] { return preflightTakeAudioPath(path); });
}

QString takeAudioFailureMessage(const AppLocalizations& l10n, TakeAudioOpenFailure failure) {
    switch (failure) {
    case TakeAudioOpenFailure::missing:
        return l10n.takeAudioMissing();
    case TakeAudioOpenFailure::unreadable:
        return l10n.takeAudioUnreadable();
    case TakeAudioOpenFailure::incomplete:
        return l10n.takeAudioIncomplete();
    case TakeAudioOpenFailure::playbackRefused:
        return l10n.mediaPlayFailed();
    }
    Q_UNREACHABLE();
}

} // namespace orvel
