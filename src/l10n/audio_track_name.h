#pragma once

#include <QString>

namespace orvel {

class AppLocalizations;

/// What a screen reader calls a timeline, a progress track or a seek slider: "Audio 1:05". The
/// length tells the tracks of a list apart.
[[nodiscard]] QString audioTrackName(const AppLocalizations& l10n, qint64 durationMs);

} // namespace orvel
