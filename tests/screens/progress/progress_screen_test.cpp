#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/display_text.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/progress/progress_summary_screen.h"
#include "services/assist/ai_service.h"
#include "services/assist_reports/progress_scan.h"
#include "services/assist_reports/progress_summary_controller.h"
#include "services/passages/division_passage_service.h"
#include "support/app/test_app.h"
#include "support/assist/assist_setup.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/passages/sample_passages.h"
#include "support/platform/folder_snapshot.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "support/workbooks.h"
#include "utils/clock.h"
#include "utils/promise.h"
#include "utils/text.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/coverage/passage_coverage_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/lists/listing_tail.h"
#include "views/speech/auto_scroll_into_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <gmock/gmock.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// Finalised in the scan test to show that a change of the brief alone changes the staleness key.
const TranslationBrief brief = {.targetAudience = u"Village readers"_s,
                                .translationPhilosophy = u"Meaning first"_s,
                                .completenessScore = 40};

// The reference may be empty, which makes a take whose place is known by its passage id alone.
TranslationRecording takeIn(const QString& id, const QString& pericopeId,
                            const QString& indexReference,
                            RecordingStatus status = RecordingStatus::draft) {
    TranslationRecording take = test::makeTake(id, pericopeId);
    take.indexReference = indexReference;
    take.status = status;
    return take;
}

// Five takes in three passages give two entries. Passage mark-1 has three takes and reports the
// furthest status, refined; mark-2 follows because its first take came later; mark-3 has nothing
// but source audio and is left out.
TEST(ProgressScan, KeepsEachPassagesFurthestStatusInTheOrderOfItsFirstTake) {
    test::TestApp app;
    TakeStore& takes = app.state().takes();
    TranslationRecording first = takeIn(u"rec_1"_s, u"mark-1"_s, {});
    // The first take of mark-1 has no reference, so the passage gets the one given here. The other
    // range, on the draft rec_4, does not replace it.
    TranslationRecording refined =
        takeIn(u"rec_2"_s, u"mark-1"_s, u"41001001-41001008"_s, RecordingStatus::refined);
    refined.btUpdatedAt = test::recordTime() + 1h;
    TranslationRecording affirmed = takeIn(u"rec_3"_s, u"mark-2"_s, {}, RecordingStatus::affirmed);
    // The latest change of any take enters the staleness key. This status change, two hours on, is
    // later than the back translation changed one hour on.
    affirmed.statusChangedAt = test::recordTime() + 2h;
    TranslationRecording later = takeIn(u"rec_4"_s, u"mark-1"_s, u"41001009-41001013"_s);
    TranslationRecording source = takeIn(u"rec_5"_s, u"mark-3"_s, u"41003001-41003006"_s);
    // Recordings of the source are no progress in the translation: this take is neither listed nor
    // counted.
    source.purpose = RecordingPurpose::source;
    for (const auto& take : {first, refined, affirmed, later, source}) {
        takes.addRecording(take);
    }
    const QString twoHoursLater =
        QString::number((test::recordTime() + 2h).millisecondsSinceEpoch());

    const ProgressScan scan = scanProjectProgress(app.state());
    // mark-2 has no reference in any take, so its passage id stands in its place.
    EXPECT_EQ(scan.passages, (QList<ProgressPassage>{{u"41001001-41001008"_s, u"refined"_s},
                                                     {u"mark-2"_s, u"affirmed"_s}}));
    // The key joins the number of counted takes, the time of the latest change in milliseconds and
    // the brief's fingerprint. Here that is 4 of the 5 takes, and nothing after the last bar, as
    // there is no brief yet.
    EXPECT_EQ(scan.stalenessKey, u"4|"_s + twoHoursLater + u'|');

    app.state().assist().finalizeBriefVersion(brief);
    EXPECT_EQ(scanProjectProgress(app.state()).stalenessKey,
              u"4|"_s + twoHoursLater + u'|' + brief.contentFingerprint());
}

