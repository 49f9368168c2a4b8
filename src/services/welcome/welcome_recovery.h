#pragma once

#include "models/identity/device_identity.h"
#include "services/backup/recovery_package_records.h"
#include "services/security/crypto_keys.h"
#include "utils/task.h"

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AppFolders;
class BundleImportApplyService;
class FileDialogs;
class IdentityService;
class Localization;
class ManagedCloudBackupStateService;
class OrvelAppState;
class PreferenceStore;
class RecoveryPackageService;
class ScreenWakeService;
class TrustCircleService;

/// What bringing an earlier install back needs, beside the rest of the welcome.
struct WelcomeRecoveryServices {
    FileDialogs& fileDialogs;
    ManagedCloudBackupStateService& backupStates;
    std::function<std::unique_ptr<RecoveryPackageService>()> makePackages;
    /// Files the projects of a package in the application's state.
    std::function<std::unique_ptr<BundleImportApplyService>()> makeApply;
    std::function<std::unique_ptr<TrustCircleService>()> makeCircles;
};

/// What a recovery changes of the install, beside the services of its own.
struct WelcomeRecoveryInstall {
    OrvelAppState& state;
    PreferenceStore& preferences;
    const AppFolders& folders;
    IdentityService& identity;
    ScreenWakeService& screenWake;
    const Localization& localization;
};

/// The first run around a recovery.
class WelcomeRecoveryHost {
public:
    virtual ~WelcomeRecoveryHost() = default;

    /// Whether something else is being set up, which a package handed over waits for.
    [[nodiscard]] virtual bool isBusy() const = 0;
    /// The first run has ended, and asks nothing more: the window goes on to the tabs.
    [[nodiscard]] virtual bool hasFinished() const = 0;
    virtual void setRecovering(bool recovering) = 0;
    virtual void goToRecoveryStep() = 0;
    /// Something to tell the user in passing.
    virtual void showNotice(const QString& text) = 0;
    /// The install is set up, and the first run ends.
    virtual void finishFlow() = 0;
};

/// The questions that a recovery asks of the screen.
class WelcomeRecoveryPrompts {
public:
    virtual ~WelcomeRecoveryPrompts() = default;

    /// The ids of the projects to bring back, or none when the user closed the question.
    [[nodiscard]] virtual QCoro::Task<std::optional<QStringList>>
    chooseProjects(RecoveryPackageIndex index) = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<RecoveryPayload>> askForRecoveryCode() = 0;
    /// Closes the question on show, of either kind, which then ends without an answer.
    virtual void withdrawQuestion() = 0;
    virtual void showFileNotOnDevice() = 0;
    /// A recovery failed. With `keptProjects`, some projects came back all the same.
    virtual void showRecoveryFailure(const std::exception_ptr& error, bool keptProjects) = 0;
};

/// Brings back an identity, from a recovery code alone or from a recovery package with the
/// projects that the user chooses, their people and their backup states, and ends the first run.
/// A failure takes back the identity and every project it brought, unless a project already came
/// back whole: then what came back stays.
class WelcomeRecovery : public QObject {
    Q_OBJECT

public:
    WelcomeRecovery(WelcomeRecoveryServices services, WelcomeRecoveryInstall install,
                    WelcomeRecoveryHost& host);
    ~WelcomeRecovery() override;

    void setPrompts(WelcomeRecoveryPrompts* prompts) { _prompts = prompts; }

    [[nodiscard]] bool isRecovering() const { return _recovering; }

    /// From the package at `path`, or from one that the user picks when it is empty.
    [[nodiscard]] QCoro::Task<> recoverFromBackup(QString path = {});
    [[nodiscard]] QCoro::Task<> recoverFromCode();

    /// After the start took back a restore that a crash had cut short: says so once, and offers it
    /// again, from its package while that is still there.
    void offerRestoreTakenBack();

    /// A package that reached the application while the welcome shows. It starts once nothing
    /// else runs, at most once per request. One question is asked at a time: the offer of the
    /// same package answers for it, and a newer package takes the place of another's offer or of
    /// the question for a recovery code.
    void handOver(const QString& path, int requestId);
    /// Starts a package handed over, if one waits and nothing else runs any more, the user's own
    /// picking of a package included. A package that the user picks takes the place of one that
    /// waited.
    void startWhenFree();
    /// Once the first run has ended: the package handed over that still waits, for the import of
    /// the tabs to say what becomes of it. None when it is the package that was just recovered.
    [[nodiscard]] std::optional<QString> takeWaitingPackage();
    /// Cancels the pickers of a package that are still open. Once the first run has ended, one
    /// left over the tabs would pick for nothing.
    void cancelPicking();

signals:
    void changed();

private:
    struct Attempt;

    void setRecovering(bool recovering);
    void startHandedOver();
    /// The package that the user picks, once the picker has closed; none if no single one was.
    [[nodiscard]] QCoro::Task<std::optional<QString>> pickPackage();
    [[nodiscard]] QCoro::Task<> recoverPackage(QString path, QStringList chosen,
                                               RecoveryPackageContents contents,
                                               std::shared_ptr<Attempt> attempt);
    /// Notes in the preferences what the restore may bring, before it brings anything.
    [[nodiscard]] QCoro::Task<> noteRestore(QString path, QStringList chosen, QString fingerprint,
                                            std::shared_ptr<Attempt> attempt);
    /// The failure that came after a project came back, which then stays; earlier ones pass on.
    [[nodiscard]] QCoro::Task<std::exception_ptr>
    applyProjects(QList<RecoveredImportExtract> extracts, DeviceIdentity identity,
                  std::shared_ptr<Attempt> attempt);
    [[nodiscard]] QCoro::Task<> completeRestore();
    [[nodiscard]] QCoro::Task<> applyOne(BundleImportResult result, DeviceIdentity identity,
                                         std::shared_ptr<Attempt> attempt);
    [[nodiscard]] QCoro::Task<> restorePeople(QString path, ExchangeKeyPair exchange,
                                              DeviceIdentity identity);
    [[nodiscard]] QCoro::Task<> fail(std::exception_ptr error, std::shared_ptr<Attempt> attempt);

    WelcomeRecoveryServices _services;
    WelcomeRecoveryInstall _install;
    WelcomeRecoveryHost& _host;
    WelcomeRecoveryPrompts* _prompts = nullptr;
    std::unique_ptr<RecoveryPackageService> _packages;
    std::unique_ptr<BundleImportApplyService> _apply;
    std::unique_ptr<TrustCircleService> _circles;
    bool _recovering = false;
    /// The pickers open for the user to pick a package: a new one cancels the one before, whose
    /// end comes after the new one opened.
    int _pickers = 0;
    /// The package on offer, from its inspection until its project question is answered, and
    /// the count of offers, which tells an offer that another replaced.
    std::optional<QString> _offered;
    int _offers = 0;
    int _handledRequestId = -1;
    std::optional<QString> _handedOver;
    /// The package that a completed recovery came from.
    std::optional<QString> _recovered;
};

} // namespace orvel
