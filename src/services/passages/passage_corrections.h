#pragma once

#include "models/passages/custom_passage.h"
#include "models/takes/translation_recording.h"

namespace orvel {

class AppLocalizations;
class TakeStore;

/// A recorded passage as the form for correcting its reference starts out with it.
[[nodiscard]] CustomPassage passageToCorrect(const Pericope& pericope);

/// Whether two references name the same ranges. "To the end of the chapter" and the number of that
/// chapter's last verse are the same.
[[nodiscard]] bool isSameReference(const QString& first, const QString& second);

/// The texts of the takes' verse markers, which a corrected reference removes, for keeping.
[[nodiscard]] QString verseTextForClipboard(const QList<TranslationRecording>& takes,
                                            const AppLocalizations& l10n);

/// The texts of the verse markers that correcting `pericope`'s reference removes: those of its
/// takes recorded under that very reference.
[[nodiscard]] QString verseTextLostByCorrection(const TakeStore& takes, const Pericope& pericope,
                                                const AppLocalizations& l10n);

} // namespace orvel
