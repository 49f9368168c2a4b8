/*
 * Runs the content catalogue and the backup backend in one process, and gives other processes the
 * means to find, steer and read them. The two sides meet only in files of a shared folder:
 * `runServers` writes the addresses once and the backend's record on a timer, while the callers
 * leave a clock shift or a request to heal and wait for the record to answer. Every draw of faults
 * comes from one seeded `Dice`, so adding or moving a draw changes all the later ones of a seed.
 */
#include "soak/servers.h"

#include "soak/dice.h"
#include "soak/journal.h"
#include "support/backend/stand_in_backend.h"
#include "support/content/content_catalogue_server.h"
#include "support/content/fixture_content.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <QUrlQuery>

#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

const QString bundleNames[] = {u"ofxbible-eng-41.zip"_s, u"ofxguide-eng-41.zip"_s,
                               u"ofxguide-eng--1.zip"_s, u"ofxguide-eng--2.zip"_s,
                               u"ofxotn-eng-41.zip"_s,   u"ofxtn-eng-41.zip"_s,
                               u"ofxdict-eng-0.zip"_s};
const QString backendRoutes[] = {
    u"put"_s,  u"complete-upload"_s, u"create-upload-url"_s, u"enroll-project"_s, u"signup"_s,
    u"token"_s};

QString recordPath(const QString& folder) {
    return folder + u"/backend.json"_s;
}

QString healedPath(const QString& folder) {
    return folder + u"/healed"_s;
}

QString hoursPath(const QString& folder) {
    return folder + u"/hours"_s;
}

/// The system's clock, as far ahead as the application's of the round that runs, so that both
/// agree on when a session ends.
class FollowingClock final : public Clock {
public:
    explicit FollowingClock(QString path) : _path(std::move(path)) {}

    // Text that is not a whole number counts as no shift, so "5" puts the clock five hours ahead
    // and an empty file puts it back to the system's time.
    void follow() {
        bool isNumber = false;
        const int hours = QString::fromUtf8(readFile(_path)).toInt(&isNumber);
        _shift = std::chrono::hours(isNumber ? hours : 0);
    }
    [[nodiscard]] Timestamp now() const override { return SystemClock().now() + _shift; }

private:
    QString _path;
    std::chrono::hours _shift{};
};

/// The object path that a request is about, or empty.
QString objectPathOf(const BackendRequest& request) {
    // An upload carries the object path in its address: "/x/backups/a/b" gives "a/b", and an
    // address without "/backups/" gives an empty path. Other requests carry it in their JSON body.
    if (request.method == "PUT") {
        return request.path.section(u"/backups/"_s, 1);
    }
    try {
        const Json body = parseJson(QByteArrayView(request.body));
        return body.is_object() && body.value("objectPath", Json()).is_string()
                   ? QString::fromStdString(body["objectPath"].get<std::string>())
                   : QString();
    } catch (const std::exception&) {
        // A body that is not JSON is no error here; the request is merely left out of the counts.
        return {};
    }
}

Json countsJson(const QHash<QString, int>& counts) {
    Json json = Json::object();
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        json[count.key().toStdString()] = count.value();
    }
    return json;
}

QHash<QString, int> countsFrom(const Json& json) {
    QHash<QString, int> counts;
    for (const auto& [path, count] : json.items()) {
        counts.insert(QString::fromStdString(path), count.get<int>());
    }
    return counts;
}

// Counts anew from the backend's full lists on each call, so the numbers are totals since the
// servers started, not additions to the last record. A path confirmed twice stands as 2.
void writeRecord(const QString& folder, const StandInBackend& backend, bool healed) {
    BackendRecord record;
    for (const ConfirmedCheckpoint& checkpoint : backend.confirmedCheckpoints()) {
        ++record.confirmed[checkpoint.objectPath];
    }
    for (const QString& entity : backend.confirmedEntities()) {
        ++record.confirmed[entity];
    }
    for (const BackendRequest& request : backend.requests()) {
        const QString path = objectPathOf(request);
        if (path.isEmpty()) {
            continue;
        }
        if (request.method == "PUT") {
            ++record.uploads[path];
        } else if (request.functionName() == u"create-upload-url") {
            ++record.asked[path];
        }
    }
    Json json = Json::object();
    // Stamped with `nowMs()`, the function that `readBackendRecord` also calls for the moment of
    // asking, so that the two can be compared.
    json["writtenAt"] = nowMs();
    json["healed"] = healed;
    json["confirmed"] = countsJson(record.confirmed);
    json["uploads"] = countsJson(record.uploads);
    json["asked"] = countsJson(record.asked);
    writeFileDurably(recordPath(folder), QByteArray::fromStdString(json.dump()));
}

void heal(StandInBackend& backend, ContentCatalogueServer& catalogue) {
    backend.heal();
    catalogue.reset();
    catalogue.server().releaseStalled();
}

void changeFaults(Dice& dice, StandInBackend& backend, ContentCatalogueServer& catalogue) {
    // Starts from a clean state, so the faults of the last change do not pile up under the new
    // ones.
    heal(backend, catalogue);
    // Each kind of fault is drawn on its own, so one change may bring several together or none.
    if (dice.oneIn(2)) {
        const QString route = dice.oneOf(QList(std::begin(backendRoutes), std::end(backendRoutes)));
        BackendFault fault{.status = dice.between(500, 503)};
        fault.cut = dice.oneIn(4);
        backend.failNext(route, fault, dice.between(1, 3));
    }
    const QList<QString> names(std::begin(bundleNames), std::end(bundleNames));
    if (dice.oneIn(3)) {
        catalogue.spoiled.insert(dice.oneOf(names));
    }
    if (dice.oneIn(3)) {
        catalogue.stalled.insert(dice.oneOf(names));
    }
    if (dice.oneIn(6)) {
        catalogue.server().dropConnections();
    }
}

} // namespace

