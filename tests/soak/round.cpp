#include "soak/round.h"
#include "soak/running_app.h"

#include "app/app_services.h"
#include "app/fresh_install.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "platform/audio/microphone.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "providers/projects/project_store.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "soak/audit.h"
#include "soak/disk_trouble.h"
#include "soak/first_screen.h"
#include "soak/gone_user.h"
#include "soak/holdings_audit.h"
#include "soak/person_click.h"
#include "soak/servers.h"
#include "soak/steward.h"
#include "soak/their_takes.h"
#include "soak/translator.h"
#include "soak/watchdog.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "support/ui/ui_driver.h"
#include "utils/json.h"
#include "views/kit/overlays/snack_bar.h"

#include <QFileInfo>
#include <QSslCertificate>
#include <QThreadPool>
#include <QTimer>

#include <iostream>
#include <memory>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Holds what the backend received against what the queue held, before the application starts.
void auditBackupBeforeStart(const QString& folder, const QString& serversFolder, Journal& journal) {
    const QString preferences = foldersOf(folder).preferencesPath();
    if (QFile::exists(preferences)) {
        auditBackup(storedBackupQueue(preferences), readBackendRecord(serversFolder), journal);
    }
}

/// Holds what is on disk against the journal from outside the application, once the store has
/// written all it holds.
void auditFromOutside(const RunningApp& app, const QString& folder, const Journal& journal) {
    await(app.window.context().preferences.flush());
    auditFromOutside(folder, journal);
}

void auditWork(const RunningApp& app, const QString& folder, Journal& journal, bool decodesAll) {
    const AppScope& scope = app.window.context();
    // The comments come from the disk once the first screen is made.
    scope.state.startCommentLoad();
    require(waitUntil([&] { return scope.state.isInitialLoadDone(); }, 2min), "the comments");
    audit(scope.state, journal, decodesAll);
    auditContent(app.places(folder), scope.preferences, journal);
    auditImportsAndExports(scope.state, journal);
    auditTheirTakes(scope.state, journal);
    auditFromOutside(app, folder, journal);
}

/// The steps that may end a round that does only the flow `focus` names.
bool endsFocusedRound(const QString& focus, const char* step) {
    static const QHash<QString, QStringList> steps = {
        {u"tool-import"_s, {u"pick an export"_s, u"import an export"_s, u"acknowledged"_s}},
        {u"move"_s, {u"move"_s, u"acknowledged"_s}},
        {u"shared-import"_s, {u"import a shared bundle"_s, u"acknowledged"_s}},
        {u"hostile-import"_s, {u"import a hostile file"_s, u"acknowledged"_s}},
        {u"foreign-import"_s,
         {u"import a team member's bundle"_s, u"import a lying bundle"_s,
          u"confirm a sealed bundle"_s, u"acknowledged"_s}},
        {u"export"_s, {u"export"_s, u"acknowledged"_s}},
        {u"term-reading"_s, {u"read aloud"_s}},
        {u"term-recording"_s,
         {u"record a term"_s, u"stop a term's recording"_s, u"acknowledged"_s}},
        {u"copy-to-mine"_s, {u"copy to mine"_s, u"copy a spoiled take"_s, u"acknowledged"_s}},
        {u"recovery-package"_s, {u"export a recovery package"_s, u"acknowledged"_s}},
        {u"backup"_s, {u"activate backup"_s, u"back up"_s}},
        {u"catalogue"_s, {u"open the catalogue"_s, u"install"_s}},
        {u"delete-project"_s, {u"delete a project"_s, u"deleted"_s}},
        {u"workbook"_s, {u"export a workbook"_s, u"acknowledged"_s}},
        {u"profile-away"_s, {u"rename"_s, u"comment"_s}},
        {u"unwritable-preferences"_s, {u"rename"_s, u"comment"_s, u"send"_s}},
    };
    return steps.value(focus).contains(QString::fromUtf8(step));
}

/// How far the machine's clock of a life is set from the servers' time. Where the soak sets it
/// wrong, a user has set it by hand, or a flat battery has lost it, between two lives: up to two
/// days behind or ahead. The servers keep their own time.
std::chrono::hours clockErrorOf(bool setsClockWrong, Dice& dice) {
    if (!setsClockWrong || dice.oneIn(3)) {
        return std::chrono::hours(0);
    }
    return std::chrono::hours(dice.between(-48, 48));
}

