// A first run that starts from another recording tool's export, in the real window.

#include "app/main_window.h"
#include "l10n/display_text.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/import_journal/import_journal.h"
#include "services/security/identity_service.h"
#include "services/tool_imports/tool_import_journal.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/tool_exports/sample_exports.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "utils/zip/zip_writer.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Install;
using test::TestApp;

const QString couldNotRead = u"Couldn't read that file."_s;

// Every test gets a fresh empty install with sample exports beside it. The helpers that lead
// through the steps return whether they got there instead of asserting, so a test can stop at its
// own line when one fails.
class WelcomeImport : public testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist before the samples are written into it.
        QDir().mkpath(samples.path());
        test::writeSampleApmExport(samples);
        test::writeSampleBttExport(samples);
    }

    void pickOnSetupStep(const QStringList& files) {
        // Scripts a single answer, so it is set anew before every pick. An empty list is an answer
        // too, and RefusesWhatIsNoExportAndStaysOnTheSetup uses it.
        app.fileDialogs.filesToPick = {files};
        app->click(u"Import from another app"_s);
    }

    /// An AVTT export with a passage whose audio no reader can decode.
    [[nodiscard]] QString brokenAvttExport() const {
        const QString path = samples.filePath(u"AVTT-Broken_2024_05_01T10_20_30Z.zip"_s);
        ZipWriter zip(path);
        // The archive and the entry's name are in order, so the export is recognized and counted
        // as ready. It fails only later, when the import converts the audio.
        zip.addBytes(u"Mark 1.1-2-audio.mp3"_s, "this is no sound at all");
        zip.finish();
        return path;
    }

    /// An AVTT export of three passages, the last of which has audio that no reader can decode.
    [[nodiscard]] QString partlyBrokenAvttExport() const {
        const QString path = samples.filePath(u"AVTT-Mark_2024_05_01T10_20_30Z.zip"_s);
        ZipWriter zip(path);
        zip.addBytes(u"Mark 1.1-2-audio.mp3"_s,
                     test::encodedAudio(test::tone(440, 2s), u"take.mp3"_s));
        zip.addBytes(u"Mark 1.3-4-audio.mp3"_s,
                     test::encodedAudio(test::tone(550, 2s), u"take.mp3"_s));
        // Comes after two good takes, so by the time it fails there is something worth keeping.
        zip.addBytes(u"Mark 1.5-6-audio.mp3"_s, "this is no sound at all");
        zip.finish();
        return path;
    }

    [[nodiscard]] bool reachesTabs() const {
        return test::waitUntil([&] { return app.window().phase() == StartupPhase::tabs; });
    }

    /// A first run from the export `file`, by Ana, up to her tap on Continue once it is read as
    /// `ready`.
    [[nodiscard]] bool continueWithExport(const QString& file, const QString& ready) {
        app->click(u"Continue"_s);
        if (!app->waitFor(u"Already have data?"_s)) {
            return false;
        }
        pickOnSetupStep({file});
        // The wait has to come before the name and the tap, as the step does not go on until the
        // export is read.
        if (!app->waitFor(ready)) {
            return false;
        }
        app->type(u"Ana"_s);
        app->click(u"Continue"_s);
        return true;
    }

    /// A first run from the export of two passages, by Ana, up to the tabs.
    [[nodiscard]] bool importTheApmSample() {
        return continueWithExport(samples.filePath(u"apm_two_passages.ptf"_s),
                                  u"2 recordings ready to import"_s) &&
               reachesTabs();
    }

    // Must stay above samples, whose initializer asks this app's profile for a path; members are
    // initialized in the order they are declared.
    TestApp app{{.install = Install::empty}};
    QDir samples{app.profile.outsidePath(u"samples"_s)};
};

TEST_F(WelcomeImport, AnApmExportBecomesTheFirstProject) {
    ASSERT_TRUE(importTheApmSample());
    // Every take came in, which needs no word.
    EXPECT_TRUE(app.snackBarText().isEmpty());

    const Project* project = app.state().projects().activeProject();
    ASSERT_TRUE(project);
    // The name joins the project and the language that the export gives.
    EXPECT_EQ(project->name, u"Luke — Hausa"_s);
    EXPECT_EQ(project->projectType, ProjectType::ancient);
    const auto identity = app.context().identity.identity();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->displayName, u"Ana"_s);
    // The project must belong to the identity made in this same run, which shows that the identity
    // was there before the project.
    EXPECT_EQ(project->creatorFingerprint, identity->fingerprint);
    EXPECT_EQ(app.state().takes().takesInProject(project->id).size(), 2);
}

