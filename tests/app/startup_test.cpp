/*
 * Starts, stops and restarts a whole test application over a profile, a disk and secrets that the
 * tests have emptied, damaged, held or left half done, and checks which startup phase the window
 * ends in and what stored work survives. The usual path is to stop the application, change what it
 * will find, start it, and wait for a phase with `reaches`. Faults are set on the `TestApp`, which
 * outlives a stop, so the next start meets them. The tests of unreadable comments share two
 * helpers that store a comment and then make its read fail, either at once or when the test lets a
 * held read go. Where the order of two events matters, a held read or a `WorkInHand` hold fixes
 * it, so that no test depends on timing.
 */
#include "app/fresh_install.h"
#include "app/main_window.h"
#include "app/new_team_welcome.h"
#include "app/startup_failure_view.h"
#include "platform/preferences/sqlite_connection.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "providers/work_in_hand.h"
#include "services/backup/restore_journal.h"
#include "services/key_terms/active_glossary.h"
#include "services/resource_root/resource_migration_journal.h"
#include "services/security/identity_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/refine/refine_stage.h"
#include "views/context/navigator.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QThreadPool>

namespace orvel {
namespace {

using test::TestApp;

// Waits, because a start or a retry can reach its phase some time after the call that set it off.
// It proves only that the phase was seen once, so a test that needs the phase to last settles the
// window and compares again.
bool reaches(TestApp& app, StartupPhase phase) {
    return test::waitUntil([&] { return app.window().phase() == phase; });
}

/// Stores a take with a comment, and stops with the comments left on the disk, as the application
/// leaves them, on a disk that cannot read them and, when `held`, holds their read.
TranslationRecording stopWithUnreadableComments(TestApp& app, bool held) {
    const TranslationRecording take = app.addTake(test::makeTake());
    app.state().comments().addRefineComment(test::makeComment(u"stored"_s, take.id));
    // The comment has to be on the disk before the stop, as later tests look for it again once the
    // lists can be read.
    app.save();
    // Only the comments' lists are named here, so projects and takes still load and the tabs can
    // come up before the comments fail.
    app.profile.readListsLate(CommentStore::preferenceLists());
    app.stop();
    // Both faults are set while the application is stopped, so the next start meets them at its
    // first read. They combine: a held read fails only when the test ends the stall, which lets
    // the test choose the moment of the failure.
    app.profile.disk().setListsStalled(held);
    app.profile.disk().setListsUnreadable(true);
    return take;
}

// Returns without waiting for a phase, since that depends on `held`: the start goes on to the
// unreadable page when it is false, and stays on the tabs when it is true, until the test ends the
// stall.
TranslationRecording restartWithUnreadableComments(TestApp& app, bool held) {
    const TranslationRecording take = stopWithUnreadableComments(app, held);
    app.start();
    return take;
}

// Text that cannot be parsed has to count as projects, or an install with damaged work would pass
// for a fresh one.
TEST(FreshInstall, DamagedProjectsCountAsProjects) {
    // Missing, blank and empty values hold no project, and neither does `{}`, which parses but is
    // no list. `[{}]` has one entry, and `[{` is cut off, so both count.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {std::nullopt, false}, {u" "_s, false},   {u"[]"_s, false},
        {u"{}"_s, false},      {u"[{}]"_s, true}, {u"[{"_s, true},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(hasAnyStoredProjects(text), expected) << qPrintable(text.value_or(u"none"_s));
    }
}

// A window geometry alone does not make an install, so the identity beside it is dropped and the
// welcome shows. One other key, even one that nothing knows such as `some_setting`, is enough to
// keep it.
TEST(Startup, DiscardsAnIdentityOnlyWhenNothingElseOfTheInstallIsLeft) {
    const std::pair<QString, bool> cases[] = {
        {u"platform.window_geometry"_s, false},
        {installMarkerKey, true},
        {u"some_setting"_s, true},
        {storedProjectsKey, true},
    };
    for (const auto& [key, keepsIdentity] : cases) {
        TestApp app({.install = test::Install::withIdentity});
        app.stop();
        PreferenceStore& preferences = app.profile.reopenPreferences();
        // Clearing first leaves exactly one key in each case. Its value cannot be parsed, so the
        // presence of the key has to decide, not what it holds.
        preferences.clear();
        preferences.setString(key, u"not JSON"_s);
        app.profile.closePreferences();
        app.start();

        EXPECT_EQ(app.secrets.entries.contains(u"signing_seed"_s), keepsIdentity)
            << qPrintable(key);
        // A start that keeps the identity also writes the install marker if it was missing, as
        // with `some_setting`. One that drops the identity leaves the marker unwritten while the
        // welcome shows.
        EXPECT_EQ(app.profile.preferences().containsKey(installMarkerKey), keepsIdentity);
        EXPECT_EQ(app.window().phase(), keepsIdentity ? StartupPhase::tabs : StartupPhase::welcome);
        // A marker that is already there keeps its value, even an odd one.
        if (key == installMarkerKey) {
            EXPECT_EQ(app.profile.preferences().getString(key), u"not JSON"_s);
        }
    }
}

// The identity's file sits beside the preferences: when they hold nothing at all, damage took them,
// and the identity stays.
TEST(Startup, KeepsTheIdentityBesidePreferencesFoundEmpty) {
    // Three ways for the preferences to hold nothing: no database file, a file of zero bytes, and
    // a sound database without keys.
    enum class Left { noFile, emptyFile, noKeys };
    for (const Left left : {Left::noFile, Left::emptyFile, Left::noKeys}) {
        TestApp app({.install = test::Install::withIdentity});
        app.stop();
        if (left == Left::noKeys) {
            app.profile.reopenPreferences().clear();
        }
        app.profile.closePreferences();
        const QString path = app.profile.folders().preferencesPath();
        if (left != Left::noKeys) {
            // SQLite can keep committed changes in the `-wal` file, with `-shm` as its index, so
            // these go together with the database. Removing the main file alone would leave parts
            // of the old store behind.
            for (const QString& file : {path, path + u"-wal"_s, path + u"-shm"_s}) {
                QFile::remove(file);
            }
        }
        if (left == Left::emptyFile) {
            test::makeFile(path, {});
        }
        app.start();

        EXPECT_TRUE(app.secrets.entries.contains(u"signing_seed"_s)) << int(left);
        EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
        EXPECT_TRUE(app.profile.preferences().containsKey(installMarkerKey));
        EXPECT_TRUE(app->shows(app.l10n().storeFoundEmptyIdentityKept()));
        // The start above wrote the install marker, so this one finds preferences that are no
        // longer empty and has nothing to tell.
        app.restart();
        EXPECT_FALSE(app->shows(app.l10n().storeFoundEmptyIdentityKept())) << "said once";
    }
}

TEST(Startup, ComesBackAsItWasLeft) {
    TestApp app({.language = u"ar"_s});
    const QString fingerprint = app.state().identities().localFingerprint();
    app->resize(500, 600);
    // Closes as a user would and waits for the end, so the window's size has to be stored by the
    // closing itself and not by a save that the test asks for.
    app.requestClose();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    app.restart();

    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    EXPECT_EQ(app.window().size(), QSize(500, 600));
    EXPECT_TRUE(app.window().isRightToLeft());
    EXPECT_EQ(app.state().projects().activeProjectId(), u"project-1"_s);
    EXPECT_EQ(app.state().identities().resolveDisplayName(fingerprint), u"Amina"_s);
    app->click(app.l10n().infoTooltip());
    EXPECT_TRUE(app->shows(fingerprint));
}

TEST(Startup, AnUnreadableStoreIsNeverAFirstRun) {
    for (const bool secretsFail : {true, false}) {
        TestApp app;
        // A copy to compare with at the end: a start that took the failure for a first run would
        // have put a new identity in place of this one.
        const auto secrets = app.secrets.entries;
        app.stop();
        app.secrets.unreadable = secretsFail;
        app.profile.disk().setUnreadable(!secretsFail);
        app.start();

        // The fault is still there, so this retry has to come back to the same page. The second
        // one, after both faults are lifted, reaches the tabs.
        app->click(app.l10n().retryButton());
        ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
        EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));
        // Only the secrets wait for a password; a store that cannot be read may be damaged.
        const QString told = app.l10n().storeUnreadableBody();
        const QString damaged = app.l10n().storeDamagedBody();
        EXPECT_TRUE(app->shows(secretsFail ? told : damaged)) << secretsFail;
        EXPECT_FALSE(app->shows(secretsFail ? damaged : told)) << secretsFail;