TEST(ProgressSummaryText, PutsTheFlagsUnderTheirHeadingWithoutALeadingEmptyLine) {
    const AppLocalizations l10n;
    const QString heading = l10n.progressFlagsHeader();
    // In turn: spaces at the end go and no heading stands without flags; flags alone start with
    // the heading; both together are parted by an empty line; nothing gives an empty text; and
    // direction marks are taken out of the narrative and the flags.
    const std::pair<ProgressSummary, QString> cases[] = {
        {{u"Mark is half done.  \n"_s, {}}, u"Mark is half done."_s},
        {{{}, {u"Chapter 3"_s, u"Chapter 9"_s}},
         heading + u"\n\u2022 Chapter 3\n\u2022 Chapter 9"_s},
        {{u"Half done."_s, {u"Chapter 3"_s}},
         u"Half done.\n\n"_s + heading + u"\n\u2022 Chapter 3"_s},
        {{}, {}},
        // Without the assistant's direction overrides, as shown.
        {{u"\u202EHalf\u202C done."_s, {u"\u2067Chapter 3\u2069"_s}},
         u"Half done.\n\n"_s + heading + u"\n\u2022 Chapter 3"_s},
    };
    for (const auto& [summary, text] : cases) {
        EXPECT_EQ(progressSummaryPlainText(summary, l10n), text) << text.toStdString();
    }
}

/// What the held assistants were asked, and the answers that the test gives when it likes.
struct HeldAnswers {
    // Kept outside the assistants, as the controller owns those and may drop them. The request and
    // the answer at the same index belong together.
    QList<Promise<ProgressSummary>> answers;
    QList<SummarizeProgressRequest> requests;
};

/// An assistant that leaves its answers to the test.
class HeldAssistant final : public AiService {
public:
    // Keeps a reference, so the HeldAnswers must live longer than every assistant made with it.
    explicit HeldAssistant(HeldAnswers& held) : _held(held) {}

    QCoro::Task<ProgressSummary> summarizeProgress(SummarizeProgressRequest request) override {
        // The request is stored before the answer, so a test that sees an answer waiting can read
        // its request as well.
        _held.requests.append(request);
        _held.answers.append(Promise<ProgressSummary>());
        // Returns the task of the promise just stored. It stays pending until the test resolves
        // that promise.
        return _held.answers.back().task();
    }
    // The summary controller has no reason to ask for this or the operations below, so a call
    // fails loudly instead of hanging on an answer that nobody gives.
    QCoro::Task<ComplianceReport> assessBackTranslation(AssessBackTranslationRequest) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<TranslationBrief> translateBrief(TranslateBriefRequest) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<BriefInterviewResult> conductBriefInterview(BriefInterviewRequest) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<ExplainPassageResult> explainPassage(ExplainPassageRequest) override {
        throw std::logic_error("not asked");
    }

private:
    HeldAnswers& _held;
};

class ProgressSummaryControllerTest : public testing::Test {
protected:
    ProgressSummaryControllerTest() {
        // The controller sends nothing unless a backend is set up, the assistant is usable and
        // there is a take to tell of, so all of this is prepared before a test starts it.
        app.state().assist().setBackendConfigured(true);
        test::makeAssistUsable(app);
        app.state().takes().addRecording(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
    }

    ProgressSummaryController& start() {
        // The factory makes a new assistant on each call, and all of them write into the fixture's
        // one HeldAnswers.
        _controller = std::make_unique<ProgressSummaryController>(
            app.state(), _clock, [this] { return std::make_unique<HeldAssistant>(_held); });
        _controller->start();
        // Returns once the request has reached the assistant, so the tests may use index 0
        // straight away. EXPECT is used as the function returns a reference.
        EXPECT_TRUE(test::waitUntil([&] { return _held.answers.size() == 1; }));
        return *_controller;
    }

    test::ManualClock _clock;
    test::TestApp app;
    HeldAnswers _held;
    // Declared last and so destroyed first, while the clock, the app state and the held answers
    // that it refers to are still there.
    std::unique_ptr<ProgressSummaryController> _controller;
};

TEST_F(ProgressSummaryControllerTest, DropsAnAnswerThatCameAfterACancel) {
    ProgressSummaryController& controller = start();
    // A single draft take gives one passage with that status.
    EXPECT_EQ(_held.requests[0].passages,
              (QList<ProgressPassage>{{u"41001001-41001008"_s, u"draft"_s}}));
    controller.cancel();
    // The cancel takes effect at once; it does not wait for the assistant, whose answer is still
    // pending.
    EXPECT_FALSE(controller.isLoading());
    EXPECT_EQ(controller.failure(), SummaryFailure::cancelled);

    // The answer comes although nobody waits for it any more. It may be neither shown nor stored,
    // or a cancelled request would replace the summary later on.
    _held.answers[0].resolve({u"Too late."_s, {}});
    app->settle();
    EXPECT_FALSE(controller.summary());
    EXPECT_FALSE(app.state().assist().cachedProgressSummary());
}

TEST_F(ProgressSummaryControllerTest, KeepsAnAnswerForTheProjectThatAskedForIt) {
    ProgressSummaryController& controller = start();
    Project other = test::makeProject(u"project-2"_s);
    other.projectType = ProjectType::ancient;
    // Creating a project also makes it the active one, which the next line makes sure of. The
    // request in flight belongs to project-1.
    app.state().projects().createProject(other);
    ASSERT_EQ(app.state().projects().activeProjectId(), u"project-2");

    _held.answers[0].resolve({u"Project one is half done."_s, {}});
    app->settle();
    // The answer speaks of project-1 while project-2 is open, so it is not shown there and not
    // stored there.
    EXPECT_FALSE(controller.summary());
    EXPECT_FALSE(app.state().assist().cachedProgressSummary());
    app.state().projects().setActiveProject(u"project-1"_s);
    // Nor is it stored with project-1: switching back finds no summary, and the user would have to
    // ask again.
    EXPECT_FALSE(app.state().assist().cachedProgressSummary());
}

class ProgressScreenTest : public testing::Test {
protected:
    test::TestAppOptions options() {
        // The app and the backend share one manual clock, so a test that moves it moves both.
        return {.clock = &_clock, .cloudBackup = _backend.config(), .trustsTestServers = true};
    }

