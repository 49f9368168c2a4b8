#include "app/main_window.h"
#include "models/comments/refine_session.h"
#include "platform/desktop/single_instance.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/app/test_app.h"
#include "support/child_test.h"
#include "support/tool_exports/tool_export_fixtures.h"
#include "support/waiting.h"
#include "views/context/app_lifecycle.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <memory>
#include <optional>

namespace orvel {
namespace {

using test::TestApp;

TEST(Quit, WaitsForEveryEditorAndThenForTheDisk) {
    TestApp app;
    DesktopQuitBarrier& barrier = app.context().quitBarrier;
    QObject editors[2];
    for (QObject& editor : editors) {
        app.context().lifecycle.onExitRequest(&editor, [&barrier] {
            barrier.arm();
            return ExitAnswer::cancel;
        });
    }
    app->click(app.l10n().infoTooltip());

    app.requestClose();
    barrier.release();
    app->settle();
    EXPECT_FALSE(app.hasEnded());

    app.profile.disk().setStalled(true);
    app.state().settings().setPlaybackRate(1.5);
    barrier.release();
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    app->settle();
    EXPECT_FALSE(app.hasEnded());

    app.profile.disk().setStalled(false);
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

constexpr auto laterLaunchVariable = "ORVEL_TEST_LATER_LAUNCH";

/// In the child: a later launch with a file, which says when it has tried to hand that over and
/// then how its claim ended. It is given the profile and the folder of the parent's socket.
TEST(Quit, ChildLaunchesWithAFile) {
    ORVEL_CHILD_TEST_VALUE(folders, laterLaunchVariable);
    const QStringList profileAndRuntime = folders.split(QDir::listSeparator());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(profileAndRuntime.at(1)));
    SingleInstance later(profileAndRuntime.at(0));
    QCoro::Task<SingleInstance::Claim> claim = later.claim(u"/in/later.orvel"_s);
    test::tellParent("claiming");
    const bool tookTheProfile = test::await(std::move(claim)) == SingleInstance::Claim::first;
    test::tellParent(tookTheProfile ? "took the profile" : "handed over");
}

TEST(Quit, TurnsLaterLaunchesAwayOnceUnderWaySoThatTheyStartThemselves) {
    TestApp app;
    auto instance = std::make_unique<SingleInstance>(app.profile.folders().profileDirectory());
    ASSERT_EQ(test::await(instance->claim({})), SingleInstance::Claim::first);
    app.window().takeLaunchesFrom(*instance);
    const QSignalSpy taken(instance.get(), &SingleInstance::launchRequested);

    app.profile.disk().setStalled(true);
    app.state().settings().setPlaybackRate(1.5);
    app.requestClose();
    ASSERT_TRUE(test::waitUntil([&] { return app.profile.disk().isHoldingCommit(); }));
    const auto later =
        test::startChildTest(u"Quit.ChildLaunchesWithAFile"_s, laterLaunchVariable,
                             app.profile.folders().profileDirectory() + QDir::listSeparator() +
                                 qEnvironmentVariable("XDG_RUNTIME_DIR"));
    // What the child says, past what the test program itself prints.
    const auto nextLine = [&] {
        const QByteArrayList said{"claiming", "took the profile", "handed over"};
        QByteArray line;
        (void)test::waitUntil([&] {
            line = later->canReadLine() ? later->readLine().trimmed() : QByteArray();
            return said.contains(line) || later->state() == QProcess::NotRunning;
        });
        return line;
    };
    ASSERT_EQ(nextLine(), "claiming");
    app->settle();

    app.profile.disk().setStalled(false);
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    instance.reset();
    EXPECT_EQ(nextLine(), "took the profile");
    EXPECT_TRUE(taken.isEmpty()) << "a file taken as the application ends would go with it";
    EXPECT_TRUE(later->waitForFinished(static_cast<int>(test::patience.count())));
}

TEST(Quit, TakesLaterLaunchesAgainOnceTheEndIsCalledOff) {
    TestApp app;
    const QString profile = app.profile.folders().profileDirectory();
    SingleInstance instance(profile);
    ASSERT_EQ(test::await(instance.claim({})), SingleInstance::Claim::first);
    app.window().takeLaunchesFrom(instance);
    const QSignalSpy taken(&instance, &SingleInstance::launchRequested);
    DesktopQuitBarrier& barrier = app.context().quitBarrier;
    QObject editor;
    app.context().lifecycle.onExitRequest(&editor, [&barrier] {
        barrier.arm();
        return ExitAnswer::cancel;
    });

    app.requestClose();
    ASSERT_TRUE(app.window().quitFlow().isEnding());
    barrier.abandon();
    SingleInstance later(profile);
    EXPECT_EQ(test::await(later.claim(u"/in/later.orvel"_s)), SingleInstance::Claim::handedOver);
    EXPECT_EQ(taken, QList<QVariantList>({{u"/in/later.orvel"_s}}));
    EXPECT_TRUE(app->waitFor(app.l10n().importFailed())) << "the window took the file";
    EXPECT_FALSE(app.hasEnded());
}

// Nothing calls a shutdown off, so it is under way also while an editor holds it up without the
// barrier, as an emergency delete does; a file taken meanwhile would go with the application.
TEST(Quit, IsEndingFromTheStartOfAShutdown) {
    TestApp app;
    QObject editor;
    app.context().lifecycle.onExitRequest(&editor, [] { return ExitAnswer::cancel; });

    app.window().closeForShutdown();
    EXPECT_TRUE(app.window().quitFlow().isEnding());
}

TEST(Quit, SaysWhenChangesAreNotSavedAndAsksBeforeLosingThem) {
    TestApp app;
    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(1.5);
    ASSERT_TRUE(app->waitFor(app.l10n().savingFailingNotice()));

    app.requestClose();
    app->click(app.l10n().cancelButton());
    app.profile.disk().setFailing(false);
    ASSERT_TRUE(app->waitForGone(app.l10n().savingFailingNotice()));
    EXPECT_FALSE(app.hasEnded());

    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(2);
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitUnsavedTitle()));
    app->click(app.l10n().closeButton());
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

// A quit that waits says for what: an editor that saves, the disk, or an import that is still
// running.
TEST(Quit, SaysWhatItWaitsFor) {
    TestApp app;
    DesktopQuitBarrier& barrier = app.context().quitBarrier;
    auto editor = std::make_unique<QObject>();
    app.context().lifecycle.onExitRequest(editor.get(), [&barrier] {
        barrier.arm();
        return ExitAnswer::cancel;
    });
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitWaitingForSave()));
    // What the editor saved would be lost, so the end is called off, and nothing waits any more.
    barrier.abandon();
    ASSERT_TRUE(app->waitForGone(app.l10n().quitWaitingForSave()));
    app->settle();
    EXPECT_FALSE(app.hasEnded());

    editor.reset();
    app.profile.disk().setStalled(true);
    app.state().settings().setPlaybackRate(1.5);
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitWaitingForSave()));
    app.profile.disk().setStalled(false);
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));

    app.restart();
    std::optional<StoreCore::Batch> import;
    import.emplace(app.state().core());
    app.state().settings().setPlaybackRate(2);
    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitWaitingForImport()));
    EXPECT_FALSE(app.hasEnded());
    import.reset();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    app.restart();
    EXPECT_EQ(app.state().settings().playbackRate(), 2);
}