        app.secrets.unreadable = false;
        app.profile.disk().setUnreadable(false);
        app->click(app.l10n().retryButton());
        ASSERT_TRUE(reaches(app, StartupPhase::tabs));
        EXPECT_TRUE(app.secrets.entries == secrets);
        EXPECT_TRUE(app.state().projects().activeProject());
    }
}

TEST(Startup, TakesAStoreThatDidNotOpenOnAFullDiskForWantOfRoom) {
    constexpr qint64 mebibyte = 1024 * 1024;
    // The limit is 4 MiB, or 4194304 bytes, and is itself enough room: 4194303 free bytes give
    // `noRoom`, 4194304 give `unreadableStore`. Free space that is not known is not taken for a
    // full disk.
    const std::pair<std::optional<qint64>, StartupFailure> cases[] = {
        {std::nullopt, StartupFailure::unreadableStore},
        {0, StartupFailure::noRoom},
        {4 * mebibyte - 1, StartupFailure::noRoom},
        {4 * mebibyte, StartupFailure::unreadableStore},
    };
    for (const auto& [freeBytes, failure] : cases) {
        EXPECT_EQ(unopenedStoreFailure(freeBytes), failure) << freeBytes.value_or(-1);
    }
    // A profile that was never made is judged by the disk it was to be made on.
    const test::TempProfile profile;
    // None of the three folders exists, so the free space has to be asked of a folder above them.
    // The expected answer relies on the disk that runs the tests having at least 4 MiB free.
    const AppFolders unmade({.profile = profile.outsidePath(u"not/made/yet"_s)});
    EXPECT_EQ(unopenedStoreFailure(unmade), StartupFailure::unreadableStore);
}

