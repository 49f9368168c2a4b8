// Imports of other tools' exports cut short at each of their steps, as a crash would leave the
// disk: the preference file takes no more commits from that moment, and the files are put back as
// they were then. The next start takes back what was begun, and a second attempt makes one project.

#include "models/comments/refine_session.h"
#include "platform/preferences/preference_store.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/share/share_import_rig.h"
#include "services/share/tool_export_samples.h"
#include "services/tool_imports/tool_import_journal.h"
#include "support/records/builders.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

/// Where an import is cut short.
enum class Moment {
    /// The project is made and nothing else.
    projectMade,
    /// The first take is staged and converted.
    firstTakeConverted,
    /// Every take is converted, none stored.
    allConverted,
    /// The records are stored, the working files not yet tidied.
    recordsStored,
};

void copyTree(const QString& from, const QString& to) {
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
    }
}

class ToolImportInterruption : public testing::Test, protected test::ShareImportRig {
protected:
    void SetUp() override {
        test::prepareToolImports(*this, samples);
        install.settle();
    }

    /// The folders whose files a crash would leave as they were.
    [[nodiscard]] QStringList crashFolders() const {
        return {install.supportPath(u"recordings"_s), install.supportPath(u"refine_comments"_s),
                install.folders().orvelTempDirectory()};
    }

    /// From now on nothing more reaches the preference file, and the files are kept as they are.
    void crashNow() {
        if (crashed) {
            return;
        }
        crashed = true;
        install.disk().setFailing(true);
        for (const QString& folder : crashFolders()) {
            copyTree(folder, aside.filePath(QString::number(qHash(folder))));
        }
    }

    /// Saves what the store holds at this moment, what the running import holds back included, as
    /// a save that cannot wait for the import does, and then ends as a crash would.
    QCoro::Task<> quitThenCrash() {
        co_await install->flush();
        crashNow();
    }

    /// Starts again on the disk that the crash left.
    void restartAfterCrash() {
        ASSERT_TRUE(crashed);
        for (const QString& folder : crashFolders()) {
            deleteTreeQuietly(folder);
            copyTree(aside.filePath(QString::number(qHash(folder))), folder);
        }
        install.restart();
    }

    void crashAt(Moment moment) {
        view.onProgress = [this, moment, calls = 0](int done, int total) mutable {
            ++calls;
            if ((moment == Moment::projectMade && calls == 1) ||
                (moment == Moment::firstTakeConverted && done == 1 && calls > 1) ||
                (moment == Moment::allConverted && done == total && calls > 1)) {
                crashNow();
            }
        };
        view.onProgressHidden = [this, moment] {
            if (moment == Moment::recordsStored) {
                crashNow();
            }
        };
    }

    [[nodiscard]] QList<Project> projectsNamed(const QString& name) {
        QList<Project> found;
        for (const Project& project : install->projects().projects()) {
            if (project.name == name) {
                found.append(project);
            }
        }
        return found;
    }

    [[nodiscard]] QList<CustomPassage> passagesOf(const QString& projectId) {
        CustomPassageService passages(install.preferences());
        passages.load(projectId);
        return passages.passages();
    }

    /// Zero-byte or half-written audio, and working folders of imports.
    [[nodiscard]] QStringList leftovers() const {
        QStringList found;
        for (const QString& folder : crashFolders()) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QFileInfo file(files.next());
                if (file.size() == 0 || file.fileName().endsWith(u".part"_s) ||
                    file.path() != folder) {
                    found.append(file.filePath());
                }
            }
        }
        return found;
    }

    [[nodiscard]] bool recover() {
        return await(recoverInterruptedToolImports(install.state(), install.preferences()));
    }

    /// An import on the restarted install: the rig's own refers to the state before.
    void importAgain(const QString& path) {
        test::ScriptedShareView again;
        again.targetChoice = view.targetChoice;
        ShareImports fresh(services(), again);
        await(fresh.importFromPath(path));
        EXPECT_TRUE(again.errors.isEmpty()) << again.errors.join(u'\n').toStdString();
    }

    QDir samples{install.outsidePath(u"samples"_s)};
    QDir aside{install.outsidePath(u"aside"_s)};
    bool crashed = false;
};

