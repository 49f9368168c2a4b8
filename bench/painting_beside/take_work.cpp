/*
 * Measures the longest pauses of the window's thread during six jobs on takes, recording sessions
 * and a media cache. A step prepares its files and services first and hands just the job to
 * `pauseDuring`, so the preparation stays out of the figure. Jobs check their outcome and throw
 * when it is wrong, since a job that did nothing would otherwise report a flatteringly short
 * pause. The steps share one install and run in a fixed order: the deletion needs the takes that
 * the caller stored, and the copy and the editor both use the long take stored after it.
 */
#include "bench/painting_beside/take_work.h"

#include "bench/harness/take_files.h"
#include "bench/painting_beside/pause.h"
#include "platform/audio/ffmpeg.h"
#include "platform/network/http_client.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/content/content_cache_service.h"
#include "services/recording/audio_editor_service.h"
#include "services/recording/pending_take_recovery_service.h"
#include "services/resource_root/resource_contents.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/audio/audio_rig.h"
#include "support/platform/temp_profile.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <tuple>
#include <vector>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

// 300 * 1,048,576 = 314,572,800 bytes. It is both the size written and the exact size that the
// copy must have.
constexpr qint64 longTakeBytes = qint64(300) << 20;
constexpr int sessionCount = 3'000;
constexpr int cachedFiles = 3'000;

Milliseconds linkSearchPause(test::TestInstall& install, const QString& largeFile) {
    install.settle();
    // The flush is awaited inside the job, so the pause also covers saving the deletion.
    return pauseDuring(largeFile, [&] {
        // The first of the thousands that the project was given.
        if (!install->takes().removeRecording(u"take-0000"_s) || !test::await(install->flush())) {
            throw std::runtime_error("The take was not deleted");
        }
    });
}

/// A take of hundreds of MB, stored.
TranslationRecording longTake(test::TestInstall& install) {
    QList<TranslationRecording> written;
    writeRandomTakes(install.supportPath(u"long"_s), 1, longTakeBytes, written);
    TranslationRecording take = written.first();
    // An id apart from the numbered ones, such as `take-0000`, that the project's takes have.
    take.id = u"long-take"_s;
    take.projectId = install->projects().activeProjectId();
    return install.addTake(take);
}

Milliseconds takeCopyPause(test::TestInstall& install, const QString& largeFile,
                           const TranslationRecording& take) {
    return pauseDuring(largeFile, [&] {
        const TranslationRecording copy = test::await(install->takes().copyRecordingToMine(take));
        // A missing file has size 0, so this catches a copy that was never written as well as one
        // cut short.
        if (QFileInfo(copy.filePath).size() != longTakeBytes) {
            throw std::runtime_error("The take was not copied");
        }
    });
}

Milliseconds editorCopyPause(test::TestInstall& install, const QString& largeFile,
                             const TranslationRecording& take) {
    test::AudioRig rig(install.folders());
    AudioEditorService editor(rig.recording());
    return pauseDuring(largeFile, [&] {
        // The hour is a stated length, not one worked out from the file's bytes. The check below
        // expects the same value back, so the two must change together.
        test::await(editor.loadExistingRecording(take.filePath, 3600s));
        if (editor.totalDuration() != 3600s) {
            throw std::runtime_error("The take was not opened");
        }
    });
}

Milliseconds sessionScansPause(test::TestInstall& install, const QString& largeFile) {
    for (int session = 0; session < sessionCount; ++session) {
        test::makeFile(
            install.supportPath(u"recordings/translations_%1/final_output.m4a"_s.arg(session)));
    }
    const PendingTakeRecoveryService recovery(install.supportPath(u""_s), Ffmpeg::locate(),
                                              install.clock());
    // Every file counts as named by a record, so no session is left to recover, which the check
    // after the sweep relies on.
    const auto isReferenced = [](const QString&) { return true; };
    return pauseDuring(largeFile, [&] {
        std::ignore =
            test::await(recovery.runRecordingSessionMaintenanceOnLaunch(isReferenced, false));
        if (test::await(recovery.loadRecoverable(isReferenced))) {
            throw std::runtime_error("A saved session was offered for recovery");
        }
    });
}