void runServers(const QString& folder, quint32 seed) {
    Dice dice(seed);
    // Declared before the backend, which is built on it. The timers' lambdas hold these locals by
    // reference, which works because the function never returns: it ends in `std::exit`.
    FollowingClock clock(hoursPath(folder));
    ContentCatalogueServer catalogue;
    StandInBackend backend(clock);
    const QString authority = folder + u"/authority.pem"_s;
    writeFileDurably(authority, TestAuthority::shared().certificate().toPem());
    Json addresses = Json::object();
    addresses["catalogueHost"] = catalogue.host().toStdString();
    addresses["backendUrl"] = backend.baseUrl().toString().toStdString();
    addresses["anonKey"] = backend.anonKey().toStdString();
    addresses["authorityPath"] = authority.toStdString();
    addresses["contentFolder"] = fixtureContentFolder().toStdString();
    // Written last, once both servers exist and the authority's file is in place, because
    // `readServers` takes the presence of this file as the sign that all of it can be used.
    writeFileDurably(folder + u"/servers.json"_s, QByteArray::fromStdString(addresses.dump()));
    std::cout << "SERVING " << qUtf8Printable(catalogue.host()) << " and "
              << qUtf8Printable(backend.baseUrl().toString()) << std::endl;

    // Once asked to heal, the faults in force go at once, not at the next change of faults,
    // which may be seconds away: an application started meanwhile would meet them. They come
    // back when the next profile takes the request away.
    bool healed = false;
    const auto followHealing = [&] {
        const bool asked = QFile::exists(healedPath(folder));
        // Heals only when the request appears, not on each tick while it stays.
        if (asked && !healed) {
            heal(backend, catalogue);
        }
        healed = asked;
        return healed;
    };
    QTimer recorder;
    QObject::connect(&recorder, &QTimer::timeout, [&] {
        // Until a shift has been asked for there is no file, and the clock keeps the system's
        // time.
        if (QFile::exists(hoursPath(folder))) {
            clock.follow();
        }
        // Must come before the record is written: `healServers` returns as soon as a record says
        // healed, so the faults have to be gone by then.
        followHealing();
        writeRecord(folder, backend, healed);
    });
    recorder.start(200ms);
    QTimer faults;
    QObject::connect(&faults, &QTimer::timeout, [&] {
        // While the servers are healed nothing is drawn and the interval stays as it was, so the
        // sequence of faults goes on where it stopped.
        if (followHealing()) {
            return;
        }
        changeFaults(dice, backend, catalogue);
        faults.setInterval(dice.between(2000ms, 6000ms));
    });
    faults.start(1000ms);
    QCoreApplication::exec();
    std::exit(0);
}

ServerAddresses readServers(const QString& folder) {
    const QString path = folder + u"/servers.json"_s;
    // The caller may start before the servers have written their addresses, so it waits up to two
    // minutes for them.
    if (!waitUntil([&] { return QFile::exists(path); }, 120s)) {
        throw std::runtime_error("The servers never said where they are");
    }
    const Json json = parseJson(QByteArrayView(readFile(path)));
    const auto text = [&json](const char* key) {
        return QString::fromStdString(json.at(key).get<std::string>());
    };
    return {.catalogueHost = text("catalogueHost"),
            .backendUrl = text("backendUrl"),
            .anonKey = text("anonKey"),
            .authorityPath = text("authorityPath"),
            .contentFolder = text("contentFolder")};
}

BackendRecord readBackendRecord(const QString& folder) {
    const qint64 askedAt = nowMs();
    Json json;
    const bool isFresh = waitUntil([&] {
        if (!QFile::exists(recordPath(folder))) {
            return false;
        }
        json = parseJson(QByteArrayView(readFile(recordPath(folder))));
        // Strictly later, as a record of the same millisecond may have been written before the
        // question. Asked at 1000, a record stamped 1000 is passed over and the next one, some 200
        // ms on, is taken.
        return json.at("writtenAt").get<qint64>() > askedAt;
    });
    if (!isFresh) {
        throw std::runtime_error("The backend's record is not written");
    }
    return {.confirmed = countsFrom(json.at("confirmed")),
            .uploads = countsFrom(json.at("uploads")),
            .asked = countsFrom(json.at("asked"))};
}

void shiftServerClocks(const QString& folder, std::chrono::hours shift) {
    // Plain decimal text, as `FollowingClock::follow` parses it.
    writeFileDurably(hoursPath(folder), QByteArray::number(shift.count()));
    // The record is written after the clock has followed.
    std::ignore = readBackendRecord(folder);
}

void healServers(const QString& folder) {
    // Only the file's existence counts, not its content. It is left in place, so the servers stay
    // healed until somebody removes it.
    writeFileDurably(healedPath(folder), QByteArray());
    const bool healed = waitUntil([&] {
        // The record may not exist yet when the servers have just started, and one without the
        // flag counts as not healed.
        return QFile::exists(recordPath(folder)) &&
               parseJson(QByteArrayView(readFile(recordPath(folder)))).value("healed", false);
    });
    if (!healed) {
        throw std::runtime_error("The servers never healed");
    }
}

} // namespace orvel::test
