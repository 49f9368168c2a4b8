/*
 * Runs the passage explanation card in the app, with a backend whose answers, failures and delays
 * the tests set up before the click that sends the request. The fixture opens the study tab on one
 * passage. From there a test either saves an explanation in the assist store or lets the card ask
 * for one, then looks at the texts, requests, pins and alerts that follow. Results arrive later
 * than the click, so steps wait for a visible sign before the next one builds on it.
 */
#include "views/explanation/passage_explanation_card.h"

#include "l10n/app_localizations.h"
#include "providers/assist/assist_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "services/assist_reports/passage_explanations.h"
#include "services/understand/understand_frame.h"
#include "support/assist/assist_rig.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/audio_cards/card_buttons.h"
#include "views/explanation/explanation_group.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/speech/sentence_text.h"

namespace orvel {
namespace {

// The backend's answer to `explain_passage`. Tests look for the summary and the cultural note word
// for word, so a change here has to be made in their assertions too.
Json explanation() {
    return Json{{"summary", "John prepares the way."},
                {"keyTermNotes", Json::array({"repent: to turn around"})},
                {"culturalNotes", Json::array({"The desert was a place of new beginnings."})}};
}

// Brings the study tab to the point where the passage is loaded and the card can be used. The
// order matters: the tab is chosen before its screen is looked up, and the passage is selected
// before the services reload for it.
class ExplanationOnTheStudyTab : public test::AssistRig {
protected:
    ExplanationOnTheStudyTab() : AssistRig(false) {
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::assist);
        app.state().settings().setTabIndex(tabIndex::understand);
        // `frame()` goes through this pointer, so it has to be set before the first wait below.
        _screen = &app->find<UnderstandScreen>();
        // A constructor can't use `ASSERT_TRUE`, which returns a value-less `return` from its
        // function, so a wait that fails here is recorded and the set-up goes on.
        EXPECT_TRUE(test::waitUntil([&] { return !frame().isLoading(); }));
        app.state().selection().selectPericope(mark);
        launch(frame().reloadServices());
        EXPECT_TRUE(test::waitUntil([&] { return !frame().content().biblePassages.isEmpty(); }));
        app->settle();
    }

    UnderstandFrame& frame() const { return _screen->view().frame(); }

    // Looks for `text` as a part of the accessible name of some `SentenceText`, so a sentence is
    // found inside a longer block. It waits for the text to come, which suits checks that
    // something appears; a check that something is absent would sit through the whole wait.
    [[nodiscard]] bool showsText(const QString& text) const {
        return test::waitUntil([&] {
            return std::ranges::any_of(app->all<SentenceText>(), [&](const SentenceText* shown) {
                return shown->accessibleName().contains(text);
            });
        });
    }

    // Looked up at each call, unlike the screen, which is found once and kept.
    PassageExplanationCard& card() const { return app->find<PassageExplanationCard>(); }

    /// Stores `summary` as the explanation of `mark` in `language`, under the current brief.
    void explainPassage(const QString& summary, const QString& language) {
        app.state().assist().savePassageExplanation(mark.id,
                                                    {.result = {.summary = summary},
                                                     .briefFingerprint = brief.contentFingerprint(),
                                                     .language = language});
    }

    UnderstandScreen* _screen = nullptr;
};

// Follows one explanation through its life: asked for on opening, offered as a reference, pinned,
// folded and unfolded, then shown in the focus view. One answer is set up for all of it.
TEST_F(ExplanationOnTheStudyTab, OpeningTheCardExplainsThePassageOnceAndOffersItForRecording) {
    backend.answerAi(u"explain_passage"_s, explanation());
    ASSERT_TRUE(app->waitFor(app.l10n().understandExplainTitle()));
    EXPECT_TRUE(app->shows(app.l10n().orvelAssistTitle()));
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(showsText(u"John prepares the way."_s));
    EXPECT_TRUE(showsText(u"The desert was a place of new beginnings."_s));
    // Stops the test unless there is exactly one request, since `front()` on an empty list is
    // undefined.
    ASSERT_EQ(bodiesOf(u"explain_passage"_s).size(), 1);
    const Json body = bodiesOf(u"explain_passage"_s).front();
    EXPECT_NE(body.at("passageText"), "");
    EXPECT_EQ(body.at("brief"), brief.toJson());

    // The optional is dereferenced further down for the pin check, so the test can't go on without
    // a value.
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().explanation.has_value(); }));
    const QList<ReferenceAudio>& offered = app.state().referenceAudio().availableReferenceAudios();
    EXPECT_TRUE(std::ranges::any_of(offered, [](const ReferenceAudio& reference) {
        return reference.key() == u"assist:mark";
    }));

    app->click(app.l10n().pinForRecording());
    ASSERT_TRUE(test::waitUntil([&] {
        return app.state().referenceAudio().isReferenceAudioPinned(*frame().content().explanation);
    }));

    app->click(app.l10n().collapseText());
    app->click(app.l10n().expandText());
    // Settling first gives a second request, had unfolding sent one, time to be counted.
    app->settle();
    EXPECT_EQ(bodiesOf(u"explain_passage"_s).size(), 1) << "the saved explanation serves";

    app->click(app.l10n().maximizeStep());
    ASSERT_TRUE(test::waitUntil([&] { return app->all<ImmersiveSheetLayer>().size() == 1; }));
    EXPECT_TRUE(showsText(u"John prepares the way."_s));
}