    /// Opens the progress page of a project whose one take, in Mark, covers `range`.
    static void openWithOneTake(test::TestApp& app, const QString& range = u"41001001-41001008"_s) {
        // In this fixture the progress button appears once the project has been prepared here, so
        // this comes before the click.
        test::makeAssistUsable(app);
        app.state().takes().addRecording(takeIn(u"rec_1"_s, u"mark-1"_s, range));
        app->click(app.l10n().briefProjectProgressButton());
    }

    void openSummary(test::TestApp& app) {
        app->click(app.l10n().briefProjectProgressButton());
        app->click(app.l10n().progressSummaryTab());
    }

    /// One take in Mark, and a summary of the work as it is, as if it had been asked for.
    void saveSummaryOfOneTake(test::TestApp& app, const QString& narrative,
                              const QString& language) {
        app.state().takes().addRecording(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
        app.state().assist().saveProgressSummary(
            {.narrative = narrative,
             .checkedAt = _clock.now(),
             .stalenessKey = scanProjectProgress(app.state()).stalenessKey,
             .language = language});
    }

    [[nodiscard]] QList<Json> summaryRequests() const {
        QList<Json> bodies;
        // The requests are kept in the order of their arrival, so index 0 is the first one asked.
        for (const test::BackendRequest& request : _backend.requestsTo(u"ai-assist"_s)) {
            bodies.append(parseJson(request.body));
        }
        return bodies;
    }

    test::ManualClock _clock;
    // Built on the clock, so it is declared after it.
    test::StandInBackend _backend{_clock};
};

// Three requests in all: the first opening, a regenerate that fails and one that succeeds. Neither
// the restart nor the new take sends one by itself.
TEST_F(ProgressScreenTest, AsksOnceAndShowsTheCachedSummaryUntilTheWorkChanges) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    app.addTake(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
    _backend.answerAi(u"summarize_progress"_s, test::json(R"({"narrative":"Mark is under way.",
                                     "flags":["Chapter 2 has no take yet"]})"));
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    EXPECT_TRUE(app->shows(u"Chapter 2 has no take yet"_s));
    EXPECT_TRUE(app->shows(app.l10n().progressFlagsHeader()));
    EXPECT_FALSE(app->shows(u"progressOutOfDate"_s));
    ASSERT_EQ(summaryRequests().size(), 1);
    // The whole body is compared, so a further field would fail the test as well as a missing one.
    // There is no brief, and none is sent.
    EXPECT_EQ(summaryRequests()[0], test::json(R"({"operation":"summarize_progress",
        "passages":[{"reference":"41001001-41001008","status":"draft"}],"language":"en"})"));
    const auto cached = app.state().assist().cachedProgressSummary();
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->language, u"en");
    // The summary is stored with the key of the work it describes. That equality is what keeps the
    // tag for outdated summaries away.
    EXPECT_EQ(cached->stalenessKey, scanProjectProgress(app.state()).stalenessKey);

    // Saved explicitly, so that the restarted app reads the summary back from disk.
    app.save();
    app.restart();
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    EXPECT_EQ(summaryRequests().size(), 1) << "the kept summary shows without asking";

    // A second take changes the key, as its first part goes from 1 to 2. The old text stays, with
    // a tag, until the user asks for a new one.
    app.state().takes().addRecording(takeIn(u"rec_2"_s, u"mark-2"_s, u"41002001-41002012"_s));
    ASSERT_TRUE(app->waitFor(u"progressOutOfDate"_s));

