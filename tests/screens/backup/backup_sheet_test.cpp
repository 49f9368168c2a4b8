#include "app/cloud_backup_automation.h"
#include "backup_sheet_fixture.h"
#include "l10n/display_text.h"
#include "platform/preferences/preference_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "screens/projects/project_name_sheets.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/records/backup_errors.h"
#include "services/backup/sheet/cloud_backup_error_message.h"
#include "services/bundles/bundle_service.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/text_line.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/text.h"
#include "views/context/navigator.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/sheet_dismiss_header.h"
#include <QApplication>

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <optional>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::BackupSheetTest;

using namespace std::chrono_literals;

// The backend's words are English: in an Arabic sentence they keep their own order, the status
// before the function it names and the reason after the request it came from.
TEST(CloudBackupFailedMessage, KeepsTheBackendsWordsInOrderInsideAnArabicSentence) {
    const AppLocalizations ar = l10nForUiLanguage(u"ar"_s);
    const QString message = cloudBackupFailedMessage(
        ar, std::make_exception_ptr(ManagedCloudBackupManualBackupException(
                u"503 create-upload-url failed (create-upload-url-17-1): busy"_s)));
    const auto shownAt = [&message](const QString& part) {
        const qsizetype at = message.indexOf(part);
        EXPECT_GE(at, 0) << part.toStdString();
        return test::cursorXOnLine(message, at + 1, Qt::RightToLeft);
    };
    EXPECT_LT(shownAt(u"503"_s), shownAt(u"create-upload-url failed"_s));
    EXPECT_LT(shownAt(u"17-1)"_s), shownAt(u"busy"_s));
}

TEST_F(BackupSheetTest, ActivatingBacksTheProjectUpAndListsIt) {
    test::TestApp app(withBackend());
    app.addTake(test::makeTake(u"rec_1"_s));
    EXPECT_FALSE(app->shows(u"cloudBackupStatus"_s));
    activate(app);

    ASSERT_EQ(_backend.confirmedCheckpoints().size(), 1);
    EXPECT_EQ(_backend.requestsTo(u"enroll-project"_s).size(), 1);
    // The organisation opens the checkpoint with its own key, and reads the inventory as it is.
    BundleService bundles(app.context().folders, _clock);
    const QString folder = app.profile.outsidePath(u"opened"_s);
    QDir().mkpath(folder);
    const auto opened = test::await(bundles.importEncryptedBundle(
        _backend.storedFile(_backend.confirmedCheckpoints()[0].objectPath), folder,
        _backend.orgKeyPair(), _backend.orgFingerprint(),
        ExchangePublicKey{app.context().identity.identity()->publicExchangeKey}));
    EXPECT_EQ(opened.manifest.bundleType, BundleType::sync);
    EXPECT_EQ(opened.manifest.recordings.value(0).id, u"rec_1");
    EXPECT_EQ(opened.audioFiles.size(), 1);
    ASSERT_EQ(_backend.confirmedEntities().size(), 1);
    const Json inventory =
        parseJson(readFile(_backend.storedFile(_backend.confirmedEntities()[0])));
    EXPECT_EQ(inventory["recordingCount"], 1);
    EXPECT_TRUE(test::waitUntil(
        [&] { return headerTooltip(app) == app.l10n().backupRecoveryCloudReady(); }));

    // Now that the identity has enrolled a project, the tab lists projects in place of the offer.
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudButton()));
    EXPECT_FALSE(app->shows(app.l10n().backupRecoveryCloudActivateButton()));
    app->click(app.l10n().backupRecoveryCloudDisableButton());
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudDisabledMessage()));
    EXPECT_TRUE(app->shows(app.l10n().backupRecoveryCloudNotActive()));
    app->goBack();
    EXPECT_TRUE(test::waitUntil([&] { return !app->shows(u"cloudBackupStatus"_s); }));
}

