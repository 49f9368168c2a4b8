// Kills a process while it imports sharing bundles through the Share tab, and checks that at the
// next start each bundle is there whole, every take with all of its audio, or not at all, and that
// nothing it extracted lies about unclaimed.

#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "services/bundles/bundle_service.h"
#include "services/share/share_import_rig.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Names the value that carries the round's folder from the parent to the child, so both tests must
// use this same constant.
constexpr const char* profileVariable = "ORVEL_INTERRUPTED_BUNDLE_IMPORT_PROFILE";
constexpr int bundleCount = 4;
constexpr int takesPerBundle = 4;

// The writer and the child work out the same path on their own, so bundle 2 is
// `outside/bundle-2.orvel` under the base for both.
QString bundlePath(const QString& base, int index) {
    return u"%1/outside/bundle-%2.orvel"_s.arg(base).arg(index);
}

// Ids differ across bundles as well as within one: take 3 of bundle 1 is `take_1_3`. The parent
// relies on this to tell which bundle a stored take came from.
QString takeId(int bundle, int take) {
    return u"take_%1_%2"_s.arg(bundle).arg(take);
}

/// Bundles of takes with seconds of audio each, so that a kill may fall inside any of their steps.
void writeBundles(const QString& base) {
    // The sender is an install of its own, so the profile under `base` holds none of these takes
    // until the child imports them.
    test::TestInstall sender;
    Project project = test::makeProject(u"kano"_s);
    project.name = u"Kano"_s;
    sender->projects().createProject(project);
    BundleService bundles(sender.folders(), sender.clock());
    for (int bundle = 0; bundle < bundleCount; ++bundle) {
        QList<TranslationRecording> takes;
        QHash<QString, QString> files;
        for (int index = 0; index < takesPerBundle; ++index) {
            TranslationRecording take =
                test::makeTake(takeId(bundle, index), u"passage-%1"_s.arg(bundle), project.id);
            take.filePath = test::writeTakeAudio(sender, take.id, test::tone(220 + 40 * index, 8s));
            files.insert(take.id, take.filePath);
            takes.append(take);
        }
        const QString path =
            test::await(bundles.exportBundle({.bundleType = BundleType::refine,
                                              .project = project,
                                              .recordingFiles = files,
                                              .recordings = takes,
                                              .securityLevel = SecurityLevel::open}));
        // A rename does not create the folder it moves into, so that has to exist first.
        QDir().mkpath(QFileInfo(bundlePath(base, bundle)).path());
        // `ASSERT_TRUE` needs a function that returns void, and on failure it leaves only this
        // function, not the test that called it.
        ASSERT_TRUE(QFile::rename(path, bundlePath(base, bundle)));
    }
}

// Gives bare folder names, not paths, and an empty list while `recordings` does not exist. It
// serves both as the signal for the kill and as the list of places to search for leftovers.
QStringList importFoldersIn(const AppFolders& folders) {
    return QDir(folders.orvelApplicationSupportDirectory() + u"/recordings"_s)
        .entryList({u"import_*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
}

/// In the child: imports the bundles one after another, as the Share tab does, and again.
TEST(InterruptedBundleImport, ChildImportsBundles) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    const AppFolders& folders = install.profile.folders;
    test::ShareImportSurroundings share(folders, install.clock);
    ShareImports imports(
        share.over(install.state, install.profile.preferences, folders, install.clock), share.view);
    // Nothing ends this loop but the parent's kill. Going round again keeps imports running for as
    // long as the kill may take, and from the second pass on the takes may be here already.
    for (;;) {
        for (int bundle = 0; bundle < bundleCount; ++bundle) {
            test::await(imports.importFromPath(bundlePath(base, bundle)));
        }
    }
}

TEST(InterruptedBundleImport, AKilledImportIsThereWholeOrNotAtAll) {
    // A fresh seed on each run lets the kills fall at other moments than in the run before.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int interrupted = 0;
    for (int round = 0; round < 4; ++round) {
        const QTemporaryDir base;
        writeBundles(base.path());
        const AppFolders folders = test::profileFoldersIn(base.path());
        const QString recordings = folders.orvelApplicationSupportDirectory() + u"/recordings"_s;
        QDir().mkpath(recordings);
        // The kill falls anywhere in the imports under way, or after them.
        ASSERT_TRUE(test::killChildTestOnceTrue(
            {u"InterruptedBundleImport.ChildImportsBundles"_s, profileVariable, base.path()},
            recordings, [&] { return !importFoldersIn(folders).isEmpty(); }, 1500ms, random, 120s));

        // Opens the profile the killed child left behind, as the next start of the app would.
        test::ReopenedInstall next(base.path());
        // Counted before the unfinished imports are resolved, since afterwards the list has to be
        // empty and would no longer show that the kill fell inside one.
        interrupted += int(!unfinishedBundleImports(next.profile.preferences).isEmpty());
        (void)test::await(resolveUnfinishedBundleImports(next.state, next.profile.preferences));
        EXPECT_TRUE(unfinishedBundleImports(next.profile.preferences).isEmpty());
        QHash<QString, TranslationRecording> stored;
        for (const TranslationRecording& take : next.state.takes().recordingsForProjectId({})) {
            stored.insert(take.id, take);
        }
        QSet<QString> claimed;
        for (int bundle = 0; bundle < bundleCount; ++bundle) {
            int landed = 0;
            for (int index = 0; index < takesPerBundle; ++index) {
                const auto take = stored.constFind(takeId(bundle, index));
                if (take == stored.cend()) {
                    continue;
                }
                ++landed;
                // Canonical paths on both sides make the later comparison hold even where the
                // temporary folder is reached through a symbolic link.
                claimed.insert(QFileInfo(take->filePath).canonicalFilePath());
                // A stored take is not enough: its audio must also decode to something, so a
                // record that points at a missing or unreadable file fails.
                EXPECT_FALSE(test::decodeAudioFile(take->filePath).isEmpty())
                    << take->id.toStdString() << " in round " << round;
            }
            // With four takes in a bundle, 0 or 4 may have landed; 1, 2 or 3 mean that the import
            // was left half done.
            EXPECT_TRUE(landed == 0 || landed == takesPerBundle)
                << landed << " takes of bundle " << bundle << " in round " << round;
        }
        // Looks for the opposite fault, audio without a take. Only files count, at any depth, so
        // an empty import folder that stays behind does not fail the test.
        for (const QString& folder : importFoldersIn(folders)) {
            QDirIterator files(recordings + u'/' + folder, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString file = QFileInfo(files.next()).canonicalFilePath();
                EXPECT_TRUE(claimed.contains(file))
                    << file.toStdString() << " is claimed by no take, in round " << round;
            }
        }
    }
    // A single round may miss, but if all four did, the checks above would have passed without
    // ever meeting an interrupted import.
    EXPECT_GT(interrupted, 0) << "no kill fell inside an import";
}

} // namespace
} // namespace orvel
