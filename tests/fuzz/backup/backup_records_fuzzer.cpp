// The upload queue, the backup states and the session are read back from storage that another
// version or a damaged disk may have written, and the backend's answers come from a server. Each
// reader may refuse what it gets, but only with a `JsonError`, and what it accepts must survive
// its own copy: written and read again, it is the same record.

#include "fuzz/fuzzing.h"
#include "services/backup/backend/auth_session.h"
#include "services/backup/records/backend_answers.h"
#include "services/backup/records/cloud_backup_state.h"
#include "services/backup/records/progress_inventory.h"
#include "services/backup/records/recovery_package_project_entry.h"
#include "services/backup/records/upload_queue_entry.h"
#include "utils/json.h"

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

void checkAnswers(const Json& json) {
    try {
        (void)ManagedCloudBackupSupportOrgBootstrap::fromJson(json);
    } catch (const JsonError&) {
    }
    try {
        (void)ManagedCloudBackupEnrollmentResult::fromJson(json);
    } catch (const JsonError&) {
    }
    try {
        (void)ManagedCloudBackupAuthSession::fromSupabaseSession(json);
    } catch (const JsonError&) {
    }
}

void checkValue(const Json& json) {
    fuzzing::checkRoundTrip<CloudBackupState>(json);
    fuzzing::checkRoundTrip<CloudBackupUploadQueueEntry>(json);
    fuzzing::checkRoundTrip<HlcTimestamp>(json);
    fuzzing::checkRoundTrip<ProgressInventory>(json);
    fuzzing::checkRoundTrip<RecoveryPackageProjectEntry>(json);
    fuzzing::checkRoundTrip<ManagedCloudBackupAuthSession>(json);
    checkAnswers(json);
}

} // namespace
} // namespace orvel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return orvel::fuzzing::checkJsonValues(data, size, orvel::checkValue);
}