TEST_F(BackupSheetTest, HeaderTurnsRedWhenAnUploadFailsAndGreenOnceItsRetrySucceeds) {
    test::TestApp app(withBackend());
    activate(app);
    const qsizetype confirmed = _backend.confirmedCheckpoints().size();

    _backend.failAlways(u"put"_s, {.status = 503});
    app.addTake(test::makeTake(u"rec_1"_s));
    _clock.advance(60s);
    EXPECT_TRUE(test::waitUntil(
        [&] { return headerTooltip(app) == app.l10n().backupRecoveryCloudNeedsAttention(); }));

    _backend.heal();
    app.restart();
    // The retry is set once the queue is loaded, for five minutes after the failure.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* automatic = app.context().cloudBackup.service();
        return automatic && automatic->retryDue();
    }));
    _clock.advance(300s);
    EXPECT_TRUE(test::waitUntil(
        [&] { return headerTooltip(app) == app.l10n().backupRecoveryCloudReady(); }));
    EXPECT_GT(_backend.confirmedCheckpoints().size(), confirmed);
    app->click(u"cloudBackupStatus"_s);
    EXPECT_TRUE(test::waitUntil([&] {
        return app->visibleTexts().join(u'\n').contains(
            app.l10n().backupRecoveryCloudLastBackup(QString()));
    }));
}

// The backend takes the first upload and never answers: while it waits, the project is not yet
// backed up, and the header must not say it is.
TEST_F(BackupSheetTest, HeaderShowsTheFirstUploadAsPendingWhileTheBackendHangs) {
    test::TestApp app(withBackend());
    _backend.holdAnswers(u"put"_s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    app->clickWhenReady(app.l10n().backupRecoveryCloudActivateButton());
    ASSERT_TRUE(test::waitUntil([&] { return _backend.heldAnswers() > 0; }));
    app->goBack();
    // The checkpoint and its progress inventory.
    const QString pending = app.l10n().backupRecoveryCloudPendingUploads(2);
    EXPECT_TRUE(test::waitUntil([&] { return headerTooltip(app) == pending; }))
        << headerTooltip(app).toStdString();

    _backend.releaseHeldAnswers();
    EXPECT_TRUE(test::waitUntil(
        [&] { return headerTooltip(app) == app.l10n().backupRecoveryCloudReady(); }));
}

// A failed Back up now stands only until the project is backed up: an automatic backup that
// succeeds while the sheet is open takes the failure and its Retry away.
TEST_F(BackupSheetTest, DropsAFailureOnceTheProjectIsBackedUpAfterAll) {
    test::TestApp app(withBackend());
    activate(app);
    _clock.advance(1s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    _backend.failAlways(u"put"_s, {.status = 503});
    app->clickWhenReady(app.l10n().backupRecoveryCloudButton());
    ASSERT_TRUE(app->waitFor(app.l10n().retryButton()));
    const QString failed = app.l10n().backupRecoveryCloudFailed({});
    const auto showsFailure = [&] {
        return app->visibleTexts().join(u'\n').contains(failed.trimmed());
    };
    ASSERT_TRUE(showsFailure());

    _backend.heal();
    app.addTake(test::makeTake(u"rec_1"_s));
    _clock.advance(60s);
    EXPECT_TRUE(test::waitUntil([&] { return !showsFailure(); }));
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudButton()));
    EXPECT_FALSE(app->shows(app.l10n().retryButton()));
}

// A checkpoint without a take that cannot be read would pass for the whole project, so the take
// stops its project's backup, and the sheet says which one it is. Once it reads again, the retry
// backs the project up.
TEST_F(BackupSheetTest, NamesTheTakeThatStopsACloudBackupAndBacksUpOnceItReads) {
    const QString failing = u"/proc/self/mem"_s;
    if (!QFileInfo(failing).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    test::TestApp app(withBackend());
    activate(app);
    const qsizetype confirmed = _backend.confirmedCheckpoints().size();
    // A file that fails as it is read, as on a damaged disk, until it is put right.
    const QString audio = app.profile.supportPath(u"recordings/rec_1/final_output.m4a"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(audio).path()));
    ASSERT_TRUE(QFile::link(failing, audio));
    TranslationRecording take = test::makeTake(u"rec_1"_s);
    take.label = u"Morning"_s;
    take.filePath = audio;
    app.addTake(take);

    _clock.advance(1s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    app->clickWhenReady(app.l10n().backupRecoveryCloudButton());
    const QString project = app.state().projects().activeProject()->name;
    const QString failed = cloudBackupFailedMessage(
        app.l10n(), std::make_exception_ptr(ManagedCloudBackupManualBackupException(
                        uR"(Could not read stored audio for "%1 · Morning".)"_s.arg(project))));
    EXPECT_TRUE(app->waitFor(failed)) << app->visibleTexts().join(u'\n').toStdString();
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), confirmed);

    ASSERT_TRUE(QFile::remove(audio));
    test::makeFile(audio, "audio of rec_1");
    app->click(app.l10n().retryButton());
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudComplete(1)));
    EXPECT_GT(_backend.confirmedCheckpoints().size(), confirmed);
}

