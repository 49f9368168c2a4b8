// What scripts/soak runs on each of its virtual desktops.

#include "soak/hostile_start.h"
#include "soak/monkey_run.h"
#include "soak/round.h"
#include "soak/servers.h"
#include "soak/unreadable_comments.h"
#include "soak/welcome_round.h"
#include "soak/whole_bible_round.h"
#include "support/test_environment.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/process_end.h"

#include <QApplication>
#include <QThreadPool>

#include <clocale>
#include <iostream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace orvel::test {
namespace {

// `WNOHANG` makes the call return 0 at once even while children still run; it fails only when
// there are none. `WNOWAIT` leaves an ended child to be collected by whoever started it, so such a
// child still counts here until then.
bool hasChildProcesses() {
    siginfo_t ended{};
    return ::waitid(P_ALL, 0, &ended, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0;
}

/// The kill goes to the process group, which must hold only this process and its children.
void leadOwnProcessGroup() {
    // Fails for a process that already leads a session, so the round must not be started as one.
    if (::setpgid(0, 0) != 0) {
        throw std::runtime_error("No process group could be made");
    }
}

/// A kind of life on a profile, and the start without a kill that audits what its lives left.
struct RoundKind {
    void (*round)(const QString& folder, quint32 seed, const QString& serversFolder);
    void (*lastAudit)(const QString& folder, const QString& serversFolder);
};

// An unset or unknown focus gets the ordinary round. Rounds and their audit must run with the same
// focus, or the audit of another kind would judge the profile.
RoundKind roundKindFor(const QString& focus) {
    if (focus == u"restore") {
        return {runRestoreRound, runLastRestoreAudit};
    }
    if (focus == u"whole-bible" || focus == u"wipe") {
        return {runWholeBibleRound, runLastWholeBibleAudit};
    }
    if (focus == u"welcome") {
        return {runWelcomeRound, runLastWelcomeAudit};
    }
    return {runRound, runLastAudit};
}

// The sizes count the command itself, so `round` with its three operands needs 4. Without
// arguments the command is empty and the usage is printed. A number that does not parse becomes 0.
int run(const QStringList& arguments) {
    const QString command = arguments.value(0);
    const RoundKind kind = roundKindFor(qEnvironmentVariable("ORVEL_SOAK_FOCUS"));
    if (command == u"monkey" && arguments.size() == 3) {
        runMonkey(std::chrono::seconds(arguments[1].toInt()), arguments[2].toUInt());
    } else if (command == u"serve" && arguments.size() == 3) {
        runServers(arguments[1], arguments[2].toUInt());
    } else if (command == u"round" && arguments.size() == 4) {
        // Must come before the round starts any child, since children inherit the group they are
        // born into.
        leadOwnProcessGroup();
        kind.round(arguments[1], arguments[2].toUInt(), arguments[3]);
    } else if (command == u"hostile-start" && (arguments.size() == 3 || arguments.size() == 4)) {
        runHostileStarts(arguments[1], arguments[2].toInt(), arguments.value(3));
    } else if (command == u"unreadable-comments" && arguments.size() == 4) {
        runUnreadableComments(arguments[1], arguments[2].toLongLong(), arguments[3]);
    } else if (command == u"audit" && arguments.size() == 3) {
        kind.lastAudit(arguments[1], arguments[2]);
    } else {
        std::cerr << "usage: soak monkey SECONDS SEED | serve FOLDER SEED | round FOLDER SEED "
                     "SERVERS | audit FOLDER SERVERS | hostile-start FOLDER CUT_STRIDE [KEY] | "
                     "unreadable-comments FOLDER OFFSET HEAL\n";
        return 2;
    }
    // A flow that still waits for FFmpeg would be reported as a leak.
    std::ignore = waitUntil([] { return !hasChildProcesses(); });
    // The pool finishes before the events are drained, so that what its last tasks posted is still
    // handled while the application exists.
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
    return 0;
}

} // namespace
} // namespace orvel::test

int main(int argc, char** argv) {
    // The lambda returns first, which destroys the application and then the environment;
    // `endProcess` gets only the exit code.
    orvel::endProcess([&] {
        const orvel::test::TestEnvironment environment(argc, argv);
        const QApplication application(argc, argv);
        // Must follow the `QApplication`, whose constructor adopts the user's locale on Unix. With
        // a decimal comma, C functions would read "0.5" as 0.
        std::setlocale(LC_NUMERIC, "C");
        try {
            return orvel::test::run(QApplication::arguments().mid(1));
        } catch (const std::exception& error) {
            std::cout << "FAULT " << error.what() << std::endl;
            return 1;
        }
    }());
}
