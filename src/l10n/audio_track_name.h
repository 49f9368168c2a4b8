#pragma once

#include <QString>

namespace orvel {

class AppLocalizations;

/// What a screen reader calls a timeline, a progress track or a seek slider: "Audio 1:05". The
/// length tells the tracks of a list apart.
[[nodiscard]] QString audioTrackName(const AppLocalizations& l10n, qint64 durationMs);

/// What a screen reader hears of a moment of a take: "Verse 2 at 0:06", or the time alone where no
/// verse has begun (`verseLabel` is empty).
[[nodiscard]] QString verseMomentName(const AppLocalizations& l10n, const QString& verseLabel,
                                      qint64 positionMs);

} // namespace orvel