TEST_F(ExplanationOnTheStudyTab, AnExplanationInAnotherLanguageIsShownWithAWayToOneInEnglish) {
    explainPassage(u"Juan prepara el camino."_s, u"es"_s);
    app->settle();
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(showsText(u"Juan prepara el camino."_s));
    EXPECT_TRUE(app->shows(u"Español"_s));
    // Looks at everything sent to `ai-assist`, not just `explain_passage`, so a request of another
    // kind would fail this too.
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty()) << "opening does not ask";

    // The answer is set up only after the check above, so the English text can come from nothing
    // but the click on the button.
    backend.answerAi(u"explain_passage"_s, explanation());
    app->click(u"Regenerate in English"_s);
    ASSERT_TRUE(showsText(u"John prepares the way."_s));
    EXPECT_FALSE(app->shows(u"Español"_s));
}

// In a narrow window the longer button wraps, not the name of the explanation's language.
TEST_F(ExplanationOnTheStudyTab, ANarrowCardKeepsTheNameOfTheOtherLanguageOnOneLine) {
    app.state().settings().setUiLanguage(u"pt"_s);
    explainPassage(u"Marc commence avec Jean."_s, u"fr"_s);
    app->resize(360, 560);
    app->settle();
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(showsText(u"Marc commence avec Jean."_s));
    // The cast to a reference throws when the widget found is not a `Label`, which fails the test
    // instead of measuring the wrong kind of widget.
    const auto& name = dynamic_cast<const Label&>(app->find(u"Français"_s));
    // A label at least as wide as its size hint has room for its text unwrapped. Any narrower and
    // the name would be squeezed or broken.
    EXPECT_GE(name.width(), name.sizeHint().width());
    EXPECT_TRUE(app->shows(app.l10n().assistRegenerateInLanguage(u"Português"_s)));
}

TEST_F(ExplanationOnTheStudyTab, AFailedRegenerationKeepsTheExplanationShown) {
    explainPassage(u"John prepares the way."_s, u"en"_s);
    app->settle();
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(showsText(u"John prepares the way."_s));
    // Holding the answer keeps the card waiting long enough to be looked at; the failure set up
    // next reaches it only on release.
    backend.holdAnswers(u"ai-assist"_s);
    backend.failNext(u"ai-assist"_s, {});
    app->click(app.l10n().moreActions());
    app->click(app.l10n().assistRegenerate());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<AiWaitIndicator>().isEmpty(); }));
    EXPECT_TRUE(app->shows(app.l10n().assistGenerating()));
    backend.releaseHeldAnswers();
    // The wait has to be over before the error is looked for. Checked sooner, its absence would
    // prove nothing, as the failure might not have arrived yet.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<AiWaitIndicator>().isEmpty(); }));
    EXPECT_TRUE(showsText(u"John prepares the way."_s));
    EXPECT_FALSE(app->shows(app.l10n().assistError())) << "the explanation stands in its place";
}

TEST_F(ExplanationOnTheStudyTab, AnotherVoiceIsHeardOnlyOnceItIsChosen) {
    explainPassage(u"John prepares the way."_s, u"en"_s);
    app->settle();
    // The card is left closed here, the state in which it offers to listen.
    app->click(app.l10n().ttsListen());
    // A reference to the live list, not a copy: it grows with each reading, so its size counts how
    // often speech has started.
    const QStringList& spoken = app.speech.speech.spoken;
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 1; }));

    app->click(app.l10n().ttsChangeVoice());
    ASSERT_TRUE(app->waitFor(u"Brian"_s));
    // Lets anything that opening the list might have set off come through before the count is
    // checked.
    app->settle();
    EXPECT_EQ(spoken.size(), 1) << "nothing changed while the list is open";
    app->click(u"Brian"_s);
    EXPECT_TRUE(test::waitUntil([&] { return spoken.size() == 2; }))
        << "the reading starts again in the new voice";
}

