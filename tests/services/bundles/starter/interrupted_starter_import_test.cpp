// Kills a process while it makes copies of a starter of many takes, and checks that at the next
// start each copy is there whole, its project with every take, or not at all.

#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/starter/starter_bundle_service.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_STARTER_IMPORT_PROFILE";
/// Enough takes that applying them takes many turns of the event loop.
constexpr int takeCount = 1200;

QString starterPath(const QString& base) {
    return base + u"/outside/gift.orvel-starter"_s;
}

void writeStarter(const QString& base) {
    test::TestInstall sender;
    Project project = test::makeProject(u"mark"_s);
    project.name = u"Mark"_s;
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
        const auto child = test::startChildTest(u"InterruptedStarterImport.ChildMakesCopies"_s,
                                                profileVariable, base.path());
        ASSERT_TRUE(test::waitWithoutEventsUntil(
            recordings,
            [&] { return !QDir(recordings).isEmpty(QDir::Dirs | QDir::NoDotAndDotDot); }, 120s));
        // Extracting comes first: the kill falls in the extraction, the apply or after it.
        test::killWithin(*child, 3s, random);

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
        }
        EXPECT_TRUE(takesOf.isEmpty()) << "takes of no project, in round " << round;
    }
    EXPECT_GT(interrupted, 0) << "no kill fell inside a copy";
}

} // namespace
} // namespace orvel
