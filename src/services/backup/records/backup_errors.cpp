#include "services/backup/records/backup_errors.h"

#include <array>

namespace orvel {

QString toString(ManagedCloudBackupEligibilityReason reason) {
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

CloudBackupArgumentError::CloudBackupArgumentError(QString name, QString message, QString value)
    : std::invalid_argument((QStringLiteral("Invalid argument (%1): %2").arg(name, message) +
                             (value.isEmpty() ? QString() : QStringLiteral(": \"%1\"").arg(value)))
                                .toStdString()),
      _name(std::move(name)),
      _message(std::move(message)) {}

} // namespace orvel
