#pragma once

#include "platform/folders/app_folders.h"
#include "providers/key_term_files/project_key_term_draft.h"
#include "utils/serial_worker.h"

namespace orvel {

/// Keeps one draft file per project and term, so that an interrupted edit can be offered again.
/// Operations take effect in the order of the calls. A file that cannot be read is never deleted.
class ProjectKeyTermDraftStore {
public:
    explicit ProjectKeyTermDraftStore(AppFolders folders);

    /// Ends once the draft is durable. The only operation that throws.
    QCoro::Task<> write(ProjectKeyTermDraft draft);
    [[nodiscard]] QCoro::Task<ProjectKeyTermDraftLoad> loadFor(QString projectId, QString termId);
    QCoro::Task<> clear(QString projectId, QString termId);
    [[nodiscard]] QCoro::Task<ProjectKeyTermDraftIndex> readAll();

private:
    AppFolders _folders;
    SerialWorker _worker;
};

} // namespace orvel
