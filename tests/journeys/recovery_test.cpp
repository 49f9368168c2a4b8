/*
 * Takes work out of one install and brings it back in another, through a recovery package, a
 * recovery code or a cloud backup. An old install is filled and exported, then a fresh, empty one
 * is launched with the package or given the code, and its stores are compared with the old. Audio
 * is decoded and its pitch measured, so a file that merely exists is not enough. The last two
 * tests hand over damaged packages and close the window in mid-restore: the outcome must be a
 * whole restore or none, with no restore journal left.
 */
#include "app/main_window.h"
#include "l10n/display_text.h"
#include "models/identity/public_identity_code.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/backup/recovery_package_service.h"
#include "services/backup/restore_journal.h"
#include "services/bundles/bundle_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/recovery/recovery_export_flow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Install;
using test::TestApp;

// The tabs are the phase that follows a finished welcome or restore, so reaching them is the sign
// that a restore went through.
bool reachesTabs(const TestApp& app) {
    return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
}

/// What the backup sheet's Export does: a package of every project, saved where the user says.
QString exportAndSave(TestApp& app, const QString& target) {
    const AppScope& scope = app.context();
    // Queued before the flow starts, because the flow asks for the target by itself once Save is
    // pressed.
    app.fileDialogs.saveTargets = {target};
    // Started but not yet awaited: it cannot finish until the Save button below is pressed, so
    // awaiting it here would never end.
    auto flow = exportRecoveryPackage(scope.ui, scope.backup.recoveryExport, {}, &app.window(),
                                      [](bool) {});
    EXPECT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()));
    app->click(app.l10n().exportDestinationSaveButton());
    // Gives the message of the finished export, or an empty string if there was none, which is
    // what callers test for.
    return test::await(std::move(flow)).value_or(QString());
}

/// An install with two projects, a take with a comment in each, and a person in a circle.
struct WorkedInstall {
    WorkedInstall() {
        OrvelAppState& state = app.state();
        const QString own = state.identities().localFingerprint();
        Project second = test::makeProject(u"project-2"_s);
        second.name = u"Ruth"_s;
        second.creatorFingerprint = own;
        state.projects().createProject(second);
        // Each project gets records of its own with ids made from the project's, such as
        // rec_project-2 and comment-project-2. A restore of one project can then be told from a
        // restore of both.
        for (const QString& project : {u"project-1"_s, u"project-2"_s}) {
            TranslationRecording take =
                test::makeTake(u"rec_"_s + project, u"passage-1"_s, project);
            take.durationMs = 1500;
            app.addTake(take);
            state.comments().addRefineComment(test::makeComment(u"comment-"_s + project, take.id));
        }
        // Works on the app's own secret store, so the circle made here belongs to the install and
        // goes into its backup.
        TrustCircleService circles(app.secrets, app.context().clock);
        test::await(circles.initialize());
        const TrustCircle team =
            test::await(circles.createCircle(u"Team"_s, app.context().identity.identity()));
        // Bola is another person with a separate secret store. Made in the app's store, this
        // identity would mix with the install's own.
        IdentityService bolaIdentities(bolaSecrets, app.context().clock);
        const DeviceIdentity bola = test::await(bolaIdentities.createIdentity(u"Bola"_s, u"en"_s));
        // The member is added from a public text code that is built and parsed again, so the
        // circle gets just what such a code carries.
        test::await(
            circles.addMember(team.id, *parsePublicIdentityCode(buildPublicIdentityTextCode(bola),
                                                                app.context().clock.now())));
        // The name is also noted among the known identities, which is where a fingerprint is later
        // turned back into a name.
        state.identities().addKnownIdentity(bola.fingerprint, bola.displayName);
        // Saved here so that each test starts its export from records already written.
        app.save();
    }

    TestApp app;
    test::ScriptedSecureStore bolaSecrets;
};

