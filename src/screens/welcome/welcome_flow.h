#pragma once

#include "models/projects/project_type.h"
#include "screens/welcome/welcome_context.h"
#include "utils/task.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace orvel {

class Locale;
class StarterDownload;
class TtsService;
class WelcomeRecovery;

enum class WelcomeStep { language, setup, recovery, name, project, download };

enum class WelcomeFailure {
    /// The stored state did not load in time.
    notReady,
    couldNotSave,
};

/// The first run: what the user has entered, the step they are on, its spoken prompt, and the
/// creation of the install's identity and first project.
class WelcomeFlow : public QObject {
    Q_OBJECT

public:
    /// Starts in the language of `systemLocale`, unless an earlier, unfinished run chose another.
    WelcomeFlow(const WelcomeContext& app, const Locale& systemLocale);
    ~WelcomeFlow() override;

    [[nodiscard]] WelcomeStep step() const { return _step; }
    [[nodiscard]] bool isBusy() const { return _busy || _recovering; }
    [[nodiscard]] bool hasPreviousStep() const {
        return _step != WelcomeStep::language && _step != WelcomeStep::download;
    }
    [[nodiscard]] bool canGoBack() const { return !isBusy() && hasPreviousStep(); }
    /// Keeps all that was entered.
    void goBack();
    void speakPrompt();

    [[nodiscard]] const QString& uiLanguage() const;
    void chooseLanguage(const QString& code);
    [[nodiscard]] QCoro::Task<> confirmLanguage();

    /// Restores an earlier install instead of setting up a new one.
    void goToRecoveryStep();
    [[nodiscard]] WelcomeRecovery& recovery() const { return *_recovery; }
    /// Set by the recovery while it runs, which makes the flow busy.
    void setRecovering(bool recovering);

    void goToNameStep();
    [[nodiscard]] const QString& name() const { return _name; }
    [[nodiscard]] bool hasName() const;
    void setName(const QString& name);

    void goToProjectStep();
    [[nodiscard]] const QString& projectName() const { return _projectName; }
    [[nodiscard]] bool hasProjectName() const;
    void setProjectName(const QString& name);
    [[nodiscard]] std::optional<ProjectType> projectType() const { return _projectType; }
    void setProjectType(ProjectType type);
    /// Ends in `finished`, or in `failed` with nothing left behind.
    [[nodiscard]] QCoro::Task<> submitProject();
    /// The download step's offer.
    [[nodiscard]] StarterDownload& starterDownload() const { return *_starter; }
    /// Leaves the download step, and so the first run.
    void finishFlow();

signals:
    void changed();
    void stepChanged();
    void failed(orvel::WelcomeFailure failure);
    void finished();

private:
    void enter(WelcomeStep step);
    void setBusy(bool busy);
    [[nodiscard]] QCoro::Task<> setUpInstall();
    /// Gives its fingerprint.
    [[nodiscard]] QCoro::Task<QString> establishIdentity();
    [[nodiscard]] QCoro::Task<> createFirstProject(QString creatorFingerprint);
    [[nodiscard]] QCoro::Task<> withdrawOwnIdentity();
    [[nodiscard]] QCoro::Task<> tryHiddenModeUnlock();
    [[nodiscard]] QCoro::Task<> continueAfterSetupChoices();

    const WelcomeContext& _app;
    std::unique_ptr<TtsService> _tts;
    std::unique_ptr<StarterDownload> _starter;
    std::unique_ptr<WelcomeRecovery> _recovery;
    QTimer _promptDelay;
    WelcomeStep _step = WelcomeStep::language;
    QString _name;
    QString _projectName;
    std::optional<ProjectType> _projectType;
    bool _busy = false;
    bool _recovering = false;
    /// The stored identity was made here, so it may be removed or replaced.
    bool _ownsIdentity = false;
};

} // namespace orvel
