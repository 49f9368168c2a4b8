#pragma once

#include "models/take_merge/take_matching.h"

// A helper may send back text on audio that the author has re-recorded in the meantime. That text
// is carried over to the author's new take.

namespace orvel {

/// Of the stored takes with the incoming take's source id, the own one that should get its text.
/// Null when there is none, or when an own take has the same audio and gets the text by merging.
[[nodiscard]] const TranslationRecording*
differentAudioOwnTake(TakeCandidates sameSource, const TranslationRecording& incoming,
                      const TranslationRecording& matched, const QString& localFingerprint);

/// `own` with the incoming texts, and still with its own timing; nothing when they add nothing.
[[nodiscard]] std::optional<TranslationRecording>
withHelperText(const TranslationRecording& own, const TranslationRecording& incoming,
               const QString& localFingerprint);

} // namespace orvel
