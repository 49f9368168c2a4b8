// The Share tab's flows between two installs, with the screen played by a script.

#include "l10n/display_text.h"
#include "l10n/localization.h"
#include "models/identity/trust_recipients.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_service.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/exported_file_registry.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "services/share/scripted_share_view.h"
#include "services/share/share_exports.h"
#include "services/share/share_import_rig.h"
#include "services/share/share_imports.h"
#include "services/system/screen_wake_service.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/scripted_secure_store.h"
#include "support/security/team_circle.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/promise.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <gmock/gmock.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;
using testing::Contains;
using testing::ElementsAre;

/// A person's install with the Share tab's flows over it.
struct Person : test::ShareImportRig {
    // Members are in place before this body runs, so `identity` and `circles` can be used here.
    // Creating the identity comes first because its fingerprint is what the identity store is then
    // told is local. Each step is awaited, so a test starts with a person who is ready to sign and
    // to be added to a circle.
    explicit Person(const QString& name,
                    test::TestInstall::Comments comments = test::TestInstall::Comments::readable)
        : ShareImportRig(true, comments) {
        own = await(identity.createIdentity(name, u"en"_s));
        install->identities().setLocalFingerprint(own.fingerprint);
        await(circles.initialize());
    }

    test::ScriptedDesktopShell desktop;
    ExportedFileRegistry registry{secrets};
    FileDelivery delivery{dialogs, desktop, registry, install.folders()};
    ProjectTextExportService textExports{install.folders()};
    RecordingsZipExportService archives{install.preferences(), install.folders(), install.clock()};
    // Members are built in the order they are declared, so this one has to stay below `delivery`,
    // `textExports` and `archives`, which its initialiser uses. `delivery` in turn needs
    // `registry` and `desktop` above it.
    ShareExports exports{{.localization = localization,
                          .state = install.state(),
                          .preferences = install.preferences(),
                          .identity = identity,
                          .bundles = bundles,
                          .textExports = textExports,
                          .recordingsArchives = archives,
                          .delivery = delivery,
                          .clock = install.clock()},
                         view};
    // Empty until the constructor has awaited the new identity. Tests copy its fingerprint into
    // projects, takes and comments to make this person their creator or author.
    DeviceIdentity own;
    // Counts the calls of `exportBundle`, successful or not, and numbers their files. The expected
    // success texts contain the resulting name, so an extra export earlier in a test changes
    // `export_1.orvel` into `export_2.orvel`.
    int exported = 0;

    /// Exports through the Share tab's run into a file of its own, and gives that file.
    QString exportBundle(ExportConfig config) {
        // The counter is raised before it is used, so the first file is `export_1.orvel`. The
        // ending stays `.orvel` for a ZIP export too, which does not matter to a test that opens
        // the file by its path.
        const QString target = install.outsidePath(u"export_%1.orvel"_s.arg(++exported));
        // Both the save target and the chosen options have to be laid out before the run starts,
        // since the scripted dialog and view answer from them while the run is being awaited. A
        // `whileExportOptionsOpen` hook may still replace `exportConfig` during the run.
        dialogs.saveTargets.append(target);
        view.exportConfig = std::move(config);
        await(exports.startExport(false));
        // The path comes back whether or not a file was written there. A test about a failed
        // export relies on this to check that nothing exists at the target.
        return target;
    }

    // Works in one direction: `other` enters this person's circles, while the circles of `other`
    // stay as they were. For an encrypted bundle to be sent and opened, the sender has to add the
    // receiver and the receiver the sender, so tests call it once on each side.
    void addToCircle(const Person& other) {
        test::addToTeam(circles, own, other.own, install.clock().now());
    }

