// Kills a process while it makes copies of a starter of many takes and terms, and checks that at
// the next start each copy is there whole, its project with every term and every take, or not at
// all.

#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/starter/starter_bundle_service.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_STARTER_IMPORT_PROFILE";
/// Enough takes that applying them takes many turns of the event loop.
constexpr int takeCount = 1200;
/// Enough terms that they are read and encoded on workers, in turns of their own.
constexpr int termCount = 600;

QString starterPath(const QString& base) {
    return base + u"/outside/gift.orvel-starter"_s;
}

void writeStarter(const QString& base) {
    test::TestInstall sender;
    Project project = test::makeProjectWithKeyTerms(u"mark"_s, termCount);
    project.name = u"Mark"_s;
    sender.voiceKeyTerms(project);
    sender->projects().createProject(project);
    QList<TranslationRecording> takes;
    QHash<QString, QString> paths;
    for (int index = 0; index < takeCount; ++index) {
        TranslationRecording take =
            test::makeTake(u"rec_%1"_s.arg(index), u"passage-%1"_s.arg(index % 200), project.id);
        take.filePath = test::makeFile(sender.supportPath(u"recordings/%1.m4a"_s.arg(take.id)),
                                       take.id.toUtf8());
        takes.append(sender.addTake(take));
        paths.insert(take.id, take.filePath);
    }
    BundleService bundles(sender.folders(), sender.clock());
    StarterBundleService starters(bundles, sender.state(), sender.preferences());
    const QString path = test::await(starters.exportStarter({}, {}, {}, project, paths, takes));
    QDir().mkpath(QFileInfo(starterPath(base)).path());
    ASSERT_TRUE(QFile::rename(path, starterPath(base)));
}

/// In the child: makes one copy after another, as the import road does.
TEST(InterruptedStarterImport, ChildMakesCopies) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    BundleService bundles(install.profile.folders, install.clock);
    StarterBundleService starters(bundles, install.state, install.profile.preferences);
    const QString recordings =
        install.profile.folders.orvelApplicationSupportDirectory() + u"/recordings/import_"_s;
    for (int copy = 0;; ++copy) {
        (void)test::await(starters.importStarter({}, recordings + QString::number(copy),
                                                 starterPath(base), StarterImportMode::create));
    }
}

TEST(InterruptedStarterImport, AKilledCopyIsThereWholeOrNotAtAll) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    int interrupted = 0;
    const QTemporaryDir made;
    writeStarter(made.path());
    for (int round = 0; round < 4; ++round) {
        const QTemporaryDir base;
        QDir().mkpath(QFileInfo(starterPath(base.path())).path());
        ASSERT_TRUE(QFile::copy(starterPath(made.path()), starterPath(base.path())));
        const QString recordings =
            test::profileFoldersIn(base.path()).orvelApplicationSupportDirectory() +
            u"/recordings"_s;
        QDir().mkpath(recordings);
        // Extracting comes first: the kill falls in the extraction, the apply or after it.
        ASSERT_TRUE(test::killChildTestOnceTrue(
            {u"InterruptedStarterImport.ChildMakesCopies"_s, profileVariable, base.path()},
            recordings,
            [&] { return !QDir(recordings).isEmpty(QDir::Dirs | QDir::NoDotAndDotDot); }, 3s,
            random, 120s));

        test::ReopenedInstall next(base.path());
        test::await(next.state.awaitInitialLoad());
        QHash<QString, int> takesOf;
        for (const TranslationRecording& take : next.state.takes().recordingsForProjectId({})) {
            ++takesOf[take.projectId];
        }
        const QList<Project> copies = next.state.projects().projects();
        // Each copy extracts into a folder of its own first.
        interrupted += int(QDir(recordings).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() >
                           copies.size());
        for (const Project& project : copies) {
            EXPECT_EQ(takesOf.take(project.id), takeCount)
                << project.id.toStdString() << " in round " << round;
            EXPECT_EQ(project.keyTerms.size(), termCount)
                << project.id.toStdString() << " in round " << round;
            for (const auto& [id, term] : project.keyTerms) {
                EXPECT_EQ(readFile(term.translation.audioPath), id.toUtf8()) << id.toStdString();
            }
        }
        EXPECT_TRUE(takesOf.isEmpty()) << "takes of no project, in round " << round;
    }
    EXPECT_GT(interrupted, 0) << "no kill fell inside a copy";
}

constexpr const char* renamingProfileVariable = "ORVEL_RENAMED_DURING_STARTER_IMPORT_PROFILE";
const QString ownTake = u"mine"_s;
const QString ownProject = u"own"_s;

/// In the child: the user renames a take of their own while a copy is made, and waits until that
/// is saved, as the window does after it files a take. The child is then killed in the copy.
TEST(InterruptedStarterImport, ChildRenamesATakeDuringACopy) {
    ORVEL_CHILD_TEST_VALUE(base, renamingProfileVariable);
    test::ReopenedInstall install(base);
    test::await(install.state.awaitInitialLoad());
    install.state.projects().createProject(test::makeProject(ownProject));
    TranslationRecording mine = test::makeTake(ownTake, u"passage-1"_s, ownProject);
    mine.filePath = test::makeFile(install.profile.folders.orvelApplicationSupportDirectory() +
                                   u"/recordings/mine.m4a"_s);
    install.state.takes().addRecording(mine);
    ASSERT_TRUE(test::await(install.state.flush()));

    BundleService bundles(install.profile.folders, install.clock);
    StarterBundleService starters(bundles, install.state, install.profile.preferences);
    // The copy is the only batch that stays open across turns.
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (!install.state.core().isBatching()) {
            return;
        }
        turns.stop();
        install.state.takes().renameRecording(ownTake, u"Renamed"_s);
        EXPECT_TRUE(test::await(install.state.flush()));
        if (install.state.core().isBatching()) {
            test::tellParentAndAwaitTheKill("renamed");
        }
        test::tellParent("the copy ended first");
    });
    turns.start(0);
    (void)test::await(starters.importStarter(
        {}, install.profile.folders.orvelApplicationSupportDirectory() + u"/recordings/import"_s,
        starterPath(base), StarterImportMode::create));
}

TEST(InterruptedStarterImport, WhatTheUserSavedDuringAKilledCopyIsKeptAndTheCopyIsNot) {
    const QTemporaryDir base;
    writeStarter(base.path());
    ASSERT_TRUE(
        test::killChildTestOnLine({u"InterruptedStarterImport.ChildRenamesATakeDuringACopy"_s,
                                   renamingProfileVariable, base.path()},
                                  "renamed"));

    test::ReopenedInstall next(base.path());
    test::await(next.state.awaitInitialLoad());
    EXPECT_EQ(next.state.takes().recordingById(ownTake)->label, u"Renamed"_s);
    QStringList others;
    for (const Project& project : next.state.projects().projects()) {
        if (project.id != ownProject) {
            others.append(project.id);
        }
    }
    EXPECT_TRUE(others.isEmpty()) << others.join(u' ').toStdString();
    EXPECT_EQ(next.state.takes().recordingsForProjectId({}).size(), 1);
}

} // namespace
} // namespace orvel