TEST_F(WelcomeImport, AnExportWhoseProjectNameShowsNothingIsNamedAfterItsFile) {
    // A zero-width space and a word joiner: the export names its project, but nothing shows.
    test::writeSampleApmExport(
        samples, {.file = u"Luke draft.ptf"_s, .project = u"\u200B\u2060"_s, .language = u""_s});
    // The file is picked by the name it was written under, and that name, ending included, is what
    // the project gets in the end.
    ASSERT_TRUE(continueWithExport(samples.filePath(u"Luke draft.ptf"_s),
                                   u"2 recordings ready to import"_s) &&
                reachesTabs());
    const Project* project = app.state().projects().activeProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->name, u"Luke draft.ptf"_s);
}

TEST_F(WelcomeImport, NotesTheProjectBeforeItIsMadeSoThatACrashTakesItBack) {
    PreferenceStore& preferences = app.profile.preferences();
    // What the journal named at the moment the project first stood in the state.
    std::optional<QStringList> notedWhenMade;
    // Listens to each change of the state but records only the first at which a project exists.
    // Looking after the import would be too late, as the journal is gone by then.
    QObject::connect(&app.state(), &OrvelAppState::changed, [&] {
        if (notedWhenMade || app.state().projects().projects().isEmpty()) {
            return;
        }
        // Set before the journals are read, so that an empty list means a project without a note,
        // while an unset optional means that no project was ever seen.
        notedWhenMade = QStringList();
        for (const QString& key : importJournalKeys(preferences, toolImportJournalPrefix)) {
            if (const auto journal = readImportJournal(preferences, key)) {
                notedWhenMade->append(journal->projectIds);
            }
        }
    });
    ASSERT_TRUE(importTheApmSample());

    const Project* project = app.state().projects().activeProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(notedWhenMade);
    // Exactly this project and nothing else. Had the note been written after the project was made,
    // the list would be empty here.
    EXPECT_EQ(*notedWhenMade, QStringList{project->id});
    EXPECT_TRUE(importJournalKeys(preferences, toolImportJournalPrefix).isEmpty())
        << "settled once the import was over";
}

TEST_F(WelcomeImport, SaysWhatCameInWhenSomeTakesFailed) {
    // All three count as ready, including the broken one, because its audio is not decoded until
    // the import.
    ASSERT_TRUE(continueWithExport(partlyBrokenAvttExport(), u"3 recordings ready to import"_s));
    ASSERT_TRUE(reachesTabs());

    const Project* project = app.state().projects().activeProject();
    ASSERT_TRUE(project);
    // The failed take costs only itself: the project and the two good takes stay, and the run
    // still reaches the tabs.
    EXPECT_EQ(app.state().takes().takesInProject(project->id).size(), 2);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == u"Imported 2 recordings into 2 passages."_s; }));
    // The messages queue up, so the one about the failure shows only after the first is gone.
    app.context().ui.snackBars.hideCurrent();
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == couldNotRead; }));
}

TEST_F(WelcomeImport, GoingBackForgetsTheExport) {
    app->click(u"Continue"_s);
    pickOnSetupStep({samples.filePath(u"btt_mark.zip"_s)});
    ASSERT_TRUE(app->waitFor(u"2 recordings ready to import"_s));
    app->goBack();
    app->click(u"New setup"_s);
    EXPECT_FALSE(app->shows(u"2 recordings ready to import"_s));
    app->type(u"Ana"_s);
    app->click(u"Continue"_s);
    // The step for a new project follows, as in a run that never picked a file. Had the export
    // been kept, Continue would have started its import.
    EXPECT_TRUE(app->waitFor(u"Choose a type and enter a name"_s));
}

TEST_F(WelcomeImport, ABrokenExportLeavesNothingBehind) {
    ASSERT_TRUE(continueWithExport(brokenAvttExport(), u"1 recording ready to import"_s));
    // The message comes first and the checks after it, since until then the import may still be
    // under way.
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == couldNotRead; }));
    EXPECT_TRUE(app->waitFor(u"New setup"_s));
    // Deleted projects count here too: one that was made and then only marked as deleted would
    // still be a trace.
    EXPECT_TRUE(app.state().projects().allProjectsIncludingDeleted().isEmpty());
    // Checks the store, and the next line the state in memory, since an identity could linger in
    // either one.
    EXPECT_FALSE(test::await(app.context().identity.hasPersistedIdentity()));
    EXPECT_TRUE(app.state().identities().localFingerprint().isEmpty());
}

