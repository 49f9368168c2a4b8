/*
 * Drives the offer to back up a newly created project: it holds which view is shown, turns the
 * backup on and keeps the outcome as a status for the view to read. activate checks its
 * conditions, then runs the backup with _activating raised, which blocks a second run and a change
 * of view. Each outcome goes through setStatus, which also emits changed. The identity code can be
 * shared separately, before or after activation.
 */
#include "services/welcome/welcome_cloud_backup.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "l10n/localization.h"
#include "models/identity/public_identity_code.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/sheet/cloud_backup_error_message.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/identity_service.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logWelcomeCloud, "orvel.welcome.cloud")

} // namespace

WelcomeCloudBackup::WelcomeCloudBackup(WelcomeCloudBackupServices services, Project createdProject)
    : _services(std::move(services)), _project(std::move(createdProject)) {
    // isOnline is asked afresh at each call, so a change of connection must reach the listeners
    // for them to ask again.
    connect(&_services.cloudBackup.connectivity, &ConnectivityProvider::changed, this,
            &WelcomeCloudBackup::changed);
}

bool WelcomeCloudBackup::isOffered(const CloudBackupServices& cloudBackup, const Project& project) {
    return !project.isDeleted() && project.projectType != ProjectType::resource &&
           cloudBackup.isConfigured;
}

void WelcomeCloudBackup::setView(View view) {
    // Setting the present view again, or any view during an activation, does nothing and emits
    // nothing.
    if (_view != view && !_activating) {
        _view = view;
        emit changed();
    }
}

bool WelcomeCloudBackup::isOnline() const {
    return _services.cloudBackup.connectivity.isOnline();
}

QCoro::Task<> WelcomeCloudBackup::activate() {
    if (_activating) {
        co_return;
    }
    const AppLocalizations& l10n = _services.localization.l10n();
    if (!isOnline()) {
        // Being offline is reported as a plain message, not as an error, and the user can press
        // again later.
        setStatus(l10n.cloudBackupResumeWhenOnline(), false);
        co_return;
    }
    // A copy, kept in the coroutine for as long as the backup is awaited.
    const std::optional<DeviceIdentity> identity = _services.identity.identity();
    if (!identity) {
        setStatus(l10n.backupRecoveryNoIdentity(), true);
        co_return;
    }
    if (!_services.cloudBackup.isConfigured) {
        setStatus(l10n.backupRecoveryCloudUnavailable(), true);
        co_return;
    }
    // Raised before the first setStatus, whose signal lets listeners see the work as running. An
    // earlier success is withdrawn too, so that a failed repeat does not still count as activated.
    _activating = true;
    _activated = false;
    setStatus({}, false);
    try {
        // Inside the try, so that a failure to prepare the states ends in the same error status as
        // a failed backup.
        _services.cloudBackup.states.ensureInitialized();
        co_await guarded(this, backUpOverNewConnection(_services.cloudBackup, _project, *identity,
                                                       l10n.backupRecoveryCloudUnknownError()));
        _activated = true;
        setStatus(l10n.backupRecoveryCloudActivatedMessage(), false);
    } catch (const std::exception& error) {
        qCWarning(logWelcomeCloud) << "Cloud backup could not be turned on:" << error.what();
        // The reason may be the server's own words, in a language of their own: set apart, they
        // keep their punctuation in an Arabic sentence.
        setStatus(l10n.backupRecoveryCloudFailed(
                      isolated(cloudBackupErrorMessage(l10n, std::current_exception()))),
                  true);
    }
    // The outcome was announced while _activating was still true, so a second signal is needed for
    // listeners to see the step free again.
    _activating = false;
    emit changed();
}

std::optional<QString> WelcomeCloudBackup::identityShareText() const {
    const std::optional<DeviceIdentity>& identity = _services.identity.identity();
    if (!identity) {
        return std::nullopt;
    }
    return identity->displayName + u'\n' + buildPublicIdentityTextCode(*identity);
}

bool WelcomeCloudBackup::shareIdentityCode(DeliveryView& view, const QString& copiedMessage) const {
    const std::optional<QString> text = identityShareText();
    if (!text) {
        return false;
    }
    _services.fileDelivery.shareTextOrCopy(view, *text, copiedMessage);
    // True means that there was a text to hand over, not that the user went through with sharing
    // it.
    return true;
}

void WelcomeCloudBackup::setStatus(const QString& message, bool isError) {
    _status = message;
    _statusIsError = isError;
    // Rises even when the message is the same: two presses while offline leave one text, but the
    // count goes from 1 to 2.
    ++_statusAnswer;
    emit changed();
}

} // namespace orvel
