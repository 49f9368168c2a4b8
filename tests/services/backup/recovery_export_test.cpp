// What the backup sheet's export puts into a recovery package, and where.

#include "providers/comments/comment_store.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/recovery_package_export.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/child_test.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

// An older install took in bundles without looking at their project ids: a project stored under
// one that leaves its folder must neither make an entry that unpacks elsewhere nor keep the other
// projects from their package, and the package says that it lacks it.
TEST(RecoveryExport, LeavesOutAProjectWhoseIdCannotNameAFile) {
    test::TestInstall install;
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    const QString fingerprint = await(identity.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
    for (const QString& id : {u"p1"_s, u"../../escaped"_s, u"p2"_s, u"a:b"_s}) {
        Project project = test::makeProject(id);
        project.name = u"Project "_s + id;
        project.creatorFingerprint = fingerprint;
        install->projects().createProject(project);
    }
    RecoveryPackageService packages{install.folders(), install.clock()};
    const auto package =
        await(exportRecoveryPackageOfAllProjects(packages,
                                                 {.state = install.state(),
                                                  .identity = identity,
                                                  .secrets = secrets,
                                                  .preferences = install.preferences(),
                                                  .clock = install.clock()},
                                                 {}));
    ASSERT_TRUE(package);
    EXPECT_EQ(package->leftOut, (QStringList{u"Project ../../escaped"_s, u"Project a:b"_s}));

    const ZipReader archive(package->path);
    QStringList projects;
    for (const ZipEntry& entry : archive.entries()) {
        if (entry.name.startsWith(u"projects"_s)) {
            projects.append(entry.name);
        }
    }
    EXPECT_EQ(projects, (QStringList{u"projects/p1.orvel"_s, u"projects/p2.orvel"_s}));
}

/// An install with one project of three takes, "Kano", whose middle take's audio is `unreadable`.
struct ExportWithOneBadTake {
    explicit ExportWithOneBadTake(const std::function<QString(test::TestInstall&)>& unreadable) {
        const QString fingerprint = await(identity.createIdentity(u"Amina"_s, u"en"_s)).fingerprint;
        Project project = test::makeProject(u"kano"_s);
        project.name = u"Kano"_s;
        project.creatorFingerprint = fingerprint;
        install->projects().createProject(project);
        for (const QString& id : {u"rec_a"_s, u"rec_b"_s, u"rec_c"_s}) {
            TranslationRecording take = test::makeTake(id);
            take.projectId = project.id;
            if (id == u"rec_b") {
                take.filePath = unreadable(install);
            }
            install.addTake(take);
        }
    }

    std::optional<WrittenRecoveryPackage> exportPackage() {
        return await(exportRecoveryPackageOfAllProjects(packages,
                                                        {.state = install.state(),
                                                         .identity = identity,
                                                         .secrets = secrets,
                                                         .preferences = install.preferences(),
                                                         .clock = install.clock()},
                                                        {}));
    }

    /// The takes that the package holds with their audio.
    QStringList takesIn(const QString& path) {
        const auto imported = await(packages.importSelectedProjects(
            path, {u"kano"_s}, await(identity.getExchangeKeyPair()), *identity.identity()));
        const BundleImportResult& bundle = imported.extracts.value(0).result;
        QStringList takes;
        for (const BundleRecording& take : bundle.manifest.recordings) {
            EXPECT_TRUE(bundle.audioFiles.contains(take.id)) << take.id.toStdString();
            takes.append(take.id);
        }
        return takes;
    }

    test::TestInstall install;
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    RecoveryPackageService packages{install.folders(), install.clock()};
};

// One take that cannot be read must not cost the others their package: it is left out, as a take
// whose file is gone is, and the package says which it was.
void expectsEveryOtherTakeWhole(ExportWithOneBadTake& exported) {
    const auto package = exported.exportPackage();
    ASSERT_TRUE(package);
    ASSERT_EQ(package->unreadable.size(), 1);
    EXPECT_EQ(package->unreadable[0].kind, UnreadableMedia::Kind::take);
    EXPECT_EQ(package->unreadable[0].projectName, u"Kano"_s);
    EXPECT_EQ(package->unreadable[0].take.value_or(TranslationRecording{}).id, u"rec_b"_s);
    EXPECT_TRUE(package->leftOut.isEmpty());
    EXPECT_EQ(exported.takesIn(package->path), (QStringList{u"rec_a"_s, u"rec_c"_s}));
}

// A file that opens and then fails as it is read, as on a damaged disk.
TEST(RecoveryExport, KeepsEveryTakeButOneWhoseAudioFailsAsItIsRead) {
    const QString failing = u"/proc/self/mem"_s;
    if (!QFileInfo(failing).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    ExportWithOneBadTake exported([&failing](test::TestInstall&) { return failing; });
    expectsEveryOtherTakeWhole(exported);
}

// Run as a user whose rights are checked, by the test after it.
TEST(RecoveryExport, DISABLED_KeepsEveryTakeButOneThatTheUserMayNotRead) {
    ExportWithOneBadTake exported([](test::TestInstall& install) {
        const QString path = test::makeFile(
            install.supportPath(u"recordings/translations_b/final_output.m4a"_s), "audio of b");
        EXPECT_TRUE(QFile::setPermissions(path, {}));
        return path;
    });
    expectsEveryOtherTakeWhole(exported);
}

TEST(RecoveryExportWithRights, KeepsEveryTakeButOneThatTheUserMayNotRead) {
    test::runChildTestAsOrdinaryUser(
        u"RecoveryExport.DISABLED_KeepsEveryTakeButOneThatTheUserMayNotRead"_s,
        "ORVEL_RIGHTS_RECOVERY_EXPORT");
}

// A voice note, picture or key term's recording that cannot be read costs the package nothing
// else: its comment or term travels without it, as one whose file is gone does, and the package
// says which it was. A picture that several comments show is named once.
TEST(RecoveryExport,
     KeepsEverythingButTheVoiceNotesPicturesAndTermRecordingsThatFailAsTheyAreRead) {
    const QString failing = u"/proc/self/mem"_s;
    if (!QFileInfo(failing).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    ExportWithOneBadTake exported([](test::TestInstall& install) {
        return test::makeFile(install.supportPath(u"recordings/b.m4a"_s), "audio of b");
    });
    test::TestInstall& install = exported.install;
    const QString readable = test::makeFile(install.supportPath(u"comments/c.m4a"_s), "voice");
    const ImageAsset map{.id = u"img_map"_s, .path = failing, .label = u"Map"_s};
    const auto comment = [&](const QString& id, const QString& take, const QString& audio,
                             const QList<ImageAsset>& images) {
        RefineComment made = test::makeComment(id, take);
        made.audioPath = audio.isEmpty() ? std::nullopt : std::optional(audio);
        made.images = images;
        install.state().comments().addRefineComment(made, u"kano"_s);
    };
    comment(u"voice_bad"_s, u"rec_a"_s, failing, {});
    comment(u"voice_good"_s, u"rec_c"_s, readable, {});
    comment(u"pictured"_s, u"rec_c"_s, {}, {map});
    comment(u"pictured_again"_s, u"rec_a"_s, {}, {map});
    install.state().images().addImageReference(
        {.projectId = u"kano"_s,
         .referenceId = u"passage-1"_s,
         .image = {.id = u"img_passage"_s,
                   .path = u"/proc/%1/mem"_s.arg(QCoreApplication::applicationPid())}});
    Project project = *install->projects().findProject(u"kano"_s);
    const QString termAudio = test::makeFile(install.supportPath(u"terms/light.m4a"_s), "light");
    project.keyTerms.insert(u"t_light"_s, {.id = u"t_light"_s,
                                           .term = {.label = u"Light"_s},
                                           .translation = {.audioPath = termAudio},
                                           .remark = {.audioPath = failing}});
    install->projects().updateProject(project);

    const auto package = exported.exportPackage();
    ASSERT_TRUE(package);
    using Kind = UnreadableMedia::Kind;
    const QList<std::tuple<Kind, QString, QString>> named = {
        {Kind::voiceNote, u"rec_a"_s, QString()},
        {Kind::picture, u"rec_a"_s, u"Map"_s},
        {Kind::picture, QString(), QString()},
        {Kind::keyTermRecording, QString(), u"Light"_s}};
    QList<std::tuple<Kind, QString, QString>> found;
    for (const UnreadableMedia& media : package->unreadable) {
        EXPECT_EQ(media.projectName, u"Kano"_s);
        found.append({media.kind, media.take ? media.take->id : QString(), media.label});
    }
    EXPECT_EQ(found, named);

    const auto imported = await(exported.packages.importSelectedProjects(
        package->path, {u"kano"_s}, await(exported.identity.getExchangeKeyPair()),
        *exported.identity.identity()));
    const BundleImportResult& bundle = imported.extracts.value(0).result;
    EXPECT_EQ(bundle.manifest.recordings.size(), 3);
    QStringList comments;
    for (const BundleComment& travelled : bundle.manifest.comments) {
        comments.append(travelled.id + (travelled.filename ? u" with voice"_s : QString()) +
                        (travelled.images.isEmpty() ? QString() : u" with picture"_s));
    }
    comments.sort();
    EXPECT_EQ(comments, (QStringList{u"pictured"_s, u"pictured_again"_s, u"voice_bad"_s,
                                     u"voice_good with voice"_s}));
    EXPECT_EQ(bundle.commentFiles.keys(), QStringList{u"voice_good"_s});
    EXPECT_TRUE(bundle.manifest.imageReferences.isEmpty());
    // The term keeps the recording of its rendering, and travels without that of its remark.
    EXPECT_EQ(bundle.keyTermFiles.keys(), QStringList{u"key_terms/t_light.translation.m4a"_s});
    const Project restored = Project::fromJson(bundle.manifest.fullProjectState.value());
    EXPECT_FALSE(restored.keyTerms.value(u"t_light"_s).remark.hasAudio());
}

// A package takes its name only once it is whole: exports that overlap, from one service or from
// several, must still choose names apart, or the one that ends last replaces what the other
// handed on.
TEST(RecoveryExport, OverlappingExportsNameTheirPackagesApart) {
    test::KeyedInstall install(u"Amina"_s);
    const RecoveryPackageExportRequest request{
        .exchangeKeyPair = install.exchange,
        .identity = install.identity,
        .projects = {{.project = test::makeProject(u"kano"_s)}},
        .payload = await(install.identities.exportSeed()),
        .signingKeyPair = install.signing};
    RecoveryPackageService sheet{install.profile.folders(), install.clock};
    RecoveryPackageService share{install.profile.folders(), install.clock};
    auto first = sheet.exportPackage(request);
    auto second = sheet.exportPackage(request);
    auto third = share.exportPackage(request);
    QStringList names;
    for (auto* exported : {&first, &second, &third}) {
        const QString path = await(std::move(*exported));
        names.append(QFileInfo(path).fileName());
        EXPECT_EQ(await(sheet.inspectPackage(path)).index.projects.size(), 1) << path.toStdString();
    }
    names.sort();
    const QString name = recoveryPackageFileName(1, install.clock.now());
    const QString stem = name.chopped(QStringLiteral(".orvel-backup").size());
    EXPECT_EQ(names, (QStringList{stem + u"-2.orvel-backup"_s, stem + u"-3.orvel-backup"_s, name}));
}

} // namespace
} // namespace orvel
