#pragma once

#include "utils/task.h"

#include <QStringList>

// An import that unpacks an archive removes what it wrote when it fails, and nothing that was there
// before. None of these fails.

namespace orvel {

/// Whether there is a file anywhere below `folder`; true too when that cannot be told. An import
/// owns the folder only when this is false.
[[nodiscard]] QCoro::Task<bool> extractDirAlreadyHoldsFiles(QString folder);

/// The same for many folders at once, in one pass on a worker: those of `folders`, in order, that
/// hold no file.
[[nodiscard]] QCoro::Task<QStringList> extractDirsWithoutFiles(QStringList folders);

/// Deletes a folder that the import owned.
[[nodiscard]] QCoro::Task<> reapUnadoptedExtractDir(QString folder);

/// Deletes what an import wrote into a folder that it did not own.
[[nodiscard]] QCoro::Task<> deleteExtractAttemptFiles(QStringList paths);

} // namespace orvel