    [[nodiscard]] QStringList importFolders() const {
        // A missing `recordings` folder gives an empty list, the same as one without imports.
        // Tests use this to see whether an import that was refused or declined left unpacked files
        // behind.
        return QDir(install.supportPath(u"recordings"_s))
            .entryList({u"import_*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

// Each test gets a new fixture, so both installs start afresh. Amina has the project Kano with two
// takes, and Bola has an identity but no project, so what a test finds in his stores came through
// an import or from the test itself. Neither knows the other until a test calls `addToCircle`.
class ShareFlows : public testing::Test {
protected:
    Person amina{u"Amina"_s};
    Person bola{u"Bola"_s};
    Project project;
    QList<TranslationRecording> takes;

    void SetUp() override {
        project = test::makeProject(u"p1"_s);
        project.name = u"Kano"_s;
        // The constructor of `amina` has already made her identity by now, so the fingerprint is
        // filled in. Project and takes both carry it, which makes Amina the creator of the one and
        // the author of the others.
        project.creatorFingerprint = amina.own.fingerprint;
        amina.install->projects().createProject(project);
        amina.install->projects().setActiveProject(project.id);
        // Both takes belong to the same passage and have 300 ms of real audio. Many expectations
        // count on exactly these two, such as the texts with "2 recordings", so another take here
        // would change them.
        for (const QString& id : {u"rec_a"_s, u"rec_b"_s}) {
            TranslationRecording take = test::makeTake(id, u"passage-1"_s, project.id);
            take.authorFingerprint = amina.own.fingerprint;
            take.filePath = test::writeTakeAudio(amina.install, id, test::tone(440, 300ms));
            // What is kept is the take that `addTake` gives back, not the one built above, so the
            // list that `bundleOf` exports matches what the install holds.
            takes.append(amina.install.addTake(take));
        }
    }

    /// A file of Mark's back translation, outside the application, called `name`.
    QString writeTextFile(const QString& name,
                          const QByteArray& usfm = "\\id MRK\n\\c 1\n\\v 1 Begin\n") {
        const QString path = amina.install.outsidePath(name);
        // The folder outside the profile may not exist yet, and `name` may hold folders of its
        // own, so the path is made before the archive is opened in it.
        QDir().mkpath(QFileInfo(path).path());
        ZipWriter zip(path);
        zip.addBytes(u"backTranslation/MRK.usfm"_s, usfm);
        // The archive has to be finished before the path is given away, because the caller imports
        // the file at once.
        zip.finish();
        return path;
    }

    /// A second project of Amina's, with a take whose text could be exported.
    void addMark() {
        Project mark = test::makeProject(u"mark"_s);
        mark.name = u"Mark"_s;
        mark.creatorFingerprint = amina.own.fingerprint;
        amina.install->projects().createProject(mark);
        TranslationRecording take = test::makeTake(u"rec_m"_s, u"passage-m"_s, mark.id);
        take.authorFingerprint = amina.own.fingerprint;
        // Replaces the passage id given to `makeTake` by a verse range. The marker below starts at
        // 41001001, the first verse of that range, and carries a back translation, so this project
        // has text that a mistaken export could pick up.
        take.indexReference = u"41001001-41001008"_s;
        take.verseMarkers = {
            {.verseStart = 41001001, .positionMs = 0, .backTranslation = u"In the beginning"_s}};
        take.filePath = test::writeTakeAudio(amina.install, take.id, test::tone(330, 300ms));
        amina.install.addTake(take);
        // Kano is made active last, so a test that calls this helper still opens its export
        // options on Kano and has to switch to Mark itself.
        amina.install->projects().setActiveProject(project.id);
    }

    /// The text export that the options would make now of the project they were opened for.
    [[nodiscard]] ProjectTextExportRequestPtr textRequestFor(const ExportChoices& choices) {
        // The request is built from the state at the moment of the call, though the project id
        // comes from the options. The moment therefore matters: called while Kano is active it
        // finds Kano's takes, and called after a switch to Mark it finds none for Kano.
        return projectTextRequest(amina.install.state(), choices.projectId,
                                  amina.localization.l10n(), {u"back_translation"_s},
                                  ProjectTextExportFormat::usfm, ProjectTextFilesMode::onePerBook);
    }

    ExportConfig bundleOf(BundleType type, SecurityLevel security,
                          std::optional<TrustCircle> circle = {}) const {
        // The takes are copied as they are at this call. A test that changes `takes`, by a status
        // or by one more take, has to do so before it asks for the config. The circle is needed
        // for the `trusted` level and is left empty by the tests that use other levels.
        return {.format = ExportFormat::bundle,
                .recordings = takes,
                .security = security,
                .circle = std::move(circle),
                .type = type};
    }
};

TEST_F(ShareFlows, ASignedReviewGoesOutAndItsCommentComesBackAlone) {
    const QString toBola =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // The file name stands between U+2066 and U+2069, which isolate it as left-to-right text, so
    // that it keeps its order inside a message in a right-to-left language.
    EXPECT_THAT(amina.view.successes,
                ElementsAre(u"Bundle exported! 2 recordings\n\u2066export_1.orvel\u2069"_s));
    ASSERT_TRUE(QFileInfo::exists(toBola));

    await(bola.imports.importFromPath(toBola));
    ASSERT_EQ(bola.view.results.size(), 1);
    const auto& [received, author] = bola.view.results.first();
    // A valid signature and a trusted author are two separate answers. The signature shows that
    // the bundle is unchanged since it was signed, while trust depends on Bola's own circles,
    // where Amina is missing here. The import goes through all the same, because the bundle is
    // signed and not encrypted.
    EXPECT_EQ(received.signatureValid, true);
    ASSERT_TRUE(author);
    EXPECT_FALSE(author->trusted) << "Bola has not added Amina";
    EXPECT_THAT(bola.view.successes, ElementsAre(u"2 recordings imported"_s));
    EXPECT_EQ(bola.imports.lastImportRecordings(), 2);
    ASSERT_EQ(received.manifest.recordings.size(), 2);
    for (const BundleRecording& take : received.manifest.recordings) {
        const auto stored = bola.install->takes().recordingById(take.id);
        ASSERT_TRUE(stored);
        // Amina's takes say they last 10 s; their audio lasts 300 ms, and that is what is shown.
        EXPECT_EQ(take.durationMs, stored->durationMs) << take.id.toStdString();
        // Encoding may lengthen or shorten the tone a little, so anything from 250 to 350 ms
        // passes. The 10 s that the take claimed would fail by far.
        EXPECT_NEAR(double(take.durationMs), 300, 50) << take.id.toStdString();
    }
    // Either no import folder is left or the first one still holds audio that a stored take refers
    // to. The test for emptiness has to come first, since `first()` may not be called on an empty
    // list.
    EXPECT_TRUE(bola.importFolders().isEmpty() ||
                bola.install->isAudioReferencedWithin(
                    bola.install.supportPath(u"recordings/"_s + bola.importFolders().first())));

    // The comment is Bola's, on a take that is Amina's. It is the one new thing in the bundle that
    // goes back, so it is what her import should report.
    RefineComment note = test::makeComment(u"c1"_s, u"rec_a"_s);
    note.authorFingerprint = bola.own.fingerprint;
    note.text = u"Slower at verse 2"_s;
    bola.install->comments().addRefineComment(note);
    // An export goes out of the active project, so the imported one is made active first. The
    // takes below are read from Bola's own store, because those in the fixture point to audio
    // files in Amina's install.
    bola.install->projects().setActiveProject(project.id);
    const QString toAmina =
        bola.exportBundle({.format = ExportFormat::bundle,
                           .recordings = bola.install->takes().recordingsForProjectId(project.id),
                           .security = SecurityLevel::signedOnly,
                           .type = BundleType::refine});

    // Her list still holds the message of the first export. It is emptied so that the check below
    // can be met only by what the import says.
    amina.view.successes.clear();
    await(amina.imports.importFromPath(toAmina));
    EXPECT_THAT(amina.view.successes, Contains(u"1 comment imported"_s));
    // The returning takes have the ids of those she already has, so they are matched and not
    // added: two takes remain, not four.
    EXPECT_EQ(amina.install->takes().recordingsForProjectId(project.id).size(), 2);
    EXPECT_TRUE(amina.view.errors.isEmpty()) << amina.view.errors.join(u'\n').toStdString();
}

TEST_F(ShareFlows, AnEncryptedSyncOpensOnlyForATrustedSenderAndAfterThePreview) {
    // Only Amina's side is set up at first. She can encrypt for Bola, but his circles do not hold
    // her yet, which is the state that the first import needs.
    amina.addToCircle(bola);
    const QString sync = amina.exportBundle(
        bundleOf(BundleType::sync, SecurityLevel::trusted, amina.circles.circles().first()));
    ASSERT_TRUE(QFileInfo::exists(sync)) << amina.view.errors.join(u'\n').toStdString();

    await(bola.imports.importFromPath(sync));
    EXPECT_THAT(bola.view.errors,
                ElementsAre(u"The sender of this encrypted bundle is not in your trust circles"_s));
    // The refusal comes before the preview, so the content of a bundle from an unknown sender is
    // not shown, and no folder is left from unpacking it.
    EXPECT_EQ(bola.view.previews, 0);
    EXPECT_TRUE(bola.importFolders().isEmpty());

    bola.addToCircle(amina);
    bola.view.errors.clear();
    // The answer is given before the import begins, so the preview finds it waiting and the run
    // does not stop there. This second attempt gets past the sender check, since Bola has added
    // Amina by now, and ends because he declines.
    bola.view.previewAnswer.resolve(false);
    await(bola.imports.importFromPath(sync));
    EXPECT_EQ(bola.view.previews, 1);
    EXPECT_TRUE(bola.view.errors.isEmpty());
    EXPECT_TRUE(bola.view.results.isEmpty());
    EXPECT_TRUE(bola.importFolders().isEmpty()) << "a declined preview leaves nothing";
    EXPECT_FALSE(bola.imports.isImporting());

    // The answer already resolved to no would serve again, so a fresh one takes its place before
    // yes is given. The same file then goes through the third time, which also shows that the
    // declined attempt did not mark it as imported.
    bola.view.previewAnswer = {};
    bola.view.previewAnswer.resolve(true);
    await(bola.imports.importFromPath(sync));
    ASSERT_EQ(bola.view.results.size(), 1);
    EXPECT_EQ(bola.view.results.first().first.decrypted, true);
    EXPECT_EQ(bola.install->takes().recordingsForProjectId(project.id).size(), 2);
}

// The identity may be deleted while an encrypted bundle waits for its keys: it then goes to no one.
TEST_F(ShareFlows, AnEncryptedExportWhoseIdentityIsDeletedMeanwhileFails) {
    amina.addToCircle(bola);
    // The circle is fetched before the export starts and travels in the config, so the recipients
    // are settled by the time the identity disappears.
    const TrustCircle circle = amina.circles.circles().first();
    amina.secrets.stickyKeys = {secure_keys::signingSeed, secure_keys::exchangeSeed};
    const QString exchangeSeedRead = u"read "_s + secure_keys::exchangeSeed;
    // The hook looks at the latest call on the secure store and acts when the exchange seed is
    // read, which is in the middle of the encrypted export. `cleared` is raised before the
    // deletion starts, so another read of the same entry, even one that the deletion makes, does
    // not start a second deletion.
    amina.secrets.onCall = [this, &exchangeSeedRead, cleared = false]() mutable {
        if (!cleared && amina.secrets.calls.last() == exchangeSeedRead) {
            cleared = true;
            // The deletion is started and not awaited, because the hook runs within a call that
            // the export itself is making. Waiting here would hold up the export whose progress
            // the test wants to observe.
            launch(amina.identity.clearIdentity());
        }
    };
    const QString target =
        amina.exportBundle(bundleOf(BundleType::sync, SecurityLevel::trusted, circle));
    EXPECT_FALSE(amina.identity.identity());
    EXPECT_THAT(amina.view.errors, ElementsAre(u"Export failed. Please try again."_s));
    EXPECT_FALSE(QFileInfo::exists(target));
    // A failed run also has to release the flag that marks it as running; otherwise this person
    // could not start another export.
    EXPECT_FALSE(amina.exports.isRunning());
}

TEST_F(ShareFlows, AFileThatArrivesDuringAnImportWaitsForIt) {
    amina.addToCircle(bola);
    bola.addToCircle(amina);
    const QString sync = amina.exportBundle(
        bundleOf(BundleType::sync, SecurityLevel::trusted, amina.circles.circles().first()));
    const QString review =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));

    // This import is not awaited, since its preview has no answer yet and awaiting it would not
    // end. Waiting for the preview count instead makes sure that the first file is really in the
    // middle of its import when the second arrives.
    auto first = bola.imports.importFromPath(sync);
    ASSERT_TRUE(test::waitUntil([&] { return bola.view.previews == 1; }));
    auto second = bola.imports.importFromPath(review);
    // Twenty turns of the event loop give the second import every chance to run ahead. Without
    // them the two checks below would pass merely because nothing had been processed yet.
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(bola.view.results.isEmpty()) << "the second file waits for the open preview";
    EXPECT_TRUE(bola.install->takes().recordingsForProjectId(project.id).isEmpty());

    bola.view.previewAnswer.resolve(true);
    // The tasks are moved because a coroutine task has a single owner. One answer is enough for
    // both: the sync waits for it, and the signed review that follows completes without the test
    // giving another.
    await(std::move(first));
    await(std::move(second));
    ASSERT_EQ(bola.view.results.size(), 2);
    // The results stand in the order in which the files arrived: the sync that was waiting first,
    // then the review that was queued behind it.
    EXPECT_EQ(bola.view.results[0].first.manifest.bundleType, BundleType::sync);
    EXPECT_EQ(bola.view.results[1].first.manifest.bundleType, BundleType::refine);
}

TEST_F(ShareFlows, TheExportMessageCountsOnlyTheTakesWhoseAudioWentIn) {
    // The audio of `rec_b` is deleted from disk while its take stays in the list. Two takes are
    // chosen, one has a file, and the message has to say 1, in the singular.
    QFile::remove(takes.last().filePath);
    // The status is changed in the fixture's own list and not in the store. This works because
    // `bundleOf` copies the list afterwards.
    for (TranslationRecording& take : takes) {
        take.status = RecordingStatus::affirmed;
    }
    amina.exportBundle(bundleOf(BundleType::delivery, SecurityLevel::open));
    EXPECT_THAT(amina.view.successes,
                ElementsAre(u"Bundle exported! 1 recording\n\u2066export_1.orvel\u2069"_s));
}

TEST_F(ShareFlows, AnExportSendsTheProjectItsOptionsShowedThoughAnotherBecameActive) {
    addMark();
    // A bundle handed over while the options are open makes its own project the active one.
    amina.view.whileExportOptionsOpen = [this](const ExportChoices& choices) {
        // Checked before the switch, so it proves that the options were opened for Kano. The
        // export that follows has to go by this id and not look up the active project again.
        EXPECT_EQ(choices.projectId, project.id);
        amina.install->projects().setActiveProject(u"mark"_s);
    };

    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    EXPECT_THAT(amina.view.successes,
                ElementsAre(u"Bundle exported! 2 recordings\n\u2066export_1.orvel\u2069"_s));
    await(bola.imports.importFromPath(bundle));
    ASSERT_EQ(bola.view.results.size(), 1) << bola.view.errors.join(u'\n').toStdString();
    const BundleManifest& manifest = bola.view.results.first().first.manifest;
    // The bundle is judged by what arrives at Bola's, not by Amina's message: id, name, takes and
    // audio all have to be Kano's, although Mark was active when the file was written.
    EXPECT_EQ(manifest.project.id, project.id);
    EXPECT_EQ(manifest.project.name, u"Kano"_s);
    EXPECT_EQ(manifest.recordings.size(), 2);
    EXPECT_EQ(bola.view.results.first().first.audioFiles.size(), 2);

    // The hook above is still installed and switches to Mark on each export. Kano has to be active
    // again here, or the options would open on Mark and the check inside the hook would fail.
    amina.install->projects().setActiveProject(project.id);
    const QString zip = amina.exportBundle({.format = ExportFormat::zipFiles, .recordings = takes});
    ZipReader archive(zip);
    QStringList audio;
    for (const ZipEntry& entry : archive.entries()) {
        // The archive may also hold text files, which are left out so that the count below is of
        // audio alone. Two takes should give two entries.
        if (!entry.name.endsWith(u".txt"_s)) {
            audio.append(entry.name);
        }
    }
    EXPECT_EQ(audio.size(), 2) << audio.join(u' ').toStdString();
    // The archive names its audio after the project. A name taken from the active project would
    // begin with Mark and show the mix-up even if the right audio had gone in.
    EXPECT_TRUE(std::ranges::all_of(audio, [](const QString& name) {
        return QFileInfo(name).fileName().startsWith(u"Kano"_s);
    })) << audio.join(u' ').toStdString();

    // A text export chosen after the change finds no takes of Kano's to write, and writes none of
    // Mark's under Kano's name.
    amina.install->projects().setActiveProject(project.id);
    // The messages and offered names of the two earlier exports are dropped, so that what is found
    // below belongs to the text export.
    amina.view.errors.clear();
    amina.dialogs.suggestedNames.clear();
    // The order inside the hook makes the case: Mark becomes active first, and only then is the
    // request built for the id of Kano. The state then offers Mark's takes, none of which belongs
    // to Kano, so there is nothing to write.
    amina.view.whileExportOptionsOpen = [this](const ExportChoices& choices) {
        amina.install->projects().setActiveProject(u"mark"_s);
        amina.view.exportConfig =
            ExportConfig{.format = ExportFormat::text, .textRequest = textRequestFor(choices)};
    };
    await(amina.exports.startExport(false));
    EXPECT_THAT(amina.view.errors, ElementsAre(u"Create or select a project first"_s));
    // A suggested name is recorded when a save dialog is offered. An empty list means that the run
    // ended before the user was asked for a place.
    EXPECT_TRUE(amina.dialogs.suggestedNames.isEmpty());
}

TEST_F(ShareFlows, NothingIsExportedOnceTheProjectThatTheOptionsShowedIsGone) {
    addMark();
    const std::pair<const char*, ExportFormat> kinds[] = {{"bundle", ExportFormat::bundle},
                                                          {"ZIP", ExportFormat::zipFiles},
                                                          {"text", ExportFormat::text}};
    for (const auto& [kind, format] : kinds) {
        SCOPED_TRACE(kind);
        // Each round deletes its project, so each needs one of its own. The kind makes the ids
        // differ, as in `doomed_bundle` and `doomed_ZIP`.
        Project doomed = test::makeProject(u"doomed_%1"_s.arg(QLatin1String(kind)));
        doomed.creatorFingerprint = amina.own.fingerprint;
        amina.install->projects().createProject(doomed);
        amina.install->projects().setActiveProject(doomed.id);
        TranslationRecording take =
            test::makeTake(doomed.id + u"_take"_s, u"passage-d"_s, doomed.id);
        take.authorFingerprint = amina.own.fingerprint;
        take.filePath = test::writeTakeAudio(amina.install, take.id, test::tone(550, 300ms));
        take = amina.install.addTake(take);
        amina.view.errors.clear();
        amina.view.successes.clear();
        amina.dialogs.suggestedNames.clear();
        // The take is captured by value, so the config still has a complete take to offer after
        // the project has gone from the store. The export has to notice the missing project itself
        // and cannot rely on an empty selection.
        amina.view.whileExportOptionsOpen = [this, format, take](const ExportChoices& choices) {
            amina.view.exportConfig = ExportConfig{
                .format = format, .recordings = {take}, .textRequest = textRequestFor(choices)};
            // The request is built while the project still exists and must not be null, or the
            // text round would fail for lack of a request and prove nothing about the deletion. A
            // failed `ASSERT_TRUE` leaves just this lambda, not the test.
            ASSERT_TRUE(amina.view.exportConfig->textRequest);
            amina.install->projects().softDeleteProject(choices.projectId);
            // Mark is active when the options close, so there is a valid project that an export
            // could wrongly fall back on. The error is expected in spite of that.
            amina.install->projects().setActiveProject(u"mark"_s);
        };
        await(amina.exports.startExport(false));
        EXPECT_THAT(amina.view.errors, ElementsAre(u"Create or select a project first"_s));
        EXPECT_TRUE(amina.view.successes.isEmpty());
        EXPECT_TRUE(amina.dialogs.suggestedNames.isEmpty()) << "no file was offered for saving";
        EXPECT_FALSE(amina.exports.isRunning());
    }
}

TEST_F(ShareFlows, TheLastImportCountsTheTakesThatLandedNotTheFilesThatCame) {
    TranslationRecording loose = test::makeTake(u"rec_loose"_s, {}, project.id);
    // With neither a passage id nor an index reference, nothing tells the receiver which passage
    // the take belongs to.
    loose.indexReference.clear();
    loose.authorFingerprint = amina.own.fingerprint;
    loose.filePath = test::writeTakeAudio(amina.install, loose.id, test::tone(330, 300ms));
    // Appended to the fixture's list so that `bundleOf` takes it along. Three audio files travel,
    // but two takes find a passage, and the count as well as the message follow the two.
    takes.append(amina.install.addTake(loose));
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));

