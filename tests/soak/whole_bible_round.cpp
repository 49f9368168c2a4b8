#include "soak/whole_bible_round.h"

#include "app/fresh_install.h"
#include "app/main_window.h"
#include "bench/profile/generated_profile.h"
#include "l10n/app_localizations.h"
#include "platform/preferences/preference_read_ahead.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "screens/app_info/emergency_ring.h"
#include "services/security/emergency_delete_marker.h"
#include "services/security/identity_service.h"
#include "services/security/interrupted_wipe.h"
#include "soak/audit.h"
#include "soak/dice.h"
#include "soak/first_screen.h"
#include "soak/journal.h"
#include "soak/ping_probe.h"
#include "soak/running_app.h"
#include "soak/steward_window.h"
#include "soak/watchdog.h"
#include "support/records/builders.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/files.h"

#include <QDir>
#include <QDirIterator>

#include <iostream>
#include <optional>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

const QString reaction = u"\U0001F44D"_s;

/// Makes the profile as the startup benchmark does, with an identity and the mark of a finished
/// first run, and notes every take and comment that it holds as owed.
void makeWholeBibleProfile(const QString& folder, Journal& journal) {
    const AppFolders folders = foldersOf(folder);
    const SystemClock clock;
    QString author;
    {
        SystemKeychain keychain;
        EncryptedSecureStore secrets(folders.secretsPath(), keychain);
        IdentityService identities(secrets, clock);
        author = await(identities.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
    }
    bench::generateProfile(folders, bench::wholeBible, author);
    PreferenceStore preferences(folders.preferencesPath());
    preferences.openBlocking();
    preferences.setString(installMarkerKey, clock.now().toIso8601());
    require(await(preferences.flush()), "the profile to be kept");
    journal.note([](Holdings& holdings) {
        for (int number = 0; number < bench::wholeBible.takes; ++number) {
            holdings.generatedTakes.push_back(bench::generatedTakeId(number).toStdString());
        }
        for (int number = 0; number < bench::wholeBible.comments; ++number) {
            holdings.comments[u"comment-%1"_s.arg(number).toStdString()] = {
                .take = bench::generatedTakeId(number % bench::wholeBible.takes).toStdString()};
        }
    });
}

/// The comment with that id in its take's thread, once or more.
QList<RefineComment> found(const OrvelAppState& state, const std::string& id,
                           const OwedComment& owed) {
    QList<RefineComment> comments =
        state.comments().refineCommentsFor(QString::fromStdString(owed.take));
    comments.removeIf([key = QString::fromStdString(id)](const RefineComment& comment) {
        return comment.id != key;
    });
    return comments;
}

/// Whether the thread shows the comment as it is owed, or, while a change is unsettled, as it
/// was before it.
bool showsAsOwed(const OrvelAppState& state, const std::string& id, const OwedComment& owed) {
    const QList<RefineComment> comments = found(state, id, owed);
    const auto holds = [&](bool isPresent, bool isReacted) {
        return isPresent ? comments.size() == 1 &&
                               (comments.first().reactions.value(reaction) > 0) == isReacted
                         : comments.isEmpty();
    };
    return holds(owed.isPresent, owed.isReacted) ||
           (!owed.isSettled && holds(owed.wasPresent, owed.wasReacted));
}

/// Holds every take and comment that the window has read against what is owed.
void auditInside(const OrvelAppState& state, const Journal& journal) {
    const Holdings holdings = journal.holdings();
    int faults = 0;
    for (const std::string& take : holdings.generatedTakes) {
        if (!state.takes().recordingById(QString::fromStdString(take))) {
            std::cout << "FAULT the take " << take << " is gone" << std::endl;
            ++faults;
        }
    }
    for (const auto& [id, owed] : holdings.comments) {
        if (!showsAsOwed(state, id, owed)) {
            std::cout << "FAULT the comment " << id << " shows " << found(state, id, owed).size()
                      << " times, or with another reaction" << std::endl;
            ++faults;
        }
    }
    std::cout << "AUDITED " << holdings.generatedTakes.size() << " takes and "
              << holdings.comments.size() << " comments inside, " << faults << " faults"
              << std::endl;
}

/// Adds, toggles the reaction of or removes one comment, and notes it as owed once the store
/// has made it durable.
void editComment(OrvelAppState& state, Journal& journal, Dice& dice, int number) {
    const Holdings holdings = journal.holdings();
    std::vector<std::string> present;
    for (const auto& [id, owed] : holdings.comments) {
        if (owed.isPresent && owed.isSettled) {
            present.push_back(id);
        }
    }
    const int kind = present.empty() ? 0 : dice.between(0, 2);
    const std::string id = kind == 0 ? u"soak-%1-%2"_s.arg(holdings.lives).arg(number).toStdString()
                                     : present.at(size_t(dice.between(0, int(present.size()) - 1)));
    OwedComment owed =
        kind == 0 ? OwedComment{.take = holdings.generatedTakes.at(size_t(
                                    dice.between(0, int(holdings.generatedTakes.size()) - 1))),
                                .isPresent = false}
                  : holdings.comments.at(id);
    owed.isSettled = false;
    owed.wasPresent = owed.isPresent;
    owed.wasReacted = owed.isReacted;
    owed.isPresent = kind != 2;
    owed.isReacted = kind == 1 ? !owed.isReacted : owed.isReacted;
    journal.note([&](Holdings& noted) { noted.comments[id] = owed; });
    journal.begin("comment");
    // A change is made only while it can still be noted: after a SIGTERM the user has gone.
    if (journal.isTerminated()) {
        std::ignore = waitUntil([] { return false; }, Journal::quitLimit * 2);
        return;
    }
    const QString take = QString::fromStdString(owed.take);
    const QString key = QString::fromStdString(id);
    // Before the comments are read, the store holds the change until they are.
    const bool isHeld = !state.isInitialLoadDone();
    if (kind == 0) {
        state.comments().addRefineComment(makeComment(key, take));
    } else if (kind == 1) {
        state.comments().toggleReaction(take, key, reaction);
    } else {
        state.comments().deleteRefineComment(take, key);
    }
    owed.isSettled = true;
    require(waitUntil([&] { return showsAsOwed(state, id, owed); }, 2min),
            "the comment's change to show");
    require(await(state.flush()), "the comment's change to be kept");
    journal.note([&](Holdings& noted) { noted.comments[id] = owed; });
    journal.acknowledge();
    static const char* const kinds[] = {"comment-add", "comment-react", "comment-remove"};
    std::cout << "DID " << kinds[kind] << " " << id << (isHeld ? ", held until read" : "")
              << std::endl;
}

/// Holds the emergency ring and confirms the wipe, while the comments may still be on their way
/// from the disk, and waits for the kill once the application has ended. A `fuse` times the kill
/// from the confirmation.
[[noreturn]] void wipe(RunningApp& app, Journal& journal,
                       std::optional<std::chrono::milliseconds> fuse) {
    const UiDriver ui(app.window);
    const AppLocalizations& l10n = app.window.context().l10n();
    bool ended = false;
    QObject::connect(&app.window, &MainWindow::finished, [&ended] { ended = true; });
    ui.click(l10n.infoTooltip());
    ui.mouseDown(ui.find<EmergencyRing>());
    require(ui.waitFor(l10n.deleteAction()), "the wipe's question");
    ui.mouseUp();
    journal.note([](Holdings& holdings) { holdings.wipe = "asked"; });
    journal.begin("wipe");
    if (fuse) {
        journal.writeAndKillAfter(*fuse);
    }
    ui.click(l10n.deleteAction());
    require(waitUntil([&] { return ended; }, answerTimeout), "the wipe to end the application");
    journal.note([](Holdings& holdings) { holdings.wipe = "done"; });
    journal.acknowledge();
    std::cout << "DID wipe" << std::endl;
    std::ignore = waitUntil([] { return false; }, 10min);
    throw std::runtime_error("The kill did not come");
}

bool focusesOnWipes() {
    return qEnvironmentVariable("ORVEL_SOAK_FOCUS") == u"wipe"_s;
}

/// Files that no wipe of the profile may reach: beside its folders, in the home folder, and behind
/// links inside the folders it empties that lead out of them.
QStringList decoysOf(const QString& folder) {
    const QString profile = foldersOf(folder).profileDirectory();
    return {profile + u"/decoy"_s, folder + u"/decoy"_s, QDir::homePath() + u"/decoy"_s,
            folder + u"/outside/linked/decoy"_s, folder + u"/outside/linked_file"_s};
}

void plantDecoys(const QString& folder) {
    for (const QString& decoy : decoysOf(folder)) {
        QDir().mkpath(QFileInfo(decoy).path());
        writeFileDurably(decoy, "not the profile's");
    }
    const QString recordings =
        foldersOf(folder).orvelApplicationSupportDirectory() + u"/recordings"_s;
    QFile::link(folder + u"/outside/linked"_s, recordings + u"/linked"_s);
    QFile::link(folder + u"/outside/linked_file"_s, recordings + u"/linked_file"_s);
}

void auditDecoys(const QString& folder) {
    for (const QString& decoy : decoysOf(folder)) {
        if (!QFile::exists(decoy)) {
            std::cout << "FAULT the wipe reached " << decoy.toStdString() << std::endl;
        }
    }
}

/// After a wipe, the start must open the welcome on nothing of the work; one cut short by the
/// kill before its marker was left is only told. Given dice, the start that finishes one is killed
/// too, now and then. Then the profile makes room for a new one.
void auditWipe(const QString& folder, const QString& serversFolder, Journal& journal,
               Dice* killer) {
    auditFromOutside(folder, journal);
    auditDecoys(folder);
    const bool leftMarker = hasEmergencyDeleteMarker(foldersOf(folder));
    if (killer && leftMarker && killer->oneIn(2)) {
        journal.begin("finish");
        journal.writeAndKillAfter(killer->between(0ms, 3s));
    }
    // As the launcher does, before the profile's stores are opened.
    std::ignore = await(finishInterruptedWipe(foldersOf(folder), nullptr, [] {}));
    {
        const RunningApp app(folder, readServers(serversFolder), 0h, true);
        const auto phase = [&app] { return app.window.phase(); };
        require(
            waitUntil(
                [&] { return phase() == StartupPhase::tabs || phase() == StartupPhase::welcome; },
                2min),
            "the welcome or the tabs");
        const bool isDone = journal.holdings().wipe == "done";
        const bool mustBeWhole = isDone || leftMarker;
        if (mustBeWhole && phase() != StartupPhase::welcome) {
            std::cout << "FAULT the start after a wipe opened the tabs" << std::endl;
        }
        // Whatever the start sweeps, it has swept by the time it has settled.
        std::ignore = waitUntil([] { return false; }, 5s);
        int audio = 0;
        QDirIterator files(foldersOf(folder).profileDirectory(), {u"*.m4a"_s}, QDir::Files,
                           QDirIterator::Subdirectories);
        for (; files.hasNext(); files.next()) {
            ++audio;
        }
        if (mustBeWhole && audio > 0) {
            std::cout << "FAULT the start after a wipe left " << audio << " audio files"
                      << std::endl;
        }
        auditDecoys(folder);
        std::cout << "WIPED "
                  << (isDone ? "whole" : (leftMarker ? "cut short, marked" : "cut short"))
                  << ", and the start opened the "
                  << (phase() == StartupPhase::welcome ? "welcome" : "tabs") << " and left "
                  << audio << " audio files" << std::endl;
    }
    QDir(foldersOf(folder).profileDirectory()).removeRecursively();
    journal.note([](Holdings& holdings) { holdings = {}; });
}

} // namespace