    // The failure is arranged for one request. The user gets a notice, and the summary already
    // there is not lost to the error.
    _backend.failNext(u"ai-assist"_s, {});
    app->click(app.l10n().assistRegenerate());
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().progressUnreachableCached(); }));
    EXPECT_TRUE(app->shows(u"Mark is under way."_s));

    _backend.answerAi(u"summarize_progress"_s, test::json(R"({"narrative":"Two chapters."})"));
    // The button may still be busy from the failed attempt, so the click waits until it can be
    // pressed.
    app->clickWhenReady(app.l10n().assistRegenerate());
    ASSERT_TRUE(app->waitFor(u"Two chapters."_s));
    EXPECT_FALSE(app->shows(u"progressOutOfDate"_s));
    // The new answer has no flags, so the heading of the old ones must go along with them.
    EXPECT_FALSE(app->shows(app.l10n().progressFlagsHeader()));
    EXPECT_EQ(summaryRequests().size(), 3);
}

// In a narrow window the tags beside the time of the last check leave it room to wrap, never to be
// cut.
TEST_F(ProgressScreenTest, ShowsTheTimeOfTheLastCheckWholeBesideItsTagsInANarrowWindow) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    app.addTake(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
    _backend.answerAi(u"summarize_progress"_s, test::json(R"({"narrative":"Mark is under way."})"));
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    // The summary was made in English, so another interface language brings up the language tag,
    // and the new take brings up the second tag. Both then share the narrow line with the time.
    app.state().settings().setUiLanguage(u"pt"_s);
    app.state().takes().addRecording(takeIn(u"rec_2"_s, u"mark-2"_s, u"41002001-41002012"_s));
    app->resize(360, 560);
    ASSERT_TRUE(app->waitFor(u"progressOutOfDate"_s));
    ASSERT_TRUE(app->waitFor(u"progressSummaryLanguage"_s));

    const QString checked = app.l10n().progressLastCheckedJustNow();
    // A widget of another type makes the cast throw, which fails the test, so the check below
    // cannot be passed over.
    const auto& label = dynamic_cast<const Label&>(app->find(checked));
    EXPECT_FALSE(label.isElided()) << checked.toStdString();
}

TEST_F(ProgressScreenTest, AsksNothingOfAProjectWithoutTakes) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    app->click(app.l10n().briefProjectProgressButton());
    ASSERT_TRUE(app->waitFor(app.l10n().progressNoRecordings()));
    // Without takes there is nothing to export or to copy, so the menu and the copy button are
    // missing.
    EXPECT_FALSE(app->shows(app.l10n().moreActions()));
    app->click(app.l10n().progressSummaryTab());
    ASSERT_TRUE(app->waitFor(app.l10n().progressNoRecordings()));
    EXPECT_FALSE(app->shows(app.l10n().copyButton()));
    // A request sent late would not be seen yet, so the page is given time before the requests are
    // counted.
    app->settle();
    EXPECT_TRUE(summaryRequests().isEmpty());
}

TEST_F(ProgressScreenTest, WithTheAssistantOffTheSummaryTabShowsWhatWasKeptAndAsksNothing) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    // Switched off after the setup, so that the setting is the one thing that keeps the assistant
    // from being asked.
    app.state().settings().setOrvelAssistEnabled(false);
    app.addTake(takeIn(u"rec_2"_s, u"mark-2"_s, u"41002001-41002012"_s));
    openSummary(app);
    ASSERT_TRUE(app->waitFor(app.l10n().briefAssistantUnavailable()));
    app->goBack();

    // Saved while the page is closed. Opened again, the page shows this summary, which needs no
    // assistant, in place of the notice.
    saveSummaryOfOneTake(app, u"Mark is under way."_s, u"en"_s);
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    // Moving between the tabs must not send a request either, which the count at the end covers.
    app->click(app.l10n().progressCoverageTab());
    EXPECT_TRUE(app->waitForGone(u"Mark is under way."_s));
    app->settle();
    EXPECT_TRUE(summaryRequests().isEmpty());
}