TEST(Startup, EnterRetriesAStoreThatCouldNotBeRead) {
    TestApp app;
    app.stop();
    app.profile.disk().setUnreadable(true);
    app.start();
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));

    app.profile.disk().setUnreadable(false);
    // Nothing is clicked or focused first, so the page has to take the key as it comes up.
    app->press(Qt::Key_Return);
    EXPECT_TRUE(reaches(app, StartupPhase::tabs));
}

TEST(Startup, SaysThatANewerVersionWroteTheStoredWorkAndLeavesItAsItIs) {
    TestApp app;
    app.save();
    const QString project = app.state().projects().activeProject()->id;
    // The connection is a temporary that closes at the end of the statement, so the file is free
    // again before the application starts. Call it only while the application is stopped.
    const auto setVersion = [&app](const char* sql) {
        SqliteConnection(app.profile.folders().preferencesPath(),
                         SqliteConnection::Access::readWrite)
            .execute(sql);
    };
    app.stop();
    setVersion("PRAGMA user_version = 2");
    app.start();
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    EXPECT_TRUE(app->shows(app.l10n().storeNewerVersionBody()));
    EXPECT_FALSE(app->shows(app.l10n().storeDamagedBody()));
    // Trying again with this release could only fail again.
    EXPECT_FALSE(app->shows(app.l10n().retryButton()));
    app->click(app.l10n().closeButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));

    app.stop();
    // With the old number back the same file opens again, and the same project id shows that the
    // refused start did not replace the stored work.
    setVersion("PRAGMA user_version = 1");
    app.start();
    ASSERT_TRUE(reaches(app, StartupPhase::tabs));
    EXPECT_EQ(app.state().projects().activeProject()->id, project);
}