    await(bola.imports.importFromPath(bundle));
    ASSERT_EQ(bola.view.results.size(), 1);
    EXPECT_EQ(bola.view.results.first().first.audioFiles.size(), 3);
    EXPECT_EQ(bola.imports.lastImportRecordings(), 2) << "a take without a passage has no place";
    EXPECT_THAT(bola.view.successes, ElementsAre(u"2 recordings imported"_s));
}

/// Rewrites one entry of a stored archive with `change`.
void rewriteEntry(const QString& path, const std::function<bool(const QString&)>& which,
                  const std::function<void(QByteArray&)>& change) {
    // The whole archive is read into memory first, because the new one is written to the same
    // path.
    QList<std::pair<QString, QByteArray>> entries;
    {
        // The inner scope closes the reader before the writer opens the file. Without it, the file
        // would be replaced while it is still being read.
        ZipReader archive(path);
        for (const ZipEntry& entry : archive.entries()) {
            entries.append({entry.name, archive.read(entry, qint64(1) << 30)});
        }
    }
    ZipWriter writer(path, ZipCompression::store);
    bool changed = false;
    for (auto& [name, bytes] : entries) {
        // Only the first entry that matches is changed. The others are written back with their
        // bytes as they were and in the same order, so the archive differs in one place.
        if (!changed && which(name)) {
            change(bytes);
            changed = true;
        }
        writer.addBytes(name, bytes);
    }
    writer.finish();
    // Without a match the file would be an unchanged bundle and the caller's test would check
    // nothing. The assertion reports this, but it leaves only this function and the calling test
    // runs on.
    ASSERT_TRUE(changed);
}