TEST_F(BackupSheetTest, BacksUpTheOthersWhenOneSelectedProjectFails) {
    test::TestApp app(withBackend());
    activate(app);
    addProject(app, u"foreign"_s, u"Borrowed"_s, u"Someone-Else-Entirely"_s);
    addProject(app, u"third"_s, u"Acts"_s);
    // Enrolled before, but no longer this identity's to back up.
    enrol(app, u"foreign"_s);
    const ManagedCloudBackupStateService& states = app.context().backup.cloud.states;

    _clock.advance(1s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    app->clickWhenReady(app.l10n().selectAll());
    EXPECT_TRUE(app->shows(app.l10n().backupRecoverySelected(3, 3)));
    app->clickWhenReady(app.l10n().backupRecoveryCloudButton());
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudPartial(2, 3)));
    // A reader who pressed the button hears how it went.
    EXPECT_TRUE(
        test::alertsShown(app.window()).contains(app.l10n().backupRecoveryCloudPartial(2, 3)));
    EXPECT_TRUE(states.stateForLocalProject(u"third"_s)->isActive());

    // With only the failing one chosen, the action fails as a whole and offers a retry.
    app->click(app.l10n().deselectAll());
    app->click(u"Borrowed"_s);
    app->clickWhenReady(app.l10n().backupRecoveryCloudButton());
    const QString failed = cloudBackupFailedMessage(
        app.l10n(), std::make_exception_ptr(ManagedCloudBackupProjectBackupException(
                        app.l10n().backupRecoveryCloudNoEligibleProjects())));
    EXPECT_TRUE(app->waitFor(failed));
    // A reader hears the reason without the marks that keep its words in order on screen.
    EXPECT_TRUE(test::alertsShown(app.window()).contains(withoutDirectionalFormatting(failed)));
    EXPECT_TRUE(app->shows(app.l10n().retryButton()));
}

// Closing the sheet only stops it telling how the backup went: every project that was chosen is
// still backed up.
TEST_F(BackupSheetTest, BacksUpEveryChosenProjectWhenTheSheetClosesMeanwhile) {
    test::TestApp app(withBackend());
    activate(app);
    addProject(app, u"second"_s, u"Luke"_s);
    enrol(app, u"second"_s);
    const qsizetype confirmed = _backend.confirmedCheckpoints().size();
    const qsizetype asked = _backend.requestsTo(u"create-upload-url"_s).size();

    _clock.advance(1s);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    app->clickWhenReady(app.l10n().selectAll());
    _backend.holdAnswers(u"create-upload-url"_s);
    app->clickWhenReady(app.l10n().backupRecoveryCloudButton());
    ASSERT_TRUE(test::waitUntil(
        [&] { return _backend.requestsTo(u"create-upload-url"_s).size() > asked; }));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(app.l10n().backupRecoveryCloudTab()));
    _backend.releaseHeldAnswers();
    const ManagedCloudBackupStateService& states = app.context().backup.cloud.states;
    EXPECT_TRUE(test::waitUntil([&] {
        return states.stateForLocalProject(u"second"_s)->lastSuccessfulBackupAt.has_value();
    }));
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), confirmed + 2);
}