TEST_F(ProgressScreenTest, CancelsALongWaitAndKeepsNothing) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    app.state().takes().addRecording(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
    // The backend takes this request and does not answer, so the wait lasts until the test cancels
    // it.
    _backend.failNext(u"ai-assist"_s, {.stall = true});
    // The page goes before the context that it was given.
    ProgressContext context = app.context().progress;
    // The line looks at the clock every 5 ms of real time, while its seconds come from the manual
    // clock. A step of that clock therefore shows almost at once.
    context.waitClockCheck = 5ms;
    ProgressSummaryScreen::push(context);
    app->click(app.l10n().progressSummaryTab());
    const AppLocalizations& l10n = app.l10n();
    // A QPointer becomes null when its widget is destroyed, which is used below to see that this
    // line is gone.
    QPointer<AiWaitIndicator> wait = &app->find<AiWaitIndicator>();
    EXPECT_TRUE(wait->findChild<PulsingFade*>()) << "the logo pulses";
    // At each second the line says what the wait so far calls for.
    for (int seconds = 0; seconds <= aiWaitCancelFromSeconds; ++seconds) {
        // The line takes up the new time with a delay, so its own count is waited for before its
        // text is read.
        ASSERT_TRUE(test::waitUntil([&] { return wait->seconds() == seconds; })) << seconds;
        const QString label = wait->findChild<Label*>()->text();
        EXPECT_TRUE(label.startsWith(seconds < aiWaitSlowFromSeconds ? l10n.assistGenerating()
                                                                     : l10n.assistStillWorking()))
            << seconds << label.toStdString();
        EXPECT_EQ(app->shows(l10n.aiWaitCancel()), seconds >= aiWaitCancelFromSeconds) << seconds;
        // The last turn adds nothing, so the wait stands exactly at the limit when the cancel
        // button is pressed.
        _clock.advance(seconds < aiWaitCancelFromSeconds ? 1s : 0s);
    }
    app->clickWhenReady(l10n.aiWaitCancel());
    EXPECT_TRUE(app->waitFor(l10n.assistCancelled()));
    EXPECT_TRUE(test::alertsShown(app.window()).contains(l10n.assistCancelled()))
        << "a reader hears how the wait ended";
    // With no earlier summary and no answer there is nothing to store, so the page shows the
    // notice alone.
    EXPECT_FALSE(app.state().assist().cachedProgressSummary());

    // Asking again waits on a line of its own, which counts from the start.
    _backend.failNext(u"ai-assist"_s, {.stall = true});
    app->clickWhenReady(l10n.assistRegenerate());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<AiWaitIndicator>().isEmpty(); }));
    // The second wait has a widget of its own. Had the first been reused, its count could have
    // gone on from where the cancel left it.
    EXPECT_FALSE(wait);
    app->goBack();
    // The second request is still unanswered here. Settling lets the page close completely while
    // its context, a local of this test, still exists.
    app->settle();
}

TEST_F(ProgressScreenTest, CancellingARegenerateKeepsTheSummaryAndItsCopy) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    saveSummaryOfOneTake(app, u"Mark is under way."_s, u"en"_s);
    // The page goes before the context that it was given.
    ProgressContext context = app.context().progress;
    context.waitClockCheck = 5ms;
    ProgressSummaryScreen::push(context);
    app->click(app.l10n().progressSummaryTab());
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    // Arranged after the stored summary has appeared, so the stalled request is the one that the
    // regenerate sends.
    _backend.failNext(u"ai-assist"_s, {.stall = true});
    app->click(app.l10n().assistRegenerate());
    const AiWaitIndicator& wait = app->find<AiWaitIndicator>();
    EXPECT_EQ(wait.findChild<Label*>()->text(), app.l10n().assistGenerating());
    EXPECT_TRUE(app->shows(app.l10n().copyButton())) << "the summary under the wait is kept";
    // Goes to the limit in one step, as the texts on the way there are checked in the test before.
    _clock.advance(std::chrono::seconds(aiWaitCancelFromSeconds));
    app->clickWhenReady(app.l10n().aiWaitCancel());
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    // With a summary to go back to, the page returns to it without a word about the cancel. The
    // notice is for a page that would otherwise be empty.
    EXPECT_FALSE(app->shows(app.l10n().assistCancelled()));
    EXPECT_EQ(app.state().assist().cachedProgressSummary()->narrative, u"Mark is under way.");
    app->goBack();
    app->settle();
}

TEST_F(ProgressScreenTest, TagsASummaryMadeInAnotherLanguage) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    // The key fits the present work and only the language differs from the interface's. The page
    // must name that language without calling the summary outdated or asking for a new one.
    saveSummaryOfOneTake(app, u"Marc avance."_s, u"fr"_s);
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Marc avance."_s));
    EXPECT_TRUE(app->shows(contentLanguageEndonym(u"fr"_s)));
    EXPECT_FALSE(app->shows(u"progressOutOfDate"_s));
    EXPECT_TRUE(_backend.requestsTo(u"ai-assist"_s).isEmpty());
}

