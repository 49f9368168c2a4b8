#pragma once

#include "services/file_delivery/file_delivery.h"
#include "utils/task.h"
#include "utils/timestamp.h"

#include <QString>

#include <functional>
#include <memory>

class QFileInfo;

namespace orvel {

class AppFolders;
class Clock;

/// Whether `entry` changed since `cutoff`, or may have: a time that cannot be read counts as a
/// change. Blocks.
[[nodiscard]] bool isChangedSince(const QFileInfo& entry, Timestamp cutoff);

/// Where an export stages the file named `fileName` that it produces: a new folder of its own in
/// the temporary folder, made here, which the start sweeps when a crash or a kill left it behind.
/// Blocks.
[[nodiscard]] QString newExportStagingPath(const AppFolders& folders, const QString& fileName);

/// Has `write` produce the file named `fileName` at a path from `newExportStagingPath`, and gives
/// that path. When `write` throws, the folder goes before the failure passes on, so that a failed
/// or stopped export leaves nothing. Blocks.
[[nodiscard]] QString stageExportFile(const AppFolders& folders, const QString& fileName,
                                      const std::function<void(const QString& path)>& write);
/// The same, for a file whose bytes are at hand.
[[nodiscard]] QString stageExportFile(const AppFolders& folders, const QString& fileName,
                                      const QByteArray& bytes);

/// Deletes a produced file after its delivery. Never fails.
[[nodiscard]] QCoro::Task<> deleteExportStagingFile(QString path);

/// Delivers the file that an export staged at `path`, then deletes it however the delivery ended,
/// also when the one who asked for it is gone by then: the delivered copy is the user's, the staged
/// one ours. Gives, or throws, what the delivery did.
[[nodiscard]] QCoro::Task<FileShareResult> deliverStagedExport(FileDelivery& delivery,
                                                               std::shared_ptr<DeliveryView> view,
                                                               QString path,
                                                               DeliveryOptions options = {});

/// Deletes the recovery packages that have lain in the temporary folder for more than four hours.
/// Throws when that folder cannot be listed.
[[nodiscard]] QCoro::Task<> deleteStaleOrvelBackupExports(const AppFolders& folders,
                                                          const Clock& clock);
/// The same, but it never fails.
[[nodiscard]] QCoro::Task<> sweepStaleBackupExportsAtStartup(const AppFolders& folders,
                                                             const Clock& clock);

/// Deletes the folders in which exports stage their files that nothing touched since `runStart`,
/// the moment this run of the application began: an export that a crash or a kill cut short leaves
/// its folder behind, while one of this run, or a file it opened at launch, may already be staging
/// when the sweep gets its turn. Never fails.
[[nodiscard]] QCoro::Task<> sweepAbandonedExportStagingAtStartup(const AppFolders& folders,
                                                                 Timestamp runStart);

/// The same for the work folders, directly in the temporary folder, whose names begin with
/// `prefix`: the start sweeps what any work of its kind that a kill cut short leaves there. Never
/// fails.
[[nodiscard]] QCoro::Task<> sweepAbandonedWorkFoldersAtStartup(const AppFolders& folders,
                                                               Timestamp runStart,
                                                               QLatin1StringView prefix);

} // namespace orvel
