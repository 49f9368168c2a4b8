#pragma once

#include "utils/task.h"
#include "utils/timestamp.h"

#include <QString>

#include <functional>
#include <optional>

// A recording session keeps its files in a folder of its own, below "recordings". Once the take is
// saved that folder is the take's home, so every deletion here first asks the stores. Deletions
// are best effort, and never fail.

namespace orvel {

inline constexpr QLatin1StringView recordingsFolderName{"recordings"};
inline constexpr QLatin1StringView finalOutputFileName{"final_output.m4a"};
inline constexpr QLatin1StringView pendingTakeFileName{"pending_take.json"};

/// Whether a stored record refers to this file, or to audio within this folder. Asked on the
/// interface thread.
using ReferenceTest = std::function<bool(const QString& path)>;

/// Whether both name one place, however they are spelled. False when either is blank.
[[nodiscard]] bool isSamePath(const QString& a, const QString& b);
[[nodiscard]] bool isRecordingSessionFolder(const QString& folder);
[[nodiscard]] bool holdsFinalOutput(const QString& folder);
/// Whether the session is unsaved, and waits for its turn to be offered for recovery.
[[nodiscard]] bool holdsPendingTake(const QString& folder);

/// Makes a new folder named by the prefix and the time. Throws `FileError`.
[[nodiscard]] QString createSessionFolder(const QString& supportDirectory, const QString& prefix,
                                          Timestamp now);
/// Deletes a session folder without asking. Whether it is gone.
[[nodiscard]] QCoro::Task<bool> removeSessionFolder(QString folder);

/// Deletes a session folder that is not protected, not referenced and holds no take, finished
/// or waiting.
[[nodiscard]] QCoro::Task<> deleteUnsavedSessionDirectory(ReferenceTest isReferencedWithin,
                                                          std::optional<QString> protectedFolder,
                                                          QString folder);

/// Deletes those of the files that nothing refers to.
[[nodiscard]] QCoro::Task<> deleteUnreferencedFiles(ReferenceTest isReferenced, QStringList files);

/// Once `savedPath` is stored, deletes the other files of its folder that nothing refers to.
[[nodiscard]] QCoro::Task<> retainSavedSessionFile(ReferenceTest isReferenced, QString savedPath,
                                                   QString folder);

/// Deletes the session folder of audio that `savedPath` has replaced, unless something needs it.
[[nodiscard]] QCoro::Task<> deleteSupersededSession(ReferenceTest isReferencedWithin,
                                                    QString savedPath,
                                                    std::optional<QString> markedFolder,
                                                    QString supersededPath);

} // namespace orvel
