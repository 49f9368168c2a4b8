/*
 * Keeps the soak test's record of what the application owes the user, as JSON, so that the next
 * life of the process can check it. Notes from the running test change the ledger and holdings in
 * memory under one mutex; nothing is saved until a life ends through `writeAndKill` or
 * `writeAndEnd`, and the next constructor reads it back. Once `terminateAfter` has set
 * `_terminatedAt`, later notes and flow changes are dropped, so the saved state is that of the
 * signal.
 */
#include "soak/journal.h"

#include "utils/process_end.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace orvel::test {

// These lines must stay in the namespace of the structs, where the JSON library looks them up. A
// field of `Owed` or `OwedComment` missing from the file makes reading throw, while one missing
// from `Holdings` takes its default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Owed, isSaved, lengthMs, verses, captureBeganAt, captureEndedAt,
                                   deliveredMs, lastCutMs, lastCutAt, label, nextLabel, comments,
                                   checkedAudio, killedAt, mayReturnMs, wasQuit)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(OwedComment, take, isPresent, isReacted, isSettled, wasPresent,
                                   wasReacted)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Holdings, lives, root, isChangingRoot, nextRoot,
                                                movesContent, bundles, copies, importedTakes,
                                                acknowledgedExports, exports, recoveryPackages,
                                                copiedPassages, packageTakes, restored, queued,
                                                sent, generatedTakes, comments, isWelcomed,
                                                hostileAudio, deletedProjects,
                                                projectsThatMayStayEmpty, wipe, foreignBundles)

QString journalPathIn(const QString& folder) {
    return folder + QStringLiteral("/journal.json");
}

// A steady clock does not jump when the time of day is set, but its values compare only within one
// boot of the machine.
qint64 nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Journal::Journal(QString path) : _path(std::move(path)) {
    std::ifstream file(_path.toStdString());
    // No file means a first life: the ledger stays empty and the holdings keep their defaults.
    if (!file) {
        return;
    }
    const auto written = nlohmann::json::parse(file);
    written.at("ledger").get_to(_ledger);
    written.value("holdings", nlohmann::json::object()).get_to(_holdings);
    const bool wasQuit = written.value("wasQuit", false);
    for (auto& [chapter, owed] : _ledger) {
        // A 0 marks a chapter noted during the life that just ended, so it takes that life's end.
        // Noted in a life killed at 5000, it keeps 5000 even if the next life, without a note on
        // it, is killed at 9000.
        if (owed.killedAt == 0) {
            owed.killedAt = written.at("killedAt").get<qint64>();
            owed.wasQuit = wasQuit;
        }
    }
}

Ledger Journal::ledger() const {
    const std::scoped_lock lock(_mutex);
    return _ledger;
}

// `change` runs with the mutex held, so it must not call back into the journal, or it would
// deadlock.
void Journal::note(int chapter, const std::function<void(Owed&)>& change) {
    const std::scoped_lock lock(_mutex);
    // Tested under the lock that `terminateAfter` holds while it signals, so a note lands wholly
    // before the signal or not at all.
    if (isTerminated()) {
        return;
    }
    _ledger[chapter].killedAt = 0;
    _ledger[chapter].wasQuit = false;
    change(_ledger[chapter]);
}

Holdings Journal::holdings() const {
    const std::scoped_lock lock(_mutex);
    return _holdings;
}

void Journal::note(const std::function<void(Holdings&)>& change) {
    const std::scoped_lock lock(_mutex);
    if (!isTerminated()) {
        change(_holdings);
    }
}

void Journal::begin(std::string kind) {
    const std::scoped_lock lock(_mutex);
    if (isTerminated()) {
        return;
    }
    _flow = std::move(kind);
    _isAcknowledged = false;
}

void Journal::acknowledge() {
    const std::scoped_lock lock(_mutex);
    if (isTerminated()) {
        return;
    }
    _isAcknowledged = true;
}

void Journal::leaveFlow() {
    const std::scoped_lock lock(_mutex);
    if (isTerminated()) {
        return;
    }
    // An empty flow keeps `writeAndKill` from printing a "KILLED" line.
    _flow.clear();
    _isAcknowledged = true;
}

void Journal::writeHoldings(const QString& path) const {
    const std::scoped_lock lock(_mutex);
    std::ofstream(path.toStdString()) << nlohmann::json{{"holdings", _holdings}};
}

// Takes no lock: the caller must hold `_mutex`. The temporary stream closes at the end of its
// statement, so the data has left the process before a SIGKILL, which runs no destructors.
void Journal::write(qint64 killedAt, bool wasQuit) const {
    nlohmann::json written{{"ledger", _ledger}, {"holdings", _holdings}};
    written["killedAt"] = killedAt;
    written["wasQuit"] = wasQuit;
    std::ofstream(_path.toStdString()) << written;
}

void Journal::writeAndKill() {
    // Held until the process dies, so no thread can note a change that the file lacks.
    const std::scoped_lock lock(_mutex);
    // Once a SIGTERM has been sent, what was owed then is owed still.
    write(isTerminated() ? _terminatedAt.load() : nowMs(), false);
    if (!_flow.empty()) {
        std::cout << "KILLED " << _flow << (_isAcknowledged ? " after" : " before")
                  << " the acknowledgement" << std::endl;
    }
    ::kill(0, SIGKILL);
    std::abort();
}

void Journal::writeAndKillAfter(std::chrono::milliseconds fuse) {
    // The thread is detached and uses `this`, so the journal must outlive the fuse.
    std::thread([this, fuse] {
        std::this_thread::sleep_for(fuse);
        writeAndKill();
    }).detach();
}

void Journal::terminateAfter(std::chrono::milliseconds fuse, bool toGroup) {
    std::thread([this, fuse, toGroup] {
        std::this_thread::sleep_for(fuse);
        {
            const std::scoped_lock lock(_mutex);
            // Set before the signal goes out, or `writeAndEnd` could take the quit for one nobody
            // asked for.
            _terminatedAt = nowMs();
            std::cout << "TERMED " << (_flow.empty() ? "nothing" : _flow)
                      << (_isAcknowledged ? " after" : " before") << " the acknowledgement, "
                      << (toGroup ? "with its children" : "alone") << std::endl;
            ::kill(toGroup ? 0 : ::getpid(), SIGTERM);
        }
        // Slept without the mutex, which `writeAndEnd` needs meanwhile.
        std::this_thread::sleep_for(quitLimit);
        std::cout << "FAULT the window did not end within " << quitLimit.count()
                  << " s of a SIGTERM" << std::endl;
        writeAndKill();
    }).detach();
}

void Journal::writeAndEnd() {
    const std::scoped_lock lock(_mutex);
    if (!isTerminated()) {
        std::cout << "FAULT the window ended though nobody asked it to" << std::endl;
        write(nowMs(), false);
        ::kill(0, SIGKILL);
    }
    // The time is the signal's, not the end's, and the true flag reaches the chapters noted in
    // this life when the next one loads them.
    write(_terminatedAt, true);
    std::cout << "QUIT " << nowMs() - _terminatedAt << " ms after the SIGTERM" << std::endl;
    endProcess(quitStatus);
}

} // namespace orvel::test
