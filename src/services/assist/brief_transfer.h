#pragma once

#include "utils/task.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace orvel {

class AppFolders;
class Clock;
class DeliveryView;
class FileDelivery;
class OrvelAppState;

/// What an export of the brief is made of.
struct BriefExportServices {
    const OrvelAppState& state;
    const Clock& clock;
    const AppFolders& folders;
    FileDelivery& fileDelivery;
};

enum class BriefExportOutcome {
    /// No brief, or no project, to export.
    nothing,
    handedOver,
    /// The file was written but could not be handed over.
    undelivered,
    /// The file could not be written or copied.
    failed,
};

/// Writes the active project's brief as a file and hands it to the user through `view`; the file
/// written goes once handed over. Ends quietly once `owner` went.
[[nodiscard]] QCoro::Task<BriefExportOutcome> exportActiveBrief(BriefExportServices services,
                                                                std::shared_ptr<DeliveryView> view,
                                                                QPointer<QObject> owner);

enum class BriefImportOutcome {
    /// Not a brief file of the known version, or unreadable.
    invalid,
    /// A brief, but with less in it than a brief must have.
    belowFloor,
    /// The next version, on the disk.
    imported,
    /// The next version, which the disk has not taken yet: it stays pending, as every change does.
    notYetSaved,
    /// Nothing kept: the user may not edit this project's brief.
    refused,
};

/// Reads the brief file at `path` and, when it holds a usable brief, saves it as the active
/// project's next version, for `reason`, and answers once that is on the disk. Ends quietly,
/// changing nothing, once `owner` went while the file was read.
[[nodiscard]] QCoro::Task<BriefImportOutcome>
importBriefFile(OrvelAppState& state, QString path, QString reason, QPointer<QObject> owner);

} // namespace orvel