TEST(Startup, SaysThatARecordCouldNotBeReadAndKeepsItAsStored) {
    TestApp app;
    app.state().projects().createProject(test::makeProject(u"damaged"_s));
    app.state().projects().createProject(test::makeProject(u"sound"_s));
    app.save();
    // Matches the broken text to the letter, so a count of 1 means that the row was neither
    // removed, repaired nor written anew.
    const auto damagedRows = [&app] {
        return SqliteConnection(app.profile.folders().preferencesPath(),
                                SqliteConnection::Access::readWrite)
            .queryInteger("SELECT count(*) FROM list_rows WHERE key = 'projects' AND "
                          "id = 'damaged' AND json = '{\"id\": \"damaged\", \"name\": 5'");
    };
    // Not at a start that read everything.
    app.restart();
    // Without this wait, no unread records could merely mean that the records had not been read
    // yet.
    test::await(app.state().initialLoadComplete());
    EXPECT_FALSE(app.state().media().hasUnreadRecords());

    app.stop();
    // Written with SQL, beneath the stores, to plant JSON that lacks its closing brace. The row
    // keeps its key and id, so only the content is damaged.
    SqliteConnection(app.profile.folders().preferencesPath(), SqliteConnection::Access::readWrite)
        .execute("UPDATE list_rows SET json = '{\"id\": \"damaged\", \"name\": 5' "
                 "WHERE key = 'projects' AND id = 'damaged'");
    app.start();
    ASSERT_TRUE(reaches(app, StartupPhase::tabs));
    EXPECT_TRUE(app->waitFor(app.l10n().storeRecordsUnreadableNotice()));
    EXPECT_TRUE(app.state().projects().projectById(u"sound"_s));
    EXPECT_FALSE(app.state().projects().projectById(u"damaged"_s));

    // Adds to the list that holds the damaged row and saves it. Writing the list back from memory
    // alone would lose that row, as it was never loaded.
    app.state().projects().createProject(test::makeProject(u"later"_s));
    app.save();
    app.stop();
    EXPECT_EQ(damagedRows(), 1);
}

// The comments are read once the tabs show. When they cannot be, the window says so as it does for
// a store that cannot be read at all, until a retry reads them, and a comment made meanwhile is
// kept.
TEST(Startup, CommentsThatCannotBeReadTakeTheTabsAwayUntilARetryReadsThem) {
    TestApp app;
    const TranslationRecording take = restartWithUnreadableComments(app, /*held=*/false);
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));
    EXPECT_TRUE(app->shows(app.l10n().storeDamagedBody()));
    app.state().comments().addRefineComment(test::makeComment(u"held"_s, take.id));

    // The page already shows before the click, so the phase alone could not tell that the retry
    // did anything. A higher count of reads proves that the lists were read again.
    const int reads = app.profile.disk().counts().listsRead;
    app->click(app.l10n().retryButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().counts().listsRead > reads; }));
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    app->settle();
    EXPECT_EQ(app.window().phase(), StartupPhase::unreadable);
    EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));

    app.profile.disk().setListsUnreadable(false);
    app->click(app.l10n().retryButton());
    ASSERT_TRUE(reaches(app, StartupPhase::tabs));
    app->settle();
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    EXPECT_FALSE(app.state().isStoreUnreadable());
    // Sorted, because the order in which the comments come back is not what is tested.
    const auto idsOfComments = [&] {
        QStringList ids;
        for (const RefineComment& comment : app.state().comments().refineCommentsFor(take.id)) {
            ids.append(comment.id);
        }
        ids.sort();
        return ids;
    };
    EXPECT_EQ(idsOfComments(), (QStringList{u"held"_s, u"stored"_s}));

    app.save();
    // Reads both comments from the disk, which shows that the one made while the page was up was
    // stored and not only held in memory.
    app.restart();
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    // The tabs come before the comments are read.
    test::await(app.state().allRecordsRead());
    EXPECT_EQ(idsOfComments(), (QStringList{u"held"_s, u"stored"_s}));
}

// A retry whose read of the comments is still under way shows the tabs only once they have been
// read: what fails again brings back the page and never shows the tabs in between.
TEST(Startup, ARetryShowsNoTabsBeforeTheCommentsItReadsAgainHaveBeenRead) {
    TestApp app;
    restartWithUnreadableComments(app, /*held=*/false);
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    // Made after the first failure, so it counts only what the retry emits.
    const QSignalSpy checked(&app.window(), &MainWindow::startupChecked);
    const int reads = app.profile.disk().counts().listsRead;
    // Has to come before the click, so that the retry's read is caught halfway.
    app.profile.disk().setListsStalled(true);

    app->click(app.l10n().retryButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingListRead(); }));
    test::drainEvents();
    EXPECT_EQ(app.window().phase(), StartupPhase::checking);
    // The lists are still unreadable, so the held read now fails.
    app.profile.disk().setListsStalled(false);
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().counts().listsRead > reads; }));
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    app->settle();
    // Checking the phase now and then could miss tabs that show for a moment; a signal counted
    // over the whole retry cannot be missed.
    EXPECT_EQ(checked.count(), 0);
    EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));
}

