#pragma once

#include "app/startup_content.h"
#include "utils/task.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace orvel {

class SecureStore;
struct AppScope;

enum class StartupPhase {
    checking,
    /// The preferences or the secrets cannot be read. That never passes for a first run.
    unreadable,
    welcome,
    tabs,
};

/// Checks the install, and says what the window is to show.
class Startup : public QObject {
    Q_OBJECT

public:
    Startup(const AppScope& app, SecureStore& secrets, StartupContent content = {});

    [[nodiscard]] StartupPhase phase() const { return _phase; }
    /// Whether the stored work itself cannot be used, rather than the secrets that open it.
    [[nodiscard]] bool isStoreUnusable() const;
    /// Whether the stored work did not open because a newer release wrote it, which no retry of
    /// this one mends.
    [[nodiscard]] bool isStoreFromNewerVersion() const { return _storeFromNewerVersion; }

    /// At launch, and again after `unreadable`: then it waits for every record to be read, or for
    /// their read to fail again, before it shows anything but the loading page.
    [[nodiscard]] QCoro::Task<> checkIdentity();
    /// Once every record has been read or found unreadable, says so when some were: they stay
    /// stored as they are, and are not shown.
    [[nodiscard]] QCoro::Task<> tellOfUnreadRecords();
    /// The welcome flow has created or restored an identity.
    [[nodiscard]] QCoro::Task<> onOnboardingComplete();

signals:
    void phaseChanged();

private:
    [[nodiscard]] QCoro::Task<> loadInstall();
    [[nodiscard]] bool isFreshInstall(const QStringList& preferenceKeys) const;
    /// True as well when the stored projects cannot be read.
    [[nodiscard]] bool hasStoredProjects() const;
    /// None when the stored projects cannot be read.
    [[nodiscard]] std::optional<QStringList> storedProjectIds() const;
    [[nodiscard]] QCoro::Task<> clearSecureStorage();
    void markCurrentInstall();
    [[nodiscard]] QCoro::Task<> announceIdentity();
    [[nodiscard]] QCoro::Task<> loadContent();
    [[nodiscard]] QCoro::Task<> prepareFirstScreen();
    /// Undoes what an earlier run left unfinished, and sets `undone` when it undid anything; a
    /// failure leaves it for the next start, as `stays` says in the log.
    [[nodiscard]] QCoro::Task<>
    recoverUnfinished(const std::function<QCoro::Task<bool>()>& recovery, bool& undone,
                      const char* stays);
    /// Waits for the load, or reports that it took too long. The check goes on either way.
    [[nodiscard]] static QCoro::Task<> awaitBounded(QCoro::Task<> load);
    [[nodiscard]] StartupPhase phaseAfterCheck(bool failed) const;
    /// Records that could not be read once the tabs or the welcome show count as they would have
    /// before: the window shows the unreadable store, once the user has nothing left in hand (an
    /// open recorder, a question on screen).
    void followUnreadableStore();
    void enter(StartupPhase phase);

    const AppScope& _app;
    SecureStore& _secrets;
    StartupContent _content;
    StartupPhase _phase = StartupPhase::checking;
    bool _importUndone = false;
    bool _moveUndone = false;
    bool _emptiedStoreFound = false;
    bool _storeFromNewerVersion = false;
};

} // namespace orvel