/// A copy of the cache's folder of the resource root `root` in `otherRoot`, as a move leaves it.
void copyCacheFolder(const QString& root, const QString& otherRoot) {
    const QDir from(QDir(root).filePath(contentCacheFolder.toString()));
    const QDir to(QDir(otherRoot).filePath(contentCacheFolder.toString()));
    QDirIterator files(from.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The path below the cache folder is kept: `a/b.mp3` under the one root becomes `a/b.mp3`
        // under the other.
        const QString copy = to.filePath(from.relativeFilePath(file));
        // `QFile::copy` makes no folders and refuses to overwrite, so the parent must exist first
        // and `otherRoot` must not hold these files yet.
        ensureFolder(QFileInfo(copy).path());
        if (!QFile::copy(file, copy)) {
            throw std::runtime_error("The cache could not be copied");
        }
    }
}

/// The pauses while the lists of two media caches of 3,000 files merge, as a move of the content
/// folder ends, and while one is emptied.
std::pair<Milliseconds, Milliseconds> mediaCachePauses(test::TestInstall& install,
                                                       const QString& largeFile) {
    ResourceStorageState storage;
    HttpClient http;
    ContentCacheService cache(install.preferences(), install.folders(), storage, http,
                              install.clock());
    test::await(cache.initialize());
    const QString media =
        test::makeFile(install.outsidePath(u"media.mp3"_s), QByteArray(4096, 'm'));
    // The tasks are all started before the first is awaited, so the imports can overlap. One small
    // file serves them all, under 3,000 different addresses.
    std::vector<QCoro::Task<bool>> imports;
    for (int file = 0; file < cachedFiles; ++file) {
        imports.push_back(
            cache.importLocalFile(u"https://media.example/%1.mp3"_s.arg(file), media));
    }
    for (QCoro::Task<bool>& imported : imports) {
        if (!test::await(std::move(imported))) {
            throw std::runtime_error("A file was not cached");
        }
    }
    // The list must be on disk before the folder is copied, or the copy would lack entries to
    // merge.
    test::await(cache.flushManifest());
    const QString root = orvelResourceRootDirectory(install.preferences(), install.folders());
    const QString otherRoot = install.outsidePath(u"moved"_s);
    copyCacheFolder(root, otherRoot);
    const QString cacheFolder = QDir(otherRoot).filePath(contentCacheFolder.toString());
    const Milliseconds merge = pauseDuring(
        largeFile, [&] { test::await(mergeContentCacheManifestsOfMove(otherRoot, root)); });
    // Read once the pause is measured: the reading holds the thread that it is measured on.
    const auto merged = readContentCacheManifest(
        QDir(cacheFolder).filePath(contentCacheManifestName.toString()), cacheFolder);
    // Both lists name the same 3,000 files, so a right merge holds 3,000 entries, not 6,000.
    if (!merged || merged->size() != cachedFiles) {
        throw std::runtime_error("The lists were not merged");
    }
    const Milliseconds removal = pauseDuring(largeFile, [&] {
        if (test::await(cache.clearAll()) != 0) {
            throw std::runtime_error("The cache was not emptied");
        }
    });
    return {merge, removal};
}

} // namespace

TakeWorkPauses takeWorkPauses(test::TestInstall& install, const QString& largeFile) {
    TakeWorkPauses pauses{.linkSearch = linkSearchPause(install, largeFile)};
    const TranslationRecording take = longTake(install);
    pauses.takeCopy = takeCopyPause(install, largeFile, take);
    pauses.editorCopy = editorCopyPause(install, largeFile, take);
    pauses.sessionScans = sessionScansPause(install, largeFile);
    // The pair's order is merge, then removal. Both have the same type, so a swap would compile
    // and mix up the two results.
    std::tie(pauses.cacheMerge, pauses.cacheRemoval) = mediaCachePauses(install, largeFile);
    return pauses;
}

} // namespace orvel::bench
