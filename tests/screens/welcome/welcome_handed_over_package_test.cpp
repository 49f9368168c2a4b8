/*
 * Hands recovery packages to a first run from outside at moments when it is busy or about to end,
 * and checks which package is recovered, which is left to the import of the tabs, and how often
 * the user is asked. The first two tests go through the real window and use the calls to the
 * secret store to hit the right moment. The others drive a WelcomeFlow directly, with scripted
 * prompts in place of its questions. Those prompts count what they are asked, so a question too
 * many shows up as readily as a missing one.
 */
#include "welcome_recovery_fixture.h"

#include "app/main_window.h"
#include "l10n/ui_locale.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "screens/welcome/welcome_screen.h"
#include "services/security/secure_store_keys.h"
#include "services/welcome/welcome_flow.h"
#include "services/welcome/welcome_recovery.h"
#include "services/welcome/welcome_services.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "utils/promise.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::Install;
using test::TestApp;
using test::TestAppOptions;

TEST(WelcomeRecovery, APackageThatArrivesAsTheFirstRunEndsGoesToTheImportOfTheTabs) {
    EarlierInstall earlier;
    TestApp app({.install = Install::empty});
    // The window holds the ended run while it reads the recovered identity back.
    const QString identityRead = u"read "_s + secure_keys::deviceIdentity;
    // The flag latches: once set it stays set, whatever call comes next. The identity must already
    // have been written, so a read that merely looks for one at the start does not hang the app
    // too early.
    app.secrets.onCall = [&] {
        app.secrets.hanging =
            app.secrets.hanging || (app.secrets.calls.back() == identityRead &&
                                    secretWritten(app, secure_keys::deviceIdentity));
    };
    openRecoveryStep(app);
    app->click(app.l10n().welcomeRecoverQrButton());
    recoverWithCodeOf(earlier, app);
    ASSERT_TRUE(test::waitUntil([&] { return app.secrets.hanging; }));
    // The identity is stored but the tabs are not there yet, which is the gap this test is about.
    // Were the phase already tabs, the package would take the ordinary way in.
    ASSERT_EQ(app.window().phase(), StartupPhase::welcome);

    app.window().openFile(earlier.package);
    EXPECT_TRUE(
        test::waitUntil([&] { return app.state().settings().pendingImport() == earlier.package; }));
    // The ended run must not offer the package itself as well, or it would be handled twice.
    EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects()));
}

TEST(WelcomeRecovery, APackageHeldDuringARecoveryGoesToTheImportOfTheTabs) {
    EarlierInstall earlier;
    EarlierInstall other;
    // Held, as the first run is busy: another package, and the one being recovered again.
    const std::pair<QString, bool> cases[] = {{other.package, true}, {earlier.package, false}};
    // Each case has an app of its own, since a recovery leaves an identity behind and the next
    // case needs an empty install.
    for (const auto& [held, imported] : cases) {
        SCOPED_TRACE(imported ? "another package" : "the same package");
        TestApp app({.install = Install::empty});
        openRecoveryStep(app);
        app.fileDialogs.filesToPick = {{earlier.package}};
        app->click(app.l10n().welcomeRecoverButton());
        ASSERT_TRUE(app->waitFor(app.l10n().welcomeRecoverSelectProjects()));
        // Handed over while the recovered identity is being stored.
        QPointer welcome = app.window().findChild<WelcomeScreen*>();
        ASSERT_TRUE(welcome);
        const QString identityWrite = u"write "_s + secure_keys::deviceIdentity;
        app.secrets.onCall = [&] {
            // The pointer is cleared after the first hand-over, so a second write of the identity
            // does not hand the package over again. It also turns null by itself if the screen is
            // destroyed.
            if (welcome && app.secrets.calls.back() == identityWrite) {
                welcome->handOverRecoveryPackage(held, 100);
                welcome.clear();
            }
        };
        app->click(u"welcome-recover-selected"_s);
        ASSERT_TRUE(reachesTabs(app));
        ASSERT_FALSE(welcome) << "never handed over";
        const QString alreadySetUp = app.l10n().backupRecoveryAlreadyHasIdentityTitle();
        if (imported) {
            // The tabs' import does receive the other package, but answers that this device
            // already has an identity.
            EXPECT_TRUE(app->waitFor(alreadySetUp));
        } else {
            // Nothing can be waited for when nothing is to happen, so pending work runs out first
            // and the absence is checked afterwards.
            app->settle();
            EXPECT_FALSE(app.state().settings().pendingImport());
            EXPECT_FALSE(app->shows(alreadySetUp));
        }
        EXPECT_FALSE(app->shows(app.l10n().welcomeRecoverSelectProjects()));
        // Holds in both cases: the package that was held never replaces the identity that was just
        // recovered.
        EXPECT_EQ(app.state().identities().localFingerprint(), earlier.identity.fingerprint);
    }
}

