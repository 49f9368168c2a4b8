/*
 * Checks which of the assistant's tools the refine screen shows, and what they send and keep. One
 * test runs a table of AiToolsFacts through aiToolsShown, and another checks the text that
 * backTranslationText makes of a take. The rest drive a whole TestApp through clicks and typing,
 * with a StandInBackend answering its requests and a network that the test switches on and off.
 * There a backend answer has to be set before the click that asks for it, and the requests it
 * recorded tell what was sent and how often.
 */
#include "models/assist/recording_prompt.h"
#include "platform/desktop/network_monitor.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/ai_tools_bar.h"
#include "support/assist/assist_setup.h"
#include "support/backend/stand_in_backend.h"
#include "support/manual_clock.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "utils/json_codec.h"
#include "views/compliance/compliance_report_card.h"
#include "views/compliance/compliance_report_view.h"
#include "views/helper_chat/helper_chat_chip.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/controls/text_field.h"
#include "views/speech/sentence_text.h"

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST(AiToolsShown, FollowsTheAssistantTheBriefAndTheConnection) {
    const AiToolsFacts usable{.assistConfigured = true, .hasMinimalBrief = true, .online = true};
    // Each row starts from a fresh copy of the usable facts, so it differs from them only in what
    // its lambda sets and no row affects the next.
    const auto with = [&usable](auto change) {
        AiToolsFacts facts = usable;
        change(facts);
        return facts;
    };
    const std::pair<AiToolsFacts, AiToolsShown> cases[] = {
        {usable, {.chip = true, .complianceCard = true}},
        {with([](auto& facts) { facts.assistConfigured = false; }), {}},
        {with([](auto& facts) { facts.viewingCollection = true; }), {}},
        {with([](auto& facts) { facts.online = false; }), {.complianceCard = true}},
        {with([](auto& facts) {
             facts.online = false;
             // Turns already held can be read without a connection, so they bring back the chip
             // that being offline alone hides in the row before.
             facts.chatHasTurns = true;
         }),
         {.chip = true, .complianceCard = true}},
        {with([](auto& facts) {
             // Without a brief there is nothing to check the take against: when the invitation is
             // due it stands in the card's place, and the chip stays.
             facts.hasMinimalBrief = false;
             facts.briefUnlockDue = true;
         }),
         {.chip = true, .briefInvitation = true}},
        // A user who may not write the brief sees only the heading and its chip.
        {with([](auto& facts) { facts.hasMinimalBrief = false; }), {.chip = true}},
    };
    for (const auto& [facts, shown] : cases) {
        // A failure prints the six facts run together in this order, so the usable case reads
        // truefalsetruefalsetruefalse.
        EXPECT_EQ(aiToolsShown(facts), shown)
            << facts.assistConfigured << facts.viewingCollection << facts.online
            << facts.chatHasTurns << facts.hasMinimalBrief << facts.briefUnlockDue;
    }
    // Offline takes the chip, the missing brief takes the card and no invitation is due, so
    // nothing is left to put under a heading and the section goes too.
    EXPECT_FALSE(aiToolsShown(with([](auto& facts) {
                     facts.online = false;
                     facts.hasMinimalBrief = false;
                 })).section());
}

TEST(BackTranslationText, JoinsTheVersesThatHaveOneInTheirStoredOrder) {
    TranslationRecording take = makeTakeWithVerses();
    // With the first two markers swapped, verse 2 has to come out before verse 1, which sorting by
    // verse number would undo. The third marker has no back translation and must add neither a
    // line nor a trailing line feed.
    std::swap(take.verseMarkers[0], take.verseMarkers[1]);
    EXPECT_EQ(backTranslationText(take),
              u"Light was with God from the start.\nBefore all things there was light.");
}

class AiToolsBarTest : public testing::Test {
protected:
    TestAppOptions options() {
        return {.clock = &_clock, .cloudBackup = _backend.config(), .trustsTestServers = true};
    }

    // Declared before _backend, which is built with it: members are made in this order and
    // destroyed in reverse, so the clock outlives the backend.
    ManualClock _clock;
    StandInBackend _backend{_clock};
};