/// Watches the start tell of a move that it took back, which can only be one never acknowledged.
std::unique_ptr<QTimer> watchForTakenBackMove(const AppScope& app, Holdings atStart) {
    auto watch = std::make_unique<QTimer>();
    QObject::connect(watch.get(), &QTimer::timeout, [&app, atStart, timer = watch.get()] {
        if (app.ui.snackBars.currentText() == app.l10n().resourceStorageMoveCutShortUndone()) {
            timer->stop();
            std::cout << "UNDONE a move, as the start said" << std::endl;
            if (!atStart.isChangingRoot || !atStart.movesContent) {
                std::cout << "FAULT the start took back a move that was acknowledged" << std::endl;
            }
        }
    });
    watch->start(50);
    return watch;
}

} // namespace

void runRound(const QString& folder, quint32 seed, const QString& serversFolder) {
    Dice dice(seed);
    Journal journal(journalPathIn(folder));
    // "cut-start" does the work of an unfocused round, but times its lives in sixes: the first is
    // killed at work, the four after it within the first second of their start, each on the log
    // that the kill before it left beside the preferences, and the last is asked to quit during
    // its start or just after it.
    const bool focusesOnStarts = qEnvironmentVariable("ORVEL_SOAK_FOCUS") == u"cut-start"_s;
    const int lifeInSix = journal.holdings().lives % 6;
    const bool setsClockWrong = qEnvironmentVariableIsSet("ORVEL_SOAK_WRONG_CLOCK");
    // With a focus, only that flow runs, and only its steps may end the round; its fuse is long
    // enough that some kills come after the window has acknowledged it.
    const QString focus = focusesOnStarts ? QString() : qEnvironmentVariable("ORVEL_SOAK_FOCUS");
    // Counting steps, not time, spreads the kills alike on a slow machine and a fast one. Half of
    // them come just after a click, while its files are being written.
    int stepsLeft = focus.isEmpty() ? dice.between(1, 8) : dice.between(1, 3);
    // A take is copied to the user's own, a project deleted and a workbook written in a few tens
    // of milliseconds.
    const bool isQuick =
        focus == u"copy-to-mine"_s || focus == u"delete-project"_s || focus == u"workbook"_s;
    const auto soon = isQuick ? 40ms : 250ms;
    const auto late = focus.isEmpty() ? 1500ms : (focus == u"delete-project"_s ? 400ms : 6s);
    const auto fuse = dice.between(0ms, dice.oneIn(2) ? soon : late);
    // A third of the lives end as a desktop ends a program, by a SIGTERM: alone, or as a session's
    // end sends it, with the children.
    const bool isTerminated = dice.oneIn(3) && !focusesOnStarts;
    const bool isGroupTerminated = dice.oneIn(2);
    // One life in five is cut short within the first second of its start, wherever the lives
    // before it left the profile. The first life is not: before its start, it makes the profile
    // that the soak holds every later life to.
    const bool cutsStart = focusesOnStarts
                               ? lifeInSix >= 1 && lifeInSix <= 4
                               : focus.isEmpty() && dice.oneIn(5) && journal.holdings().lives > 0;
    const bool quitsOnStart = focusesOnStarts && lifeInSix == 5;
    const bool quitsWhileOpening = quitsOnStart && dice.oneIn(2);
    // A disk in trouble strikes around the steps that write preferences, so that kills come
    // before, while and after it holds.
    const auto troubleKind = DiskTrouble::forFocus(focus);
    std::optional<DiskTrouble> trouble;
    if (troubleKind) {
        trouble.emplace(folder, *troubleKind);
    }
    const auto onStep = [&](const char* step) {
        std::cout << "STEP " << step << std::endl;
        if (trouble && endsFocusedRound(focus, step) && dice.oneIn(2)) {
            trouble->strike(dice.between(0ms, 400ms), dice.between(50ms, 2500ms), dice.oneIn(3));
        }
        if (cutsStart || quitsOnStart || (!focus.isEmpty() && !endsFocusedRound(focus, step))) {
            return;
        }
        if (--stepsLeft != 0) {
            return;
        }
        if (isTerminated) {
            journal.terminateAfter(fuse, isGroupTerminated);
        } else {
            journal.writeAndKillAfter(fuse);
        }
    };

    // A start finds the profile's folder where it was; the preference file may still refuse to
    // be written for a while.
    if (trouble && DiskTrouble::isUnwritableAlone(folder) && dice.oneIn(3)) {
        trouble->healAfter(dice.between(0ms, 3s));
    } else {
        DiskTrouble::heal(folder);
    }
    const ServerAddresses servers = readServers(serversFolder);
    auditBackupBeforeStart(folder, serversFolder, journal);
    journal.note([](Holdings& holdings) { ++holdings.lives; });
    const std::chrono::hours shift(journal.holdings().lives);
    shiftServerClocks(serversFolder, shift);
    const std::chrono::hours clockError = clockErrorOf(setsClockWrong, dice);
    if (setsClockWrong) {
        std::cout << "CLOCK " << clockError.count() << " hours off the servers' time" << std::endl;
    }
    if (focusesOnStarts) {
        std::cout << "LOG of " << QFileInfo(foldersOf(folder).preferencesPath() + u"-wal"_s).size()
                  << " bytes beside the preferences at the start" << std::endl;
    }
    if (cutsStart) {
        const auto startFuse = dice.between(0ms, 1s);
        std::cout << "CUT the start after " << startFuse.count() << " ms" << std::endl;
        journal.begin("start");
        journal.writeAndKillAfter(startFuse);
    }
    if (quitsWhileOpening) {
        journal.begin("start");
        // Not at once: a signal before the window's watcher exists ends any program.
        journal.terminateAfter(dice.between(50ms, 1s), dice.oneIn(2));
    }
    auto running = std::make_unique<RunningApp>(folder, servers, shift + clockError);
    RunningApp& app = *running;
    const GoneUser goneUser(journal);
    closeOnceFinished(running, [&journal] { journal.writeAndEnd(); });
    if (cutsStart || quitsWhileOpening) {
        journal.acknowledge();
    }
    if (quitsOnStart && !quitsWhileOpening) {
        journal.terminateAfter(dice.between(0ms, 300ms), dice.oneIn(2));
    }
    // Whatever the life before this one broke off, its start as well.
    auditFirstScreen(app.window, false, true);
    journal.leaveFlow();
    const UiDriver ui(app.window);
    const auto undoneTold = watchForTakenBackMove(app.window.context(), journal.holdings());
    Translator translator(app.window.context(), ui, journal, dice, onStep);
    Steward steward(app.window.context(), ui, app.fileDialogs, app.places(folder), journal, dice,
                    onStep);
    app.audio.onSound = [&translator](qint64 lengthMs) { translator.noteSound(lengthMs); };
    if (translator.recoverTakes(true)) {
        auditWork(app, folder, journal, false);
    }
    const StewardWindow window(app.window.context(), ui, journal, onStep);
    const bool isFocused = true;
    ShareTabFlows share(window, app.fileDialogs, app.places(folder).outside, journal, dice,
                        isFocused);
    const Watchdog watchdog;
    for (;;) {
        try {
            if (trouble) {
                // A take cannot be recorded into or opened from a profile that is away, so its
                // user waits for the disk to come back, while the window goes on working.
                if (troubleKind == DiskTrouble::Kind::profileAway) {
                    std::ignore = waitUntil([&] { return !trouble->isStruck(); }, 30s);
                }
                translator.doSomething();
            } else if (focus == u"foreign-import"_s) {
                // The receiver records too, so that an import has takes of the receiver's to spare.
                if (journal.ledger().empty() || dice.oneIn(4)) {
                    // An import makes its project the active one, and a kill may have come since.
                    app.window.context().state.projects().setActiveProject(translatorsProject);
                    translator.doSomething();
                } else {
                    share.importTeamMembersBundle();
                }
            } else if (!focus.isEmpty()) {
                if (!steward.doFocused(focus)) {
                    translator.doSomething();
                }
            } else if (dice.oneIn(3)) {
                steward.doSomething();
            } else {
                translator.doSomething();
            }
        } catch (const std::exception&) {
            // Once the user has gone, what the soak's own tools meet, such as an FFmpeg that the
            // session's end took with it, is no fault of the window's, which is left to quit.
            if (!journal.isTerminated()) {
                throw;
            }
            std::ignore = waitUntil([] { return false; }, Journal::quitLimit * 2);
        }
    }
}