TEST_F(ShareFlows, AnEditedManifestImportsWithAFailedSignatureAndAChangedByteNotAtAll) {
    const QString edited =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // The new name is as long as the old one and the JSON stays well formed, so the manifest can
    // still be read. Just the signature no longer fits, which is reported with the result and does
    // not stop the import.
    rewriteEntry(
        edited, [](const QString& name) { return name == u"manifest.json"; },
        [](QByteArray& bytes) { bytes.replace("\"Kano\"", "\"Kanu\""); });
    await(bola.imports.importFromPath(edited));
    ASSERT_EQ(bola.view.results.size(), 1) << bola.view.errors.join(u'\n').toStdString();
    EXPECT_EQ(bola.view.results.first().first.signatureValid, false);
    EXPECT_EQ(bola.imports.lastImport()->signatureValid, false);

    const QString damaged =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    // Flips the lowest bit of the middle byte of the first audio entry, so 0x40 would become 0x41
    // and the size stays the same. Since the archive is written anew around the changed byte, it
    // is whole as a ZIP, and the damage has to be found by comparing the audio with what the
    // bundle says about it.
    rewriteEntry(
        damaged, [](const QString& name) { return name.startsWith(u"audio/"); },
        [](QByteArray& bytes) { bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1); });
    // The edited bundle was imported and may have left a folder that its takes use. The list is
    // therefore compared with the one from before and not with an empty one.
    const QStringList foldersBefore = bola.importFolders();
    bola.view.errors.clear();
    await(bola.imports.importFromPath(damaged));
    EXPECT_THAT(bola.view.errors,
                ElementsAre(u"Import failed. Please check the file and try again."_s));
    EXPECT_EQ(bola.importFolders(), foldersBefore) << "nothing extracted stays";
    EXPECT_EQ(bola.view.results.size(), 1);
}

