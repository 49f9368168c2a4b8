/*
 * Pictures the progress pages of a project: the wait for a summary and its cancelling, the
 * coverage and a kept summary, and the lens by stage. The constants join the list of scenes as
 * they are constructed, and nothing here calls them by name. A walk fills the stores first and
 * then clicks its way by the labels of the language in use. The steps depend on each other, as a
 * click finds only what the earlier clicks and goBack calls left open.
 */
#include "app/app_navigator.h"
#include "platform/network/http_client.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/progress/progress_summary_screen.h"
#include "screenshots/scene.h"
#include "services/assist/ai_service.h"
#include "services/backup/backend/cloud_config.h"
#include "support/assist/assist_setup.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/kit/layout/scroll_column.h"

namespace orvel::test {
namespace {

// The passage is named by chapter alone, as "mark-2", so two takes of one chapter would share it
// and differ by id only.
TranslationRecording markTake(const QString& id, int chapter, int lastVerse,
                              RecordingStatus status) {
    // Chapter and verse are padded to three digits: chapter 2 with 28 verses gives the bound
    // "41002" and the reference "41002001-41002028". The range begins at verse 1 whatever the
    // chapter.
    const QString bound = u"41%1"_s.arg(chapter, 3, 10, QChar(u'0'));
    TranslationRecording take = makeTake(id, u"mark-"_s + QString::number(chapter));
    take.indexReference = bound + u"001-"_s + bound + u"%1"_s.arg(lastVerse, 3, 10, QChar(u'0'));
    take.status = status;
    return take;
}

/// The waiting scene's clock, which it moves on by hand.
ManualClock progressWaitClock;

const Scene progressWait(
    "progress-wait",
    [](TestApp& app, const Shoot& shoot) {
        // The order of the locals below matters: the session uses the client and the secrets, and
        // the pages get their assistant from the session. They are destroyed in reverse, so the
        // backend goes last.
        makeAssistUsable(app);
        app.state().takes().addRecording(markTake(u"rec_1"_s, 1, 45, RecordingStatus::draft));
        StandInBackend backend(app.context().clock);
        // Set before the first click on the summary tab, so that the request stays without an
        // answer and the wait can be pictured for as long as the shots take.
        backend.holdAnswers(u"ai-assist"_s);
        ScriptedSecureStore secrets;
        HttpClient http({.extraAuthorities = {TestAuthority::shared().certificate()}});
        BackendSession session(backend.config(), http, secrets, app.context().clock);
        // The pages go before the context that they were given.
        ProgressContext context = app.context().progress;
        // The session is captured by reference, so this function may be called only while the walk
        // runs. The closing goBack and settle take the page away before that.
        context.makeAssistant = [&] { return std::make_unique<CloudAiClient>(session.client()); };
        ProgressSummaryScreen::push(context);
        app->click(app.l10n().progressSummaryTab());
        shoot(u"progress-generating"_s);
        // Leaves the first page, so that the second push starts a wait of its own, with the
        // shorter clock check set below.
        app->goBack();

        // A wait that goes on until it offers to give up.
        context.waitClockCheck = std::chrono::milliseconds(20);
        ProgressSummaryScreen::push(context);
        app->click(app.l10n().progressSummaryTab());
        // The indicator has to stand before the clock jumps, so that the jump falls within its
        // wait and not before it.
        std::ignore = waitUntil([&] { return !app->all<AiWaitIndicator>().isEmpty(); });
        // The clock moves by the very constant from which cancelling is offered, so no real time
        // is spent on it. It outlives the walk, and the run in the next language starts from the
        // moment reached here.
        progressWaitClock.advance(std::chrono::seconds(aiWaitCancelFromSeconds));
        std::ignore = app->waitFor(app.l10n().aiWaitCancel());
        shoot(u"progress-still-working"_s);
        app->click(app.l10n().aiWaitCancel());
        std::ignore = app->waitFor(app.l10n().assistCancelled());
        shoot(u"progress-cancelled"_s);
        app->goBack();
        app->settle();
    },
    {.clock = &progressWaitClock, .cloudBackup = closedBackendConfig()});

const Scene progress(
    "progress",
    [](TestApp& app, const Shoot& shoot) {
        // A copy, which changes nothing in the store until updateProject hands it back.
        Project project = *app.state().projects().activeProject();
        project.name = u"Mark for the river villages"_s;
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
        app.state().settings().setOrvelAssistEnabled(true);
        TakeStore& takes = app.state().takes();
        // One take for each status that the kept summary speaks of: Mark 1 affirmed, Mark 2
        // refined, Mark 3 a draft. A change here must be matched in the narrative and flags below,
        // or the pictures contradict themselves.
        takes.addRecording(markTake(u"rec_1"_s, 1, 45, RecordingStatus::affirmed));
        takes.addRecording(markTake(u"rec_2"_s, 2, 28, RecordingStatus::refined));
        takes.addRecording(markTake(u"rec_3"_s, 3, 20, RecordingStatus::draft));

        // A summary kept from before, so that nothing is asked of the assistant.
        app.state().assist().saveProgressSummary(
            {.narrative = u"Mark 1 is affirmed and Mark 2 refined; Mark 3 has a first draft. The "
                          u"team records about a chapter a week."_s,
             .flags = {u"Mark 3 has not been reviewed yet."_s, u"No take covers Mark 4 to 16."_s},
             .checkedAt = app.context().clock.now(),
             .stalenessKey = u"3|0|"_s,
             .language = u"fr"_s});
        app.navigator().showTab(tabIndex::translate);
        shoot(u"progress-header"_s);
        app->click(app.l10n().infoTooltip());
        // The scrolling is passed as the arrangement, which runs again after each resize. Done
        // once before the call, it would hold for the first size only, as the length of the text
        // changes with the width.
        shoot(u"progress-app-info"_s, [&app] {
            for (ScrollColumn* scroller : app->all<ScrollColumn>()) {
                scroller->scrollToEnd();
            }
        });
        app->goBack();

        app->click(app.l10n().briefProjectProgressButton());
        shoot(u"progress-coverage"_s);
        app->click(app.l10n().divisionChapter());
        shoot(u"progress-coverage-chapters"_s);
        app->click(app.l10n().moreActions());
        shoot(u"progress-coverage-actions"_s);
        // Closes the menu of actions, so that the next click reaches the tab on the page beneath.
        app->goBack();

        app->click(app.l10n().progressSummaryTab());
        shoot(u"progress-summary"_s);
    },
    {.cloudBackup = closedBackendConfig()});

/// The stage lens over a community's stages, with takes that stand at three of them.
const Scene stageLens("progress-stage-lens", [](TestApp& app, const Shoot& shoot) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    // Replaces the whole stage setting, so any count or names that the project had fall back to
    // their defaults.
    project.stages = {.mode = StageListMode::community};
    app.state().projects().updateProject(project);
    const struct {
        int chapter;
        int lastVerse;
        RecordingStatus status;
        int stage;
    } placed[] = {{1, 45, RecordingStatus::affirmed, 3},
                  {2, 28, RecordingStatus::refined, 2},
                  {3, 20, RecordingStatus::draft, 1},
                  {4, 41, RecordingStatus::draft, 2}};
    // Chapters 2 and 4 both stand at stage 2, while stages 3 and 1 have one chapter each. The
    // chapter also makes the id, as "rec_4", so a chapter may be listed once only.
    for (const auto& [chapter, lastVerse, status, stage] : placed) {
        TranslationRecording take =
            markTake(u"rec_"_s + QString::number(chapter), chapter, lastVerse, status);
        take.stage = stage;
        app.state().takes().addRecording(take);
    }
    app.navigator().showTab(tabIndex::translate);
    app->click(app.l10n().briefProjectProgressButton());
    app->click(app.l10n().divisionChapter());
    app->click(app.l10n().coverageLensStage());
    shoot(u"progress-stage-lens"_s);
    app->click(u"coverage-stage-row-2"_s);
    shoot(u"progress-stage-lens-one-stage"_s);
    // Left as it was found: the lens is kept across views and restarts.
    app->click(app.l10n().coverageLensStatus());
});

} // namespace
} // namespace orvel::test