void runLastAudit(const QString& folder, const QString& serversFolder) {
    DiskTrouble::heal(folder);
    Dice dice(0);
    Journal journal(journalPathIn(folder));
    const ServerAddresses servers = readServers(serversFolder);
    auditBackupBeforeStart(folder, serversFolder, journal);
    // With the faults healed and every retry due, whatever is queued goes up.
    healServers(serversFolder);
    const std::chrono::hours shift(journal.holdings().lives + 1);
    shiftServerClocks(serversFolder, shift);
    RunningApp app(folder, servers, shift);
    const UiDriver ui(app.window);
    Translator(app.window.context(), ui, journal, dice, [](const char*) {}).recoverTakes(false);
    auditWork(app, folder, journal, true);
    PreferenceStore& preferences = app.window.context().preferences;
    if (!waitUntil([&] { return backupQueueIn(preferences).isEmpty(); }, 120s)) {
        // Once a new anonymous user has replaced the one that enrolled the project, the backend
        // refuses its uploads; they stay queued, and nothing of the application takes them on.
        const QStringList errors = backupQueueErrorsIn(preferences);
        const auto refused = std::ranges::count_if(
            errors, [](const QString& error) { return error.contains(u"not your project"_s); });
        if (refused > 0) {
            std::cout << "REFUSED " << refused << " uploads of a project that another user of "
                      << "the backend enrolled" << std::endl;
        }
        if (refused < errors.size()) {
            std::cout << "FAULT the backup queue was not drained: " << errors.size() - refused
                      << " uploads are left: " << qUtf8Printable(errors.join(u"; "_s)) << std::endl;
        }
    }
    await(preferences.flush());
    auditBackup(backupQueueIn(preferences), readBackendRecord(serversFolder), journal);
}

} // namespace orvel::test