TEST_F(BackupSheetTest, KeepsItsRowsInPlaceWhileTheChoiceChanges) {
    test::TestApp app;
    addSecondBackedUpProject(app);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoverySelected(2, 2)));

    // A tick by keyboard or mouse must leave the focus on the row it was given to.
    const QPointer<QWidget> row = &app->find(u"Luke"_s);
    app->click(u"Luke"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoverySelected(1, 2)));
    EXPECT_TRUE(row);
    app->click(app.l10n().selectAll());
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoverySelected(2, 2)));
    EXPECT_TRUE(row);
}

TEST_F(BackupSheetTest, ShowsTheWholeCountOfChosenProjectsInANarrowWindow) {
    // Beside the two buttons, Lao's count needs more than two lines of a narrow window, and
    // French buttons leave it hardly a word's width.
    for (const QString& language : {u"lo"_s, u"fr"_s}) {
        test::TestApp app({.language = language});
        ASSERT_NO_FATAL_FAILURE(showNarrowCloudTab(app));
        const QString count = app.l10n().backupRecoverySelected(2, 2);
        const auto* shown = dynamic_cast<const Label*>(&app->find(count));
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isElided()) << language.toStdString();
        // Each breaks only between its words.
        for (const QString& text : {count, app.l10n().selectAll(), app.l10n().deselectAll()}) {
            const QWidget& widget = app->find(text);
            const QFontMetrics metrics(widget.font());
            qsizetype longestWord = 0;
            for (const QString& word : text.split(u' ')) {
                longestWord = std::max<qsizetype>(longestWord, metrics.horizontalAdvance(word));
            }
            EXPECT_GE(widget.width(), longestWord) << text.toStdString();
        }
    }
}

// The two buttons would leave a low window room for one project: there they scroll after the
// projects, and the keyboard still brings them into view.
TEST_F(BackupSheetTest, ShowsEveryProjectOfTheCloudTabInALowWindow) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        SCOPED_TRACE(language.toStdString());
        test::TestApp app({.language = language});
        ASSERT_NO_FATAL_FAILURE(showNarrowCloudTab(app));
        const QList<CheckRow*> rows = app->find(u"backupCloudTab"_s).findChildren<CheckRow*>();
        ASSERT_EQ(rows.size(), 2);
        for (const CheckRow* row : rows) {
            EXPECT_EQ(row->visibleRegion().boundingRect(), row->rect());
        }
        QWidget& button = app->find(u"cloudBackupMainButton"_s);
        for (int step = 0; step < 12 && !button.hasFocus(); ++step) {
            app->press(Qt::Key_Tab);
            app->settle();
        }
        ASSERT_TRUE(button.hasFocus());
        EXPECT_EQ(button.visibleRegion().boundingRect(), button.rect());

        // The buttons keep the keyboard as they move between the list and their own place.
        for (const QSize size : {QSize(1100, 760), QSize(360, 560)}) {
            app->resize(size.width(), size.height());
            app->settle();
            EXPECT_TRUE(button.hasFocus()) << size.height();
        }
    }
}

TEST_F(BackupSheetTest, ExportsARecoveryPackageFromTheInformationSheet) {
    test::TestApp app;
    const QString target = saveRecoveryPackageToDevice(app);
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == u"Backup saved: \u2066team.orvel-backup\u2069"; }));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(app->shows(u"backupRecoverySheet"_s));
}

// A take whose audio fails as it is read, as on a damaged disk, stays out of the package and is
// named where the package is.
TEST_F(BackupSheetTest, NamesTheTakeThatARecoveryPackageCouldNotHold) {
    if (!QFileInfo(u"/proc/self/mem"_s).isFile()) {
        GTEST_SKIP() << "No file here fails as it is read";
    }
    // A label's range must not turn around in a right-to-left sentence: "3:16–18" as "18–3:16".
    const std::pair<QString, QString> cases[] = {{u"en"_s, u"Morning"_s},
                                                 {u"ar"_s, u"يوحنا 3:16–18"_s}};
    for (const auto& [language, label] : cases) {
        test::TestApp app({.language = language});
        TranslationRecording take = test::makeTake(u"rec_1"_s);
        take.label = label;
        take.filePath = u"/proc/self/mem"_s;
        app.addTake(take);
        app.addTake(test::makeTake(u"rec_2"_s));
        const QString target = saveRecoveryPackageToDevice(app);
        const QString project = app.state().projects().activeProject()->name;
        const QString name = QString(label).replace(u"3:16–18"_s, isolated(u"3:16–18"_s));
        const QString expected = app.l10n().backupRecoverySavedLeavingOut(
            u"\u2066team.orvel-backup\u2069"_s,
            isolated(isolated(project) + u" · "_s + isolated(name)));
        EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == expected; }))
            << language.toStdString() << ": " << app.snackBarText().toStdString();
        EXPECT_TRUE(QFileInfo::exists(target)) << language.toStdString();
    }
}

