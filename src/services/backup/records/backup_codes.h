#pragma once

#include <QString>

// The enumerations of cloud backup with their wire codes. `fromCode` takes the exact code and
// gives the fallback for any other text; `toString` is the form that logs show.

namespace orvel {

enum class CloudBackupEnrollmentStatus { active, paused, disabled };
enum class CloudBackupNetworkPolicy { wifiOnly, wifiAndMobile };
enum class CloudBackupUploadKind { entityVersion, checkpoint, progressInventory };
enum class CloudBackupUploadStatus { queued, uploading, failed };
/// What the backend granted the support organisation; read, never sent.
enum class ConsentGrantScope {
    progressView,
    orgRecovery,
    contentView,
    downloadSnapshot,
    metadataWrite
};

[[nodiscard]] QString codeOf(CloudBackupEnrollmentStatus value);
[[nodiscard]] QString codeOf(CloudBackupNetworkPolicy value);
[[nodiscard]] QString codeOf(CloudBackupUploadKind value);
[[nodiscard]] QString codeOf(CloudBackupUploadStatus value);
[[nodiscard]] QString codeOf(ConsentGrantScope value);

[[nodiscard]] CloudBackupEnrollmentStatus enrollmentStatusFromCode(QStringView code);
[[nodiscard]] CloudBackupNetworkPolicy networkPolicyFromCode(QStringView code);
[[nodiscard]] CloudBackupUploadKind uploadKindFromCode(QStringView code);
[[nodiscard]] CloudBackupUploadStatus uploadStatusFromCode(QStringView code);
[[nodiscard]] ConsentGrantScope consentGrantScopeFromCode(QStringView code);

[[nodiscard]] QString toString(CloudBackupEnrollmentStatus value);
[[nodiscard]] QString toString(CloudBackupNetworkPolicy value);
[[nodiscard]] QString toString(CloudBackupUploadKind value);
[[nodiscard]] QString toString(CloudBackupUploadStatus value);
[[nodiscard]] QString toString(ConsentGrantScope value);

} // namespace orvel
