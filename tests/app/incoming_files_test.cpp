/*
 * Follows a file that is handed over from outside until an import takes it or a message turns it
 * down. The route tests cover which launch argument counts as a file and how
 * `planIncomingImportRoute` decides: by the ending, or by the entries of an archive, which it then
 * copies under a fitting ending. The window tests cover the waiting: a file stays pending in the
 * settings during a recording or the welcome, and files then take their turns one by one. Many
 * paths do not exist, so that the failure message tells which kind of import took the file.
 */
#include "app/incoming_route.h"
#include "app/main_window.h"
#include "app/new_team_welcome.h"
#include "l10n/display_text.h"
#include "providers/settings/settings_store.h"
#include "screens/welcome/welcome_screen.h"
#include "services/security/secure_store_keys.h"
#include "support/app/test_app.h"
#include "support/tool_exports/sample_exports.h"
#include "utils/files.h"
#include "utils/zip/zip_writer.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace orvel {
namespace {

using Problem = IncomingRoute::Problem;

// The entries hold only `{}`, since the cases built with it differ in the names of their entries.
// The folder is made first, as paths like `one/gift` lie in one that is not there yet.
QString makeArchive(const QString& path, const QStringList& entries) {
    ensureFolder(QFileInfo(path).path());
    ZipWriter archive(path);
    for (const QString& entry : entries) {
        archive.addBytes(entry, "{}");
    }
    archive.finish();
    return path;
}

/// A folder beside the profile with an export of each of the other recording tools.
QDir sampleExports(const test::TestApp& app) {
    QDir samples(app.profile.outsidePath(u"samples"_s));
    ensureFolder(samples.path());
    test::writeSampleApmExport(samples);
    test::writeSampleAvttExport(samples);
    test::writeSampleBttExport(samples);
    return samples;
}

/// The texts of the next `count` snack bars, in the order in which they show.
QStringList nextSnackBars(const test::TestApp& app, qsizetype count) {
    QStringList said;
    (void)test::waitUntil([&] {
        // A bar that stays up over many polls is counted once, and so would two equal texts be,
        // which is why callers expect texts that differ. After a timeout the list is short, and
        // the caller's comparison shows what was said.
        if (const QString text = app.snackBarText(); !text.isEmpty() && !said.contains(text)) {
            said.append(text);
        }
        return said.size() == count;
    });
    return said;
}

TEST(IncomingRoute, TakesTheFirstLaunchArgumentThatCanBeImported) {
    EXPECT_EQ(extractInitialImportPath({u"--verbose"_s, u"a.m4a"_s}), std::nullopt);
    // The first argument with an importable ending wins, here ahead of `c.orvel`; the spaces
    // around it are trimmed and the case of the ending does not matter.
    EXPECT_EQ(extractInitialImportPath({u"a.m4a"_s, u" b.ZIP "_s, u"c.orvel"_s}), u"b.ZIP"_s);
    // Percent signs are decoded in a file URL only: `My%20work` becomes `My work`, while the plain
    // path below keeps its `%25` and `#`, which are ordinary characters in a file name.
    EXPECT_EQ(extractInitialImportPath({u"file:///in/My%20work.orvel"_s}), u"/in/My work.orvel"_s);
    EXPECT_EQ(extractInitialImportPath({u"/in/100%25 #1.tr"_s}), u"/in/100%25 #1.tr"_s);
}

TEST(IncomingRoute, OpensAnyExistingFileThatTheDesktopHandsOverWhenNoneCanBeImported) {
    const test::TempProfile profile;
    const QString notes = test::makeFile(profile.outsidePath(u"notes.txt"_s));
    const QString bare = test::makeFile(profile.outsidePath(u"gift"_s));
    // In turn: an existing file is taken whatever its ending, as a path or as a URL; an importable
    // ending wins over it even if that file is absent and comes later; an absent file of another
    // kind and a folder give nothing.
    const std::pair<QStringList, std::optional<QString>> cases[] = {
        {{u"--verbose"_s, notes}, notes},
        {{u"file://"_s + bare}, bare},
        {{notes, u"/absent/b.zip"_s}, u"/absent/b.zip"_s},
        {{u"/absent/a.m4a"_s, profile.outsidePath({})}, std::nullopt},
    };
    for (const auto& [arguments, expected] : cases) {
        EXPECT_EQ(openedFileArgument(arguments), expected) << qPrintable(arguments.join(u' '));
    }
}

TEST(IncomingRoute, DecidesByTheEndingAndThenByTheEntries) {
    const test::TempProfile profile;
    const auto archive = [&](QByteArrayView name, const QStringList& entries) {
        return makeArchive(profile.outsidePath(QString::fromUtf8(name)), entries);
    };
    // The stamp 42 is the time passed in below. In `Mé (1)` the é, the space and both brackets
    // each become an underscore, which gives `M___1_`. The long name is cut to 237 characters:
    // with 12 for `incoming_42_` and 6 for `.orvel` that makes 255.
    const auto copy = [&](QByteArrayView name) {
        return IncomingRoute{profile.folders().orvelTempDirectory() + u"/incoming_42_"_s +
                             QString::fromUtf8(name)};
    };
    const QString nested = archive("tool.zip", {u"inner/manifest.json"_s});
    // Near the longest name that a file system takes, which leaves the copy's stamp no room.
    const QString longName(240, u'a');
    // A blank path gives no route and no problem. A known ending keeps its path even if the file
    // is absent, and so does a zip whose manifest lies in an inner folder. The next four are
    // copied: `manifest.json` gives `.orvel`, `index.json` with `starter.json` gives
    // `.orvel-starter`, and `index.json` alone gives `.orvel-backup`. A foreign ending such as
    // `.docx` is refused in spite of the manifest inside.
    const std::pair<QString, IncomingRoute> cases[] = {
        {u" "_s, {}},
        {u"/absent/a.ORVEL-backup"_s, {u"/absent/a.ORVEL-backup"_s}},
        {u"/absent/a.ptf"_s, {u"/absent/a.ptf"_s}},
        {u"/absent/a.zip"_s, {u"/absent/a.zip"_s}},
        {nested, {nested}},
        {archive("Mé (1).ZIP", {u"manifest.json"_s}), copy("M___1_.orvel")},
        {archive("s", {u"index.json"_s, u"starter.json"_s}), copy("s.orvel-starter")},
        {archive("b.", {u"index.json"_s}), copy("b.orvel-backup")},
        {archive(longName.toUtf8() + ".zip", {u"manifest.json"_s}),
         copy(longName.first(237).toUtf8() + ".orvel")},
        {archive("c.docx", {u"manifest.json"_s}), {.problem = Problem::unrecognized}},
        {test::makeFile(profile.outsidePath(u"plain"_s)), {.problem = Problem::unrecognized}},
    };
    for (const auto& [raw, expected] : cases) {
        const IncomingRoute route =
            planIncomingImportRoute(raw, profile.folders(), Timestamp::fromMicroseconds(42));
        EXPECT_EQ(route.routePath, expected.routePath) << qPrintable(raw);
        EXPECT_EQ(route.problem, expected.problem) << qPrintable(raw);
        // A path that differs from the one handed in is a copy, which must hold the same bytes as
        // its source.
        if (route.routePath && route.routePath != raw) {
            EXPECT_EQ(tryReadFile(*route.routePath), tryReadFile(raw));
        }
    }
}

TEST(IncomingRoute, GivesEachCopyANameOfItsOwnWithinOneMicrosecond) {
    const test::TempProfile profile;
    const Timestamp now = Timestamp::fromMicroseconds(42);
    // Equal file names and an equal time make both ask for `incoming_42_gift.orvel`, so the second
    // has to move on to 43. Its extra entry makes the contents differ, so a copy written over the
    // other would show below.
    const QString sources[] = {
        makeArchive(profile.outsidePath(u"one/gift"_s), {u"manifest.json"_s}),
        makeArchive(profile.outsidePath(u"two/gift"_s), {u"manifest.json"_s, u"more.json"_s}),
    };
    QStringList copies;
    for (const QString& source : sources) {
        copies.append(planIncomingImportRoute(source, profile.folders(), now).routePath.value());
    }
    const QDir temporary(profile.folders().orvelTempDirectory());
    EXPECT_EQ(copies, QStringList({temporary.filePath(u"incoming_42_gift.orvel"_s),
                                   temporary.filePath(u"incoming_43_gift.orvel"_s)}));
    for (qsizetype i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(tryReadFile(copies[i]), tryReadFile(sources[i])) << qPrintable(copies[i]);
    }
}

TEST(IncomingFiles, WaitUntilTheRecordingEndsAndAreAllImportedInTurn) {
    test::TestApp app;
    SettingsStore& settings = app.state().settings();
    // Starts away from the Share tab, so that the switch to it at the end can be seen.
    settings.setTabIndex(tabIndex::translate);
    settings.setRecording(true);
    for (const QString& path : {u"/in/work.orvel"_s, u"/in/mine.orvel-backup"_s}) {
        app.window().handleLaunch(path);
        // Work on a file runs on the global thread pool. Waiting for it and then letting the
        // window settle fixes the order in which the files arrive.
        QThreadPool::globalInstance()->waitForDone();
        app->settle();
    }
    EXPECT_FALSE(app->shows(app.l10n().importFailed()));

    // Each import says how it failed, one after the other.
    settings.setRecording(false);
    // The texts differ by kind of file, so their order shows that the `.orvel` file went first and
    // the backup after it.
    EXPECT_EQ(nextSnackBars(app, 2),
              QStringList({app.l10n().importFailed(), app.l10n().backupRecoveryFailed()}));
    EXPECT_EQ(settings.pendingImport(), std::nullopt);
    EXPECT_EQ(settings.currentTabIndex(), tabIndex::share) << "the Share tab takes the file";
}

TEST(IncomingFiles, WaitThroughTheWelcomeFlowForTheTabs) {
    test::TestApp app({.install = test::Install::empty});
    SettingsStore& settings = app.state().settings();
    for (const QString& path : {u"/in/work.orvel"_s, u"/in/gift.orvel-starter"_s}) {
        app.window().openFile(path);
        QThreadPool::globalInstance()->waitForDone();
        app->settle();
    }
    ASSERT_EQ(app.window().phase(), StartupPhase::welcome);
    // The second file queues behind the first and does not take its place.
    EXPECT_EQ(settings.pendingImport(), u"/in/work.orvel"_s);

    test::fillWelcomeForANewTeam(app);
    EXPECT_FALSE(app->shows(app.l10n().importFailed()));
    app->click(app.l10n().continueButton());
    EXPECT_EQ(nextSnackBars(app, 2),
              QStringList({app.l10n().importFailed(), app.l10n().starterImportFailed()}));
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    EXPECT_EQ(settings.pendingImport(), std::nullopt);
}

TEST(IncomingFiles, APackageThatTheFirstRunHeldBackTakesItsTurnAfterTheFileBeforeIt) {
    test::TestApp app({.install = test::Install::empty});
    app.window().openFile(u"/in/work.orvel"_s);
    ASSERT_TRUE(
        test::waitUntil([&] { return app.state().settings().pendingImport().has_value(); }));

    test::fillWelcomeForANewTeam(app);
    // Handed over while the new identity is being stored, which keeps the first run busy; the
    // window then reads the identity back before the tabs show.
    QPointer welcome = app.window().findChild<WelcomeScreen*>();
    const QString identityWrite = u"write "_s + secure_keys::deviceIdentity;
    const QString identityRead = u"read "_s + secure_keys::deviceIdentity;
    // Acts on two calls to the secure store. At the write of the identity it hands the package
    // over, once, since `welcome` is cleared right after. At the next read of the identity it
    // makes the store hang, which holds the window between the end of the first run and the tabs.
    app.secrets.onCall = [&] {
        if (welcome && app.secrets.calls.back() == identityWrite) {
            welcome->handOverRecoveryPackage(u"/in/mine.orvel-backup"_s, 1);
            welcome.clear();
        } else if (!welcome && app.secrets.calls.back() == identityRead) {
            app.secrets.hanging = true;
        }
    };
    app->click(app.l10n().continueButton());
    ASSERT_TRUE(test::waitUntil([&] { return app.secrets.hanging; }));
    app->settle();
    // The package has arrived by now, but it must not have pushed out the file that was pending
    // before it.
    EXPECT_EQ(app.state().settings().pendingImport(), u"/in/work.orvel"_s);

    // Taken out before the release, because a further read of the identity would make the store
    // hang again.
    app.secrets.onCall = {};
    app.secrets.release();
    EXPECT_EQ(nextSnackBars(app, 2),
              QStringList({app.l10n().importFailed(), app.l10n().backupRecoveryFailed()}));
    EXPECT_EQ(app.window().phase(), StartupPhase::tabs);
    EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverFailed())) << "the first run held it back";
}