TEST_F(ProgressScreenTest, ExportsAChapterWorkbookWithARowForEachChapterOfMark) {
    test::TestApp app(options());
    openWithOneTake(app);
    const QString saved = app.profile.outsidePath(u"chapters.xlsx"_s);
    // The dialog's answer is in place before the save button is pressed, as the dialog takes it
    // from this list.
    app.fileDialogs.saveTargets.append(saved);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().progressExportChapterData());
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().collectionShareDataExported(); }));
    const Json rows = test::readWorkbook(saved).at(0).at("rows");
    // Row 0 is the heading, so row n is chapter n and its third cell holds that number. Chapters
    // without a take have a row too: the one take lies in the first chapter.
    ASSERT_EQ(rows.size(), 17u) << "a heading and Mark's sixteen chapters";
    for (int chapter = 1; chapter <= 16; ++chapter) {
        EXPECT_EQ(rows[chapter][2], chapter);
    }
}

TEST_F(ProgressScreenTest, AWorkbookLeftUndeliveredAsTheWindowClosesIsGoneAfterTheNextStart) {
    test::TestApp app(options());
    openWithOneTake(app);
    app->click(app.l10n().moreActions());
    app->click(app.l10n().progressExportChapterData());
    // The workbook is made before the user says where it should go. Closing now, with the save
    // button unpressed, leaves that file in the temporary folder.
    ASSERT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()));
    const QString temporary = app.profile.folders().orvelTempDirectory();
    const auto workbooks = [&] { return test::filesBelow(temporary, u"*.xlsx"_s); };
    // Makes sure that there is a file to clear away; without it the last check would pass on an
    // empty folder.
    ASSERT_EQ(workbooks().size(), 1);
    app.requestClose();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
    app.stop();
    // The next start comes after the file was written.
    _clock.set(SystemClock().now() + 1min);
    app.start();
    // The clearing goes on after the start, so its result is waited for, and the names of any
    // files left are printed.
    EXPECT_TRUE(test::waitUntil([&] { return workbooks().isEmpty(); }))
        << workbooks().join(u' ').toStdString();
}

TEST_F(ProgressScreenTest, AnExportChosenByKeyboardGivesTheKeyboardBackToTheMenuButton) {
    test::TestApp app(options());
    openWithOneTake(app);
    app.fileDialogs.saveTargets.append(app.profile.outsidePath(u"progress.xlsx"_s));
    QWidget& menu = app->find(app.l10n().moreActions());
    ASSERT_TRUE(app->chooseByKeyboard(menu, app.l10n().progressExportData()));
    ASSERT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()));
    app->settle();
    // Return is sent without giving the focus to a button first, so the dialog has to be ready to
    // save from the keyboard as it opens.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().collectionShareDataExported(); }));
    // The notice may appear before the focus has been handed back, so the events left are handled
    // first.
    app->settle();
    const QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, &menu) << (focused ? focused->metaObject()->className() : "nothing");
}

TEST_F(ProgressScreenTest, TellsOfAFailedExportAndThenExportsAgain) {
    test::TestApp app(options());
    openWithOneTake(app);
    const QString saved = app.profile.outsidePath(u"progress.xlsx"_s);
    // A file stands where the folder would be.
    const QString blocker = app.profile.outsidePath(u"blocker"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker).path()));
    // Opening the file creates it, and the temporary closes it again at the end of the statement.
    // A folder of that name can then no longer be made, so the first save fails.
    ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
    app.fileDialogs.saveTargets.append(blocker + u"/progress.xlsx"_s);
    app.fileDialogs.saveTargets.append(saved);
    // The notices stand in the same order as the save targets above: the first export goes to the
    // blocked path and the second to the usable one.
    for (const QString& notice :
         {app.l10n().exportFailed(), app.l10n().collectionShareDataExported()}) {
        // The menu may still be busy with the export before, so the click waits for it. That it
        // comes back after a failure is part of what is tested.
        app->clickWhenReady(app.l10n().moreActions());
        app->click(app.l10n().progressExportData());
        app->click(app.l10n().exportDestinationSaveButton());
        ASSERT_TRUE(test::waitUntil([&] { return app.snackBarText() == notice; }))
            << notice.toStdString();
    }
    // More than one row means that there is data below the heading, so the second export is no
    // empty file.
    EXPECT_GT(test::readWorkbook(saved).at(0).at("rows").size(), 1u);
}

