// Kills a process while it imports a received bundle, and checks at the next start that the
// bundle is there whole or not at all, and that the receiver's own work is as it was.

#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "services/bundles/bundle_service.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_BUNDLE_IMPORT_PROFILE";
constexpr const char* restoreVariable = "ORVEL_INTERRUPTED_BUNDLE_RESTORE_PROFILE";
/// Enough takes that converting their audio takes seconds.
constexpr int takeCount = 24;
const QString ownProject = u"own"_s;
/// The receiver's take, whose id a take of the bundle claims.
const QString ownTake = u"rec_shared"_s;
const QByteArray ownAudio = "the receiver's only copy";

QString bundlePath(const QString& base) {
    return base + u"/outside/received.orvel"_s;
}

QString recordingsIn(const AppFolders& folders) {
    return folders.orvelApplicationSupportDirectory() + u"/recordings"_s;
}

/// A refine bundle of another project, one of whose takes has the id of the receiver's take.
void writeBundle(const QString& base) {
    test::TestInstall sender;
    Project project = test::makeProject(u"theirs"_s);
    project.name = u"Mark"_s;
    BundleExportRequest request{
        .bundleType = BundleType::refine, .project = project, .securityLevel = SecurityLevel::open};
    for (int index = 0; index < takeCount; ++index) {
        const QString id = index == 0 ? ownTake : u"rec_%1"_s.arg(index);
        TranslationRecording take = test::makeTake(id, u"passage-%1"_s.arg(index), project.id);
        take.filePath = test::writeTakeAudio(sender, id, test::tone(300 + 10 * index, 400ms));
        request.recordings.append(take);
        request.recordingFiles.insert(id, take.filePath);
    }
    BundleService bundles(sender.folders(), sender.clock());
    const QString path = test::await(bundles.exportBundle(request, {}));
    QDir().mkpath(QFileInfo(bundlePath(base)).path());
    ASSERT_TRUE(QFile::rename(path, bundlePath(base)));
}

/// The receiver before the bundle comes: a project of its own with one take.
void writeReceiver(const QString& base) {
    test::ReopenedInstall install(base);
    test::await(install.state.awaitInitialLoad());
    install.state.projects().createProject(test::makeProject(ownProject));
    TranslationRecording mine = test::makeTake(ownTake, u"passage-1"_s, ownProject);
    mine.label = u"Mine"_s;
    mine.filePath =
        test::makeFile(recordingsIn(install.profile.folders) + u"/mine.m4a"_s, ownAudio);
    install.state.takes().addRecording(mine);
    ASSERT_TRUE(test::await(install.state.flush()));
}

/// In the child: imports the bundle as the Share screen does, and then waits for the kill.
TEST(InterruptedBundleImport, ChildImports) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    test::await(install.state.awaitInitialLoad());
    BundleService bundles(install.profile.folders, install.clock);
    BundleImportApplyService apply(install.state, install.profile.preferences, Ffmpeg::locate());
    const QString folder = recordingsIn(install.profile.folders) + u"/import_1"_s;
    ASSERT_TRUE(test::await(noteBundleImportStarted(install.profile.preferences, folder)));
    BundleImportResult result =
        test::await(bundles.importBundle(bundlePath(base), {.extractDir = folder}));
    (void)test::await(apply.applyImportResult(std::move(result), std::nullopt));
    noteBundleImportEnded(install.profile.preferences, folder);
    ASSERT_TRUE(test::await(install.state.flush()));
    test::tellParentAndAwaitTheKill("imported");
}

/// A receiver in `base` with the bundle made in `made` waiting, and the folder of its import.
QString receiverOf(const QString& made, const QString& base) {
    writeReceiver(base);
    QDir().mkpath(QFileInfo(bundlePath(base)).path());
    EXPECT_TRUE(QFile::copy(bundlePath(made), bundlePath(base)));
    return recordingsIn(test::profileFoldersIn(base)) + u"/import_1"_s;
}

/// How long after the work's start the kill of round `round` may fall, for work that takes
/// `length` when left alone: a quarter of it in the first round, one and a half times it in the
/// sixth, so that the early rounds fall inside it however fast the machine is.
std::chrono::microseconds killSpan(std::chrono::microseconds length, int round) {
    return length * (round + 1) / 4;
}