TEST(Recovery, BringsAChosenProjectBackOnAnotherComputer) {
    WorkedInstall old;
    const QString fingerprint = old.app.state().identities().localFingerprint();
    const QString stick = old.app.profile.outsidePath(u"stick"_s);
    QDir().mkpath(stick);
    // Saved under the name that the save dialog suggests.
    const QString name = recoveryPackageFileName(2, old.app.context().clock.now());
    const QString package = stick + u'/' + name;
    // The marks around the name are Unicode's left-to-right isolate and its end. They keep the
    // file name in order inside a right-to-left sentence.
    EXPECT_EQ(exportAndSave(old.app, package), u"Backup saved: \u2066"_s + name + u"\u2069"_s);
    EXPECT_EQ(old.app.fileDialogs.suggestedNames, QStringList{name});
    EXPECT_TRUE(name.startsWith(u"orvel_backup_2-projects_"_s));

    // Launched with the package, the empty install asks at once which projects to bring back.
    TestApp fresh({.install = Install::empty});
    fresh.window().handleLaunch(package);
    ASSERT_TRUE(fresh->waitFor(fresh.l10n().welcomeRecoverSelectProjects()));
    // The projects start out chosen, so this click takes project-1 out and leaves project-2, named
    // Ruth, as the only one to come back.
    fresh->click(u"Name of project-1"_s);
    fresh->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(fresh));

    OrvelAppState& state = fresh.state();
    EXPECT_EQ(state.identities().localFingerprint(), fingerprint);
    ASSERT_EQ(state.projects().projects().size(), 1);
    EXPECT_EQ(state.projects().projects()[0].name, u"Ruth"_s);
    const auto takes = state.takes().recordingsForProjectId(u"project-2"_s);
    ASSERT_EQ(takes.size(), 1);
    // The made takes sound at 440 Hz. Decoding the restored file and finding that pitch within 5
    // Hz shows that its content came through as well as its record.
    EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(takes[0].filePath)), 440, 5);
    EXPECT_EQ(state.takes().refineCommentsForProjectId(u"project-2"_s).size(), 1);
    // Read through a new service on the fresh install's secrets, so the circle is found only if
    // the restore stored it there.
    TrustCircleService circles(fresh.secrets, fresh.context().clock);
    test::await(circles.initialize());
    ASSERT_EQ(circles.circles().size(), 1);
    // The owner and Bola, in that order.
    EXPECT_EQ(circles.circles()[0].memberCount(), 2);
    EXPECT_EQ(circles.circles()[0].members[1].displayName, u"Bola"_s);
    EXPECT_EQ(state.identities().resolveDisplayName(circles.circles()[0].members[1].fingerprint),
              u"Bola"_s);
}

TEST(Recovery, BringsTheIdentityAloneBackFromACopiedCode) {
    TestApp old({.install = Install::withIdentity});
    // The code carries the identity's seed and nothing of the projects, which is why the restored
    // install ends with none.
    const QString code = encodeRecoveryCode(test::await(old.context().identity.exportSeed()));

    TestApp fresh({.install = Install::empty});
    fresh->click(fresh.l10n().continueButton());
    fresh->click(fresh.l10n().welcomeRestoreBackupButton());
    fresh->click(fresh.l10n().welcomeRecoverQrButton());
    // A wrong code first: it is refused with a message, and the page stays open for the right one.
    fresh->fill(fresh->find(u"recovery-code-field"_s), u"abc"_s);
    fresh->click(u"recovery-code-recover"_s);
    EXPECT_TRUE(fresh->shows(u"Invalid code"_s));
    QGuiApplication::clipboard()->setText(code);
    fresh->click(fresh.l10n().pasteCodeHint());
    fresh->click(u"recovery-code-recover"_s);
    ASSERT_TRUE(reachesTabs(fresh));
    // The same seed gives the same fingerprint, so others still know the user as the same
    // identity.
    EXPECT_EQ(fresh.state().identities().localFingerprint(),
              old.state().identities().localFingerprint());
    EXPECT_TRUE(fresh.state().projects().projects().isEmpty());
}

// One way of running the cloud journey: the name ends up in the test's name, and the language and
// window size are applied to each app that the test starts.
struct Way {
    const char* name;
    QString language;
    QSize window;
};

// GoogleTest finds this by the namespace of Way, so it has to stay beside the type. The suite's
// names are made from what it prints, so a name may hold only letters, digits and underscores.
void PrintTo(const Way& way, std::ostream* stream) {
    *stream << way.name;
}