// A disk that refuses the first note of an import, before any file is read, stops it with a
// message rather than in silence, and leaves nothing behind.
TEST_F(ToolImportInterruption, AnImportWhoseFirstNoteTheDiskRefusesSaysSo) {
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Refused"_s};
    install.disk().setFailing(true);
    await(imports.importFromPath(samples.filePath(u"apm_two_passages.ptf"_s)));
    install.disk().setFailing(false);

    EXPECT_EQ(view.errors, QStringList{u"Couldn't read that file."_s});
    EXPECT_FALSE(imports.isImporting());
    EXPECT_TRUE(projectsNamed(u"Refused"_s).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u'\n').toStdString();
}

struct CrashCase {
    const char* file;
    int takes;
    Moment moment;
};

void PrintTo(const CrashCase& crash, std::ostream* stream) {
    *stream << crash.file << " at " << int(crash.moment);
}

class ToolImportCrash : public ToolImportInterruption,
                        public testing::WithParamInterface<CrashCase> {};

TEST_P(ToolImportCrash, TheNextStartTakesBackWhatWasBegunAndASecondTryMakesOneProject) {
    const CrashCase& crash = GetParam();
    const QString path = samples.filePath(QString::fromUtf8(crash.file));
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Crashed"_s};
    crashAt(crash.moment);
    await(imports.importFromPath(path));
    restartAfterCrash();

    EXPECT_TRUE(recover());
    EXPECT_TRUE(projectsNamed(u"Crashed"_s).isEmpty());
    EXPECT_EQ(install->projects().activeProjectId(), u"earlier"_s);
    EXPECT_TRUE(passagesOf(u"earlier"_s).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u'\n').toStdString();
    EXPECT_TRUE(importJournalKeys(install.preferences(), toolImportJournalPrefix).isEmpty());
    EXPECT_FALSE(recover()) << "told once";

    importAgain(path);
    const QList<Project> made = projectsNamed(u"Crashed"_s);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(install->takes().takesInProject(made.first().id).size(), crash.takes);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ToolImportCrash,
    testing::Values(CrashCase{"apm_two_passages.ptf", 2, Moment::projectMade},
                    CrashCase{"apm_two_passages.ptf", 2, Moment::firstTakeConverted},
                    CrashCase{"apm_two_passages.ptf", 2, Moment::allConverted},
                    CrashCase{"AVTT-My-Project_2024_05_01T10_20_30Z.zip", 3, Moment::projectMade},
                    CrashCase{"AVTT-My-Project_2024_05_01T10_20_30Z.zip", 3, Moment::allConverted},
                    CrashCase{"btt_mark.zip", 2, Moment::firstTakeConverted}));

TEST_F(ToolImportInterruption, AnImportWhoseRecordsLandedIsKeptAndTidied) {
    const QString path = samples.filePath(u"apm_two_passages.ptf"_s);
    view.targetChoice = ImportTargetChoice{.newProjectName = u"Landed"_s};
    crashAt(Moment::recordsStored);
    await(imports.importFromPath(path));
    restartAfterCrash();

    EXPECT_FALSE(recover()) << "nothing was undone";
    const QList<Project> made = projectsNamed(u"Landed"_s);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(install->takes().takesInProject(made.first().id).size(), 2);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u'\n').toStdString();
    EXPECT_TRUE(importJournalKeys(install.preferences(), toolImportJournalPrefix).isEmpty());
}