/// Answers the recovery's questions by closing them, and counts them.
struct ClosingPrompts final : WelcomeRecoveryPrompts {
    // An empty optional stands for a question closed without a choice. The count goes up first, so
    // a closed question still counts as asked.
    QCoro::Task<std::optional<QStringList>> chooseProjects(RecoveryPackageIndex) override {
        ++asked;
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<RecoveryPayload>> askForRecoveryCode() override {
        ++asked;
        co_return std::nullopt;
    }
    void withdrawQuestion() override {}
    void showFileNotOnDevice() override {}
    void showRecoveryFailure(const std::exception_ptr&, bool) override {}

    int asked = 0;
};

/// The first run of an empty install, whose recovery questions are closed as they come.
struct ClosingFlow {
    // Runs once all members exist, so the flow gets the address of prompts that are already
    // constructed.
    ClosingFlow() { flow.recovery().setPrompts(&prompts); }

    EarlierInstall earlier;
    // Stands before the flow, which is built from this app's services and is destroyed before it.
    TestApp app{TestAppOptions{.install = Install::empty}};
    WelcomeFlow flow{app.context().welcome.services, Locale(u"en"_s)};
    ClosingPrompts prompts;
};

TEST(WelcomeRecovery, AsksNothingOnceTheFirstRunHasEnded) {
    ClosingFlow run;
    // The package is being read as the run ends.
    QCoro::Task<> reading = run.flow.recovery().recoverFromBackup(run.earlier.package);
    // The task has been running since the call above, up to its first wait. The run therefore ends
    // in the middle of the reading, and the reading must notice that when it resumes.
    run.flow.finishFlow();
    test::await(std::move(reading));
    // A recovery started after the end must stay silent too. The counter covers both kinds of
    // question, so one check at zero is enough for both.
    test::await(run.flow.recovery().recoverFromCode());
    EXPECT_EQ(run.prompts.asked, 0);
}

TEST(WelcomeRecovery, HoldsAHandedOverPackageUntilNothingElseRuns) {
    ClosingFlow run;
    // The names bind by position, so they have to follow the order in which ClosingFlow declares
    // its members.
    auto& [earlier, app, flow, prompts] = run;
    // As while another recovery, or the creation of an identity, runs.
    flow.setRecovering(true);
    flow.recovery().handOver(earlier.package, 1);
    app->settle();
    EXPECT_EQ(prompts.asked, 0);
    // Ending the other work is all it takes to bring up the held package; nobody hands it over
    // again.
    flow.setRecovering(false);
    ASSERT_TRUE(test::waitUntil([&] { return prompts.asked == 1; }));

    flow.recovery().handOver(earlier.package, 1);
    app->settle();
    EXPECT_EQ(prompts.asked, 1) << "a request is handled once";
    // The number tells requests apart, not the path: the same package under 1 was ignored the
    // second time, and under 2 it is asked about anew.
    flow.recovery().handOver(earlier.package, 2);
    EXPECT_TRUE(test::waitUntil([&] { return prompts.asked == 2; }));
}

/// Chooses every project of a package once `answer` is settled, unless the question was withdrawn
/// meanwhile, and counts the failures shown.
struct WaitingPrompts final : WelcomeRecoveryPrompts {
    // The index is taken by value because its projects are read after the wait, by which time an
    // object of the caller's might be gone.
    QCoro::Task<std::optional<QStringList>> chooseProjects(RecoveryPackageIndex index) override {
        const int question = ++asked;
        co_await answer.task();
        // Say question 1 is withdrawn and question 2 follows: withdrawnUpTo is 1, so when the
        // answer settles, question 1 returns nothing and question 2 returns every project.
        if (question <= withdrawnUpTo) {
            co_return std::nullopt;
        }
        QStringList ids;
        for (const RecoveryPackageProjectEntry& entry : index.projects) {
            ids.append(entry.id);
        }
        co_return ids;
    }
    QCoro::Task<std::optional<RecoveryPayload>> askForRecoveryCode() override {
        co_return std::nullopt;
    }
    void withdrawQuestion() override {
        // Marks every question asked so far. Questions count from 1, so a withdrawal before the
        // first one leaves withdrawnUpTo at 0 and affects none.
        withdrawnUpTo = asked;
        ++withdrawals;
    }
    void showFileNotOnDevice() override {}
    void showRecoveryFailure(const std::exception_ptr&, bool) override { ++failures; }