class CloudRecovery : public testing::TestWithParam<Way> {
protected:
    // Reads the test's parameter, so it can be called only while a parameterised test runs.
    [[nodiscard]] static test::TestAppOptions emptyInstall() {
        return {.install = Install::empty, .language = GetParam().language};
    }

    static void fit(TestApp& app) {
        app->resize(GetParam().window.width(), GetParam().window.height());
    }
};

TEST_P(CloudRecovery, BacksUpToTheCloudAndComesBackElsewhereFromThePackageAndFromTheCode) {
    // The app and the backend share one clock and so agree on the time. Both are declared before
    // the app that uses them, and are therefore destroyed after it.
    test::ManualClock clock;
    test::StandInBackend backend{clock};
    TestApp old({.language = GetParam().language,
                 .clock = &clock,
                 .cloudBackup = ManagedCloudBackupCloudConfig::fromSettings(
                     backend.baseUrl().toString(), {}, backend.anonKey()),
                 .trustsTestServers = true});
    fit(old);
    TranslationRecording take = test::makeTake(u"rec_1"_s);
    take.durationMs = 1500;
    // The take as added is kept, since its id and project are compared with the restored records
    // further down.
    take = old.addTake(take);
    old.state().comments().addRefineComment(test::makeComment(u"comment-1"_s, take.id));
    const AppLocalizations& l10n = old.l10n();
    // Waits for the wanted message to be the one showing, so others may come before it.
    const auto saysAtLast = [&](const QString& message) {
        return test::waitUntil([&] { return old.snackBarText() == message; });
    };

    // The team turns cloud backup on, and the organisation can open what arrived.
    old->click(l10n.infoTooltip());
    old->click(l10n.backupRecoveryButton());
    ASSERT_TRUE(old->waitFor(l10n.backupRecoveryCloudTab()));
    old->click(l10n.backupRecoveryCloudTab());
    old->clickWhenReady(l10n.backupRecoveryCloudActivateButton());
    ASSERT_TRUE(old->waitFor(l10n.backupRecoveryCloudActivatedMessage()));
    // Turning the backup on is itself enough to send one checkpoint, with no further press.
    ASSERT_EQ(backend.confirmedCheckpoints().size(), 1);
    // Plays the organisation's part: the stored file is opened with the organisation's key pair
    // and the sender's public exchange key, into a folder apart from the profile.
    BundleService bundles(old.context().folders, clock);
    const QString opened = old.profile.outsidePath(u"organisation"_s);
    QDir().mkpath(opened);
    const auto checkpoint = test::await(bundles.importEncryptedBundle(
        backend.storedFile(backend.confirmedCheckpoints()[0].objectPath), opened,
        backend.orgKeyPair(), backend.orgFingerprint(),
        ExchangePublicKey{old.context().identity.identity()->publicExchangeKey}));
    // If the list is empty, value(0) gives a default recording, so the comparison fails in the
    // ordinary way and does not stop the whole run.
    EXPECT_EQ(checkpoint.manifest.recordings.value(0).id, take.id);
    EXPECT_EQ(checkpoint.audioFiles.size(), 1);

    // It also keeps a recovery package on a memory stick, and its recovery code.
    old->click(l10n.backupRecoveryLocalTab());
    const QString package = old.profile.outsidePath(
        u"stick/"_s + recoveryPackageFileName(1, old.context().clock.now()));
    QDir().mkpath(QFileInfo(package).path());
    old.fileDialogs.saveTargets = {package};
    // Earlier messages are cleared so that the one awaited below belongs to this export.
    old.context().ui.snackBars.clear();
    old->clickWhenReady(l10n.exportLabel());
    old->clickWhenReady(l10n.exportDestinationSaveButton());
    EXPECT_TRUE(
        saysAtLast(l10n.backupRecoverySaved(isolatedFileName(QFileInfo(package).fileName()))));
    // Saving closed the sheet.
    old->click(l10n.infoTooltip());
    old->click(l10n.backupRecoveryButton());
    old->clickWhenReady(l10n.backupRecoveryShowQrButton());
    old->clickWhenReady(l10n.copyAction());
    EXPECT_TRUE(saysAtLast(l10n.codeCopied()));
    // Kept in a variable because the clipboard is shared by all the windows of this process and is
    // written again later.
    const QString code = QGuiApplication::clipboard()->text();
    const QString fingerprint = old.state().identities().localFingerprint();

    // The laptop is lost. A new one comes back from the package, with its work...
    TestApp fromPackage(emptyInstall());
    fit(fromPackage);
    fromPackage.window().handleLaunch(package);
    ASSERT_TRUE(fromPackage->waitFor(fromPackage.l10n().welcomeRecoverSelectProjects()));
    // Nothing is unticked this time: the package holds one project and it is wanted.
    fromPackage->click(u"welcome-recover-selected"_s);
    ASSERT_TRUE(reachesTabs(fromPackage));
    EXPECT_EQ(fromPackage.state().identities().localFingerprint(), fingerprint);
    const auto takes = fromPackage.state().takes().recordingsForProjectId(take.projectId);
    ASSERT_EQ(takes.size(), 1);
    EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(takes[0].filePath)), 440, 5);
    // The comment is looked up by the take's old id, so the link between the two has to survive
    // the restore.
    EXPECT_EQ(fromPackage.state().comments().refineCommentsFor(take.id).size(), 1);

    // ...and another from the code alone, with the identity and no project.
    TestApp fromCode(emptyInstall());
    fit(fromCode);
    // Put back on the clipboard as if it had been copied on the new computer.
    QGuiApplication::clipboard()->setText(code);
    fromCode->click(fromCode.l10n().continueButton());
    fromCode->click(fromCode.l10n().welcomeRestoreBackupButton());
    fromCode->click(fromCode.l10n().welcomeRecoverQrButton());
    fromCode->click(fromCode.l10n().pasteCodeHint());
    fromCode->click(u"recovery-code-recover"_s);
    ASSERT_TRUE(reachesTabs(fromCode));
    EXPECT_EQ(fromCode.state().identities().localFingerprint(), fingerprint);
    EXPECT_TRUE(fromCode.state().projects().projects().isEmpty());
}

