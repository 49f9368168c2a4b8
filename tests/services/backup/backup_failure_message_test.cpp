/*
 * Maps each kind of backup exception to the text shown for it, once in plain mode and once in
 * named mode. A table pairs a stored exception with both expected texts, and a single loop asks
 * for each, so a new failure kind needs just a new row.
 */
#include "services/backup/records/backup_errors.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Holds the failure as an exception pointer, which keeps the concrete type; the message is chosen
// by that type, so storing a base object would lose what is tested.
struct FailureCase {
    const char* kind;
    std::exception_ptr failure;
    QString plain;
    QString named;
};

// Project and manual backup failures show their own text in both modes. Api, signed upload,
// session and payload failures do so in named mode alone, the first two with the status in front:
// 503 and "Busy" give "503 Busy". The rest keep one general text either way, so "disk full" or an
// argument's name does not reach the user.
TEST(BackupFailureMessage, NamesBackendFailuresOnlyWhenAsked) {
    const FailureCase cases[] = {
        {"project backup",
         std::make_exception_ptr(ManagedCloudBackupProjectBackupException(u"Not eligible"_s)),
         u"Not eligible"_s, u"Not eligible"_s},
        {"manual backup",
         std::make_exception_ptr(ManagedCloudBackupManualBackupException(u"Stopped"_s)),
         u"Stopped"_s, u"Stopped"_s},
        {"api", std::make_exception_ptr(ManagedCloudBackupApiException(503, u"Busy"_s)),
         u"Managed backup failed"_s, u"503 Busy"_s},
        {"signed upload",
         std::make_exception_ptr(ManagedCloudBackupSignedUploadException(403, u"Expired"_s)),
         u"Managed backup failed"_s, u"403 Expired"_s},
        {"session", std::make_exception_ptr(ManagedCloudBackupSessionException(u"Signed out"_s)),
         u"Managed backup failed"_s, u"Signed out"_s},
        {"payload", std::make_exception_ptr(ManagedCloudBackupPayloadException(u"No bundle"_s)),
         u"Managed backup failed"_s, u"No bundle"_s},
        {"other backup failure",
         std::make_exception_ptr(ManagedCloudBackupUploadCompletionException(u"Refused"_s)),
         u"Managed backup failed"_s, u"Managed backup failed"_s},
        {"argument", std::make_exception_ptr(CloudBackupArgumentError(u"orgId"_s, u"empty"_s)),
         u"Managed backup request was invalid"_s, u"Managed backup request was invalid"_s},
        {"range", std::make_exception_ptr(std::out_of_range("index")),
         u"Managed backup request was invalid"_s, u"Managed backup request was invalid"_s},
        {"state", std::make_exception_ptr(CloudBackupStateError(u"Not started"_s)),
         u"Managed backup is not ready"_s, u"Managed backup is not ready"_s},
        {"file", std::make_exception_ptr(std::runtime_error("disk full")),
         u"Managed backup failed"_s, u"Managed backup failed"_s},
    };
    for (const FailureCase& item : cases) {
        // The kind is printed on failure because several rows expect the same text, which would
        // not tell which one broke.
        EXPECT_EQ(backupFailureMessage(item.failure, BackendFailureText::plain), item.plain)
            << item.kind;
        EXPECT_EQ(backupFailureMessage(item.failure, BackendFailureText::named), item.named)
            << item.kind;
    }
}

} // namespace
} // namespace orvel