TEST_F(ProgressScreenTest, KeepsTheStageLensAcrossARestart) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    Project project = *app.state().projects().activeProject();
    // The choice of the stage lens needs a project that has stages, and a take that has reached
    // one gives it something to show.
    project.stages = {.mode = StageListMode::numbered, .count = 3};
    app.state().projects().updateProject(project);
    TranslationRecording take = takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s);
    take.stage = 2;
    app.state().takes().addRecording(take);
    app->click(app.l10n().briefProjectProgressButton());
    app->click(app.l10n().coverageLensStage());
    // Stops here if the click did not reach the setting, as the restart would then prove nothing.
    ASSERT_TRUE(app.state().settings().coverageStageLens());
    app.save();
    app.restart();

    app->click(app.l10n().briefProjectProgressButton());
    // The choice is still offered after the restart, so the project's stages were stored along
    // with the setting.
    ASSERT_TRUE(app->waitFor(app.l10n().coverageLensStage()));
    EXPECT_TRUE(app.state().settings().coverageStageLens());
}

TEST_F(ProgressScreenTest, AReaderHearsTheChapterSegmentAsAWholeWord) {
    test::TestApp app(options());
    openWithOneTake(app);
    QWidget& segment = app->find(app.l10n().divisionChapter());
    EXPECT_EQ(segment.toolTip(), app.l10n().divisionChapter());
    // The segment is found by the text that it shows, which is also its tooltip, while a screen
    // reader is given the full word for a chapter.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&segment)->text(QAccessible::Name),
              app.l10n().chapterLabel());
    // The segments are heard as the choices of the tab that shows them.
    EXPECT_EQ(test::groupNameOf(segment), app.l10n().progressCoverageTab());
}

// As on the Choose tab, a reader entering the list hears which division's passages it holds.
TEST_F(ProgressScreenTest, AReaderHearsTheListOfPassagesNamedAfterItsDivision) {
    test::TestApp app(options());
    test::packageSampleLists(app.profile);
    openWithOneTake(app, u"41001001-41001045"_s);
    const auto listName = [&] {
        // The list can be missing while a division loads. An empty name then keeps the wait below
        // going instead of following a null pointer.
        auto* list = app->find<PassageCoverageView>().findChild<ListView*>();
        return list ? QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name)
                    : QString();
    };
    // The chapter division is read out by its full word, unlike its segment's text; the other
    // division has the same name in both places.
    const std::pair<QString, QString> cases[] = {
        {app.l10n().divisionChapter(), app.l10n().chapterLabel()},
        {app.l10n().divisionBsb(), app.l10n().divisionBsb()},
    };
    for (const auto& [segment, name] : cases) {
        app->click(segment);
        EXPECT_TRUE(test::waitUntil([&] { return listName() == name; }))
            << listName().toStdString();
    }
}

TEST_F(ProgressScreenTest, TheButtonShowsOnlyForAScriptureProjectOutsideACollection) {
    test::TestApp app(options());
    app->settle();
    // Checked before the project is prepared, so the button's appearance below is a change and not
    // something that was there from the start.
    EXPECT_FALSE(app->shows(app.l10n().briefProjectProgressButton()));
    test::makeAssistUsable(app);
    EXPECT_TRUE(app->waitFor(app.l10n().briefProjectProgressButton()));
    app.state().collections().createCollection({.id = u"team"_s, .projectIds = {u"project-1"_s}});
    // Entering the collection is enough to take the button away; the project itself stays as it
    // was.
    app.state().collections().enterCollectionView(u"team"_s);
    EXPECT_TRUE(app->waitForGone(app.l10n().briefProjectProgressButton()));
}

// The list in the language left is read after the one in the language chosen again, which was
// read already: what it finds comes last, and must not show.
TEST_F(ProgressScreenTest, ShowsThePassagesInTheLanguageChosenLast) {
    test::TestApp app(options());
    test::packageSampleLists(app.profile);
    openWithOneTake(app, u"01001001-01001002"_s);
    app->click(app.l10n().divisionBsb());
    // The English list has now been read, so choosing English again further down can be answered
    // without a new reading.
    ASSERT_TRUE(app->waitFor(u"The beginning"_s));
    app.state().settings().setUiLanguage(u"es"_s);
    // Follows at once, so the Spanish list asked for by the line before is still on its way when
    // English returns.
    app.state().settings().setUiLanguage(u"en"_s);
    // Waits until the Spanish list has been read for certain. The result itself is not needed, and
    // without the wait the test could end before the late list had its chance to show.
    std::ignore =
        test::await(app.context().progress.divisionPassages.load(DivisionType::bsb, u"es"_s));
    app->settle();
    EXPECT_TRUE(app->shows(u"The beginning"_s));
    EXPECT_FALSE(app->shows(u"El principio"_s));
}