/// Closes with a change that the disk refuses, so that the quit asks whether to lose it.
[[nodiscard]] bool closeAskingWhetherToLoseAChange(TestApp& app) {
    app.profile.disk().setFailing(true);
    app.state().settings().setPlaybackRate(1.5);
    app.requestClose();
    return app->waitFor(app.l10n().quitUnsavedTitle());
}

TEST(Quit, AShutdownDoesNotWaitForAnAnswer) {
    TestApp app;
    ASSERT_TRUE(closeAskingWhetherToLoseAChange(app));

    app.window().closeForShutdown();
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

// A second close while the first asks whether to lose the changes leaves that question to be
// answered: nothing is said to be waiting for a save once the editors have saved.
TEST(Quit, ASecondCloseLeavesTheQuestionOfTheFirstToBeAnswered) {
    TestApp app;
    ASSERT_TRUE(closeAskingWhetherToLoseAChange(app));

    DesktopQuitBarrier& barrier = app.context().quitBarrier;
    QObject editor;
    app.context().lifecycle.onExitRequest(&editor, [&barrier] {
        barrier.arm();
        return ExitAnswer::cancel;
    });
    const QSignalSpy saved(&barrier, &DesktopQuitBarrier::exitRequired);
    app.requestClose();
    barrier.release();
    // Once the editors are counted out, the quit that asks has nothing on its way to say.
    ASSERT_TRUE(test::waitUntil([&] { return saved.count() == 1; }));
    EXPECT_FALSE(app.window().quitFlow().saysWhyItWaits());
    EXPECT_FALSE(app->shows(app.l10n().quitWaitingForSave()));
    app->click(app.l10n().closeButton());
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

TEST(Quit, WaitsForABatchUnderWayAndLeavesOneThatDoesNotEndUnsaved) {
    TestApp app;
    SettingsStore& settings = app.state().settings();
    settings.setPlaybackRate(1.5);
    std::optional<StoreCore::Batch> import;
    import.emplace(app.state().core());
    settings.setTtsSpeechRate(0.5);

    app.requestClose();
    ASSERT_TRUE(app->waitFor(app.l10n().quitUnsavedTitle()));
    EXPECT_TRUE(app->shows(app.l10n().quitImportUnfinishedNotice()));
    EXPECT_FALSE(app->shows(app.l10n().savingFailingNotice()));
    app->click(app.l10n().cancelButton());
    EXPECT_FALSE(app.hasEnded());

    // Nobody answers a shutdown: what the batch held back stays unsaved, and the rest is saved.
    app.window().closeForShutdown();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    app.restart();
    import.reset();
    EXPECT_EQ(app.state().settings().playbackRate(), 1.5);
    EXPECT_EQ(app.state().settings().ttsSpeechRate(), 1.0);
}

/// An export of one passage whose recording `audio` has `comments` in its discussion, and of `more`
/// passages after it with a recording each.
void writeApmExport(const QString& path, const QByteArray& audio, int more, int comments) {
    test::ApmExportFixture fixture;
    fixture.project(u"9"_s, u"Luke"_s, u"Hausa"_s);
    for (int passage = 0; passage <= more; ++passage) {
        const QString id = QString::number(10 + passage);
        const QString media = u"m"_s + id;
        fixture
            .row(u"passages"_s, test::apmRow(id, {{"book", "LUK"},
                                                  {"start-chapter", 1},
                                                  {"start-verse", 1 + (4 * passage)},
                                                  {"end-chapter", 1},
                                                  {"end-verse", 4 + (4 * passage)}}))
            .row(u"mediafiles"_s, test::apmRow(media, {{"passage-id", id}, {"version-number", 1}}))
            .row(u"attachedmediafiles"_s,
                 test::apmRow(media, {{"audio-url", u"media/%1.mp3"_s.arg(media)}}))
            .file(u"media/%1.mp3"_s.arg(media), audio + id.toUtf8());
    }
    fixture.row(u"discussions"_s, test::apmRow(u"d1"_s, {{"mediafile-id", "m10"}}));
    for (int index = 0; index < comments; ++index) {
        fixture.row(u"comments"_s, test::apmRow(QString::number(index),
                                                {{"discussion-id", "d1"},
                                                 {"comment-text", "Slower"},
                                                 {"date-created", "2002-01-01T00:00:00Z"}}));
    }
    fixture.write(path);
}

TEST(Quit, DuringAnImportKeepsAllOfItOrNone) {
    TestApp app;
    const QByteArray mp3 = test::encodedAudio(test::spokenWords(u"In the beginning"_s), u"a.mp3"_s);
    const auto importInto = [&app](const QString& path, const QString& target) {
        app.window().handleLaunch(path);
        ASSERT_TRUE(app->waitFor(target)) << path.toStdString();
        app->click(target);
        app->clickWhenReady(app.l10n().importLabel());
    };
    const QString first = app.profile.outsidePath(u"first.ptf"_s);
    writeApmExport(first, mp3, 0, 0);
    ASSERT_NO_FATAL_FAILURE(importInto(first, app.l10n().importTargetNewProject()));
    ASSERT_TRUE(test::waitUntil([&app] { return app.state().projects().projects().size() == 2; }));
    const QString project = app.state().projects().projects().last().id;
    const auto takes = [&app, project] { return app.state().takes().takesInProject(project); };
    ASSERT_TRUE(test::waitUntil([&] { return takes().size() == 1; }));
    const TranslationRecording before = takes().first();

    // Again, with the recording discussed at length and two more passages: the comments go onto
    // the take that is there, and a shutdown comes while they do.
    const QString second = app.profile.outsidePath(u"second.ptf"_s);
    writeApmExport(second, mp3, 2, 2000);
    const auto comments = [&app, &before] {
        return app.state().comments().refineSessionFor(before.id).comments.size();
    };
    QObject::connect(&app.window(), &MainWindow::finished, &app.window(),
                     [&app] { app.profile.disk().setFailing(true); });
    ASSERT_NO_FATAL_FAILURE(importInto(second, u"import-target-existing"_s));
    ASSERT_TRUE(test::waitUntil([&] { return comments() > 0; }));
    app.window().closeForShutdown();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));

    app.restart();
    const bool kept = takes().size() == 3;
    EXPECT_TRUE(kept || takes().size() == 1) << takes().size();
    EXPECT_EQ(comments(), kept ? 2000 : 0);
}

} // namespace
} // namespace orvel
