#include "soak/welcome_round.h"

#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "models/projects/project_type.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/security/identity_service.h"
#include "soak/dice.h"
#include "soak/gone_user.h"
#include "soak/journal.h"
#include "soak/running_app.h"
#include "soak/steward_window.h"
#include "soak/watchdog.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

const QString userName = u"Ana"_s;
const QString projectName = u"Stories"_s;

/// The phase that the start settles in, the welcome or the tabs.
StartupPhase settledPhase(const RunningApp& app) {
    const auto phase = [&app] { return app.window.phase(); };
    require(
        waitUntil([&] { return phase() == StartupPhase::tabs || phase() == StartupPhase::welcome; },
                  2min),
        "the welcome or the tabs");
    return phase();
}

/// Holds a start that opened the tabs against what the first run made.
void auditSetUp(const AppScope& app) {
    const auto project = app.state.projects().activeProject();
    const auto identity = app.identity.identity();
    if (!project || !identity) {
        std::cout << "FAULT the tabs opened without " << (project ? "an identity" : "a project")
                  << std::endl;
        return;
    }
    if (project->name != projectName || identity->displayName != userName ||
        project->creatorFingerprint != identity->fingerprint) {
        std::cout << "FAULT the tabs opened on " << qUtf8Printable(project->name) << " by "
                  << qUtf8Printable(identity->displayName) << std::endl;
    }
}

void walkFirstRun(const AppScope& app, const UiDriver& ui, Dice& dice) {
    const AppLocalizations& l10n = app.l10n();
    const auto clickOnceShown = [&](const QString& name) {
        require(ui.waitFor(name), "a step of the first run");
        std::cout << "STEP " << qUtf8Printable(name) << std::endl;
        ui.click(name);
    };
    if (dice.oneIn(2)) {
        clickOnceShown(u"Français"_s);
        clickOnceShown(u"English"_s);
    }
    clickOnceShown(l10n.continueButton());
    clickOnceShown(l10n.welcomeStartNewButton());
    ui.type(userName);
    clickOnceShown(l10n.continueButton());
    ui.fill(ui.find(l10n.projectName()), projectName);
    clickOnceShown(localizedLabel(ProjectType::health, l10n));
    clickOnceShown(l10n.continueButton());
}

} // namespace

void runWelcomeRound(const QString& folder, quint32 seed, const QString& serversFolder) {
    Dice dice(seed);
    Journal journal(journalPathIn(folder));
    const bool wasSetUp = journal.holdings().isWelcomed;
    journal.note([](Holdings& holdings) { ++holdings.lives; });
    journal.begin("welcome");
    // Some kills come while the start reads what the last one left, most while the first run
    // writes the identity, the settings and the project. A third of the lives end as a desktop
    // ends a program, by a SIGTERM, and must quit cleanly wherever the first run is.
    const auto fuse = dice.between(0ms, dice.oneIn(3) ? 8s : 3s);
    const bool isTerminated = dice.oneIn(3);
    // Read before the fuse is lit: the servers of a first round may take seconds to be ready, and a
    // SIGTERM before the window's watcher exists ends any program.
    const ServerAddresses servers = readServers(serversFolder);
    if (isTerminated) {
        journal.terminateAfter(std::max(fuse, 50ms), dice.oneIn(2));
    } else {
        journal.writeAndKillAfter(fuse);
    }
    auto running = std::make_unique<RunningApp>(folder, servers, 0h, true);
    RunningApp& app = *running;
    const GoneUser goneUser(journal);
    if (isTerminated) {
        closeOnceFinished(running, [&journal] { journal.writeAndEnd(); });
    }
    const Watchdog watchdog;
    const AppScope& scope = app.window.context();
    if (settledPhase(app) == StartupPhase::tabs) {
        auditSetUp(scope);
        journal.note([](Holdings& holdings) { holdings.isWelcomed = true; });
        std::cout << "DID welcomed-start" << std::endl;
        // The profile has served: its first run is over.
        std::cout << "SPENT the first run is over" << std::endl;
        journal.leaveFlow();
        journal.writeAndKill();
    }
    if (wasSetUp) {
        std::cout << "FAULT a first run that ended opened the welcome again" << std::endl;
    }
    const UiDriver ui(app.window);
    try {
        walkFirstRun(scope, ui, dice);
        require(waitUntil([&] { return app.window.phase() == StartupPhase::tabs; }, 2min),
                "the tabs");
        if (!journal.isTerminated()) {
            journal.note([](Holdings& holdings) { holdings.isWelcomed = true; });
            journal.acknowledge();
            std::cout << "DID welcome" << std::endl;
        }
    } catch (const std::exception&) {
        // Once the user has gone, the window is left to quit.
        if (!journal.isTerminated()) {
            throw;
        }
    }
    std::ignore = waitUntil([] { return false; }, 10min);
    throw std::runtime_error("The kill did not come");
}

void runLastWelcomeAudit(const QString& folder, const QString& serversFolder) {
    const Journal journal(journalPathIn(folder));
    const RunningApp app(folder, readServers(serversFolder), 0h, true);
    if (settledPhase(app) == StartupPhase::tabs) {
        auditSetUp(app.window.context());
    } else if (journal.holdings().isWelcomed) {
        std::cout << "FAULT a first run that ended opened the welcome again" << std::endl;
    }
}

} // namespace orvel::test