TEST_F(ProgressScreenTest, OpensARecordedPassageOnTheTranslateTab) {
    test::TestApp app(options());
    openWithOneTake(app, u"41001001-41001045"_s);
    app->click(app.l10n().divisionChapter());
    // The passage is shown as chapter and verses: 41001001 to 41001045 reads 1:1 to 45, with an en
    // dash between.
    app->click(u"1:1\u201345"_s);
    // Choosing a passage closes the progress page, so its absence is waited for before the tab and
    // the selection are read.
    ASSERT_TRUE(app->waitForGone(u"progressSummaryScreen"_s));
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
    EXPECT_EQ(app.state().selection().selectedPericope().value().indexReference,
              u"41001001-41001045"_s);
}

// A reply of thousands of flags makes rows for those in view only, and the rest as the page
// scrolls down to them.
TEST_F(ProgressScreenTest, MakesRowsForTheFlagsInViewOnly) {
    // As many as the cap on an answer's length lets through.
    constexpr int count = 6'000;
    test::TestApp app(options());
    test::makeAssistUsable(app);
    app.addTake(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
    QStringList flags;
    for (int number = 1; number <= count; ++number) {
        flags.append(u"F%1"_s.arg(number));
    }
    // A set, as the text of every label on the page is looked up in it at each count.
    const QSet<QString> flagTexts(flags.begin(), flags.end());
    Json answer = Json::object();
    answer["narrative"] = "Many flags.";
    answer["flags"] = flags;
    _backend.answerAi(u"summarize_progress"_s, answer);
    const auto flagRows = [&] {
        return std::ranges::count_if(app->all<Label>(), [&](const Label* label) {
            return flagTexts.contains(label->text());
        });
    };
    // Started before the page opens, so that the longest pause covers the arrival of the answer
    // and the making of the first rows.
    test::WindowBeat beat;
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Many flags."_s));
    beat.stop();
    EXPECT_TRUE(app->shows(u"F1"_s));
    // The first turn may make no more rows than one turn allows, out of 6,000 flags. The last flag
    // therefore has no row yet.
    EXPECT_LE(flagRows(), rowsListedPerTurn);
    EXPECT_FALSE(app->shows(u"F%1"_s.arg(count)));
    EXPECT_LT(beat.longestPause(), 1000);

    // The rows are made in order, so with n of them F1 to Fn are there, and the next one to appear
    // is F(n + 1).
    const auto before = flagRows();
    ScrollColumn* page = scrollColumnAround(app->find(u"F1"_s));
    ASSERT_NE(page, nullptr);
    // Jumps without an animation. The end of the rows made so far comes into view, which is what
    // calls for more.
    page->scrollToEnd(0ms);
    EXPECT_TRUE(test::waitUntil([&] { return flagRows() > before; }));
    EXPECT_TRUE(app->shows(u"F%1"_s.arg(before + 1)));
}

// An override in the assistant's words would show them turned around.
TEST_F(ProgressScreenTest, ShowsTheSummaryWithoutItsDirectionOverrides) {
    test::TestApp app(options());
    test::makeAssistUsable(app);
    app.addTake(takeIn(u"rec_1"_s, u"mark-1"_s, u"41001001-41001008"_s));
    // The narrative holds an override and the flag an isolate, so both kinds of direction marks
    // must be taken out, and in both parts of the answer.
    _backend.answerAi(u"summarize_progress"_s,
                      test::json("{\"narrative\":\"\u202EMark\u202C is under way.\","
                                 "\"flags\":[\"\u2067Chapter 2\u2069 waits\"]}"));
    openSummary(app);
    ASSERT_TRUE(app->waitFor(u"Mark is under way."_s));
    QStringList shown;
    for (const Label* label : app->all<Label>()) {
        shown.append(label->text());
    }
    EXPECT_TRUE(shown.contains(u"Mark is under way."_s));
    EXPECT_TRUE(shown.contains(u"Chapter 2 waits"_s));
    // Goes through every character of every label on the page, so a mark left in a text that the
    // lines above do not name would be found as well.
    EXPECT_FALSE(std::ranges::any_of(shown, [](const QString& text) {
        return std::ranges::any_of(text, [](QChar unit) { return isDirectionalFormatting(unit); });
    }));
}

} // namespace
} // namespace orvel
