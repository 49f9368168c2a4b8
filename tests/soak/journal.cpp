#include "soak/journal.h"

#include <QFile>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

namespace orvel::test {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Owed, isSaved, lengthMs, verses, captureBeganAt, captureEndedAt,
                                   deliveredMs, lastCutMs, lastCutAt, label, nextLabel, comments,
                                   checkedAudio, killedAt, mayReturnMs)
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

qint64 nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Journal::Journal(QString path) : _path(std::move(path)) {
    std::ifstream file(_path.toStdString());
    if (!file) {
        return;
    }
    const auto written = nlohmann::json::parse(file);
    written.at("ledger").get_to(_ledger);
    written.value("holdings", nlohmann::json::object()).get_to(_holdings);
    for (auto& [chapter, owed] : _ledger) {
        owed.killedAt = owed.killedAt ? owed.killedAt : written.at("killedAt").get<qint64>();
    }
}

Ledger Journal::ledger() const {
    const std::scoped_lock lock(_mutex);
    return _ledger;
}

void Journal::note(int chapter, const std::function<void(Owed&)>& change) {
    const std::scoped_lock lock(_mutex);
    _ledger[chapter].killedAt = 0;
    change(_ledger[chapter]);
}

Holdings Journal::holdings() const {
    const std::scoped_lock lock(_mutex);
    return _holdings;
}

void Journal::note(const std::function<void(Holdings&)>& change) {
    const std::scoped_lock lock(_mutex);
    change(_holdings);
}

void Journal::begin(std::string kind) {
    const std::scoped_lock lock(_mutex);
    _flow = std::move(kind);
    _isAcknowledged = false;
}

void Journal::acknowledge() {
    const std::scoped_lock lock(_mutex);
    _isAcknowledged = true;
}

void Journal::leaveFlow() {
    const std::scoped_lock lock(_mutex);
    _flow.clear();
    _isAcknowledged = true;
}

void Journal::writeHoldings(const QString& path) const {
    const std::scoped_lock lock(_mutex);
    std::ofstream(path.toStdString()) << nlohmann::json{{"holdings", _holdings}};
}

void Journal::writeAndKill() {
    const std::scoped_lock lock(_mutex);
    nlohmann::json written{{"ledger", _ledger}, {"holdings", _holdings}};
    written["killedAt"] = nowMs();
    std::ofstream(_path.toStdString()) << written;
    if (!_flow.empty()) {
        std::cout << "KILLED " << _flow << (_isAcknowledged ? " after" : " before")
                  << " the acknowledgement" << std::endl;
    }
    ::kill(0, SIGKILL);
    std::abort();
}

void Journal::writeAndKillAfter(std::chrono::milliseconds fuse) {
    std::thread([this, fuse] {
        std::this_thread::sleep_for(fuse);
        writeAndKill();
    }).detach();
}

} // namespace orvel::test
