// Imports and exports while the profile or the stored comments cannot be reached: each fails
// before anything is written, and goes once they can be.

#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_flows.h"

#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::ElementsAre;

TEST_F(ShareFlows, AnImportWhileTheProfileIsAwayFailsAndMakesNothingInItsPlace) {
    const QString bundle = amina.exportBundle(bundleOf(BundleType::delivery, SecurityLevel::open));
    const QString starter = amina.exportStarter();
    const QString home = bola.install.folders().profileDirectory();
    const QString away = bola.install.outsidePath(u"away"_s);
    ASSERT_TRUE(QDir().mkpath(bola.install.outsidePath({})) && QDir().rename(home, away));

    bola.importEach({bundle, starter});
    bola.expectBundleAndStarterRefused();
    EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";
    EXPECT_FALSE(bola.imports.isImporting());

    ASSERT_TRUE(QDir().rename(away, home));
    EXPECT_TRUE(bola.importFolders().isEmpty());
}

// A bundle and a starter carry the comments: while they cannot be read, each fails before
// anything is written or offered, and goes once they can be.
TEST_F(ShareFlows, NeitherABundleNorAStarterGoesWithoutTheComments) {
    Person cai{u"Cai"_s, test::TestInstall::Comments::unreadable};
    Project own = project;
    own.creatorFingerprint = cai.own.fingerprint;
    cai.install->projects().createProject(own);
    cai.install->projects().setActiveProject(own.id);
    TranslationRecording take = test::makeTake(u"rec_c"_s, u"passage-1"_s, own.id);
    take.authorFingerprint = cai.own.fingerprint;
    take.filePath = test::writeTakeAudio(cai.install, take.id, test::tone(440, 300ms));
    const ExportConfig bundle{.format = ExportFormat::bundle,
                              .recordings = {cai.install.addTake(take)},
                              .security = SecurityLevel::open,
                              .type = BundleType::delivery};
    const auto exportBoth = [&cai, &bundle] {
        cai.dialogs.saveTargets.clear();
        const QStringList made{
            cai.exportBundle(bundle),
            cai.install.outsidePath(u"copy_%1.orvel-starter"_s.arg(cai.exported))};
        cai.dialogs.saveTargets.append(made.last());
        await(cai.exports.startStarterExport(false));
        return made;
    };

    const QString failed = u"Export failed. Please try again."_s;
    for (const QString& path : exportBoth()) {
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_THAT(cai.view.errors, ElementsAre(failed, failed));
    EXPECT_TRUE(cai.view.successes.isEmpty());
    EXPECT_TRUE(cai.dialogs.suggestedNames.isEmpty());

    cai.install.disk().setListsUnreadable(false);
    cai.install->retryInitialLoad();
    for (const QString& path : exportBoth()) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    EXPECT_EQ(cai.view.errors.size(), 2);
    EXPECT_EQ(cai.view.successes.size(), 2);
}

// An import merges what it brings into the stored comments: while they cannot be read it is
// refused before the file is opened, in words that do not blame the file, and goes once they can.
TEST_F(ShareFlows, AnImportWaitsForTheStoredCommentsAndChangesNothingMeanwhile) {
    RefineComment note = test::makeComment(u"c1"_s, u"rec_a"_s);
    note.authorFingerprint = amina.own.fingerprint;
    amina.install->comments().addRefineComment(note);
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    const QString starter = amina.exportStarter();
    Person cai{u"Cai"_s, test::TestInstall::Comments::unreadable};
    const QList<Project> projectsBefore = cai.install->projects().allProjectsIncludingDeleted();

    for (const QString& path : {bundle, starter}) {
        await(cai.imports.importFromPath(path));
    }
    ASSERT_EQ(cai.view.importFailures.size(), 2);
    for (const std::exception_ptr& failure : cai.view.importFailures) {
        EXPECT_THROW(std::rethrow_exception(failure), StoreUnreadableException);
    }
    EXPECT_EQ(cai.view.previews, 0);
    EXPECT_TRUE(cai.view.successes.isEmpty());
    EXPECT_FALSE(cai.install->takes().recordingById(u"rec_a"_s));
    EXPECT_EQ(cai.install->projects().allProjectsIncludingDeleted(), projectsBefore);
    EXPECT_TRUE(cai.importFolders().isEmpty());
    EXPECT_FALSE(cai.imports.isImporting());

    cai.install.disk().setListsUnreadable(false);
    cai.install->retryInitialLoad();
    await(cai.imports.importFromPath(bundle));
    EXPECT_THAT(cai.view.successes,
                ElementsAre(u"2 recordings imported"_s, u"1 comment imported"_s));
    EXPECT_TRUE(cai.install->takes().recordingById(u"rec_a"_s));
    EXPECT_EQ(cai.install->comments().refineCommentsFor(u"rec_a"_s).size(), 1);
    EXPECT_EQ(cai.install->comments().refineCommentsFor(u"stored"_s).size(), 1);
}

// Files picked together wait for the same stored state: once it has failed to load, the failure
// is told once and the files after it are left for the user to pick again.
TEST_F(ShareFlows, PickedFilesStopAtTheFirstThatFindsTheStoredStateUnreadable) {
    const QString bundle = amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::open));
    Person cai{u"Cai"_s, test::TestInstall::Comments::unreadable};
    const QString notes = makeFile(cai.install.outsidePath(u"notes.txt"_s), "notes");
    cai.dialogs.filesToPick.append({bundle, bundle, notes});

    await(cai.imports.startImport(false));
    ASSERT_EQ(cai.view.importFailures.size(), 1);
    EXPECT_THROW(std::rethrow_exception(cai.view.importFailures.first()), StoreUnreadableException);
    EXPECT_THAT(cai.view.errors,
                ElementsAre(u"Import failed. Please check the file and try again."_s));
    EXPECT_FALSE(cai.imports.isImporting());

    // The next pick is a new start.
    cai.dialogs.filesToPick.append({notes});
    await(cai.imports.startImport(false));
    EXPECT_EQ(cai.view.importFailures.size(), 2);
}

} // namespace
} // namespace orvel::test