/// A recorder that the tabs can open, and how the user opens it, speaks and is done with it.
struct RecorderInHand {
    const char* name;
    std::function<void(TestApp&)> openAndSpeak;
    /// Stops and files what was said, or closes the recorder.
    std::function<void(TestApp&)> finish;
    /// Whether what was said is kept, once the comments can be read again. None when nothing was.
    std::function<bool(TestApp&)> kept{};
};

// Speaks one second of a 440 Hz tone. The microphone has to be open already, so callers first wait
// for the button that sends or stops the recording.
void speakInto(TestApp& app) {
    app.audio.microphone()->speak(test::tone(440, 1s));
}

// The first entry speaks nothing and leaves the recorder by going back, so it has no `kept`. The
// other two speak, file the recording and check its file.
const RecorderInHand recordersInHand[] = {
    {.name = "a take on Translate",
     .openAndSpeak =
         [](TestApp& app) {
             app.state().selection().selectPericope(
                 test::makePericope(u"passage-1"_s, u"41001001-41001004"_s));
             app.state().settings().setTabIndex(tabIndex::translate);
             app->click(app.l10n().newRecording());
             // The recorder has to be running before the test lets the comments fail, or nothing
             // would hold the page back.
             ASSERT_TRUE(test::waitUntil([&] { return app.state().settings().isRecording(); }));
         },
     .finish = [](TestApp& app) { app->goBack(); }},
    {.name = "a voice note on Refine",
     .openAndSpeak =
         [](TestApp& app) {
             test::openInRefine(app, test::makeTakeWithVerses(u"rec_2"_s));
             app->click(app.l10n().recordVoiceNote());
             ASSERT_TRUE(app->waitFor(app.l10n().sendVoiceNote()));
             speakInto(app);
         },
     .finish = [](TestApp& app) { app->click(app.l10n().sendVoiceNote()); },
     .kept =
         [](TestApp& app) {
             // A comment without sound does not count: a missing path becomes an empty one, whose
             // size is 0, and the check fails.
             const QList<RefineComment> comments = test::commentsOn(app, u"rec_2"_s);
             return comments.size() == 1 &&
                    QFileInfo(comments.first().audioPath.value_or(QString())).size() > 0;
         }},
    {.name = "a key term's rendering",
     .openAndSpeak =
         [](TestApp& app) {
             app.context().navigator.showProjectKeyTerms();
             app->click(app.l10n().projectKeyTermAdd());
             ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedTitle()));
             // The same label is clicked twice: first on the list, which leads to the seed page,
             // then on that page, which leads to the form.
             app->click(app.l10n().projectKeyTermAdd());
             ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSourceSection()));
             app->type(u"Grace"_s);
             app->click(app.l10n().recordVoiceNote());
             ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
             speakInto(app);
         },
     .finish =
         [](TestApp& app) {
             // Stopping only ends the recording; the term is filed by the save that follows.
             app->click(app.l10n().projectKeyTermStopRecording());
             app->click(app.l10n().saveButton());
         },
     .kept =
         [](TestApp& app) {
             const QList<ProjectKeyTerm> terms = sortedActiveKeyTerms(app.state());
             return terms.size() == 1 && QFileInfo(terms.first().translation.audioPath).size() > 0;
         }},
};

// A recorder that is open as the comments fail keeps what is said into it: the page waits until
// the recorder has filed it, or has been closed.
TEST(Startup, CommentsThatCannotBeReadWaitForAnOpenRecorderToClose) {
    for (const RecorderInHand& recorder : recordersInHand) {
        SCOPED_TRACE(recorder.name);
        TestApp app;
        restartWithUnreadableComments(app, /*held=*/true);
        recorder.openAndSpeak(app);

        app.profile.disk().setListsStalled(false);
        // The state knows of the failure before the window acts on it. Waiting for it first makes
        // the check below mean that the tabs were kept in spite of the failure.
        ASSERT_TRUE(test::waitUntil([&] { return app.state().isStoreUnreadable(); }));
        app->settle();
        ASSERT_EQ(app.window().phase(), StartupPhase::tabs);

        recorder.finish(app);
        ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
        EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));
        // An empty `std::function` tests as false, so the recorder that filed nothing ends at the
        // page.
        if (recorder.kept) {
            app.profile.disk().setListsUnreadable(false);
            app->click(app.l10n().retryButton());
            ASSERT_TRUE(reaches(app, StartupPhase::tabs));
            EXPECT_TRUE(recorder.kept(app));
        }
    }
}

