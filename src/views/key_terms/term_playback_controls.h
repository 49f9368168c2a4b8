#pragma once

#include "services/key_terms/term_audio_playback.h"
#include "views/key_terms/key_terms_context.h"
#include "views/kit/theme/icon.h"
#include "views/kit/ui.h"

namespace orvel {

/// Tells the user whenever `playback` finds no file or cannot play one.
void reportTermPlaybackFailures(const Ui& ui, TermAudioPlayback& playback);

/// A player that reports its failures, and that `sheetOrPage` owns.
[[nodiscard]] TermAudioPlayback& createTermPlayback(const KeyTermsContext& app,
                                                    QObject* sheetOrPage, const QString& ownerId);

[[nodiscard]] constexpr Icon termPlayIcon(bool isPlaying) {
    return isPlaying ? Icon::StopCircle : Icon::PlayCircleFilled;
}
inline constexpr int termPlayIconSize = 32;

} // namespace orvel
