#pragma once

#include "utils/task.h"
#include "utils/timestamp.h"

// A file that was handed to another application must outlive the hand-off, so it is staged in a
// folder that stays for four hours and goes with a later sweep.

namespace orvel {

class AppFolders;
class Clock;

/// Staging parents inside the application's temporary folder.
inline constexpr QLatin1StringView shareStagingName("orvel_share");
inline constexpr QLatin1StringView resourcePackStagingName("orvel_resource_pack_export");
/// Begins the name of the copy of an incoming file in the application's temporary folder.
inline constexpr QLatin1StringView incomingCopyPrefix("incoming_");

[[nodiscard]] Timestamp handoffRetentionCutoff(const Clock& clock);
[[nodiscard]] bool handoffInstantIsStale(Timestamp instant, const Clock& clock);

/// Deletes the stale children of `parent`. Throws `FileError` when it cannot be listed.
[[nodiscard]] QCoro::Task<> sweepStaleHandoffStaging(const QString& parent, const Clock& clock);
/// The name of every resource pack ends so.
inline constexpr QLatin1StringView resourcePackSuffix(".orvel");

/// Sweeps both staging parents and the copies of incoming files, and the folders in which a
/// resource pack of a run before `runStart` was being written when that run ended. Never fails.
[[nodiscard]] QCoro::Task<> sweepStaleHandoffStagingAtStartup(const AppFolders& folders,
                                                              const Clock& clock,
                                                              Timestamp runStart);

/// Gives `copy`, a finished copy of an incoming file, its name beside it: the copies' prefix, the
/// time `now` in microseconds since the epoch, moved on where another copy has that time already,
/// "_" and `name`. Replaces no file. Blocks. Throws `FileError`.
[[nodiscard]] QString nameIncomingCopy(const QString& copy, const QString& name, Timestamp now);

/// Sweeps `parent` and makes a new, empty folder in it.
[[nodiscard]] QCoro::Task<QString> allocateRetainedStagingDirectory(const QString& parent,
                                                                    const Clock& clock);

} // namespace orvel
