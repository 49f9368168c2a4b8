/*
 * Maps the backup enumerations to text and back through compile-time tables. `codeOf` and the
 * `FromCode` functions share one table of wire codes, so what one writes the other reads back.
 * `toString` puts the type name before the member name, and takes that from a second table where
 * the wire code is spelled differently. Reading does not fail on an unknown code but gives a fixed
 * fallback.
 */
#include "services/backup/records/backup_codes.h"

#include "utils/enum_codes.h"

namespace orvel {
namespace {

// The codes of enrolment and upload statuses are also their member names.
constexpr auto enrollmentCodes =
    enumCodes<CloudBackupEnrollmentStatus>(u"active", u"paused", u"disabled");
// Codes are matched to enumerators by position: `wifiAndMobile` is the second member and so takes
// the second code. Adding or moving a member means changing the enumeration and its tables
// together.
constexpr auto policyCodes = enumCodes<CloudBackupNetworkPolicy>(u"wifi_only", u"wifi_and_mobile");
constexpr auto policyNames = enumCodes<CloudBackupNetworkPolicy>(u"wifiOnly", u"wifiAndMobile");
constexpr auto kindCodes =
    enumCodes<CloudBackupUploadKind>(u"entity_version", u"checkpoint", u"progress_inventory");
constexpr auto kindNames =
    enumCodes<CloudBackupUploadKind>(u"entityVersion", u"checkpoint", u"progressInventory");
constexpr auto statusCodes = enumCodes<CloudBackupUploadStatus>(u"queued", u"uploading", u"failed");
constexpr auto scopeCodes = enumCodes<ConsentGrantScope>(
    u"progress_view", u"org_recovery", u"content_view", u"download_snapshot", u"metadata_write");
constexpr auto scopeNames = enumCodes<ConsentGrantScope>(
    u"progressView", u"orgRecovery", u"contentView", u"downloadSnapshot", u"metadataWrite");

} // namespace

QString codeOf(CloudBackupEnrollmentStatus value) {
    return enrollmentCodes.codeOf(value);
}
QString codeOf(CloudBackupNetworkPolicy value) {
    return policyCodes.codeOf(value);
}
QString codeOf(CloudBackupUploadKind value) {
    return kindCodes.codeOf(value);
}
QString codeOf(CloudBackupUploadStatus value) {
    return statusCodes.codeOf(value);
}
QString codeOf(ConsentGrantScope value) {
    return scopeCodes.codeOf(value);
}

// Missing text arrives here as an empty code and so counts as `active`.
// `CloudBackupState::isActive` also asks for `enabled`, so this fallback alone does not make a
// project active.
CloudBackupEnrollmentStatus enrollmentStatusFromCode(QStringView code) {
    return enrollmentCodes.find(code).value_or(CloudBackupEnrollmentStatus::active);
}
// Falls back to the narrower policy, so unreadable text does not allow uploads over mobile data.
CloudBackupNetworkPolicy networkPolicyFromCode(QStringView code) {
    return policyCodes.find(code).value_or(CloudBackupNetworkPolicy::wifiOnly);
}
CloudBackupUploadKind uploadKindFromCode(QStringView code) {
    return kindCodes.find(code).value_or(CloudBackupUploadKind::entityVersion);
}
CloudBackupUploadStatus uploadStatusFromCode(QStringView code) {
    return statusCodes.find(code).value_or(CloudBackupUploadStatus::queued);
}
// An unknown scope is replaced, not dropped, so a list read through this keeps its length and may
// hold `progressView` more than once.
ConsentGrantScope consentGrantScopeFromCode(QStringView code) {
    return scopeCodes.find(code).value_or(ConsentGrantScope::progressView);
}

QString toString(CloudBackupEnrollmentStatus value) {
    return QStringLiteral("CloudBackupEnrollmentStatus.") + enrollmentCodes.codeOf(value);
}
// Gives "CloudBackupNetworkPolicy.wifiOnly" where `codeOf` gives "wifi_only".
// `networkPolicyFromCode` does not know the member names, so this form must not be stored or sent
// as a code.
QString toString(CloudBackupNetworkPolicy value) {
    return QStringLiteral("CloudBackupNetworkPolicy.") + policyNames.codeOf(value);
}
QString toString(CloudBackupUploadKind value) {
    return QStringLiteral("CloudBackupUploadKind.") + kindNames.codeOf(value);
}
QString toString(CloudBackupUploadStatus value) {
    return QStringLiteral("CloudBackupUploadStatus.") + statusCodes.codeOf(value);
}
QString toString(ConsentGrantScope value) {
    return QStringLiteral("ConsentGrantScope.") + scopeNames.codeOf(value);
}

} // namespace orvel