TEST_F(ShareFlows, AStarterMakesACopyAndLaterUpdatesIt) {
    const QString target = amina.install.outsidePath(u"first.orvel-starter"_s);
    amina.dialogs.saveTargets.append(target);
    await(amina.exports.startStarterExport(false));
    ASSERT_THAT(amina.view.successes, ElementsAre(u"Starter copy ready to share."_s));

    await(bola.imports.importFromPath(target));
    EXPECT_THAT(bola.view.successes,
                ElementsAre(u"This copy is yours."_s, u"2 recordings imported"_s));

    // A take for a second passage is the one difference between the two starters. The second file
    // carries three takes, of which Bola already has two.
    TranslationRecording third = test::makeTake(u"rec_c"_s, u"passage-2"_s, project.id);
    third.authorFingerprint = amina.own.fingerprint;
    amina.install.addTake(third);
    const QString again = amina.install.outsidePath(u"second.orvel-starter"_s);
    amina.dialogs.saveTargets.append(again);
    await(amina.exports.startStarterExport(false));

    bola.view.successes.clear();
    // Bola has a copy from the first starter, so the second one raises the question of what to do
    // with it. The answer is set before the import because the scripted view gives it during the
    // run.
    bola.view.starterChoice = StarterExistingCopyChoice::update;
    await(bola.imports.importFromPath(again));
    // The number counts what the update added, one take, and not the three that the file holds.
    EXPECT_THAT(bola.view.successes,
                ElementsAre(u"This copy was updated."_s, u"1 recordings imported"_s));
    EXPECT_TRUE(bola.view.errors.isEmpty()) << bola.view.errors.join(u'\n').toStdString();
}

TEST_F(ShareFlows, AnImportWhileTheProfileIsAwayFailsAndMakesNothingInItsPlace) {
    // Both files are made before the profile is moved, so the imports fail for the missing profile
    // and not for a file that is incomplete.
    const QString bundle = amina.exportBundle(bundleOf(BundleType::delivery, SecurityLevel::open));
    const QString starter = amina.install.outsidePath(u"copy.orvel-starter"_s);
    amina.dialogs.saveTargets.append(starter);
    await(amina.exports.startStarterExport(false));
    const QString home = bola.install.folders().profileDirectory();
    const QString away = bola.install.outsidePath(u"away"_s);
    // The folder that receives the profile has to exist before the move, because renaming does not
    // create it. Either step failing ends the test here, since the imports would otherwise run
    // against a profile still in its place.
    ASSERT_TRUE(QDir().mkpath(bola.install.outsidePath({})) && QDir().rename(home, away));

    for (const QString& path : {bundle, starter}) {
        await(bola.imports.importFromPath(path));
    }
    EXPECT_THAT(bola.view.errors,
                ElementsAre(u"Import failed. Please check the file and try again."_s,
                            u"Couldn't open this starter."_s));
    EXPECT_TRUE(bola.view.successes.isEmpty());
    // An import creates folders for what it unpacks, and doing so here would make a new, empty
    // profile at the old path, which could then be taken for the real one.
    EXPECT_FALSE(QFileInfo::exists(home)) << "the profile was made again";
    EXPECT_FALSE(bola.imports.isImporting());

    // Moving the profile back works because nothing stands at the old path. The folder check has
    // to follow it, since before the move it would look into a missing folder and pass without
    // proof.
    ASSERT_TRUE(QDir().rename(away, home));
    EXPECT_TRUE(bola.importFolders().isEmpty());
}