// A quit that asks whether to close without saving keeps its question when the comments fail
// while it shows: the page comes once the user has answered.
TEST(Startup, CommentsThatCannotBeReadWaitForTheAnswerToAQuit) {
    TestApp app;
    restartWithUnreadableComments(app, /*held=*/true);
    // Stands for a recorder that is open as the comments fail.
    WorkInHand::Hold recorder = app.state().workInHand().hold();
    app.profile.disk().setListsStalled(false);
    ASSERT_TRUE(test::waitUntil([&] { return app.state().isStoreUnreadable(); }));
    // A changed setting that the disk refuses to store is what makes the quit ask about unsaved
    // work.
    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(1.5);
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitUnsavedTitle()));

    // With the recorder gone only the question is left to hold the page back.
    recorder.reset();
    app->settle();
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    EXPECT_TRUE(app->shows(app.l10n().quitUnsavedTitle()));

    app->click(app.l10n().cancelButton());
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));
    EXPECT_FALSE(app.hasEnded());
}

// A welcome that finishes over comments that could not be read leads to their page, and shows no
// tabs without them.
TEST(Startup, AWelcomeThatFinishesOverCommentsThatCannotBeReadLeadsToThePage) {
    TestApp app;
    stopWithUnreadableComments(app, /*held=*/true);
    // The stored work stays but the identity is gone, so the start leads to the welcome while the
    // comments' read is still held.
    app.secrets.entries.clear();
    app.start();
    ASSERT_EQ(app.window().phase(), StartupPhase::welcome);
    // Stands for a question that is on screen as the comments fail.
    WorkInHand::Hold question = app.state().workInHand().hold();
    app.profile.disk().setListsStalled(false);
    ASSERT_TRUE(test::waitUntil([&] { return app.state().isStoreUnreadable(); }));

    test::fillWelcomeForANewTeam(app);
    app->click(app.l10n().continueButton());
    // The identity shows that the welcome has done its work, so a phase that is still `welcome`
    // below comes from the hold and not from an unfinished form.
    ASSERT_TRUE(test::waitUntil([&] { return app.context().identity.identity().has_value(); }));
    app->settle();
    EXPECT_EQ(app.window().phase(), StartupPhase::welcome);

    question.reset();
    ASSERT_TRUE(reaches(app, StartupPhase::unreadable));
    EXPECT_TRUE(app->shows(app.l10n().storeUnreadableTitle()));
}

// Taking back a restore cut short waits for every record, the comments too, so that none of the
// files that they name is left behind.
TEST(Startup, ARestoreCutShortIsTakenBackOnlyOnceItsCommentsRead) {
    TestApp app;
    const QString project = app.state().projects().activeProjectId();
    // Names a project that is already stored, as a restore that stopped in its restoring phase
    // would leave it. The write is awaited so that the journal is there before the restart.
    ASSERT_TRUE(test::await(writeRestoreJournal(
        app.context().preferences, {.phase = restore_phase::restoring,
                                    .fingerprint = app.state().identities().localFingerprint(),
                                    .projectIds = {project}})));
    restartWithUnreadableComments(app, /*held=*/false);
    EXPECT_EQ(app.window().phase(), StartupPhase::unreadable);
    EXPECT_TRUE(app.state().projects().findProject(project));

    app.profile.disk().setListsUnreadable(false);
    app->click(app.l10n().retryButton());
    // Taking the restore back removes the project and its comments, and the start then ends at the
    // welcome and not at the tabs.
    ASSERT_TRUE(reaches(app, StartupPhase::welcome));
    EXPECT_FALSE(app.state().projects().findProject(project));
    EXPECT_TRUE(app.state().takes().refineCommentsForProjectId(project).isEmpty());
}

