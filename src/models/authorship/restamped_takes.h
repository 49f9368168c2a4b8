#pragma once

#include <QString>

#include <optional>

// A take whose author was wrongly overwritten with the local fingerprint still names its real
// author at the start of its source id. These rules find such takes, so that they can be given
// back.

namespace orvel {

struct TranslationRecording;

/// The three fingerprint words that the id starts with; none unless there is just one reading.
[[nodiscard]] std::optional<QString>
sourceRecordingAuthorFingerprint(const std::optional<QString>& sourceRecordingId);

[[nodiscard]] bool recordingAuthorWasRestamped(const TranslationRecording& take,
                                               const QString& localFingerprint);

/// Whether the take was worked on here after it arrived, in which case it stays as it is.
[[nodiscard]] bool recordingHasLocalWorkAfterRestamp(const TranslationRecording& take,
                                                     const QString& localFingerprint);

} // namespace orvel