TEST_F(WelcomeImport, AFailedImportKeepsAnIdentityThatItDidNotMake) {
    const DeviceIdentity stored =
        test::await(IdentityService(app.secrets, app.context().clock).createIdentity(u"Bo"_s, {}));
    // A copy of the whole store, so the comparison after the failure notices an entry that was
    // removed, added or rewritten.
    const auto entries = app.secrets.entries;
    // Continue takes no tap while the picked export is being read.
    ASSERT_TRUE(continueWithExport(brokenAvttExport(), u"1 recording ready to import"_s));
    ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == couldNotRead; }));
    EXPECT_TRUE(app.secrets.entries == entries);

    // The failed run is back on the setup step, so another export can be picked without a restart,
    // and no name is typed again.
    pickOnSetupStep({samples.filePath(u"btt_mark.zip"_s)});
    ASSERT_TRUE(app->waitFor(u"2 recordings ready to import"_s));
    app->click(u"Continue"_s);
    ASSERT_TRUE(reachesTabs());
    EXPECT_EQ(app.state().projects().activeProject()->name, u"Mark — Kiswahili"_s);
    // The second import takes up Bo's stored identity, although Ana was the name typed in this
    // run.
    EXPECT_EQ(app.state().projects().activeProject()->creatorFingerprint, stored.fingerprint);
}

TEST_F(WelcomeImport, ReadsATrFileThatIsNoContainerLikeAnyOther) {
    const QString renamed = samples.filePath(u"LUKE.TR"_s);
    // The content is an APM export and only the name says .TR, so the file has to be judged by
    // what it holds and not by its ending.
    ASSERT_TRUE(QFile::copy(samples.filePath(u"apm_two_passages.ptf"_s), renamed));
    app->click(u"Continue"_s);
    pickOnSetupStep({renamed});
    EXPECT_TRUE(app->waitFor(u"2 recordings ready to import"_s));
}

TEST_F(WelcomeImport, RefusesWhatIsNoExportAndStaysOnTheSetup) {
    const QString container = samples.filePath(u"MARK.TR"_s);
    // This one does hold a BTT container. Its capital ending must lead to the same advice as a
    // small one.
    QFile::copy(samples.filePath(u"mark.tr"_s), container);
    const QString holiday = samples.filePath(u"holiday.zip"_s);
    {
        // A sound archive with nothing of a recording tool in it, which gets a different message
        // from one that cannot be read.
        ZipWriter zip(holiday);
        zip.addBytes(u"photo.txt"_s, "not a recording");
        zip.finish();
    }
    const QString damaged = samples.filePath(u"damaged.zip"_s);
    {
        // The block closes the file, which flushes the buffered bytes to disk before anything
        // picks it.
        QFile cut(damaged);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Begins with the signature of a ZIP entry but ends before any directory, so it passes for
        // an archive at first sight and then cannot be read. The space after \x04 also ends the
        // escape, which would otherwise take in the c.
        cut.write("PK\x03\x04 cut short");
    }
    // Nothing to read from, and a pipe would hold its reader until someone wrote to it.
    const QString pipe = samples.filePath(u"pipe.zip"_s);
    // Checked, because without the pipe the case would pass as a file that does not exist.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = samples.filePath(u"folder.ptf"_s);
    // A folder whose name ends like an export, so the ending alone would let it through.
    QDir().mkpath(folder);
    const std::pair<QStringList, QString> cases[] = {
        {{container},
         withFileEndingsIsolated(u"This is a BTT Recorder .tr file. In BTT Recorder, export the "
                                 u"project as a ZIP instead, "
                                 "then import that."_s)},
        {{holiday},
         withFileEndingsIsolated(
             u"That file wasn't recognized. Import a recordings export (.zip) from another app."_s)},
        {{damaged}, couldNotRead},
        {{pipe}, couldNotRead},
        {{folder}, couldNotRead},
        {{}, u"This file is not on the device. Download it locally first, then import."_s},
    };
    app->click(u"Continue"_s);
    // All cases run one after another in the same first run, so each refusal must also leave the
    // step fit for the next pick.
    for (const auto& [files, message] : cases) {
        // Each case is to say its own message, not to find the one before still showing.
        app.context().ui.snackBars.clear();
        pickOnSetupStep(files);
        // An expectation and not an assertion, so one wrong message does not keep the remaining
        // cases from running.
        EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText() == message; }))
            << message.toStdString();
        EXPECT_TRUE(app->shows(u"New setup"_s));
    }
    // A cancelled picker says nothing more.
    app->click(u"Import from another app"_s);
    EXPECT_TRUE(app->shows(u"New setup"_s));
    // The field for the name belongs to an export that was read, so its absence shows that none of
    // these files was taken for one.
    EXPECT_FALSE(app->shows(u"Your name"_s));
}

} // namespace
} // namespace orvel
