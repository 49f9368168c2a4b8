/*
 * Sets up what the recovery tests start from: an editor's own session, folders with chosen files,
 * and takes that describe them. The service looks in the same support folder that these helpers
 * fill, and its clock moves only when a test advances it, so sessions can grow old without
 * waiting.
 */
#pragma once

#include "services/recording/editor_fixture.h"

#include "services/recording/pending_take_recovery_service.h"
#include "support/manual_clock.h"
#include "utils/clock.h"
#include "utils/files.h"

#include <QDir>

namespace orvel::test {

/// A reference check that finds no take naming a file.
inline bool never(const QString&) {
    return false;
}

/// An editor whose sessions the recovery service finds and offers again.
class Recovery : public EditorFixture {
protected:
    [[nodiscard]] PendingTake openSession() const {
        PendingTake take{.sessionDirectory = editor->sessionDirectory(),
                         .segments = editor->segments(),
                         .pericopeId = u"passage"_s};
        // While a recording runs, its file follows the finished segments, with 1 ms as its length
        // because only the path is asked for here.
        if (const auto live = editor->recordingFilePath()) {
            take.segments.append(
                {.id = liveSegmentId, .filePath = *live, .duration = std::chrono::milliseconds(1)});
        }
        return take;
    }

    [[nodiscard]] bool hasMarker() const { return QFile::exists(markerPath); }

    /// A session folder that holds these files.
    QString session(const QString& name, const QStringList& files = {u"segment_1.m4a"_s}) {
        const QDir folder(profile.supportPath(u"recordings/"_s + name));
        for (const auto& file : files) {
            makeFile(folder.filePath(file));
        }
        return folder.path();
    }

    // The single segment has a length but neither an id nor a file.
    static PendingTake takeIn(const QString& folder) {
        return {.sessionDirectory = folder,
                .segments = {{.duration = std::chrono::seconds(1)}},
                .pericopeId = u"passage"_s};
    }

    [[nodiscard]] QStringList sessions() const {
        // Sorted by name, so tests can compare the whole list.
        return QDir(profile.supportPath(u"recordings"_s))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Starts at the real time because the files that tests make carry real modification times. It
    // must be declared before the service, which is built with it.
    ManualClock clock{SystemClock().now()};
    // This service is not given the editor's open sessions; a test that depends on them builds its
    // own.
    PendingTakeRecoveryService service{profile.supportPath(), rig.recording().ffmpeg, clock};
    const QString markerPath = profile.supportPath(u"pending_take.json"_s);
};

} // namespace orvel::test