TEST(InterruptedBundleImport, AKilledImportIsThereWholeOrNotAtAllAndOursIsKept) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const QTemporaryDir made;
    writeBundle(made.path());
    const QTemporaryDir measured;
    const QString measuredFolder = receiverOf(made.path(), measured.path());
    const auto importing = test::timeFromTrueToLine(
        {u"InterruptedBundleImport.ChildImports"_s, profileVariable, measured.path()},
        QFileInfo(measuredFolder).path(), [&] { return QFileInfo::exists(measuredFolder); },
        "imported");
    ASSERT_TRUE(importing) << "an import left alone did not end";
    int cutShort = 0;
    for (int round = 0; round < 6; ++round) {
        const QTemporaryDir base;
        const QString folder = receiverOf(made.path(), base.path());
        const QString recordings = QFileInfo(folder).path();
        // The kill falls in the extraction, the conversions, the storing or after them.
        ASSERT_TRUE(test::killChildTestOnceTrue(
            {u"InterruptedBundleImport.ChildImports"_s, profileVariable, base.path()}, recordings,
            [&] { return QFileInfo::exists(folder); }, killSpan(*importing, round), random, 120s));

        test::ReopenedInstall next(base.path());
        test::await(next.state.awaitInitialLoad());
        cutShort += int(!unfinishedBundleImports(next.profile.preferences).isEmpty());
        (void)test::await(resolveUnfinishedBundleImports(next.state, next.profile.preferences));
        test::await(next.state.flush());

        const auto mine = next.state.takes().recordingById(ownTake);
        ASSERT_TRUE(mine) << "round " << round;
        EXPECT_EQ(mine->projectId, ownProject);
        EXPECT_EQ(mine->label, u"Mine"_s);
        EXPECT_EQ(readFile(mine->filePath), ownAudio);

        const QList<TranslationRecording> theirs =
            next.state.takes().recordingsForProjectId(u"theirs"_s);
        QSet<QString> named;
        for (const TranslationRecording& take : next.state.takes().recordingsForProjectId({})) {
            named.insert(QFileInfo(take.filePath).absoluteFilePath());
        }
        if (next.state.projects().findProject(u"theirs"_s)) {
            EXPECT_EQ(theirs.size(), takeCount - 1) << "round " << round;
        } else {
            EXPECT_TRUE(theirs.isEmpty()) << "round " << round;
        }
        for (const TranslationRecording& take : theirs) {
            EXPECT_GT(QFileInfo(take.filePath).size(), 0) << take.id.toStdString();
        }
        for (const QString& file : test::filesBelow(folder)) {
            EXPECT_TRUE(named.contains(QFileInfo(QDir(folder).filePath(file)).absoluteFilePath()))
                << "nothing names " << file.toStdString() << " in round " << round;
        }
    }
    EXPECT_GT(cutShort, 0) << "no kill fell inside an import";
}

/// A project's whole state as an opened sync bundle brings it, with a glossary large enough that
/// putting it in takes many turns of the window.
Project restoredProject() {
    Project project = test::makeProjectWithKeyTerms(u"theirs"_s, 3000);
    project.name = u"Mark"_s;
    return project;
}

/// In the child: puts back the whole state of a project that is not here yet, and then waits for
/// the kill.
TEST(InterruptedBundleImport, ChildRestoresAWholeProject) {
    ORVEL_CHILD_TEST_VALUE(base, restoreVariable);
    test::ReopenedInstall install(base);
    test::await(install.state.awaitInitialLoad());
    BundleImportApplyService apply(install.state, install.profile.preferences, Ffmpeg::locate());
    const Project project = restoredProject();
    BundleImportResult result{.manifest = {.bundleType = BundleType::sync,
                                           .id = u"bundle-1"_s,
                                           .project = {.id = project.id, .name = project.name},
                                           .fullProjectState = project.toJson()},
                              .signatureValid = true,
                              .decrypted = true};
    test::tellParent("restoring");
    (void)test::await(apply.applyImportResult(std::move(result), std::nullopt));
    ASSERT_TRUE(test::await(install.state.flush()));
    test::tellParentAndAwaitTheKill("restored");
}

TEST(InterruptedBundleImport, AKilledRestoreLeavesTheProjectWholeOrAbsent) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const KeyTermMap glossary = restoredProject().keyTerms;
    const QTemporaryDir measured;
    writeReceiver(measured.path());
    const auto restoring = test::timeBetweenLines(
        {u"InterruptedBundleImport.ChildRestoresAWholeProject"_s, restoreVariable, measured.path()},
        "restoring", "restored");
    ASSERT_TRUE(restoring) << "a restore left alone did not end";
    int absent = 0;
    for (int round = 0; round < 6; ++round) {
        const QTemporaryDir base;
        writeReceiver(base.path());
        ASSERT_TRUE(test::killChildTestOnLine(
            {u"InterruptedBundleImport.ChildRestoresAWholeProject"_s, restoreVariable, base.path()},
            "restoring", killSpan(*restoring, round), random))
            << "round " << round;

        test::ReopenedInstall next(base.path());
        test::await(next.state.awaitInitialLoad());
        ASSERT_TRUE(next.state.projects().findProject(ownProject)) << "round " << round;
        const Project* restored = next.state.projects().findProject(u"theirs"_s);
        if (!restored) {
            ++absent;
            continue;
        }
        EXPECT_EQ(restored->name, u"Mark"_s) << "round " << round;
        ASSERT_EQ(restored->keyTerms.size(), glossary.size()) << "round " << round;
        for (const auto& [id, term] : glossary) {
            ASSERT_EQ(restored->keyTerms.value(id).term.label, term.term.label)
                << id.toStdString() << " in round " << round;
        }
    }
    EXPECT_GT(absent, 0) << "no kill fell inside a restore";
}

} // namespace
} // namespace orvel
