#pragma once

#include "models/takes/translation_recording.h"
#include "services/playback/take_audio_preflight.h"
#include "utils/task.h"

#include <optional>

namespace orvel {

class AppLocalizations;
class TakeStore;

/// Why another author's take could not be copied to the user's own.
struct TakeCopyFailure {
    /// What is wrong with the take's file; none when the file was sound and the copy could not
    /// be written.
    std::optional<TakeAudioOpenFailure> fileFault;
};

/// Stores a copy of the take by the local identity, with an audio file of its own; none when it
/// is stored.
[[nodiscard]] QCoro::Task<std::optional<TakeCopyFailure>> copyTakeToMine(TakeStore& takes,
                                                                         TranslationRecording take);

[[nodiscard]] QString takeCopyFailureMessage(const AppLocalizations& l10n,
                                             const TakeCopyFailure& failure);

} // namespace orvel