// The same journey in a wide English window and in a narrow Arabic one, where the layout runs from
// right to left and has only 420 pixels across.
INSTANTIATE_TEST_SUITE_P(Ways, CloudRecovery,
                         testing::Values(Way{"Wide", u"en"_s, {1100, 760}},
                                         Way{"InArabicAndNarrow", u"ar"_s, {420, 760}}),
                         testing::PrintToStringParamName());

/// Damaged and strange packages handed to a first run: each is refused with a message and leaves
/// no identity, project or note of a restore behind, unless the damage lies outside what was
/// chosen, which then comes back whole.
TEST(RecoveryOfADamagedPackage, IsRefusedAndLeavesTheFirstRunAsItWas) {
    WorkedInstall old;
    const QString folder = old.app.profile.outsidePath(u"stick"_s);
    QDir().mkpath(folder);
    const QString name = recoveryPackageFileName(2, old.app.context().clock.now());
    const QString whole = folder + u"/whole-"_s + name;
    // All the damaged files are cut from this one, so there is no point in going on without it.
    ASSERT_FALSE(exportAndSave(old.app, whole).isEmpty());
    const QByteArray bytes = readFile(whole);

    // The label goes in front and the real file name stays at the end, so the cases differ in what
    // they hold and not in the kind of name.
    const auto write = [&](const QString& label, const QByteArray& content) {
        const QString path = folder + u'/' + label + u'-' + name;
        writeFileDurably(path, content);
        return path;
    };
    // Changes 64 bytes at the given tenth of the file and keeps its length. In a package of 100000
    // bytes, 3 changes bytes 30000 to 30063. Up to 9 tenths the run stays inside any package of
    // 640 bytes or more.
    const auto flippedAt = [&](int tenths) {
        QByteArray flipped = bytes;
        const qsizetype from = flipped.size() * tenths / 10;
        for (qsizetype at = from; at < from + 64; ++at) {
            // Exclusive or with a value other than zero changes the byte whatever it was, so no
            // flip can leave the file as it was.
            flipped[at] = char(flipped[at] ^ 0x5a);
        }
        return flipped;
    };
    // Left unset because the loop fills each byte. The noise is worked out from the position alone
    // and is the same in each run: position 1, for example, gives 2654435761 shifted down by 13,
    // which is 324027, and the lowest eight bits of that are 187.
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (qsizetype at = 0; at < noise.size(); ++at) {
        noise[at] = char((at * 2654435761U) >> 13);
    }
    QList<QPair<QString, QString>> cases = {
        {u"empty"_s, write(u"empty"_s, {})},
        {u"half"_s, write(u"half"_s, bytes.first(bytes.size() / 2))},
        {u"head"_s, write(u"head"_s, bytes.first(100))},
        {u"without its end"_s, write(u"tail"_s, bytes.first(bytes.size() - 22))},
        {u"flipped at 1/10"_s, write(u"flip1"_s, flippedAt(1))},
        {u"flipped at 3/10"_s, write(u"flip3"_s, flippedAt(3))},
        {u"flipped at 5/10"_s, write(u"flip5"_s, flippedAt(5))},
        {u"flipped at 7/10"_s, write(u"flip7"_s, flippedAt(7))},
        {u"flipped at 9/10"_s, write(u"flip9"_s, flippedAt(9))},
        {u"noise"_s, write(u"noise"_s, noise)},
    };
    const QString link = folder + u"/zero-"_s + name;
    // Reading this link never comes to an end, so the app has to refuse it without trying to read
    // it whole.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, link));
    cases.append({u"a link to endless zeroes"_s, link});
    // A folder can carry a package's name too, and opening it as a file has to end in the same
    // refusal.
    const QString directory = folder + u"/folder-"_s + name;
    ASSERT_TRUE(QDir().mkpath(directory));
    cases.append({u"a folder"_s, directory});

    for (const auto& [label, path] : cases) {
        // A new empty install for each case, so that nothing left by one package can affect the
        // next.
        TestApp fresh({.install = Install::empty});
        fresh.window().handleLaunch(path);
        // Some damage shows as soon as the package is opened, and some only when the chosen files
        // are read, so both pages count as an answer at this point.
        const bool said = test::waitUntil([&] {
            return fresh->shows(fresh.l10n().welcomeRecoverFailed()) ||
                   fresh->shows(fresh.l10n().welcomeRecoverSelectProjects());
        });
        // The list could be read, so the restore is tried with project-1 taken out. The damage may
        // then lie in what was chosen or outside it.
        if (fresh->shows(fresh.l10n().welcomeRecoverSelectProjects())) {
            fresh->click(u"Name of project-1"_s);
            fresh->click(u"welcome-recover-selected"_s);
            // The result of the wait is dropped on purpose: the checks below tell the outcomes
            // apart and name the case that failed.
            std::ignore = test::waitUntil([&] {
                return fresh->shows(fresh.l10n().welcomeRecoverFailed()) ||
                       fresh.window().phase() == StartupPhase::tabs;
            });
        }
        const std::string what = label.toStdString();
        EXPECT_TRUE(said) << what;
        // Holds for both outcomes: a finished restore clears its journal, and so does a refused
        // one.
        EXPECT_FALSE(readRestoreJournal(fresh.context().preferences)) << what;
        // A flip that falls in the audio of project-1, for example, does not touch project-2,
        // which must then come back with its sound intact.
        if (fresh.window().phase() == StartupPhase::tabs) {
            // Damage outside the chosen project's files harms nothing that is brought back.
            const auto takes = fresh.state().takes().recordingsForProjectId(u"project-2"_s);
            ASSERT_EQ(takes.size(), 1) << what;
            EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(takes[0].filePath)), 440, 5) << what;
            continue;
        }
        // The other outcome is a plain first run: the message shows, and there is neither an
        // identity nor a project.
        EXPECT_TRUE(fresh->shows(fresh.l10n().welcomeRecoverFailed())) << what;
        EXPECT_FALSE(fresh.context().identity.identity()) << what;
        EXPECT_TRUE(fresh.state().projects().projects().isEmpty()) << what;
    }
}