// Unlike the study texts, an explanation is heard as the assistant wrote it: "3:16" is not read
// as a reference, however the reading starts.
TEST_F(ExplanationOnTheStudyTab, AnExplanationIsReadAsWritten) {
    explainPassage(u"Compare John 3:16 here."_s, u"en"_s);
    app->settle();
    const QStringList& spoken = app.speech.speech.spoken;
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 1; }));
    EXPECT_TRUE(spoken.last().contains(u"3:16"_s)) << spoken.last().toStdString();

    // Starting again is a second way into the reading, so the text handed to speech is checked
    // once for each: sizes 1 and 2, looking at the last entry both times.
    app->click(app.l10n().ttsRestart());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 2; }));
    EXPECT_TRUE(spoken.last().contains(u"3:16"_s)) << spoken.last().toStdString();
}

TEST_F(ExplanationOnTheStudyTab, EachStateOfTheCardIsNamedAndReachedByTheKeyboard) {
    // Without the hold the answer could arrive before the waiting state is examined.
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"explain_passage"_s, explanation());
    ASSERT_TRUE(app->waitFor(app.l10n().understandExplainTitle()));
    // Examines the card as it stands: first what its controls say of themselves, then whether the
    // Tab key gets to those the reading found reachable. Both lists of faults are joined, so one
    // failure prints them all under the name of the state.
    const auto faults = [&](const char* what) {
        app->settle();
        test::AccessibleReading reading = test::readAccessibly(card());
        const QStringList all =
            reading.faults + test::tabbingFaults(app.driver(), card(), reading.reachable);
        EXPECT_EQ(all, QStringList()) << what;
    };
    faults("closed");
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<AiWaitIndicator>().isEmpty(); }));
    faults("waiting");
    backend.releaseHeldAnswers();
    ASSERT_TRUE(showsText(u"John prepares the way."_s));
    faults("explained");
    // An explanation is already at hand by now, so this covers the closed card that has one while
    // offline, not the offline notice.
    goOffline();
    app->click(app.l10n().collapseText());
    faults("offline closed");
}

// The study tab holds a pin per card: this one is heard with the card that it pins.
TEST_F(ExplanationOnTheStudyTab, ItsPinIsHeardWithTheCard) {
    backend.answerAi(u"explain_passage"_s, explanation());
    ASSERT_TRUE(app->waitFor(app.l10n().understandExplainTitle()));
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(showsText(u"John prepares the way."_s));
    auto* pin = card().findChild<ReferencePin*>();
    // Asks whether the pin shows within the card, whatever the state of the widgets around the
    // card.
    ASSERT_TRUE(test::waitUntil([&] { return pin->isVisibleTo(&card()); }));
    EXPECT_EQ(test::groupNameOf(*pin), app.l10n().understandExplainTitle());
}

TEST_F(ExplanationOnTheStudyTab, OfflineItSaysToConnectAndFailuresOfferARetry) {
    goOffline();
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(app->waitFor(app.l10n().assistOffline()));
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty());

    // The card stays open as the connection returns, and its body changes from the offline notice
    // to the prompt. It waits for the button to be pressed before it asks.
    goOnline();
    ASSERT_TRUE(app->waitFor(app.l10n().assistExplainPrompt()));
    // A target that a finger finds.
    EXPECT_GE(app->find(app.l10n().assistExplainButton()).height(), 48);
    // Applies to the next request alone, which leaves the retry below free to get its answer.
    backend.failNext(u"ai-assist"_s, {});
    app->click(app.l10n().assistExplainButton());
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    // A reader hears it as the wait ends, as other failures are.
    EXPECT_EQ(test::alertsShown(card()), QStringList{app.l10n().assistError()});
    EXPECT_GE(app->find(app.l10n().retryButton()).height(), 48);
    // What went wrong is said in the language chosen since.
    app.state().settings().setUiLanguage(u"fr"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    // The French text showing is not enough: the English one must be gone, or the message would
    // stand there twice.
    EXPECT_FALSE(app->shows(l10nForUiLanguage(u"en"_s).assistError()));
    backend.answerAi(u"explain_passage"_s, explanation());
    app->click(app.l10n().retryButton());
    EXPECT_TRUE(showsText(u"John prepares the way."_s));
}

