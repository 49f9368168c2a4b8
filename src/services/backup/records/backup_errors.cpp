/*
 * Puts backup failures into words. `backupFailureMessage` rethrows a captured exception and picks
 * the text by its type, while `uploadFailureMessage` works from the error text already stored. The
 * argument error builds its full text once, in its constructor, and keeps the name and message for
 * callers that want them apart.
 */
#include "services/backup/records/backup_errors.h"

#include <array>

namespace orvel {

QString toString(ManagedCloudBackupEligibilityReason reason) {
    // Indexed by the enumerator's value, so the order must follow the enumeration:
    // `notProjectCreator` is 4 and finds the fifth name. A value past the end makes `at` throw
    // `std::out_of_range`.
    static constexpr std::array<QStringView, 7> names = {u"eligible",
                                                         u"missingIdentity",
                                                         u"deletedProject",
                                                         u"legacyProjectNeedsClaim",
                                                         u"notProjectCreator",
                                                         u"resourceProject",
                                                         u"importedWorkflowProject"};
    return QStringLiteral("ManagedCloudBackupEligibilityReason.") +
           names.at(static_cast<std::size_t>(reason)).toString();
}

// The base is initialised before the members, so `name` and `message` are still whole when the
// text is built and are moved only afterwards. For "nodeId" without a value the text is `Invalid
// argument (nodeId): must not be empty`; a value "x" would add `: "x"`.
CloudBackupArgumentError::CloudBackupArgumentError(QString name, QString message, QString value)
    : std::invalid_argument((QStringLiteral("Invalid argument (%1): %2").arg(name, message) +
                             (value.isEmpty() ? QString() : QStringLiteral(": \"%1\"").arg(value)))
                                .toStdString()),
      _name(std::move(name)),
      _message(std::move(message)) {}

// `failure` must hold an exception, because rethrowing a null pointer is undefined. The first
// matching handler wins. Backup exceptions without a handler of their own, such as the upload
// completion one, end in the last handler with the general text.
QString backupFailureMessage(const std::exception_ptr& failure, BackendFailureText backend) {
    const bool named = backend == BackendFailureText::named;
    const QString failed = QStringLiteral("Managed backup failed");
    try {
        std::rethrow_exception(failure);
    } catch (const ManagedCloudBackupProjectBackupException& error) {
        return error.message();
    } catch (const ManagedCloudBackupManualBackupException& error) {
        return error.message();
    } catch (const ManagedCloudBackupApiException& error) {
        // With `named`, status 403 and message "Forbidden" give "403 Forbidden".
        return named ? error.statusAndMessage() : failed;
    } catch (const ManagedCloudBackupSignedUploadException& error) {
        return named ? error.statusAndMessage() : failed;
    } catch (const ManagedCloudBackupSessionException& error) {
        return named ? error.message() : failed;
    } catch (const ManagedCloudBackupPayloadException& error) {
        return named ? error.message() : failed;
    } catch (const std::invalid_argument&) {
        return QStringLiteral("Managed backup request was invalid");
    } catch (const std::out_of_range&) {
        return QStringLiteral("Managed backup request was invalid");
    } catch (const std::logic_error&) {
        // Must stay below the two handlers above, since `std::invalid_argument` and
        // `std::out_of_range` both derive from `std::logic_error` and would otherwise be caught
        // here. `CloudBackupStateError` arrives here.
        return QStringLiteral("Managed backup is not ready");
    } catch (...) {
        return failed;
    }
}

// Trimming serves only the test; an error that is not blank is returned with its spaces.
QString uploadFailureMessage(const QString& lastError) {
    return lastError.trimmed().isEmpty() ? QStringLiteral("Managed backup upload failed")
                                         : lastError;
}

} // namespace orvel