TEST_F(BackupSheetTest, ShowsOneRecoveryQrForAQuickDoublePress) {
    test::TestApp app;
    const auto recoveryQrSheets = [&] {
        qsizetype count = 0;
        for (const Sheet* sheet : app.window().findChildren<Sheet*>()) {
            count += sheet->isOpen() && sheet->accessibleName() == app.l10n().recoveryQrTitle();
        }
        return count;
    };
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::local);
    QWidget& show = app->find(app.l10n().backupRecoveryShowQrButton());
    // The keychain answers slowly, as it does when it must first be unlocked.
    app.secrets.hanging = true;
    app->click(show);
    app->click(show);
    app.secrets.release();
    ASSERT_TRUE(app->waitFor(app.l10n().recoveryQrTitle()));
    app->settle();
    EXPECT_EQ(recoveryQrSheets(), 1);

    // Once it is closed, the button shows it again.
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return recoveryQrSheets() == 0; }));
    app->click(show);
    ASSERT_TRUE(test::waitUntil([&] { return recoveryQrSheets() == 1; }));

    // Nor does a locked keychain keep it from trying again.
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return recoveryQrSheets() == 0; }));
    app.secrets.unreadable = true;
    app->click(show);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryFailed()));
    app.secrets.unreadable = false;
    app->click(show);
    EXPECT_TRUE(test::waitUntil([&] { return recoveryQrSheets() == 1; }));
}

TEST_F(BackupSheetTest, BacksANewProjectUpOnlyWhereTheIdentityBacksOthersUp) {
    test::TestApp app(withBackend());
    const auto create = [&app](const QString& name, bool backUp) {
        auto created = showCreateProjectSheet(app.context().projects);
        app->type(name);
        app->click(localizedLabel(ProjectType::health, app.l10n()));
        if (backUp) {
            app->click(app.l10n().welcomeCloudBackupTitle());
        }
        app->click(app.l10n().createProject());
        return test::await(std::move(created)).value();
    };
    auto first = showCreateProjectSheet(app.context().projects);
    EXPECT_FALSE(app->shows(u"create-cloud-backup"_s));
    app->goBack();
    EXPECT_FALSE(test::await(std::move(first)));

    activate(app);
    const Project luke = create(u"Luke"_s, true);
    const auto state = app.context().backup.cloud.states.stateForLocalProject(luke.id);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isActive());
    EXPECT_EQ(_backend.requestsTo(u"enroll-project"_s).size(), 2);
    EXPECT_EQ(_backend.confirmedCheckpoints().size(), 2);

    const Project acts = create(u"Acts"_s, false);
    EXPECT_FALSE(app.context().backup.cloud.states.stateForLocalProject(acts.id));
    EXPECT_EQ(_backend.requestsTo(u"enroll-project"_s).size(), 2);
}