namespace orvel::test {
namespace {

/// The projects of the recovery package, with two takes each.
const QStringList packageProjects = {u"mark"_s, u"ruth"_s};
constexpr int takesPerProject = 2;

QString packageTake(const QString& project, int passage) {
    return u"rec_%1_%2"_s.arg(project).arg(passage);
}

/// Writes the package as an install elsewhere would have exported it.
void writeRecoveryPackage(const QString& package, const QString& earlier) {
    const AppFolders folders({.profile = earlier + u"/profile"_s, .systemTemporary = earlier});
    SystemClock clock;
    ScriptedSecureStore secrets;
    IdentityService identities(secrets, clock);
    const DeviceIdentity identity = await(identities.createIdentity(u"Amina"_s, u"en"_s));
    RecoveryPackageExportRequest request{.exchangeKeyPair = await(identities.getExchangeKeyPair()),
                                         .identity = identity,
                                         .payload = await(identities.exportSeed()),
                                         .signingKeyPair = await(identities.getSigningKeyPair())};
    for (const QString& id : packageProjects) {
        Project project = makeProject(id);
        project.name = id.toUpper();
        project.creatorFingerprint = identity.fingerprint;
        RecoveryPackageProjectExport exported{.project = project};
        for (int passage = 1; passage <= takesPerProject; ++passage) {
            TranslationRecording take =
                makeTake(packageTake(id, passage), u"passage-%1"_s.arg(passage), id);
            take.authorFingerprint = identity.fingerprint;
            take.durationMs = 1500;
            take.filePath = writeAudioFile(earlier + u'/' + take.id + u".m4a"_s,
                                           tone(440, std::chrono::milliseconds(1500)));
            exported.takes.append(take);
            exported.takeFiles.insert(take.id, take.filePath);
        }
        request.projects.append(exported);
    }
    RecoveryPackageService packages(folders, clock);
    const QString written = await(packages.exportPackage(request));
    if (!QFile::rename(written, package)) {
        throw std::runtime_error("The recovery package could not be kept");
    }
}

/// The package that every restore of these servers brings back, written once; notes its takes.
QString recoveryPackage(const QString& serversFolder, Journal& journal) {
    const QString package = serversFolder + u"/recovery.orvel-backup"_s;
    if (!QFile::exists(package)) {
        writeRecoveryPackage(package, serversFolder + u"/earlier"_s);
    }
    journal.note([](Holdings& holdings) {
        for (const QString& project : packageProjects) {
            auto& takes = holdings.packageTakes[project.toStdString()];
            takes.clear();
            for (int passage = 1; passage <= takesPerProject; ++passage) {
                takes.push_back(packageTake(project, passage).toStdString());
            }
        }
    });
    return package;
}

/// Asks the empty install for every project of the package; true once the window has opened on
/// the tabs, which acknowledges the restore.
bool restore(RunningApp& app, const QString& package, Journal& journal,
             const std::function<void()>& onStep, const std::function<void()>& onAcknowledged) {
    const UiDriver ui(app.window);
    app.window.handleLaunch(package);
    const AppLocalizations& l10n = app.window.context().l10n();
    if (!ui.waitFor(l10n.welcomeRecoverSelectProjects())) {
        std::cout << "FAULT the restore is not offered, among: "
                  << qUtf8Printable(ui.visibleTexts().join(u" | "_s)) << std::endl;
        return false;
    }
    const QString recover = u"welcome-recover-selected"_s;
    const ClickSpot spot = waitUntilClickable(ui, app.window, recover, 30s);
    if (!spot.point) {
        std::cout << "FAULT \"Recover selected\" never became clickable ("
                  << qUtf8Printable(spot.obstacle)
                  << "), among: " << qUtf8Printable(ui.visibleTexts().join(u" | "_s)) << std::endl;
        return false;
    }
    journal.begin("restore");
    journal.note([](Holdings& holdings) { holdings.restored.clear(); });
    onStep();
    clickAt(ui, app.window, *spot.point);
    // The answer closes the question at once, and the restore runs behind it.
    if (!waitUntil([&] { return !ui.shows(l10n.welcomeRecoverSelectProjects()); }, 10s)) {
        const ClickSpot now = waitUntilClickable(ui, app.window, recover, 1s);
        std::cout << "FAULT \"Recover selected\" was clicked and nothing started; now it is "
                  << qUtf8Printable(now.point ? u"clickable"_s : now.obstacle) << std::endl;
        return false;
    }
    if (!waitUntil([&] { return app.window.phase() == StartupPhase::tabs; }, 2min)) {
        std::cout << "FAULT the restore did not end, among: "
                  << qUtf8Printable(ui.visibleTexts().join(u" | "_s)) << std::endl;
        return false;
    }
    journal.acknowledge();
    journal.note([](Holdings& holdings) { holdings.restored = "whole"; });
    onAcknowledged();
    std::cout << "DID restore" << std::endl;
    return true;
}

/// Whether the start opened the tabs, once it has opened them or the welcome.
bool isSetUpOnStart(const RunningApp& app) {
    const auto phase = [&app] { return app.window.phase(); };
    if (!waitUntil(
            [&] { return phase() == StartupPhase::tabs || phase() == StartupPhase::welcome; },
            2min)) {
        throw std::runtime_error("The start opened neither the welcome nor the tabs");
    }
    return phase() == StartupPhase::tabs;
}

/// What the start found of the last restore, held from outside: done whole, or taken back whole
/// and offered again.
void auditRestoreOnStart(RunningApp& app, const QString& folder, Journal& journal) {
    const bool isSetUp = isSetUpOnStart(app);
    if (!isSetUp && journal.holdings().restored == "whole") {
        std::cout << "FAULT an acknowledged restore is gone" << std::endl;
    }
    journal.note([&](Holdings& holdings) { holdings.restored = isSetUp ? "whole" : "none"; });
    auditFromOutside(app, folder, journal);
}

} // namespace

void runRestoreRound(const QString& folder, quint32 seed, const QString& serversFolder) {
    Dice dice(seed);
    Journal journal(journalPathIn(folder));
    const QString package = recoveryPackage(serversFolder, journal);
    const auto fuse = dice.between(0ms, dice.oneIn(2) ? 500ms : 8s);
    RunningApp app(folder, readServers(serversFolder), 0h, true);
    if (isSetUpOnStart(app)) {
        throw std::runtime_error("A new profile opened as if set up");
    }
    // A third of the kills come just after the acknowledgement, while its writes may still run.
    const bool afterwards = dice.oneIn(3);
    const std::function<void()> arm = [&journal, fuse] { journal.writeAndKillAfter(fuse); };
    const std::function<void()> nothing = [] {};
    std::ignore =
        restore(app, package, journal, afterwards ? nothing : arm, afterwards ? arm : nothing);
    // Nothing else is done until the kill: what it breaks off is the restore's own work.
    std::ignore = waitUntil([] { return false; }, 10min);
    throw std::runtime_error("The kill did not come");
}

void runLastRestoreAudit(const QString& folder, const QString& serversFolder) {
    Journal journal(journalPathIn(folder));
    const QString package = recoveryPackage(serversFolder, journal);
    RunningApp app(folder, readServers(serversFolder), 1h, true);
    auditRestoreOnStart(app, folder, journal);
    if (app.window.phase() != StartupPhase::tabs) {
        std::ignore = restore(app, package, journal, [] {}, [] {});
        auditFromOutside(app, folder, journal);
    }
}

} // namespace orvel::test
