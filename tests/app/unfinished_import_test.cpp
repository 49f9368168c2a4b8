// A bundle import that the power cut short, as the next start finds it.

#include "app/main_window.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "services/bundles/bundle_service.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/waiting.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Install;
using test::TestApp;

/// Another install's signed review of two takes of a project that this one does not have yet.
struct ReviewFromElsewhere : test::KeyedInstall {
    ReviewFromElsewhere() : KeyedInstall(u"Bola"_s) {
        BundleExportRequest request{.bundleType = BundleType::refine,
                                    .project = test::makeProject(u"kano"_s),
                                    .securityLevel = SecurityLevel::signedOnly};
        for (const QString& id : {u"rec_a"_s, u"rec_b"_s}) {
            TranslationRecording take = test::makeTake(id, u"passage-1"_s, u"kano"_s);
            take.authorFingerprint = identity.fingerprint;
            take.filePath =
                test::writeAudioFile(profile.supportPath(id + u".m4a"_s), test::tone(440, 300ms));
            request.recordings.append(take);
            request.recordingFiles.insert(id, take.filePath);
        }
        bundle = test::await(bundles.exportBundle(
            request,
            {.identity = identity, .signingKeyPair = signing, .exchangeKeyPair = exchange}));
    }

    BundleService bundles{profile.folders(), clock};
    QString bundle;
};

/// Every file that the imports left, below the recordings folder.
QStringList importedFiles(const TestApp& app) {
    QStringList files;
    // Only folders named import_* directly below the recordings folder are opened, and each is
    // then searched at any depth. Files elsewhere in the profile are not counted.
    QDirIterator it(app.profile.supportPath(u"recordings"_s), {u"import_*"_s},
                    QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QDirIterator inside(it.next(), QDir::Files, QDirIterator::Subdirectories);
        while (inside.hasNext()) {
            // Canonical, as are the paths of the takes in the test below, so that two spellings of
            // one path, such as through a symbolic link, compare equal.
            files.append(QFileInfo(inside.next()).canonicalFilePath());
        }
    }
    return files;
}

// Each cut has an app of its own: the import starts, the watch makes the disk fail at the chosen
// moment, and the app is stopped and started again. Takes and files are then matched in both
// directions.
TEST(UnfinishedImport, LeavesEachTakeWithItsAudioOrNeither) {
    struct Cut {
        const char* name;
        /// From then on the disk holds what it is given, so that the cut can fall before it lands.
        std::function<bool(const TestApp&)> holdsFrom;
        std::function<bool(const TestApp&)> reached;
        bool takesStay;
    };
    const auto takesApplied = [](const TestApp& app) {
        return app.state().takes().recordingsForProjectId(u"kano"_s).size() == 2;
    };
    // In the first case the disk is stalled once an imported file shows, so the records that
    // follow cannot land: the app has 2 takes when the power goes and 0 after the restart. In the
    // second nothing is held back, and the 2 takes remain.
    const Cut cuts[] = {
        {"before the takes are durable",
         [](const TestApp& app) { return !importedFiles(app).isEmpty(); }, takesApplied, false},
        {"once the takes are durable",
         {},
         [takesApplied](const TestApp& app) {
             // The records reach the disk when the import's batch ends, not when the takes
             // first show: the window has turns in between.
             return takesApplied(app) && !app.state().isBatching() &&
                    !app.context().preferences.hasPendingWrites();
         },
         true},
    };
    const ReviewFromElsewhere review;
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        TestApp app;
        bool held = false;
        bool powerWent = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // An empty holdsFrom counts as false and is not called, which would throw. The stall
            // is checked ahead of the cut, so that one turn of the timer can do both in this
            // order.
            if (!held && cut.holdsFrom && cut.holdsFrom(app)) {
                app.profile.disk().setStalled(true);
                held = true;
            }
            if (!powerWent && cut.reached(app)) {
                app.profile.disk().setFailing(true);
                powerWent = true;
            }
        });
        // An interval of zero fires whenever the event loop comes round, so the watch sees the
        // state between the steps of the import.
        watch.start(0);
        app.window().openFile(review.bundle);
        ASSERT_TRUE(test::waitUntil([&] { return powerWent; }));
        watch.stop();
        app.stop();
        app.start();

        // The new start may still be clearing up after the cut. Takes and files are compared only
        // when the journal lists no import as unfinished.
        ASSERT_TRUE(test::waitUntil(
            [&] { return unfinishedBundleImports(app.context().preferences).isEmpty(); }));
        const auto takes = app.state().takes().recordingsForProjectId(u"kano"_s);
        EXPECT_EQ(takes.size(), cut.takesStay ? 2 : 0);
        QStringList named;
        for (const TranslationRecording& take : takes) {
            EXPECT_TRUE(QFileInfo::exists(take.filePath)) << take.id.toStdString();
            named.append(QFileInfo(take.filePath).canonicalFilePath());
        }
        // In the first case no take is left, so the list of named files is empty and a single
        // leftover file fails the test.
        for (const QString& file : importedFiles(app)) {
            EXPECT_TRUE(named.contains(file)) << "audio without a take: " << file.toStdString();
        }
        if (cut.takesStay) {
            // A message that should not come needs the app to settle first, or the check could
            // pass before the message had a chance to show.
            app->settle();
            EXPECT_NE(app.snackBarText(), app.l10n().importCutShortUndone());
        } else {
            EXPECT_TRUE(test::waitUntil(
                [&] { return app.snackBarText() == app.l10n().importCutShortUndone(); }));
        }
    }
}

} // namespace
} // namespace orvel
