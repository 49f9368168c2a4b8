// An export goes out of the project that its options showed, whatever became active meanwhile.

#include "providers/images/image_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_flows.h"
#include "support/platform/file_size_limit.h"
#include "utils/zip/zip_reader.h"

#include <QDirIterator>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::ElementsAre;

TEST_F(ShareFlows, AnExportSendsTheProjectItsOptionsShowedThoughAnotherBecameActive) {
    addMark();
    // A bundle handed over while the options are open makes its own project the active one.
    amina.view.whileExportOptionsOpen = [this](const ExportChoices& choices) {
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
    EXPECT_EQ(manifest.project.id, project.id);
    EXPECT_EQ(manifest.project.name, u"Kano"_s);
    EXPECT_EQ(manifest.recordings.size(), 2);
    EXPECT_EQ(bola.view.results.first().first.audioFiles.size(), 2);

    amina.install->projects().setActiveProject(project.id);
    const QString zip = amina.exportBundle({.format = ExportFormat::zipFiles, .recordings = takes});
    ZipReader archive(zip);
    QStringList audio;
    for (const ZipEntry& entry : archive.entries()) {
        if (!entry.name.endsWith(u".txt"_s)) {
            audio.append(entry.name);
        }
    }
    EXPECT_EQ(audio.size(), 2) << audio.join(u' ').toStdString();
    EXPECT_TRUE(std::ranges::all_of(audio, [](const QString& name) {
        return QFileInfo(name).fileName().startsWith(u"Kano"_s);
    })) << audio.join(u' ').toStdString();

    // A text export chosen after the change finds no takes of Kano's to write, and writes none of
    // Mark's under Kano's name.
    amina.install->projects().setActiveProject(project.id);
    amina.view.errors.clear();
    amina.dialogs.suggestedNames.clear();
    amina.view.whileExportOptionsOpen = [this](const ExportChoices& choices) {
        amina.install->projects().setActiveProject(u"mark"_s);
        amina.view.exportConfig =
            ExportConfig{.format = ExportFormat::text, .textRequest = textRequestFor(choices)};
    };
    await(amina.exports.startExport(false));
    EXPECT_THAT(amina.view.errors, ElementsAre(u"Create or select a project first"_s));
    EXPECT_TRUE(amina.dialogs.suggestedNames.isEmpty());
}

// The takes of a passage without a reference take its pictures along, and not those of another
// such passage.
TEST_F(ShareFlows, TheTakesOfAPassageWithoutAReferenceTakeItsOwnPictures) {
    TranslationRecording song = test::makeTake(u"rec_song"_s, u"custom-song"_s, project.id);
    song.indexReference.clear();
    song.authorFingerprint = amina.own.fingerprint;
    song.filePath = test::writeTakeAudio(amina.install, song.id, test::tone(440, 300ms));
    amina.install.addTake(song);
    // Filed by the song's passage, another song's, an earlier version for any song, and a verse.
    for (const QString& reference :
         {u"custom-song"_s, u"custom-closing"_s, QString(), takes[0].indexReference}) {
        const QString id = reference.isEmpty() ? u"earlier"_s : reference;
        amina.install->images().addImageReference(
            {.projectId = project.id,
             .referenceId = reference,
             .image = {id, test::makeFile(amina.install.supportPath(id + u".jpg"_s)), id}});
    }
    const QString sent = amina.exportBundle({.format = ExportFormat::bundle,
                                             .recordings = {song},
                                             .security = SecurityLevel::signedOnly,
                                             .type = BundleType::refine});
    await(bola.imports.importFromPath(sent));

    QStringList received;
    for (const UserImageReference& image :
         bola.install->images().imageReferencesForProject(project.id)) {
        received.append(image.image.id);
    }
    EXPECT_EQ(received, QStringList({u"custom-song"_s, u"earlier"_s}));
}

TEST_F(ShareFlows, NothingIsExportedOnceTheProjectThatTheOptionsShowedIsGone) {
    addMark();
    const std::pair<const char*, ExportFormat> kinds[] = {{"bundle", ExportFormat::bundle},
                                                          {"ZIP", ExportFormat::zipFiles},
                                                          {"text", ExportFormat::text}};
    for (const auto& [kind, format] : kinds) {
        SCOPED_TRACE(kind);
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
        amina.view.whileExportOptionsOpen = [this, format, take](const ExportChoices& choices) {
            amina.view.exportConfig = ExportConfig{
                .format = format, .recordings = {take}, .textRequest = textRequestFor(choices)};
            ASSERT_TRUE(amina.view.exportConfig->textRequest);
            amina.install->projects().softDeleteProject(choices.projectId);
            amina.install->projects().setActiveProject(u"mark"_s);
        };
        await(amina.exports.startExport(false));
        EXPECT_THAT(amina.view.errors, ElementsAre(u"Create or select a project first"_s));
        EXPECT_TRUE(amina.view.successes.isEmpty());
        EXPECT_TRUE(amina.dialogs.suggestedNames.isEmpty()) << "no file was offered for saving";
        EXPECT_FALSE(amina.exports.isRunning());
    }
}

// A disk that fills while the file is written fails the export: nothing is delivered, no word of
// a file that is not whole is said, and nothing of it is left behind.
TEST_F(ShareFlows, AnExportThatTheDiskCutsShortDeliversNothing) {
    for (const TranslationRecording& take : takes) {
        ASSERT_EQ(test::writeTakeAudio(amina.install, take.id, test::tone(440, 20s)),
                  take.filePath);
    }
    const ExportConfig configs[] = {
        bundleOf(BundleType::refine, SecurityLevel::signedOnly),
        {.format = ExportFormat::zipFiles, .recordings = takes, .security = SecurityLevel::open}};
    for (const ExportConfig& config : configs) {
        amina.view.errors.clear();
        amina.view.successes.clear();
        amina.dialogs.saveTargets.clear();
        QString target;
        {
            const test::FileSizeLimit full(16 * 1024);
            target = amina.exportBundle(config);
        }
        EXPECT_THAT(amina.view.errors, ElementsAre(u"Export failed. Please try again."_s));
        EXPECT_TRUE(amina.view.successes.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target)) << target.toStdString();
        // What was begun does not stay to take the room of a disk that is full already.
        QDirIterator left(amina.install.folders().orvelTempDirectory(), QDir::Files,
                          QDirIterator::Subdirectories);
        EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    }
}

// A disk that fills while a bundle or a starter is unpacked fails the import before any take is
// kept, and takes back what it had unpacked.
TEST_F(ShareFlows, AnImportThatTheDiskCutsShortKeepsNothing) {
    for (const TranslationRecording& take : takes) {
        ASSERT_EQ(test::writeTakeAudio(amina.install, take.id, test::tone(440, 20s)),
                  take.filePath);
    }
    const QString bundle =
        amina.exportBundle(bundleOf(BundleType::refine, SecurityLevel::signedOnly));
    const QString starter = amina.exportStarter();
    const QList<Project> projectsBefore = bola.install->projects().allProjectsIncludingDeleted();
    {
        const test::FileSizeLimit full(16 * 1024);
        bola.importEach({bundle, starter});
    }
    bola.expectBundleAndStarterRefused();
    EXPECT_TRUE(bola.install->takes().allRecordings().isEmpty());
    EXPECT_EQ(bola.install->projects().allProjectsIncludingDeleted(), projectsBefore);
    EXPECT_TRUE(bola.importFolders().isEmpty());
    EXPECT_FALSE(bola.imports.isImporting());
}

} // namespace
} // namespace orvel::test