TEST_F(ToolImportInterruption, AnImportWhoseOnlyTakeFailsLeavesNoPassage) {
    const QString path = install.outsidePath(u"AVTT-Broken_2024_05_01T10_20_30Z.zip"_s);
    test::writeSoundlessAvttExport(path);
    view.targetChoice = ImportTargetChoice{.existingProjectId = u"earlier"_s};
    await(imports.importFromPath(path));
    EXPECT_EQ(view.errors, QStringList{u"Couldn't read that file."_s});
    EXPECT_TRUE(passagesOf(u"earlier"_s).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u'\n').toStdString();
    EXPECT_TRUE(importJournalKeys(install.preferences(), toolImportJournalPrefix).isEmpty());
}

TEST_F(ToolImportInterruption, AQuitWhileCommentsMoveToTheirOwnVersionLosesNone) {
    // The comment on version 1 waits on version 2's take until version 1 comes in too, and
    // thousands of comments after it keep the move under way for many turns.
    const QByteArray mp3 = test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s);
    test::ApmExportFixture fixture;
    fixture.project(u"9"_s, u"Luke"_s, u"Hausa"_s)
        .row(u"passages"_s, test::apmRow(u"10"_s, {{"book", "LUK"},
                                                   {"start-chapter", 1},
                                                   {"start-verse", 1},
                                                   {"end-chapter", 1},
                                                   {"end-verse", 4}}))
        .row(u"mediafiles"_s, test::apmRow(u"m1"_s, {{"passage-id", "10"}, {"version-number", 1}}))
        .row(u"mediafiles"_s, test::apmRow(u"m2"_s, {{"passage-id", "10"}, {"version-number", 2}}))
        .row(u"attachedmediafiles"_s, test::apmRow(u"m1"_s, {{"audio-url", "media/one.mp3"}}))
        .row(u"attachedmediafiles"_s, test::apmRow(u"m2"_s, {{"audio-url", "media/two.mp3"}}))
        .row(u"discussions"_s, test::apmRow(u"d1"_s, {{"mediafile-id", "m1"}}))
        .row(u"discussions"_s, test::apmRow(u"d2"_s, {{"mediafile-id", "m2"}}))
        .row(u"comments"_s, test::apmRow(u"move"_s, {{"discussion-id", "d1"},
                                                     {"comment-text", "Slower"},
                                                     {"date-created", "2001-01-01T00:00:00Z"}}))
        .file(u"media/one.mp3"_s, mp3)
        .file(u"media/two.mp3"_s, mp3 + "2");
    for (int index = 0; index < 3000; ++index) {
        fixture.row(u"comments"_s, test::apmRow(QString::number(index),
                                                {{"discussion-id", "d2"},
                                                 {"comment-text", "Fine"},
                                                 {"date-created", "2002-01-01T00:00:00Z"}}));
    }
    const QString path = install.outsidePath(u"moving.ptf"_s);
    fixture.write(path);
    view.targetChoice = ImportTargetChoice{.existingProjectId = u"earlier"_s};
    await(imports.importFromPath(path));
    const auto holdersOfTheComment = [this] {
        QStringList holders;
        for (const TranslationRecording& take : install->takes().takesInProject(u"earlier"_s)) {
            for (const RefineComment& comment :
                 install->comments().refineSessionFor(take.id).comments) {
                if (comment.id == u"apm-move"_s) {
                    holders.append(take.id);
                }
            }
        }
        return holders;
    };
    const QStringList waiting = holdersOfTheComment();
    ASSERT_EQ(waiting.size(), 1);

    // Every version now: once the comment is on version 1's take, a quit saves the store.
    view.targetChoice =
        ImportTargetChoice{.existingProjectId = u"earlier"_s, .importAllTakes = true};
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (!crashed && holdersOfTheComment() != waiting && !holdersOfTheComment().isEmpty()) {
            watch.stop();
            launch(quitThenCrash());
        }
    });
    watch.start(0);
    await(imports.importFromPath(path));
    ASSERT_TRUE(test::waitUntil([this] { return crashed; }));
    restartAfterCrash();

    EXPECT_TRUE(recover()) << "the cut-short import is taken back";
    EXPECT_EQ(holdersOfTheComment(), waiting);
}

} // namespace
} // namespace orvel
