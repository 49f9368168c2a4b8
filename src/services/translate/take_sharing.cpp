/*
 * Names a take's audio for export, hands it to the delivery service and reports a file error as
 * false.
 */
#include "services/translate/take_sharing.h"

#include "models/formats/export_names.h"
#include "providers/projects/project_store.h"
#include "scripture/reference_format.h"
#include "services/file_delivery/file_delivery.h"
#include "utils/files.h"

namespace orvel {

QCoro::Task<bool> shareTakeAudio(FileDelivery& delivery, const ProjectStore& projects,
                                 std::shared_ptr<DeliveryView> view, TranslationRecording take) {
    // Built before the first suspension, so `projects` is not read after it; `take` is a copy and
    // stays valid throughout.
    const QString name = buildRecordingExportName(
        take.createdAt, take.label, usfmPassageReferenceForFilename(take.indexReference),
        projects.resolveProjectName(take.projectId));
    try {
        co_await delivery.shareOrSaveFile(std::move(view), take.filePath,
                                          {.fileName = name, .overwriteSameName = true});
        co_return true;
    } catch (const FileError&) {
        // Other kinds of exception pass on to the caller.
        co_return false;
    }
}

} // namespace orvel