TEST_F(AiToolsBarTest, InvitesABriefThenChecksTheTakeAndFoldsAwayItsCards) {
    TestApp app(options());
    const AppLocalizations& l10n = app.l10n();
    makeAssistUsable(app);
    openInRefine(app);
    ASSERT_TRUE(app->waitFor(l10n.briefUnlockAssistTitle()));
    EXPECT_TRUE(app->shows(u"Orvel Assist"_s));
    EXPECT_TRUE(app->shows(l10n.helperOpen()));
    EXPECT_EQ(app->find<HelperChatChip>().accessibleName(), l10n.helperOpen())
        << "read out as what it does";
    EXPECT_FALSE(app->shows(l10n.refineCheckBackTranslationTitle()));

    app->click(l10n.briefQuickStartButton());
    ASSERT_TRUE(app->waitFor(l10n.briefQuickStartTitle()));
    // The fields are found by position: the first takes the audience, the second the philosophy. A
    // field added above them would shift both.
    app->fill(*app->all<TextField>().at(0), u"Young readers"_s);
    app->fill(*app->all<TextField>().at(1), u"Meaning first"_s);
    app->click(l10n.briefQuickStartSave());
    ASSERT_TRUE(app->waitFor(l10n.refineCheckBackTranslationTitle()));
    EXPECT_FALSE(app->shows(l10n.briefUnlockAssistTitle()));

    // The heading is a toggle: the first click folds the cards away but leaves the chip, and the
    // second brings them back.
    app->click(u"Orvel Assist"_s);
    ASSERT_TRUE(app->waitForGone(l10n.refineCheckBackTranslationTitle()));
    EXPECT_TRUE(app->shows(l10n.helperOpen()));
    app->click(u"Orvel Assist"_s);
    EXPECT_TRUE(app->waitFor(l10n.refineCheckBackTranslationTitle()));
}

TEST_F(AiToolsBarTest, TheChipOpensTheChatAboutTheTakeAndHidesOfflineUntilThereIsOne) {
    TestApp app(options());
    const AppLocalizations& l10n = app.l10n();
    makeAssistUsable(app);
    // The brief is final before the screen opens, so the compliance card shows from the start
    // instead of the invitation.
    app.state().assist().finalizeBriefVersion(
        {.targetAudience = u"Young readers"_s, .translationPhilosophy = u"Meaning first"_s});
    const TranslationRecording take = openInRefine(app);
    // No conversation exists yet, so losing the connection hides the chip, while the card stays.
    app.network.setKinds({ConnectionKind::none});
    ASSERT_TRUE(app->waitForGone(l10n.helperOpen()));
    EXPECT_TRUE(app->shows(l10n.refineCheckBackTranslationTitle()));
    app.network.setKinds({ConnectionKind::wifi});
    ASSERT_TRUE(app->waitFor(l10n.helperOpen()));

    Json hello = Json::object();
    hello["responses"] = Json::array({"Hello."});
    _backend.answerChat(hello);
    app->click(l10n.helperOpen());
    ASSERT_TRUE(app->waitFor(u"Hello."_s));
    // orderIndex counts from zero and the shown number from one, so a take with index 0 reads as
    // recording 1.
    EXPECT_TRUE(app->shows(l10n.recordingNumber(take.orderIndex + 1)));
    const Json opening = parseJson(_backend.requestsTo(u"assist-chat"_s).last().body);
    EXPECT_EQ(opening["passageReference"].get<QString>(), u"John 1:1–3");
    EXPECT_TRUE(app->shows(u"John 1:1–3"_s));
    // The thread is kept under a key made of both the passage's and the take's ids, which ties the
    // conversation to this take.
    const auto thread =
        app.state().assist().helperThread(refineThreadKey(take.pericopeId, take.id));
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->turns.size(), 1);

    // The questions about the recording are about this take's verses.
    Json checked = Json::object();
    checked["responses"] = Json::array({"It follows the brief."});
    _backend.answerChat(checked);
    app->click(l10n.moreActions());
    app->click(l10n.helperPromptCheckRecording());
    ASSERT_TRUE(app->waitFor(u"It follows the brief."_s));
    const Json check = parseJson(_backend.requestsTo(u"assist-chat"_s).last().body);
    EXPECT_EQ(check["message"].get<QString>(),
              *composeRecordingPrompt(HelperRecordingPrompt::check,
                                      labelledRecordingText(take.verseMarkers))
                   .text);
    // The comparison above builds its expected text with the app's own functions, so a mistake in
    // them would pass it. These literal lines pin the verse numbers and their order.
    EXPECT_TRUE(check["message"].get<QString>().endsWith(
        u"1: Before all things there was light.\n2: Light was with God from the start."_s));

    app->goBack();
    app.network.setKinds({ConnectionKind::none});
    // The chip is already on show, so waiting for it would pass at once. Settling first lets the
    // lost connection take effect, and only then does the check mean anything.
    app->settle();
    EXPECT_TRUE(app->shows(l10n.helperOpen())) << "offline, with a conversation to read";
}