    // One promise serves all questions: resolving it releases those that wait and lets later ones
    // through at once.
    Promise<> answer;
    int asked = 0;
    int withdrawnUpTo = 0;
    /// Each offer of a package begins by withdrawing the question before it.
    int withdrawals = 0;
    int failures = 0;
};

TEST(WelcomeRecovery, OffersOnePackageAtATime) {
    EarlierInstall earlier;
    EarlierInstall other;
    TestApp app({.install = Install::empty});
    WelcomeFlow flow(app.context().welcome.services, Locale(u"en"_s));
    WaitingPrompts prompts;
    flow.recovery().setPrompts(&prompts);
    bool finished = false;
    QObject::connect(&flow, &WelcomeFlow::finished, [&] { finished = true; });
    // The user's own recovery asks which projects, and the same package arrives meanwhile: the
    // question on show answers for both.
    launch(flow.recovery().recoverFromBackup(earlier.package));
    ASSERT_TRUE(test::waitUntil([&] { return prompts.asked == 1; }));
    flow.recovery().handOver(earlier.package, 1);
    app->settle();
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(prompts.withdrawnUpTo, 0);

    // Another package takes the place of that question.
    flow.recovery().handOver(other.package, 2);
    ASSERT_TRUE(test::waitUntil([&] { return prompts.asked == 2; }));
    // The value is 1 and not 2 because the old question was withdrawn before the new one was
    // asked. The other way round, the new offer would have been cancelled as well.
    EXPECT_EQ(prompts.withdrawnUpTo, 1);
    // Releases both questions together; only the second may lead to a recovery.
    prompts.answer.resolve();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    app->settle();
    // The recovery whose question was withdrawn must end quietly, without reporting a failure to
    // the user.
    EXPECT_EQ(prompts.failures, 0);
    EXPECT_EQ(app.state().identities().localFingerprint(), other.identity.fingerprint);
    EXPECT_EQ(app.state().projects().projects().size(), 2);
    EXPECT_TRUE(app.context().identity.identity());
}

TEST(WelcomeRecovery, APackageHandedOverWaitsForThePickerOnShow) {
    EarlierInstall picked;
    EarlierInstall handed;
    // How many pickers the user opens, what they do with the last, and the package recovered then.
    const std::tuple<const char*, int, std::optional<QStringList>, const EarlierInstall*> cases[] =
        {{"cancels it", 1, std::nullopt, &handed},
         {"picks a package", 1, {{picked.package}}, &picked},
         {"opens another and cancels that", 2, std::nullopt, &handed}};
    for (const auto& [name, pickers, answer, recovered] : cases) {
        SCOPED_TRACE(name);
        TestApp app({.install = Install::empty});
        const WelcomeServices& base = app.context().welcome.services;
        test::ScriptedFileDialogs picker;
        picker.keepsPickersOpen = true;
        // A copy of the app's services in which only the recovery's file dialogs differ, so that
        // its pickers stay open until the test answers them.
        const WelcomeServices services{.localization = base.localization,
                                       .state = base.state,
                                       .clock = base.clock,
                                       .identity = base.identity,
                                       .bibleMode = base.bibleMode,
                                       .speech = base.speech,
                                       .screenWake = base.screenWake,
                                       .fileDialogs = base.fileDialogs,
                                       .preferences = base.preferences,
                                       .folders = base.folders,
                                       .starterDownload = base.starterDownload,
                                       .recovery = {.fileDialogs = picker,
                                                    .backupStates = base.recovery.backupStates,
                                                    .makePackages = base.recovery.makePackages,
                                                    .makeApply = base.recovery.makeApply,
                                                    .makeCircles = base.recovery.makeCircles},
                                       .cloudBackup = base.cloudBackup,
                                       .fileDelivery = base.fileDelivery};
        WelcomeFlow flow(services, Locale(u"en"_s));
        WaitingPrompts prompts;
        // Resolved beforehand, so a question is answered as soon as it is asked and the open
        // picker is the only thing that can hold up an offer.
        prompts.answer.resolve();
        flow.recovery().setPrompts(&prompts);
        bool finished = false;
        QObject::connect(&flow, &WelcomeFlow::finished, [&] { finished = true; });

        for (int opened = 1; opened <= pickers; ++opened) {
            launch(flow.recovery().recoverFromBackup());
            // Checked without waiting: the recovery must open its picker before it first suspends,
            // so that the package below surely arrives beside it.
            ASSERT_EQ(picker.pickRequests.size(), opened);
            // The loop's count serves as the request number, so with two pickers the second
            // hand-over is a new request and not a repeat of the first.
            flow.recovery().handOver(handed.package, opened);
            app->settle();
            EXPECT_EQ(prompts.withdrawals, 0) << "an offer began beside the picker";
        }
        picker.answerOpenPicker(answer);
        ASSERT_TRUE(test::waitUntil([&] { return finished; }));
        app->settle();
        // One question in every case: a picked package displaces the one handed over, and one
        // handed over twice is still offered once.
        EXPECT_EQ(prompts.asked, 1);
        EXPECT_EQ(app.state().identities().localFingerprint(), recovered->identity.fingerprint);
    }
}

} // namespace
} // namespace orvel
