/*
 * Damages the file that names the open recording session, then runs the maintenance of a launch to
 * see which session folders survive it. The fixture records a real session and has the service
 * write its marker before spoiling the bytes. A manual clock moves on between starts, and a
 * callback tells the service which folders a stored take refers to.
 */
#include "services/recording/editor_fixture.h"

#include "services/recording/pending_take_recovery_service.h"
#include "support/manual_clock.h"
#include "utils/files.h"

#include <QDir>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using namespace test;

/// What outside damage, or another version, may leave in the marker's place.
struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray& marker, const QString& folder)> bytes;
};

// The first is broken off within its JSON. The second still parses and names the folder, but has a
// number where the list of segments belongs.
const Damage damages[] = {
    {"cut short", [](const QByteArray& marker, const QString&) { return marker.left(20); }},
    {"of another version",
     [](const QByteArray&, const QString& folder) {
         return R"({"sessionDirectory": ")" + folder.toUtf8() + R"(", "segments": 7})";
     }},
};

class UnreadableMarker : public EditorFixture {
protected:
    /// A recorded session whose marker is then damaged, beside a session that recorded nothing.
    QString damagedSession(const Damage& damage) {
        record(tone(500, 500ms));
        const PendingTake take{.sessionDirectory = editor->sessionDirectory(),
                               .segments = editor->segments(),
                               .pericopeId = u"passage"_s};
        await(service.persistOpenSession(take));
        writeFileDurably(markerPath, damage.bytes(readFile(markerPath), take.sessionDirectory));
        // Makes sure that the reader sees damage, or the starts below would be testing an ordinary
        // marker.
        EXPECT_EQ(await(SessionMarker(markerPath).read()).status,
                  SessionMarker::Content::Status::damaged);
        EXPECT_TRUE(QDir().mkpath(profile.supportPath(u"recordings/translations_empty"_s)));
        return take.sessionDirectory;
    }

    /// A start an hour and a half after the last.
    void start(const ReferenceTest& isReferenced) {
        clock.advance(90min);
        await(service.runRecordingSessionMaintenanceOnLaunch(isReferenced, false));
        EXPECT_EQ(await(service.loadRecoverable(isReferenced)), std::nullopt);
    }

    ManualClock clock{SystemClock().now()};
    PendingTakeRecoveryService service{profile.supportPath(), rig.recording().ffmpeg, clock};
    const QString markerPath = profile.supportPath(u"pending_take.json"_s);
    const QString asidePath = profile.supportPath(u"pending_take.unreadable.json"_s);
};

TEST_F(UnreadableMarker, KeepsTheRecordingsThatItMayHaveNamedUntilATakeNamesThem) {
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        const QString recorded = damagedSession(damage);
        bool isStored = false;
        // Reads `isStored` by reference, so setting it later changes the answer for the same
        // callback.
        const auto isReferenced = [&](const QString& folder) {
            return isStored && isSamePath(folder, recorded);
        };

        // The first start moves the marker aside. The second finds no marker at all, so the file
        // set aside must be enough to keep the recording.
        for (int launch = 0; launch < 2; ++launch) {
            start(isReferenced);
            EXPECT_TRUE(QFileInfo::exists(recorded)) << "start " << launch;
            EXPECT_TRUE(QFileInfo::exists(asidePath)) << "start " << launch;
            EXPECT_FALSE(QFileInfo::exists(markerPath));
        }
        EXPECT_FALSE(QFileInfo::exists(profile.supportPath(u"recordings/translations_empty"_s)));

        isStored = true;
        // Now that a take names the folder, the file set aside has done its work and goes; the
        // folder stays.
        start(isReferenced);
        EXPECT_FALSE(QFileInfo::exists(asidePath));
        EXPECT_TRUE(QFileInfo::exists(recorded));
        // Clears the session for the next kind of damage, and gives the editor a new start since
        // its folder is gone.
        QDir(recorded).removeRecursively();
        reopenEditor();
    }
}

TEST_F(UnreadableMarker, LeavesAWaitingSessionToBeOffered) {
    record(tone(500, 500ms));
    const PendingTake take{.sessionDirectory = editor->sessionDirectory(),
                           .segments = editor->segments(),
                           .pericopeId = u"passage"_s};
    await(service.persistWaitingSession(take));
    // The waiting session must not depend on this path: nothing is counted by the maintenance, and
    // the take comes back equal to the one stored.
    writeFileDurably(markerPath, "{");

    clock.advance(90min);
    EXPECT_EQ(await(service.runRecordingSessionMaintenanceOnLaunch(
                  [](const QString&) { return false; }, false)),
              0);
    EXPECT_EQ(await(service.loadRecoverable([](const QString&) { return false; })), take);
}

} // namespace
} // namespace orvel