// A file that waited through an unreadable store is not the one that a file opened during the
// next check replaces.
TEST(IncomingFiles, ThatWaitedBeforeACheckAreKeptThroughIt) {
    test::TestApp app;
    app.stop();
    app.profile.disk().setUnreadable(true);
    app.start();
    ASSERT_TRUE(test::waitUntil([&] { return app.window().phase() == StartupPhase::unreadable; }));
    const auto open = [&](const QString& path) {
        app.window().openFile(path);
        QThreadPool::globalInstance()->waitForDone();
        app->settle();
    };
    open(u"/in/work.orvel"_s);

    app.profile.disk().setUnreadable(false);
    // Stalled lists keep the retry in the checking phase for as long as the two files below are
    // being opened.
    app.profile.disk().setListsStalled(true);
    app->click(app.l10n().retryButton());
    ASSERT_EQ(app.window().phase(), StartupPhase::checking);
    open(u"/in/first.orvel-backup"_s);
    open(u"/in/mine.orvel-backup"_s);
    app.profile.disk().setListsStalled(false);
    // Three files but two messages: `work.orvel` keeps its place from before the check, and of the
    // two opened during it the later one replaces the earlier.
    EXPECT_EQ(nextSnackBars(app, 2),
              QStringList({app.l10n().importFailed(), app.l10n().backupRecoveryFailed()}));
}

