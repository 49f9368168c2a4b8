#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// The kinds of content whose text the user can show or hide under a player.
enum class PlaybackTextContentType { scripture, fia, otn, keyTerm, dictionary, recording, assist };

[[nodiscard]] QString codeOf(PlaybackTextContentType type);
[[nodiscard]] std::optional<PlaybackTextContentType>
playbackTextContentTypeFromCode(QStringView code);

} // namespace orvel
