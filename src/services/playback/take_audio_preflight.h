#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

class AppLocalizations;

/// Why a take cannot be played.
enum class TakeAudioOpenFailure { missing, unreadable, incomplete, playbackRefused };

/// What is wrong with a take's file, or none when it is worth handing to a player.
[[nodiscard]] std::optional<TakeAudioOpenFailure> preflightTakeAudioPath(const QString& path);

/// `preflightTakeAudioPath` on a worker, for the window's thread: a take on a slow or hung disk
/// would otherwise freeze the window.
[[nodiscard]] QCoro::Task<std::optional<TakeAudioOpenFailure>> preflightTakeAudio(QString path);

[[nodiscard]] QString takeAudioFailureMessage(const AppLocalizations& l10n,
                                              TakeAudioOpenFailure failure);

} // namespace orvel
