#pragma once

#include <QString>

namespace orvel {

/// How far a take has come in review, lowest first.
enum class RecordingStatus { draft, refined, affirmed };

/// Source takes are material to translate from: lists of takes and progress leave them out.
enum class RecordingPurpose { translation, source };

[[nodiscard]] QString codeOf(RecordingStatus status);
[[nodiscard]] QString codeOf(RecordingPurpose purpose);

/// Draft for an unknown code.
[[nodiscard]] RecordingStatus recordingStatusFromCode(QStringView code);
/// Translation for an unknown code.
[[nodiscard]] RecordingPurpose recordingPurposeFromCode(QStringView code);

} // namespace orvel