TEST_F(BackupSheetTest, LeavesTheStagesAloneWhileANewProjectIsBeingBackedUp) {
    test::TestApp app(withBackend());
    activate(app);
    _backend.holdAnswers(u"enroll-project"_s);
    auto created = showCreateProjectSheet(app.context().projects);
    app->type(u"Luke"_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    app->click(app.l10n().welcomeCloudBackupTitle());
    app->click(app.l10n().createProject());
    ASSERT_TRUE(app->waitFor(app.l10n().welcomeSettingUp()));
    app->click(u"create-stages-row"_s);
    EXPECT_FALSE(app->shows(app.l10n().stageModeNumbered()));
    _backend.releaseHeldAnswers();
    const std::optional<Project> luke = test::await(std::move(created));
    ASSERT_TRUE(luke);
    EXPECT_TRUE(luke->stages.isUnset());
}

TEST_F(BackupSheetTest, KeepsANewProjectWhoseBackupFails) {
    test::TestApp app(withBackend());
    activate(app);
    _backend.failAlways(u"enroll-project"_s, {.status = 403, .body = R"({"error":"Org closed"})"});
    auto created = showCreateProjectSheet(app.context().projects);
    app->type(u"Luke"_s);
    app->click(localizedLabel(ProjectType::health, app.l10n()));
    app->click(app.l10n().welcomeCloudBackupTitle());
    app->click(app.l10n().createProject());
    const std::optional<Project> luke = test::await(std::move(created));
    ASSERT_TRUE(luke);
    EXPECT_EQ(app.state().projects().activeProjectId(), luke->id);
    EXPECT_TRUE(app.snackBarText().startsWith(app.l10n().backupRecoveryCloudFailed({})));
}

TEST_F(BackupSheetTest, SaysCloudBackupIsNotAvailableWithoutABackend) {
    test::TestApp app;
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    app->clickWhenReady(app.l10n().backupRecoveryCloudActivateButton());
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudUnavailable()));
    EXPECT_TRUE(_backend.requests().isEmpty());
}

TEST_F(BackupSheetTest, OffersOnlyTheLocalTabForAResourceProject) {
    test::TestApp app(withBackend());
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::resource;
    app.state().projects().updateProject(project);
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    EXPECT_TRUE(app->waitFor(app.l10n().backupRecoveryTitle()));
    EXPECT_FALSE(app->shows(app.l10n().backupRecoveryCloudTab()));
    EXPECT_FALSE(app->shows(app.l10n().backupRecoveryCloudActivateButton()));
}

TEST_F(BackupSheetTest, KeepsTheScrollBarOfEitherTabClearOfItsButtons) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        test::TestApp app({.language = language});
        ASSERT_NO_FATAL_FAILURE(showNarrowCloudTab(app));
        auto* sheet = app.window().findChild<Sheet*>(u"backupRecoverySheet"_s);
        ASSERT_NE(sheet, nullptr);
        const auto expectClear = [&](const QWidget& button, const char* tab) {
            const QRect across = button.rect().translated(button.mapTo(sheet, QPoint()));
            int shownBars = 0;
            for (const ThinScrollBar* bar : sheet->findChildren<ThinScrollBar*>()) {
                if (!bar->isVisibleTo(sheet)) {
                    continue;
                }
                ++shownBars;
                const QRect barRect = bar->rect().translated(bar->mapTo(sheet, QPoint()));
                EXPECT_TRUE(barRect.right() < across.left() || barRect.left() > across.right())
                    << language.toStdString() << " " << tab;
            }
            EXPECT_EQ(shownBars, 1) << language.toStdString() << " " << tab;
        };
        expectClear(app->find(app.l10n().backupRecoveryCloudDisableButton()), "cloud");

        // The local tab scrolls once the sheet is pulled low.
        app->click(app.l10n().backupRecoveryLocalTab());
        app->drag(*sheet->dismissHeader(), {100, 10}, {100, 210});
        app->settle();
        ASSERT_TRUE(sheet->isOpen());
        expectClear(app->find(app.l10n().exportLabel()), "local");
    }
}

TEST_F(BackupSheetTest, OffersNothingUntilItKnowsWhatIsEnrolled) {
    test::TestApp app;
    addSecondBackedUpProject(app);
    // As a locked keychain that keeps the sheet from reading the identity.
    app.secrets.hanging = true;
    app.context().navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    ASSERT_TRUE(app->waitFor(app.l10n().backupRecoveryCloudTab()));
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().backupRecoveryCloudActivateButton()));
    EXPECT_FALSE(app->shows(app.l10n().backupRecoveryCloudNoEligibleProjects()));
    EXPECT_FALSE(app->find(u"cloudBackupMainButton"_s).isEnabled());
}

} // namespace
} // namespace orvel