TEST_F(AiToolsBarTest, ChecksTheTakeOnceAndShowsTheSavedCheckForAnEditedTextOffline) {
    TestApp app(options());
    const AppLocalizations& l10n = app.l10n();
    makeAssistUsable(app);
    Project project = *app.state().projects().activeProject();
    project.translationBrief = TranslationBrief{.targetAudience = u"Young readers"_s,
                                                .translationPhilosophy = u"Meaning first"_s};
    app.state().projects().updateProject(project);
    // The report's text shows beside its reading aloud.
    app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::assist);
    // The report is looked for in the accessible names of the sentence texts, and polled for,
    // since it appears only after the answer has arrived.
    const auto showsReport = [&] {
        return waitUntil([&] {
            return std::ranges::any_of(app->all<SentenceText>(), [&](const SentenceText* text) {
                return text->accessibleName().contains(u"Close to the brief."_s);
            });
        });
    };
    const TranslationRecording take = openInRefine(app);
    _backend.answerAi(u"assess_back_translation"_s,
                      Json{{"overallNote", "Close to the brief."}, {"findings", Json::array()}});
    ASSERT_TRUE(app->waitFor(l10n.refineCheckBackTranslationTitle()));
    app->click(l10n.refineCheckBackTranslationTitle());
    ASSERT_TRUE(showsReport());
    // Counts the requests made so far, so a count that stays at 1 proves that a later step asked
    // for nothing.
    const auto checks = [&] { return _backend.requestsTo(u"ai-assist"_s).size(); };
    ASSERT_EQ(checks(), 1);
    const Json body = parseJson(_backend.requestsTo(u"ai-assist"_s).front().body);
    EXPECT_EQ(body.at("backTranslation"),
              "Before all things there was light.\nLight was with God from the start.");

    app->click(l10n.refineCheckBackTranslationTitle());
    // The old report must be gone before the next click, or showsReport could pass on the text
    // still on screen.
    ASSERT_TRUE(waitUntil([&] { return app->all<SentenceText>().isEmpty(); }));
    app->click(l10n.refineCheckBackTranslationTitle());
    ASSERT_TRUE(showsReport());
    EXPECT_EQ(checks(), 1) << "reopening shows the saved check";

    // The connection goes before the text is edited, so no new check can be made of the changed
    // words and the saved one has to serve.
    app.network.setKinds({ConnectionKind::none});
    app->settle();
    QList<TranslationVerseMarker> markers = take.verseMarkers;
    markers[1].backTranslation = u"Light was with God from the beginning."_s;
    ASSERT_TRUE(app.state().takes().setRecordingMarkers(take.id, markers));
    EXPECT_TRUE(app->waitFor(l10n.assistOfflineCached()));
    EXPECT_TRUE(showsReport());
    EXPECT_EQ(checks(), 1);
}

TEST_F(AiToolsBarTest, StaysEmptyWithoutTheAssistant) {
    {
        TestApp unconfigured;
        // The same help that makes the assistant show further down has no effect here, because
        // this app was started without the backend's options.
        makeAssistUsable(unconfigured);
        openInRefine(unconfigured);
        EXPECT_FALSE(unconfigured->shows(u"Orvel Assist"_s)) << "without the backend's settings";
    }
    TestApp app(options());
    openInRefine(app);
    EXPECT_FALSE(app->shows(u"Orvel Assist"_s));
    // The screen is already open, so the tools have to appear, and below go again, without it
    // being opened anew.
    makeAssistUsable(app);
    EXPECT_TRUE(app->waitFor(u"Orvel Assist"_s));
    app.state().settings().setOrvelAssistEnabled(false);
    EXPECT_TRUE(app->waitForGone(u"Orvel Assist"_s));
    // Showing and hiding the tools must not start a chat: a request goes out only once the user
    // opens it.
    EXPECT_TRUE(_backend.requestsTo(u"assist-chat"_s).isEmpty());
}

} // namespace
} // namespace orvel::test
