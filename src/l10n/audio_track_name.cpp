/*
 * Builds spoken names for audio from localized words and the clock labels of
 * formatAudioPositionMs.
 */
#include "l10n/audio_track_name.h"

#include "l10n/app_localizations.h"
#include "utils/clock_label.h"

namespace orvel {

// A length of zero or less gets no clock label, which leaves the bare word.
QString audioTrackName(const AppLocalizations& l10n, qint64 durationMs) {
    const QString audio = l10n.audioSettingsSection();
    return durationMs < 1 ? audio : QString(audio + u' ' + formatAudioPositionMs(durationMs));
}

QString verseMomentName(const AppLocalizations& l10n, const QString& verseLabel,
                        qint64 positionMs) {
    const QString time = formatAudioPositionMs(positionMs);
    return verseLabel.isEmpty()
               ? time
               : QString(l10n.verseChipName(verseLabel) + u' ' + l10n.audioReferencePoint(time));
}

} // namespace orvel