TEST(IncomingFiles, BringOtherToolsExportsToTheirImport) {
    test::TestApp app;
    const QDir samples = sampleExports(app);
    const AppLocalizations& l10n = app.l10n();
    // An AVTT import goes on to offer the texts of the same tool.
    const std::tuple<QString, QString, bool> cases[] = {
        {u"apm_two_passages.ptf"_s, l10n.avttImportSummary(2, 2), false},
        {u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s, l10n.avttImportSummary(3, 3), true},
        {u"btt_mark.zip"_s, l10n.avttImportSummary(2, 2), false},
    };
    for (const auto& [name, summary, offersTexts] : cases) {
        app.window().handleLaunch(samples.filePath(name));
        ASSERT_TRUE(app->waitFor(u"share-import-target"_s)) << qPrintable(name);
        app->click(l10n.importLabel());
        EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == summary; }))
            << qPrintable(name);
        // The offer is declined, as the same application takes the next file and that one waits
        // until this import is done.
        if (offersTexts) {
            ASSERT_TRUE(app->waitFor(u"share-text-import-offer"_s));
            app->click(l10n.cancelButton());
        }
    }
}

// Each file asks where it goes on a sheet of its own: the next waits until the one before is done.
TEST(IncomingFiles, HandedOverTogetherAskOneAfterTheOther) {
    test::TestApp app;
    const QDir samples = sampleExports(app);
    SettingsStore& settings = app.state().settings();
    settings.setRecording(true);
    for (const QString& name : {u"apm_two_passages.ptf"_s, u"btt_mark.zip"_s}) {
        app.window().handleLaunch(samples.filePath(name));
        QThreadPool::globalInstance()->waitForDone();
        app->settle();
    }
    EXPECT_FALSE(app->shows(u"share-import-target"_s));
    settings.setRecording(false);
    // Counts the widgets by name instead of looking for one, so a second sheet beside the first is
    // noticed as well.
    const auto sheetsShown = [&] {
        return std::ranges::count_if(app->all<QWidget>(), [](const QWidget* widget) {
            return widget->objectName() == u"share-import-target"_s;
        });
    };
    for (int file = 0; file < 2; ++file) {
        ASSERT_TRUE(app->waitFor(u"share-import-target"_s)) << file;
        // This wait is meant to run out: a second sheet gets 300 ms to appear, and the short limit
        // keeps a passing test quick.
        EXPECT_FALSE(
            test::waitUntil([&] { return sheetsShown() > 1; }, std::chrono::milliseconds(300)))
            << file;
        app->click(app.l10n().importLabel());
        EXPECT_TRUE(test::waitUntil([&] {
            return app.snackBarText() == app.l10n().avttImportSummary(2, 2);
        })) << file;
        // Both files end in the same summary, so the first bar has to go, or it would satisfy the
        // wait of the second round.
        app.context().ui.snackBars.hideCurrent();
    }
}

