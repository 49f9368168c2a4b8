#pragma once

#include "utils/task.h"

#include <QSet>
#include <QString>

#include <functional>
#include <stdexcept>

namespace orvel {

/// A path and all its numbered variants are taken.
class NoFreePathError : public std::runtime_error {
public:
    NoFreePathError() : std::runtime_error("No free path beside occupied extract file") {}
};

using PathTest = std::function<bool(const QString&)>;

/// `wanted`, or the first of "name_1.ext" to "name_1000.ext" beside it that is neither claimed nor
/// taken. Without `isTaken`, a path is taken when something exists there. A name too long for a
/// file system is first cut to its start and ending, with a digest of the whole name between
/// them, so that two long names stay apart.
[[nodiscard]] QString pathThatDoesNotReplace(const QString& wanted, const QSet<QString>& claimed,
                                             const PathTest& isTaken = {});

/// Creates an empty file at such a path and adds it to `claimed`. A leftover that `isTaken` does
/// not want is emptied. Throws `NoFreePathError` or `FileError`.
[[nodiscard]] QString claimPathThatDoesNotReplace(const QString& wanted, QSet<QString>& claimed,
                                                  const PathTest& isTaken = {});

/// Renames the chunks of the staged WAV at `path` that list cue points or name them, so that the
/// conversion passes over them; best effort, and nothing for a file of another kind. Blocks.
void hideWavCuesFromConversion(const QString& path);

/// Best effort. `isReferenced` is asked at once, on the caller's thread.
[[nodiscard]] QCoro::Task<> deleteUnreferencedImportFile(QString path, PathTest isReferenced);

} // namespace orvel
