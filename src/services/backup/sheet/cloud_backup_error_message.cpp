/*
 * Turns a caught exception into text for the user by throwing it again and letting its type choose
 * the answer. The backup's own exceptions supply their message, while other types get a fixed
 * localized text. The full sentence for a failed backup is built around that reason.
 */
#include "services/backup/sheet/cloud_backup_error_message.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "services/backup/records/backup_errors.h"
#include "utils/json_fwd.h"

namespace orvel {
namespace {

const QString requiresReconnect = QStringLiteral("managed_cloud_backup_requires_reconnect");

/// The message, or the words for the code that stands for a project to connect again.
QString readable(const AppLocalizations& l10n, const QString& message) {
    // Only a message that is exactly the code is replaced; one that merely contains it is shown as
    // it stands.
    return message == requiresReconnect ? l10n.backupRecoveryCloudReconnectRequired() : message;
}

} // namespace

QString cloudBackupErrorMessage(const AppLocalizations& l10n, const std::exception_ptr& error) {
    // An empty pointer holds nothing to throw, and std::rethrow_exception requires one that is not
    // null.
    if (!error) {
        return l10n.backupRecoveryCloudUnknownError();
    }
    try {
        // An exception_ptr does not reveal its type, so it is thrown again to be matched. Handlers
        // are tried from the top, so a base class must not be placed above a class derived from
        // it.
        std::rethrow_exception(error);
    } catch (const ManagedCloudBackupProjectBackupException& failure) {
        return readable(l10n, failure.message());
    } catch (const ManagedCloudBackupManualBackupException& failure) {
        // A backup passes a refusal on in the refusal's words, the code among them.
        return readable(l10n, failure.message());
    } catch (const ManagedCloudBackupSignedUploadException& failure) {
        return failure.message();
    } catch (const ManagedCloudBackupApiException& failure) {
        return failure.message();
    } catch (const ManagedCloudBackupSessionException& failure) {
        return failure.message();
    } catch (const ManagedCloudBackupProjectRecoveryKeyException& failure) {
        return failure.message();
    } catch (const ManagedCloudBackupPayloadException& failure) {
        return failure.message();
    } catch (const std::invalid_argument&) {
        return l10n.backupRecoveryCloudInvalidValue();
    } catch (const std::out_of_range&) {
        return l10n.backupRecoveryCloudInvalidValue();
    } catch (const JsonError&) {
        return l10n.backupRecoveryCloudInvalidData();
    } catch (...) {
        return l10n.backupRecoveryCloudUnknownError();
    }
}

QString cloudBackupFailedMessage(const AppLocalizations& l10n, const std::exception_ptr& error) {
    return l10n.backupRecoveryCloudFailed(isolated(cloudBackupErrorMessage(l10n, error)));
}

} // namespace orvel
