#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "utils/json.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Without backend settings no control of the assistant shows, whatever the stored switch says,
// and nothing reaches the backend; with them the same project offers them.
TEST(AssistantShell, ShowsNoControlOfTheAssistantAndSendsNothingWithoutBackendSettings) {
    test::ManualClock clock;
    test::StandInBackend backend{clock};
    // The pass without settings comes first, so the backend shared by both passes has no requests
    // from the other when it is checked for being empty.
    for (const bool configured : {false, true}) {
        test::TestAppOptions options{.clock = &clock, .trustsTestServers = true};
        if (configured) {
            options.cloudBackup = backend.config();
        }
        test::TestApp app(options);
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        app.state().settings().setOrvelAssistEnabled(true);
        TranslationRecording take = test::makeTake();
        take.indexReference = u"41001001-41001008"_s;
        app.state().takes().addRecording(take);
        const AppLocalizations& l10n = app.l10n();

        // This button shows in both passes. Waiting for it first means that a missing brief title
        // is hidden, not merely late.
        ASSERT_TRUE(app->waitFor(l10n.briefProjectProgressButton()));
        EXPECT_EQ(app->shows(l10n.translationBriefTitle()), configured);
        app->click(l10n.briefProjectProgressButton());
        ASSERT_TRUE(app->waitFor(u"progressDivisions"_s));
        EXPECT_EQ(app->shows(l10n.progressSummaryTab()), configured);
        EXPECT_FALSE(app->shows(l10n.assistRegenerate())) << "it belongs to the summary";
        app->goBack();
        app->click(l10n.infoTooltip());
        ASSERT_TRUE(app->waitFor(l10n.audioRecordingsOnMobileTitle()));
        EXPECT_EQ(app->shows(l10n.assistExperimentalTitle()), configured);
        if (!configured) {
            // Lets queued work run, so that a request about to be sent would be counted.
            app->settle();
            EXPECT_TRUE(backend.requests().isEmpty());
        }
    }
}

TEST(AssistantShell, InterviewsForABriefThroughTheBackend) {
    test::ManualClock clock;
    test::StandInBackend backend{clock};
    test::TestApp app(
        {.clock = &clock, .cloudBackup = backend.config(), .trustsTestServers = true});
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
    // The answer is in place before the clicks, since opening the interview sends the request at
    // once.
    backend.answerAi(u"brief_interview"_s,
                     test::json(R"({"assistantMessage":"Who will listen to it?"})"));

    app->click(app.l10n().translationBriefTitle());
    app->click(app.l10n().briefBuildButton());
    ASSERT_TRUE(app->waitFor(u"Who will listen to it?"_s));
    const QList<test::BackendRequest> requests = backend.requestsTo(u"ai-assist"_s);
    // Ends the test when nothing arrived, as the first request is read next.
    ASSERT_EQ(requests.size(), 1);
    // The history is empty because the assistant asks its first question before the user has said
    // anything.
    EXPECT_EQ(parseJson(requests[0].body),
              test::json(R"({"operation":"brief_interview","history":[],"language":"en"})"));
}

} // namespace
} // namespace orvel
