#pragma once

#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/bundles/exports/recordings_zip_export_service.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/exported_file_registry.h"
#include "services/share/scripted_share_view.h"
#include "services/share/share_exports.h"
#include "services/share/share_import_rig.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_desktop.h"
#include "support/security/team_circle.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orvel::test {

using namespace std::chrono_literals;

/// A person's install with the Share tab's flows over it.
struct Person : test::ShareImportRig {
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
    DeviceIdentity own;
    int exported = 0;

    /// Exports through the Share tab's run into a file of its own, and gives that file.
    QString exportBundle(ExportConfig config) {
        const QString target = install.outsidePath(u"export_%1.orvel"_s.arg(++exported));
        dialogs.saveTargets.append(target);
        view.exportConfig = std::move(config);
        await(exports.startExport(false));
        return target;
    }

    /// Writes a starter copy of the active project to `name` outside the profile.
    QString exportStarter(const QString& name = u"copy.orvel-starter"_s) {
        const QString target = install.outsidePath(name);
        dialogs.saveTargets.append(target);
        await(exports.startStarterExport(false));
        return target;
    }

    /// Imports each of `paths` in turn, as files picked together are.
    void importEach(const QStringList& paths) {
        for (const QString& path : paths) {
            await(imports.importFromPath(path));
        }
    }

    /// That a bundle and then a starter were refused, each with its own text, and nothing said
    /// they came in.
    void expectBundleAndStarterRefused() const {
        EXPECT_EQ(view.errors,
                  QStringList({u"Import failed. Please check the file and try again."_s,
                               u"Couldn't open this starter."_s}));
        EXPECT_TRUE(view.successes.isEmpty());
    }

    void addToCircle(const Person& other) {
        test::addToTeam(circles, own, other.own, install.clock().now());
    }

    [[nodiscard]] QStringList importFolders() const {
        return QDir(install.supportPath(u"recordings"_s))
            .entryList({u"import_*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

class ShareFlows : public testing::Test {
protected:
    Person amina{u"Amina"_s};
    Person bola{u"Bola"_s};
    Project project;
    QList<TranslationRecording> takes;

    void SetUp() override {
        project = test::makeProject(u"p1"_s);
        project.name = u"Kano"_s;
        project.creatorFingerprint = amina.own.fingerprint;
        amina.install->projects().createProject(project);
        amina.install->projects().setActiveProject(project.id);
        for (const QString& id : {u"rec_a"_s, u"rec_b"_s}) {
            TranslationRecording take = test::makeTake(id, u"passage-1"_s, project.id);
            take.authorFingerprint = amina.own.fingerprint;
            take.filePath = test::writeTakeAudio(amina.install, id, test::tone(440, 300ms));
            takes.append(amina.install.addTake(take));
        }
    }

    /// Gives Kano the ancient type of project.
    void makeProjectAncient() {
        project.projectType = ProjectType::ancient;
        amina.install->projects().updateProject(project);
    }

    /// A file of Mark's back translation, outside the application, called `name`.
    QString writeTextFile(const QString& name,
                          const QByteArray& usfm = "\\id MRK\n\\c 1\n\\v 1 Begin\n") {
        const QString path = amina.install.outsidePath(name);
        QDir().mkpath(QFileInfo(path).path());
        ZipWriter zip(path);
        zip.addBytes(u"backTranslation/MRK.usfm"_s, usfm);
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
        take.indexReference = u"41001001-41001008"_s;
        take.verseMarkers = {
            {.verseStart = 41001001, .positionMs = 0, .backTranslation = u"In the beginning"_s}};
        take.filePath = test::writeTakeAudio(amina.install, take.id, test::tone(330, 300ms));
        amina.install.addTake(take);
        amina.install->projects().setActiveProject(project.id);
    }

    /// The text export that the options would make now of the project they were opened for.
    [[nodiscard]] ProjectTextExportRequestPtr textRequestFor(const ExportChoices& choices) {
        return projectTextRequest(amina.install.state(), choices.projectId,
                                  amina.localization.l10n(), {u"back_translation"_s},
                                  ProjectTextExportFormat::usfm, ProjectTextFilesMode::onePerBook);
    }

    /// Bola opens the import picker and is handed Amina's sync bundle meanwhile, whose preview then
    /// waits for an answer. Gives the picking and the import of the file handed over.
    std::pair<QCoro::Task<>, QCoro::Task<>> pickWhileAFileIsHandedOver() {
        amina.addToCircle(bola);
        bola.addToCircle(amina);
        const QString sync = amina.exportBundle(
            bundleOf(BundleType::sync, SecurityLevel::trusted, amina.circles.circles().first()));
        bola.dialogs.keepsPickersOpen = true;
        auto picking = bola.imports.startImport(false);
        EXPECT_TRUE(waitUntil([&] { return bola.dialogs.isPickerOpen(); }));
        auto handedOver = bola.imports.importFromPath(sync);
        EXPECT_TRUE(waitUntil([&] { return bola.view.previews == 1; }));
        return {std::move(picking), std::move(handedOver)};
    }

    ExportConfig bundleOf(BundleType type, SecurityLevel security,
                          std::optional<TrustCircle> circle = {}) const {
        return {.format = ExportFormat::bundle,
                .recordings = takes,
                .security = security,
                .circle = std::move(circle),
                .type = type};
    }
};

} // namespace orvel::test
