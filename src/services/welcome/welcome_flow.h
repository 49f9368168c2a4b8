#pragma once

#include "models/identity/device_identity.h"
#include "models/projects/project.h"
#include "models/projects/project_type.h"
#include "services/welcome/welcome_recovery.h"
#include "services/welcome/welcome_services.h"
#include "utils/task.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

namespace orvel {

class IdentityService;
class OrvelAppState;
class Locale;
class PreferenceStore;
class StarterDownload;
class TtsService;
class WelcomeCloudBackup;
class WelcomeImport;

enum class WelcomeStep { language, setup, recovery, name, project, cloudBackup, download };

/// Set, and made durable, before a first run makes the install's identity, and removed once the
/// project that the identity was made for is kept. Found at a start with no project stored, it
/// tells of a first run that was cut short between the two.
inline constexpr QLatin1StringView unconfirmedIdentityKey("welcome_identity_unconfirmed");

/// Removes the identity that a first run made and did not live to keep a project for, so that
/// the next start is a first run again, as after a failed set-up. An import that the run left
/// unfinished is undone first, and the identity stays if any project is still stored after it.
/// An undo that cannot run now, or records that cannot be read, leave both for a later start to
/// judge. Gives whether an import was taken back.
[[nodiscard]] QCoro::Task<bool> takeBackUnconfirmedIdentity(OrvelAppState& state,
                                                            PreferenceStore& preferences,
                                                            IdentityService& identity);

/// The identity is the user's to keep, as one they recovered or one that has its project: a
/// later start no longer takes it back.
void confirmIdentity(PreferenceStore& preferences);

/// The first run: what the user has entered, the step they are on, its spoken prompt, and the
/// creation of the install's identity and first project.
class WelcomeFlow : public QObject, public WelcomeRecoveryHost {
    Q_OBJECT

public:
    /// Starts in the language of `systemLocale`, unless an earlier, unfinished run chose another.
    WelcomeFlow(const WelcomeServices& services, const Locale& systemLocale);
    ~WelcomeFlow() override;

    [[nodiscard]] WelcomeStep step() const { return _step; }
    [[nodiscard]] bool isBusy() const override;
    [[nodiscard]] bool hasFinished() const override { return _finished; }
    /// The cloud backup step has one only from its setup to its question, until backup is on.
    [[nodiscard]] bool hasPreviousStep() const;
    [[nodiscard]] bool canGoBack() const;
    /// Keeps all that was entered.
    void goBack();
    void speakPrompt();

    [[nodiscard]] const QString& uiLanguage() const;
    void chooseLanguage(const QString& code);
    [[nodiscard]] QCoro::Task<> confirmLanguage();

    /// Restores an earlier install instead of setting up a new one.
    void goToRecoveryStep() override;
    [[nodiscard]] WelcomeRecovery& recovery() const { return *_recovery; }
    /// Set by the recovery while it runs, which makes the flow busy.
    void setRecovering(bool recovering) override;

    /// A new setup, which forgets an export that waited.
    void goToNameStep();
    [[nodiscard]] const QString& name() const { return _name; }
    [[nodiscard]] bool hasName() const;
    /// Keeps at most `longestDisplayName` of it.
    void setName(const QString& name);
    /// To the project step, or, when an export waits, into its import.
    void continueFromName();

    /// The export of another recording tool that the install may start from.
    [[nodiscard]] const WelcomeImport& toolImport() const { return *_import; }
    /// Asks for an export, and goes on to the name step once one is recognised.
    [[nodiscard]] QCoro::Task<> importRecordings();
    /// Makes the identity and a project named after the waiting export, and imports its takes.
    /// Ends in `finished`, or in `importFailed` with nothing left that it made.
    [[nodiscard]] QCoro::Task<> submitImport();

    void goToProjectStep();
    [[nodiscard]] const QString& projectName() const { return _projectName; }
    [[nodiscard]] bool hasProjectName() const;
    void setProjectName(const QString& name);
    [[nodiscard]] std::optional<ProjectType> projectType() const { return _projectType; }
    void setProjectType(ProjectType type);
    /// Ends in `finished`, or in `failed` with nothing left behind.
    [[nodiscard]] QCoro::Task<> submitProject();
    /// The cloud backup step's offer; null before the first project was made.
    [[nodiscard]] WelcomeCloudBackup* cloudBackup() const { return _cloudBackup.get(); }
    /// Leaves the cloud backup step.
    void continueAfterCloudBackup();
    /// The download step's offer.
    [[nodiscard]] StarterDownload& starterDownload() const { return *_starter; }
    /// Leaves the download step, and so the first run.
    void finishFlow() override;
    /// Says `text` in passing, as `notice`.
    void showNotice(const QString& text) override;

signals:
    void changed();
    void stepChanged();
    /// The set-up could not be saved; `error` is empty when nothing more is known.
    void failed(std::exception_ptr error);
    /// Something to tell the user in passing.
    void notice(const QString& text);
    void importFailed(std::exception_ptr error);
    /// The import brought takes in, and others failed: `summary` says what came in.
    void importPartlyFailed(const QString& summary);
    void finished();

private:
    void enter(WelcomeStep step);
    void enterNameStep();
    /// Takes back the project and identity that a failed import made, and returns to the setup.
    [[nodiscard]] QCoro::Task<> rollBackImport(std::exception_ptr error,
                                               std::optional<QString> projectId,
                                               QString previousFingerprint);
    void setBusy(bool busy);
    [[nodiscard]] QCoro::Task<> setUpInstall();
    /// Gives its fingerprint.
    [[nodiscard]] QCoro::Task<QString> establishIdentity();
    [[nodiscard]] QCoro::Task<> createFirstProject(QString creatorFingerprint);
    [[nodiscard]] QCoro::Task<> withdrawOwnIdentity();
    /// The identity now has its project, and stays whatever happens next.
    void confirmOwnIdentity();
    [[nodiscard]] QCoro::Task<> tryHiddenModeUnlock();
    [[nodiscard]] QCoro::Task<> continueAfterSetupChoices();
    /// Offers cloud backup for the first project where it may be had, else goes on.
    [[nodiscard]] QCoro::Task<> advanceAfterProjectCreation(std::optional<Project> created);

    const WelcomeServices& _services;
    std::unique_ptr<TtsService> _tts;
    std::unique_ptr<StarterDownload> _starter;
    std::unique_ptr<WelcomeCloudBackup> _cloudBackup;
    std::optional<Project> _createdProject;
    std::unique_ptr<WelcomeRecovery> _recovery;
    std::unique_ptr<WelcomeImport> _import;
    QTimer _promptDelay;
    WelcomeStep _step = WelcomeStep::language;
    QString _name;
    QString _projectName;
    std::optional<ProjectType> _projectType;
    bool _busy = false;
    bool _recovering = false;
    bool _finished = false;
    /// The stored identity was made here, so it may be removed or replaced.
    bool _ownsIdentity = false;
};

} // namespace orvel