// The card waits in the focus view and on the tab beneath it at once: a reader hears the failure
// once, as it comes, and not again from the tab when the focus view closes.
TEST_F(ExplanationOnTheStudyTab, AFailureAwaitedInTheFocusViewIsHeardOnce) {
    // Keeps the request unanswered until the focus view is open, so that both cards are waiting
    // when the failure comes.
    backend.holdAnswers(u"ai-assist"_s);
    backend.failNext(u"ai-assist"_s, {});
    ASSERT_TRUE(app->waitFor(app.l10n().understandExplainTitle()));
    app->click(app.l10n().understandExplainTitle());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<AiWaitIndicator>().isEmpty(); }));
    frame().enterFocus(assistKey(mark.id));
    ASSERT_TRUE(test::waitUntil([&] { return app->all<ImmersiveSheetLayer>().size() == 1; }));
    // Has to exist before the answer is released, or the alert could be raised with nothing
    // listening.
    const test::HeardAlerts heard;
    backend.releaseHeldAnswers();
    ASSERT_TRUE(test::waitUntil([&] { return app->all<AiWaitIndicator>().isEmpty(); }));
    app->settle();
    EXPECT_EQ(heard.names(), QStringList{app.l10n().assistError()});
    frame().exitFocus();
    ASSERT_TRUE(test::waitUntil([&] { return app->all<ImmersiveSheetLayer>().isEmpty(); }));
    // The tab's card shows the error once the focus view is gone, and only then is the list
    // compared again: still one entry, so showing the message here raised no alert.
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    app->settle();
    EXPECT_EQ(heard.names(), QStringList{app.l10n().assistError()});
}

TEST_F(ExplanationOnTheStudyTab, WithoutABriefItInvitesOneAndTheChatIsOneTapAway) {
    ASSERT_TRUE(app->waitFor(app.l10n().understandExplainTitle()));
    app->click(app.l10n().helperChat());
    ASSERT_TRUE(app->waitFor(app.l10n().helperUnderstandEmptyHint()));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(app.l10n().helperUnderstandEmptyHint()));

    // Without a brief the card gives way to the invitation, so its title has to go before the
    // invitation is awaited.
    app.state().assist().deleteBrief();
    ASSERT_TRUE(app->waitForGone(app.l10n().understandExplainTitle()));
    ASSERT_TRUE(app->waitFor(app.l10n().briefUnlockAssistTitle()));
    app.state().settings().setUiLanguage(u"fr"_s);
    // Names French outright, so the check doesn't depend on what `app.l10n()` returns just after
    // the change.
    ASSERT_TRUE(app->waitFor(l10nForUiLanguage(u"fr"_s).briefUnlockAssistTitle()))
        << "the invitation follows the language";
    app.state().settings().setUiLanguage(u"en"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefUnlockAssistTitle()));
    app->click(app.l10n().briefQuickStartButton());
    EXPECT_TRUE(app->waitFor(app.l10n().briefQuickStartTitle()));
    // Covers the whole test: neither the chat, nor the lost brief, nor the quick start asks for an
    // explanation.
    EXPECT_TRUE(bodiesOf(u"explain_passage"_s).isEmpty());
}

TEST_F(ExplanationOnTheStudyTab, ThePanelBesideATakeShowsTheExplanationOnlyWhilePinned) {
    explainPassage(u"John prepares the way."_s, u"en"_s);
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().explanation.has_value(); }));
    // A copy, so that both toggles below name the same reference whatever the frame's content does
    // in between.
    const ReferenceAudio reference = *frame().content().explanation;
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    // Serves as a plain check and as a condition to wait for. Visibility is judged relative to the
    // panel, since a card may exist in it and still be hidden.
    const auto panelShowsCard = [&] {
        return std::ranges::any_of(panel.findChildren<PassageExplanationCard*>(),
                                   [&](const QWidget* card) { return card->isVisibleTo(&panel); });
    };
    // A hidden card is the expected result, so the panel first gets time to show one by mistake.
    app->settle();
    EXPECT_FALSE(panelShowsCard());

    app.state().referenceAudio().togglePinReferenceAudio(reference);
    ASSERT_TRUE(test::waitUntil(panelShowsCard));
    EXPECT_TRUE(app->shows(app.l10n().understandExplainTitle()));
    EXPECT_TRUE(app->all<ExplanationGroup>().isEmpty()) << "the panel shows the card alone";

    // The same call as before: it toggles, so the second one takes the pin away.
    app.state().referenceAudio().togglePinReferenceAudio(reference);
    EXPECT_TRUE(test::waitUntil([&] { return !panelShowsCard(); }));
}

TEST_F(ExplanationOnTheStudyTab, WithoutTheAssistantThereIsNoGroup) {
    // The title must have been there first. Otherwise its absence later could just mean that the
    // tab was slow to show it.
    ASSERT_TRUE(app->waitFor(app.l10n().understandExplainTitle()));
    app.state().settings().setOrvelAssistEnabled(false);
    ASSERT_TRUE(app->waitForGone(app.l10n().understandExplainTitle()));
    EXPECT_TRUE(app->all<ExplanationGroup>().isEmpty());
    EXPECT_FALSE(app->shows(app.l10n().helperChat()));
}

} // namespace
} // namespace orvel