TEST(IncomingRoute, KeepsABttExportAnArchiveDespiteItsManifest) {
    const test::TempProfile profile;
    QDir samples(profile.outsidePath(u"samples"_s));
    ensureFolder(samples.path());
    test::writeSampleBttExport(samples);
    const QString zip = samples.filePath(u"btt_mark.zip"_s);
    const QString bare = samples.filePath(u"btt_mark"_s);
    // Without an ending the copy is judged by its entries, where a manifest would otherwise mean
    // `.orvel`; a BTT export has to come out as `.zip`.
    ASSERT_TRUE(QFile::copy(zip, bare));
    const Timestamp now = Timestamp::fromMicroseconds(42);
    EXPECT_EQ(planIncomingImportRoute(zip, profile.folders(), now).routePath, zip);
    const auto copy = planIncomingImportRoute(bare, profile.folders(), now).routePath;
    EXPECT_EQ(copy, profile.folders().orvelTempDirectory() + u"/incoming_42_btt_mark.zip"_s);
}

TEST(IncomingFiles, AreNeverDroppedSilently) {
    test::TestApp app;
    app.window().openFile(test::makeFile(app.profile.outsidePath(u"notes.txt"_s)));
    EXPECT_TRUE(app->waitFor(withFileEndingsIsolated(app.l10n().importUnrecognizedFile())));

    const QString temporary = app.profile.folders().orvelTempDirectory();
    // A plain file takes the place of the temporary folder, so the copy of the archive cannot be
    // written and the import has to say that it failed.
    ASSERT_TRUE(QDir(temporary).removeRecursively());
    test::makeFile(temporary);
    app.window().openFile(makeArchive(app.profile.outsidePath(u"a.zip"_s), {u"pack.json"_s}));
    EXPECT_TRUE(app->waitFor(app.l10n().importFailed()));

    test::TestApp firstRun({.install = test::Install::empty});
    // On a first run the welcome takes a backup itself, so the message is the welcome's own and
    // not that of the tabs.
    firstRun.window().openFile(u"/in/mine.orvel-backup"_s);
    EXPECT_TRUE(firstRun->waitFor(firstRun.l10n().welcomeRecoverFailed()));
}

} // namespace
} // namespace orvel