// A bundle and a starter carry the comments: while they cannot be read, each fails before
// anything is written or offered, and goes once they can be.
TEST_F(ShareFlows, NeitherABundleNorAStarterGoesWithoutTheComments) {
    Person cai{u"Cai"_s, test::TestInstall::Comments::unreadable};
    // The project keeps its id but gets Cai as its creator, so that he exports a project of his
    // own and the unreadable comments are the one obstacle.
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
        // A refused export ends before it asks for a place, so its target stays in the queue.
        // Emptying the queue keeps the second round from saving into a path left over from the
        // first.
        cai.dialogs.saveTargets.clear();
        // Elements in braces are evaluated from left to right, so `exportBundle` has already
        // raised the counter when the second name is formed. The first round gives
        // `export_1.orvel` with `copy_1.orvel-starter`, the second `export_2.orvel` with
        // `copy_2.orvel-starter`.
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

    // Making the lists readable changes the disk alone. The install has to load again before its
    // comments are known, and so both steps are needed before the second round.
    cai.install.disk().setListsUnreadable(false);
    cai.install->retryInitialLoad();
    for (const QString& path : exportBoth()) {
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    // The errors were not cleared, so a count that is still 2 means that the second round added
    // none, while both of its exports reported success.
    EXPECT_EQ(cai.view.errors.size(), 2);
    EXPECT_EQ(cai.view.successes.size(), 2);
}

// An import merges what it brings into the stored comments: while they cannot be read it is
// refused before the file is opened, in words that do not blame the file, and goes once they can.
TEST_F(ShareFlows, AnImportWaitsForTheStoredCommentsAndChangesNothingMeanwhile) {
    // Gives the bundle a comment to carry. It is what the import at the end has to merge with the
    // one Cai already has.
    RefineComment note = test::makeComment(u"c1"_s, u"rec_a"_s);
    note.authorFingerprint = amina.own.fingerprint;
    amina.install->comments().addRefineComment(note);
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    const QString starter = amina.install.outsidePath(u"copy.orvel-starter"_s);
    amina.dialogs.saveTargets.append(starter);
    await(amina.exports.startStarterExport(false));
    // Cai joins after the files are made. His comments cannot be read from the start, so the
    // import has to find this out from his install and not from the file.
    Person cai{u"Cai"_s, test::TestInstall::Comments::unreadable};
    const QList<Project> projectsBefore = cai.install->projects().allProjectsIncludingDeleted();

    for (const QString& path : {bundle, starter}) {
        await(cai.imports.importFromPath(path));
    }
    ASSERT_EQ(cai.view.importFailures.size(), 2);
    // The view keeps the exceptions themselves, and throwing each again shows its type. The type
    // matters because it lets the message speak of the unreadable store and not of a damaged file.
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
    // The bundle's one comment is on `rec_a`, so a comment on `stored` was Cai's before the
    // import. Finding it shows that the merge kept what was there and did not put the bundle's
    // list in its place.
    EXPECT_EQ(cai.install->comments().refineCommentsFor(u"stored"_s).size(), 1);
}

TEST_F(ShareFlows, ATextExportComesBackIntoItsTakes) {
    Project ancient = project;
    ancient.projectType = ProjectType::ancient;
    amina.install->projects().updateProject(ancient);
    TranslationRecording take = takes.first();
    // The reference becomes a verse range and the markers fall within it, because text in a USFM
    // file is found by chapter and verse. The second marker has no transcription, so the two text
    // types do not cover the same verses.
    take.indexReference = u"41001001-41001008"_s;
    take.verseMarkers = {
        {.verseStart = 41001001,
         .positionMs = 0,
         .backTranslation = u"Begin"_s,
         .transcription = u"Start"_s},
        {.verseStart = 41001002, .positionMs = 900, .backTranslation = u"Written"_s}};
    amina.install->takes().addRecording(take);

    // The request is put together by hand because `textRequestFor` asks for the back translation
    // alone, and this test needs both types. The project and takes are read from the store after
    // the changes above, so they include the new type and the markers.
    auto request = std::make_shared<ProjectTextExportRequest>();
    request->project = *amina.install->projects().activeProject();
    request->pericopes = amina.install->takes().pericopesWithRecordings();
    request->recordings = amina.install->takes().allProjectRecordings();
    // Each passage is selected explicitly, since the export is limited to the ids in this set.
    for (const Pericope& passage : request->pericopes) {
        request->selectedPassageIds.insert(passage.id);
    }
    request->textTypes = {u"back_translation"_s, u"transcription"_s};
    request->format = ProjectTextExportFormat::usfm;
    request->filesMode = ProjectTextFilesMode::onePerBook;
    const QString zip = amina.install.outsidePath(u"texts.zip"_s);
    amina.dialogs.saveTargets.append(zip);
    amina.view.exportConfig = ExportConfig{.format = ExportFormat::text, .textRequest = request};
    await(amina.exports.startExport(false));
    ASSERT_TRUE(QFileInfo::exists(zip)) << amina.view.errors.join(u'\n').toStdString();

    // The texts are blanked in the store while the markers keep their verses and positions. What
    // is found after the import can then only have come from the file, and it still has markers to
    // land in.
    auto cleared = take.verseMarkers;
    for (auto& marker : cleared) {
        marker.backTranslation.clear();
        marker.transcription.clear();
    }
    amina.install->takes().setRecordingVerseText(
        take.id, {.markers = cleared, .backTranslationEdited = true, .transcriptionEdited = true});
    amina.view.successes.clear();
    // The steps so far belong to the export. They are dropped so that the order checked below is
    // the import's alone.
    amina.view.steps.clear();
    await(amina.imports.importFromPath(zip));
    EXPECT_THAT(amina.view.successes, ElementsAre(u"Added text to 1 recording."_s));
    // The summary waits until the progress dialog is gone.
    EXPECT_THAT(amina.view.steps,
                ElementsAre(u"progress shown"_s, u"progress gone"_s, u"success"_s));
    const auto back = amina.install->takes().recordingById(take.id)->verseMarkers;
    EXPECT_EQ(back[0].backTranslation, u"Begin"_s);
    EXPECT_EQ(back[0].transcription, u"Start"_s);
    EXPECT_EQ(back[1].backTranslation, u"Written"_s);
}

TEST_F(ShareFlows, TheTextOfferAsksTypeByTypeUntilEachCameInOrTheUserStops) {
    Project ancient = project;
    ancient.projectType = ProjectType::ancient;
    amina.install->projects().updateProject(ancient);
    TranslationRecording take = takes.first();
    take.indexReference = u"41001001-41001002"_s;
    // Both markers start without any text, so both types are still open and the offer begins with
    // the two of them.
    take.verseMarkers = {{.verseStart = 41001001, .positionMs = 0},
                         {.verseStart = 41001002, .positionMs = 900}};
    amina.install->takes().addRecording(take);
    const QString backOnly =
        writeTextFile(u"back.zip"_s, "\\id MRK\n\\c 1\n\\v 1 Begin\n\\v 2 Written\n");

    // Transcription is asked first, but the file holds none: it says so and asks again.
    amina.view.textTypeAnswers = {u"transcription"_s, u"back_translation"_s};
    // The same file is picked twice. For the first question, transcription, it has nothing; for
    // the second, back translation, it has both verses.
    amina.dialogs.filesToPick = {{backOnly}, {backOnly}};
    await(amina.imports.offerTextImport(ancient));

    EXPECT_THAT(amina.view.errors, ElementsAre(u"This file doesn't contain Transcription text."_s));
    EXPECT_THAT(amina.view.successes, ElementsAre(u"Added text to 1 recording."_s));
    const QSet<QString> both{u"back_translation"_s, u"transcription"_s};
    // Three questions are asked. The first answer brings no text, so the second question offers
    // both types again. The second answer fills the back translation, which leaves transcription
    // for the third, and there the script has no answer left and the offer ends.
    EXPECT_THAT(amina.view.textTypeOffers,
                ElementsAre(both, both, QSet<QString>{u"transcription"_s}));
    const auto markers = amina.install->takes().recordingById(take.id)->verseMarkers;
    EXPECT_EQ(markers[0].backTranslation, u"Begin"_s);
    EXPECT_EQ(markers[1].backTranslation, u"Written"_s);
}

TEST_F(ShareFlows, ATextExportStartsOnTheProjectItIsNamedAfterElseOnTheOpenOne) {
    for (const auto& [id, name] : {std::pair(u"p1"_s, u"Kano"_s), {u"luke"_s, u"Luke Texts"_s}}) {
        // The first pair is Kano, which `SetUp` has already stored and which is updated below. The
        // second is a new project and has to be created. Both are made ancient, so both can be
        // offered as the place for a text.
        Project ancient = id == project.id ? project : test::makeProject(id);
        ancient.name = name;
        ancient.projectType = ProjectType::ancient;
        ancient.creatorFingerprint = amina.own.fingerprint;
        if (id == project.id) {
            amina.install->projects().updateProject(ancient);
        } else {
            amina.install->projects().createProject(ancient);
        }
    }
    amina.install->projects().setActiveProject(project.id);
    // In the first name the prefix, the time and the capital ending are ignored and the hyphens
    // count as spaces, which leaves Luke Texts. In the second, case and outer spaces do not
    // matter. The third matches no project, so the open one, Kano, is preselected.
    const std::pair<QString, QString> cases[] = {
        {u"AVTT-Luke-Texts_2024_05_01T10_20_30Z.ZIP"_s, u"Luke Texts"_s},
        {u"  luke TEXTS .zip"_s, u"Luke Texts"_s},
        {u"texts.zip"_s, u"Kano"_s}};
    for (const auto& [fileName, preselected] : cases) {
        const QString path = writeTextFile(fileName);
        amina.view.textProjectsPreselected.clear();
        // Set again in each round, so that the fallback of the last case is Kano whatever the
        // imports before it left active.
        amina.install->projects().setActiveProject(project.id);
        await(amina.imports.importFromPath(path));
        EXPECT_THAT(amina.view.textProjectsPreselected, ElementsAre(preselected))
            << fileName.toStdString();
    }
}

// Projects may come and go while the user chooses where a text goes.
TEST_F(ShareFlows, ATextGoesToTheChosenProjectThoughProjectsChangedWhileItWasChosen) {
    project.projectType = ProjectType::ancient;
    amina.install->projects().updateProject(project);
    amina.install->projects().setActiveProject(project.id);
    amina.view.whileChoosingTextProject = [this] {
        // Adding this many entries makes a growing list move its elements to new memory. A
        // reference to a project that was taken from such a list before the question would no
        // longer hold after it, so the choice has to survive by other means, such as its id.
        for (int index = 0; index < 64; ++index) {
            amina.install->projects().createProject(test::makeProject(u"new-%1"_s.arg(index)));
        }
    };
    const QString path = writeTextFile(u"texts.zip"_s);
    await(amina.imports.importFromPath(path));
    EXPECT_THAT(amina.view.textProjectsPreselected, ElementsAre(u"Kano"_s));
    EXPECT_EQ(amina.install->projects().activeProjectId(), project.id);
    EXPECT_FALSE(amina.imports.isImporting());
}

TEST_F(ShareFlows, ATextWhoseChosenProjectIsDeletedWhileItWasChosenGoesNowhere) {
    project.projectType = ProjectType::ancient;
    amina.install->projects().updateProject(project);
    amina.install->projects().setActiveProject(project.id);
    // The project goes after it was offered and before the answer is used, so the import has to
    // look it up again once the choice is made.
    amina.view.whileChoosingTextProject = [this] { amina.install->deleteProject(project.id); };
    const QString path = writeTextFile(u"texts.zip"_s);
    await(amina.imports.importFromPath(path));
    EXPECT_NE(amina.install->projects().activeProjectId(), project.id)
        << "a deleted project was opened";
    // The expected text is taken from the localization, so this check is about which message
    // appears and does not depend on its wording.
    EXPECT_THAT(amina.view.errors, ElementsAre(amina.localization.l10n().importTextNoProject()));
    EXPECT_FALSE(amina.imports.isImporting());
}

TEST_F(ShareFlows, RefusesWhatIsNoFileOfOurs) {
    const QString text = amina.install.outsidePath(u"notes.txt"_s);
    // The second file has USFM content and a USFM ending, but it is a bare file. Text comes back
    // in as a ZIP, so this is refused just like the note.
    const QString usfm = amina.install.outsidePath(u"MRK.usfm"_s);
    QDir().mkpath(QFileInfo(text).path());
    for (const QString& path : {text, usfm}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\\id MRK\n");
    }
    await(amina.imports.importFromPath(text));
    await(amina.imports.importFromPath(usfm));
    // The message names the ending `.orvel`, which display text isolates in the same way as file
    // names. The plain sentence has to pass through the same function or it would not match.
    const QString notOurs = withFileEndingsIsolated(u"This is not a .orvel bundle file"_s);
    EXPECT_THAT(amina.view.errors, ElementsAre(notOurs, notOurs));
    EXPECT_FALSE(amina.imports.isImporting());
}

// Whatever a hostile file holds, it is refused with one message and leaves nothing behind.
TEST_F(ShareFlows, RefusesDamagedFilesOneByOneAndLeavesNothingBehind) {
    const auto zipOf = [this](const QString& name, QList<std::pair<QString, QByteArray>> entries) {
        const QString path = bola.install.outsidePath(name);
        QDir().mkpath(QFileInfo(path).path());
        ZipWriter writer(path, ZipCompression::store);
        for (const auto& [entry, bytes] : entries) {
            writer.addBytes(entry, bytes);
        }
        writer.finish();
        return path;
    };
    // Made before the damaged files for two uses: its first half serves as a truncated bundle, and
    // the whole of it is imported at the end.
    const QString good = amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::open));
    QByteArray truncated;
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A ZIP keeps its central directory at the end, so the first half lacks the list of
        // entries even though its first bytes look right.
        truncated = file.readAll().left(int(file.size() / 2));
    }
    // The ending of a bundle on something that cannot be read as a file: the choice by name leads
    // to the bundle import, which then has to cope with a folder.
    const QString folderNamedLikeABundle = bola.install.outsidePath(u"folder.orvel"_s);
    QDir().mkpath(folderNamedLikeABundle);
    // The cases fail at different depths: no bytes or no archive, an archive without a manifest, a
    // manifest that is an array, 100000 zero bytes, 100000 opening brackets that would exhaust a
    // parser descending without a limit, and an entry whose path climbs out of its folder. A
    // starter, a plain ZIP and a backup take the other routes by their endings.
    const QStringList hostile = {
        test::makeFile(bola.install.outsidePath(u"empty.orvel"_s), {}),
        test::makeFile(bola.install.outsidePath(u"junk.orvel"_s), QByteArray(5000, '\x7f')),
        test::makeFile(bola.install.outsidePath(u"half.orvel"_s), truncated),
        folderNamedLikeABundle,
        zipOf(u"bare.orvel"_s, {{u"readme.txt"_s, "hello"}}),
        zipOf(u"list.orvel"_s, {{u"manifest.json"_s, "[]"}}),
        zipOf(u"nulls.orvel"_s, {{u"manifest.json"_s, QByteArray(100000, '\0')}}),
        zipOf(u"deep.orvel"_s, {{u"manifest.json"_s, QByteArray(100000, '[')}}),
        zipOf(u"escape.orvel"_s, {{u"manifest.json"_s,
                                   R"({"version":"1.0","bundleType":"refine","securityLevel":0,
                    "project":{"id":"x","name":"X"},
                    "recordings":[{"id":"r","filename":"../../../escape.m4a"}]})"},
                                  {u"../../../escape.m4a"_s, "audio"}}),
        test::makeFile(bola.install.outsidePath(u"junk.orvel-starter"_s), "not a zip"),
        zipOf(u"junk.zip"_s, {{u"anything.bin"_s, "x"}}),
        test::makeFile(bola.install.outsidePath(u"junk.orvel-backup"_s), "not a zip"),
    };
    for (const QString& path : hostile) {
        bola.view.errors.clear();
        await(bola.imports.importFromPath(path));
        // Exactly one message for each file: none would leave the user without an answer, and two
        // would mean that the failure was reported at more than one level.
        EXPECT_EQ(bola.view.errors.size(), 1) << path.toStdString();
        EXPECT_FALSE(bola.imports.isImporting()) << path.toStdString();
        EXPECT_TRUE(bola.importFolders().isEmpty()) << path.toStdString();
        EXPECT_TRUE(bola.install->projects().projects().isEmpty()) << path.toStdString();
        EXPECT_TRUE(bola.view.results.isEmpty()) << path.toStdString();
    }
    // This is where the climbing entry would land. From `recordings/import_…`, the first `..`
    // leads to `recordings`, the second to the support folder and the third above it, which is
    // `../escape.m4a` as seen from the support folder.
    EXPECT_FALSE(QFileInfo::exists(bola.install.supportPath(u"../escape.m4a"_s)));

    // After all the refusals an intact bundle still goes in, so none of them left the import
    // blocked or its state changed.
    bola.view.errors.clear();
    await(bola.imports.importFromPath(good));
    EXPECT_TRUE(bola.view.errors.isEmpty()) << bola.view.errors.join(u'\n').toStdString();
    EXPECT_EQ(bola.view.results.size(), 1);
}

