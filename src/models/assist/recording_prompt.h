#pragma once

#include "models/takes/translation_verse_marker.h"

#include <QString>

#include <optional>

namespace orvel {

/// The two questions about a take that the chat asks with one tap.
enum class HelperRecordingPrompt { read, check };

/// The longest question that the chat sends, in UTF-16 units.
inline constexpr qsizetype helperPromptMaxLength = 8000;

/// A question about a take, or why there is none: no text to ask about, or too much of it.
struct HelperRecordingPromptResult {
    std::optional<QString> text;
    bool tooLong = false;

    bool operator==(const HelperRecordingPromptResult&) const = default;
};

/// The take's back translations, one line per verse in the order they are spoken, each after its
/// verse label. Empty when no verse has one.
[[nodiscard]] QString labelledRecordingText(const QList<TranslationVerseMarker>& markers);

/// The prompt's instruction, a blank line, and the trimmed recording text.
[[nodiscard]] HelperRecordingPromptResult composeRecordingPrompt(HelperRecordingPrompt prompt,
                                                                 const QString& recordingText);

} // namespace orvel