void runWholeBibleRound(const QString& folder, quint32 seed, const QString& serversFolder) {
    Dice dice(seed);
    Journal journal(journalPathIn(folder));
    if (!journal.holdings().wipe.empty()) {
        auditWipe(folder, serversFolder, journal, focusesOnWipes() ? &dice : nullptr);
    }
    if (!QFile::exists(foldersOf(folder).preferencesPath())) {
        makeWholeBibleProfile(folder, journal);
    } else {
        auditFromOutside(folder, journal);
    }
    journal.note([](Holdings& holdings) { ++holdings.lives; });
    // Mostly within the first second of the start; now and then later, once the comments are
    // read and some changes have been acknowledged.
    journal.begin("start");
    // A life in six wipes the install, which takes a hold of the ring of three seconds first; a
    // third backs it up.
    const bool wipes = focusesOnWipes() || dice.oneIn(6);
    const bool backsUp = !wipes && dice.oneIn(3);
    // On a loaded machine the start and the ring's hold can outlast a fuse lit at the start, so
    // half the kills of a wipe focus are timed from the wipe's confirmation.
    const bool fromWipe = focusesOnWipes() && dice.oneIn(2);
    // A third of the lives that only edit comments end as a desktop ends a program, by a SIGTERM.
    const bool isTerminated = !wipes && !backsUp && dice.oneIn(3);
    const auto fuse = wipes ? dice.between(3s, 9s) : dice.between(0ms, dice.oneIn(4) ? 6s : 1s);
    if (isTerminated) {
        journal.terminateAfter(fuse, dice.oneIn(2));
    } else if (!fromWipe) {
        journal.writeAndKillAfter(fuse);
    }
    const qint64 startedAt = nowMs();
    auto running = std::make_unique<RunningApp>(folder, readServers(serversFolder),
                                                std::chrono::hours(journal.holdings().lives));
    RunningApp& app = *running;
    if (isTerminated) {
        closeOnceFinished(running, [&journal] { journal.writeAndEnd(); });
    }
    journal.acknowledge();
    std::cout << "OPENED in " << nowMs() - startedAt << " ms" << std::endl;
    const Watchdog watchdog;
    OrvelAppState& state = app.window.context().state;
    // How long the window keeps the desktop waiting while the comments are read.
    std::optional<PingProbe> probe(std::in_place, mainWindowId());
    if (wipes) {
        plantDecoys(folder);
        wipe(app, journal, fromWipe ? std::optional(dice.between(0ms, 4s)) : std::nullopt);
    }
    if (backsUp) {
        // A backup waits for the comments to be read; the kill may come while it waits.
        const UiDriver ui(app.window);
        Steward steward(app.window.context(), ui, app.fileDialogs, app.places(folder), journal,
                        dice, [](const char* step) { std::cout << "STEP " << step << std::endl; });
        journal.begin("backup");
        std::ignore = steward.doFocused(u"backup"_s);
        journal.leaveFlow();
    }
    for (int number = 0;; ++number) {
        editComment(state, journal, dice, number);
        if (number == 0) {
            std::cout << "PAUSE " << probe->longestPause() << " ms of the window, "
                      << probe->answered() << " pings answered, as a whole Bible started"
                      << std::endl;
            probe.reset();
            auditInside(state, journal);
        }
    }
}

void runLastWholeBibleAudit(const QString& folder, const QString& serversFolder) {
    Journal journal(journalPathIn(folder));
    if (!journal.holdings().wipe.empty()) {
        auditWipe(folder, serversFolder, journal, nullptr);
        return;
    }
    auditFromOutside(folder, journal);
    const RunningApp app(folder, readServers(serversFolder),
                         std::chrono::hours(journal.holdings().lives + 1));
    const OrvelAppState& state = app.window.context().state;
    state.startCommentLoad();
    require(waitUntil([&] { return state.isInitialLoadDone(); }, 2min), "the comments");
    auditInside(state, journal);
    auditFirstScreen(app.window, true, false);
    await(app.window.context().preferences.flush());
    auditFromOutside(folder, journal);
}

} // namespace orvel::test