// A recovery package is restored only in a first run; here it is checked and explained.
TEST_F(ShareFlows, ExplainsARecoveryPackageAndRestoresNothing) {
    // The package is complete, with a project, its takes, the seed and both key pairs. That Bola's
    // install stays empty below is therefore due to the import and not to a package with nothing
    // in it.
    const QString package = await(amina.recoveryPackages.exportPackage(
        {.exchangeKeyPair = await(amina.identity.getExchangeKeyPair()),
         .identity = amina.own,
         .projects = {{.project = project, .takes = takes}},
         .payload = await(amina.identity.exportSeed()),
         .signingKeyPair = await(amina.identity.getSigningKeyPair())}));
    await(bola.imports.importFromPath(package));
    EXPECT_EQ(bola.view.recoveryExplanations, 1);
    EXPECT_TRUE(bola.view.errors.isEmpty());
    EXPECT_TRUE(bola.install->projects().projects().isEmpty());
    EXPECT_FALSE(bola.imports.isImporting());

    // Without an identity the same package that was explained before ends in an error. The broken
    // file after it gives a different one, so a missing identity and an unreadable package can be
    // told apart.
    await(bola.identity.clearIdentity());
    await(bola.imports.importFromPath(package));
    const QString broken = test::makeFile(bola.install.outsidePath(u"b.orvel-backup"_s), "no zip");
    await(bola.imports.importFromPath(broken));
    EXPECT_THAT(bola.view.errors, ElementsAre(u"No identity found on this device"_s,
                                              u"Backup failed. Please try again."_s));
    // Still the one explanation from the first import, so neither of the failed attempts showed
    // another.
    EXPECT_EQ(bola.view.recoveryExplanations, 1);
}

} // namespace
} // namespace orvel