TEST(Startup, ADamagedIdentityRecordIsRepairedFromItsSeedsOrElseReported) {
    TestApp app;
    const QString fingerprint = app.state().identities().localFingerprint();
    const auto sound = app.secrets.entries;
    app.secrets.entries[u"device_identity"_s] = u"{damaged"_s;
    // With the record damaged, both seeds are needed to rebuild it. One missing seed has to lead
    // to the page, not to a new identity.
    app.secrets.entries.remove(u"exchange_seed"_s);
    app.restart();
    EXPECT_EQ(app.window().phase(), StartupPhase::unreadable);

    app.secrets.entries[u"exchange_seed"_s] = sound[u"exchange_seed"_s];
    app->click(app.l10n().retryButton());
    test::fillWelcomeForANewTeam(app, u"Amina"_s);
    app->click(app.l10n().continueButton());
    ASSERT_TRUE(reaches(app, StartupPhase::tabs));

    app.restart();
    // The same fingerprint and seeds show that finishing the welcome rebuilt the record from what
    // was there.
    EXPECT_EQ(app.state().identities().localFingerprint(), fingerprint);
    for (const QString& seed : {u"signing_seed"_s, u"exchange_seed"_s}) {
        EXPECT_TRUE(app.secrets.entries[seed] == sound[seed]);
    }
}

TEST(Startup, OffersOrphanedWorkUntilItIsAdopted) {
    TestApp app;
    TranslationRecording take = test::makeTake();
    take.authorFingerprint = u"Old-Lost-Words"_s;
    app.addTake(take);

    app.restart();
    app->click(app.l10n().adoptWorkDismiss());
    app->settle();
    // Dismissing only puts the offer off: the take still carries the lost author, so the next
    // start offers it again.
    EXPECT_EQ(app.state().takes().orphanedAuthorFingerprints().size(), 1);

    // A file that waited for the tabs and cannot be imported does not stand in the offer's way.
    app.stop();
    app.secrets.unreadable = true;
    app.start();
    app.window().openFile(u"/in/work.orvel"_s);
    // Lets background work on the file end while the store is still unreadable, so the import can
    // only fail after the retry has brought the tabs.
    QThreadPool::globalInstance()->waitForDone();
    app->settle();
    app.secrets.unreadable = false;
    app->click(app.l10n().retryButton());
    EXPECT_TRUE(app->waitFor(app.l10n().importFailed()));
    app->click(app.l10n().adoptWorkConfirm());
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.state().takes().orphanedAuthorFingerprints().isEmpty(); }));
}

TEST(Startup, UndoesAContentMoveThatACrashCutShortAndSaysSo) {
    TestApp app({.install = test::Install::withIdentity});
    app.stop();
    const QString card = app.profile.outsidePath(u"card/orvel_resources"_s);
    // Stands for content that the copy had already put on the card when it was cut short.
    const QString copied = test::makeFile(card + u"/content_bundles/qv/eng/1/book.json"_s);
    PreferenceStore& preferences = app.profile.reopenPreferences();
    // `destWasEmpty` records that the card held nothing before the move, so what lies there now
    // came from the copy and can be removed.
    ASSERT_TRUE(test::await(writeResourceMigrationJournal(
        preferences, {.sourceContentRoot = app.profile.folders().orvelApplicationSupportDirectory(),
                      .destContentRoot = card,
                      .phase = u"copy"_s,
                      .destWasEmpty = true})));
    app.profile.closePreferences();
    app.start();

    EXPECT_TRUE(reaches(app, StartupPhase::tabs));
    EXPECT_TRUE(app->waitFor(app.l10n().resourceStorageMoveCutShortUndone()));
    EXPECT_FALSE(QFile::exists(copied));
    // The journal has to go once the move is undone, or the next start would find it and undo the
    // move again.
    EXPECT_EQ(readResourceMigrationJournal(app.profile.preferences()), std::nullopt);
}

TEST(Startup, TakesBackAToolImportThatACrashCutShortAndSaysSo) {
    TestApp app({.install = test::Install::withIdentity});
    app.state().projects().createProject(test::makeProject(u"half-imported"_s));
    app->settle();
    app.stop();
    PreferenceStore& preferences = app.profile.reopenPreferences();
    // Each import has a journal of its own, under the prefix followed by its run id.
    const QString key = toolImportJournalPrefix.toString() + u"run-1"_s;
    ASSERT_TRUE(test::await(writeImportJournal(
        preferences, key, {.id = u"run-1"_s, .projectIds = {u"half-imported"_s}})));
    app.profile.closePreferences();
    app.start();

    EXPECT_TRUE(reaches(app, StartupPhase::tabs));
    EXPECT_TRUE(app->waitFor(app.l10n().importCutShortUndone()));
    EXPECT_FALSE(app.state().projects().projectById(u"half-imported"_s));
    EXPECT_EQ(readImportJournal(app.profile.preferences(), key), std::nullopt);
}

} // namespace
} // namespace orvel