/// The window closed at each step of a restore: the next start finds it whole, or takes it back
/// whole and says so.
TEST(RecoveryCutShort, ByClosingTheWindowIsWholeOrTakenBackAtTheNextStart) {
    WorkedInstall old;
    const QString package = old.app.profile.outsidePath(u"stick/"_s) +
                            recoveryPackageFileName(2, old.app.context().clock.now());
    QDir().mkpath(QFileInfo(package).path());
    ASSERT_FALSE(exportAndSave(old.app, package).isEmpty());

    // Closed at once, once the restore is noted, once the identity came, once the project came, and
    // once the tabs show.
    const std::function<bool(TestApp&)> moments[] = {
        [](TestApp&) { return true; },
        [](TestApp& app) { return readRestoreJournal(app.context().preferences).has_value(); },
        [](TestApp& app) { return !app.state().identities().localFingerprint().isEmpty(); },
        [](TestApp& app) { return !app.state().projects().projects().isEmpty(); },
        [](TestApp& app) { return app.window().phase() == StartupPhase::tabs; },
    };
    // Each moment gets an install of its own but the same package, so the rounds differ only in
    // when the window is closed.
    for (int moment = 0; moment < std::ssize(moments); ++moment) {
        TestApp fresh({.install = Install::empty});
        fresh.window().handleLaunch(package);
        ASSERT_TRUE(fresh->waitFor(fresh.l10n().welcomeRecoverSelectProjects()));
        fresh->click(u"Name of project-1"_s);
        fresh->click(u"welcome-recover-selected"_s);
        // The moment is polled for, so the close comes at that step or a little after it. The
        // checks below therefore accept either outcome for each moment.
        ASSERT_TRUE(test::waitUntil([&] { return moments[moment](fresh); })) << moment;
        fresh.requestClose();
        // The window must really have ended before the journal is read, since the restore may
        // still move on while it closes.
        ASSERT_TRUE(test::waitUntil([&] { return fresh.hasEnded(); })) << moment;
        // Closed at once on a busy machine, the window may end before the restore was noted at
        // all, and then the next start is a first run with nothing to take back.
        const bool noted = readRestoreJournal(fresh.context().preferences).has_value();
        // An identity without a journal also counts as begun: that is how a restore looks once it
        // has finished and cleared its note.
        const bool begun = noted || !fresh.state().identities().localFingerprint().isEmpty();
        // Stopped and started again on the same profile, so the new start finds just what the
        // closed one left.
        fresh.stop();
        fresh.start();
        // Three ways to come to rest: the tabs after a whole restore, the message after one taken
        // back, or the bare welcome page. The last is accepted only if nothing had begun, since a
        // restore that was taken back has to say so.
        const auto settled = [&] {
            return fresh.window().phase() == StartupPhase::tabs ||
                   fresh->shows(fresh.l10n().welcomeRecoverTakenBack()) ||
                   (!begun && fresh.window().phase() == StartupPhase::welcome);
        };
        ASSERT_TRUE(test::waitUntil(settled))
            << moment << ": " << fresh->visibleTexts().join(u" | ").toStdString();
        if (fresh.window().phase() == StartupPhase::tabs) {
            const auto takes = fresh.state().takes().recordingsForProjectId(u"project-2"_s);
            ASSERT_EQ(takes.size(), 1) << moment;
            EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(takes[0].filePath)), 440, 5) << moment;
            // The tabs come before the comments are read.
            test::await(fresh.state().allRecordsRead());
            // The comment has to be there as well: a project with its take but without its comment
            // would be half a restore.
            EXPECT_EQ(fresh.state().takes().refineCommentsForProjectId(u"project-2"_s).size(), 1);
        } else {
            EXPECT_FALSE(fresh.context().identity.identity()) << moment;
            // Deleted projects are counted too, so taking a restore back may not just move its
            // project to the bin.
            EXPECT_TRUE(fresh.state().projects().allProjectsIncludingDeleted().isEmpty()) << moment;
        }
        // In either case the journal is gone after the second start, so a later start has no
        // restore left to deal with.
        EXPECT_FALSE(readRestoreJournal(fresh.context().preferences)) << moment;
    }
}

} // namespace
} // namespace orvel
