#pragma once

#include <QString>

namespace orvel {

/// The kinds of content whose text the user can show or hide under a player.
enum class PlaybackTextContentType { scripture, fia, otn, keyTerm, dictionary, recording, assist };

[[nodiscard]] QString codeOf(PlaybackTextContentType type);

} // namespace orvel
