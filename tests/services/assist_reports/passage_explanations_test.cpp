/*
 * Drives the generator of passage explanations against a scripted backend and checks what is sent,
 * what is saved and what a reader would then be shown. A test scripts the answers first, builds a
 * request from loaded Bible and guide content, and starts it by expanding the passage or by
 * calling generate. Where timing matters the backend holds the answers, so that a cancellation, a
 * second request, a project switch or a deleted brief falls between asking and answering. Results
 * are read back from the assist store, with or without the filter that decides what is current.
 */
#include "services/assist_reports/passage_explanations.h"

#include "l10n/app_localizations.h"
#include "providers/assist/assist_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "services/assist_reports/passage_context.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/refresh/installed_content.h"
#include "services/system/connectivity_provider.h"
#include "support/assist/assist_rig.h"
#include "support/waiting.h"
#include "utils/json.h"

namespace orvel {
namespace {

// The lone space among the cultural notes is deliberate: a blank entry must not become an empty
// list item, so the two notes sent here come out as one.
Json explanation(const char* summary = "John prepares the way.") {
    return Json{{"summary", summary},
                {"keyTermNotes", Json::array({"repent: to turn around"})},
                {"culturalNotes", Json::array({" ", "The desert was a place of new beginnings."})}};
}

// Adds the generator under test to the rig, which supplies the app, the backend and the passages.
// The helpers build a request, read what would be shown, and wait for the end of a generation.
class PassageExplanationsTest : public test::AssistRig {
protected:
    PassageExplanationsTest()
        : explanations({.state = app.state(),
                        .connectivity = app.context().brief.connectivity,
                        .createAssistant = assistant()}) {}

    // Builds the request in the way a screen would, from the Bible passages and guide pericopes
    // that cover the reference, the active brief and the interface language. It waits on both
    // refreshes, and holding "ai-assist" does not block those, so tests may hold the answers
    // before calling it.
    ExplainPassageRequest requestFor(const Pericope& passage) {
        // The screens that ask for explanations load the content they show first.
        const InstalledContent& content = app.context().content;
        test::await(content.bible.refresh());
        test::await(content.guides.refresh(
            FiaContentService::fiaLanguageFor(app.state().settings().uiLanguage())));
        // Guards the tests that look at the sent text: the blank passageText expected for John
        // would prove nothing if no passage had been found for it.
        EXPECT_FALSE(content.bible.findAllPassages(passage.indexReference).isEmpty());
        return explainPassageRequest(
            passage, app.state().assist().activeBrief(), content.bible,
            content.bible.findAllPassages(passage.indexReference),
            content.guides.findOverlappingPericopes(passage.indexReference),
            app.state().settings().uiLanguage());
    }

    // Reads the connection anew at each call, so the same saved explanations can give another
    // result after goOffline().
    std::optional<CachedPassageExplanation> shown(const Pericope& passage) const {
        return shownPassageExplanation(app.state().assist(), passage.id,
                                       app.context().brief.connectivity.isOnline());
    }

    // True says only that nothing is being generated any more, be it through success, failure or a
    // dropped answer. Tests therefore check the outcome separately.
    bool settles(const Pericope& passage) {
        return test::waitUntil([&] { return !explanations.isGenerating(assistKey(passage.id)); });
    }

    // Belongs to the derived class, so it is destroyed before the rig whose state and connectivity
    // it was given.
    PassageExplanations explanations;
};

TEST_F(PassageExplanationsTest, ExpandingAsksOnceAndKeepsTheAnswerForTheBrief) {
    // Held answers keep the first request open while the passage is collapsed and expanded again.
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"explain_passage"_s, explanation());
    const QString key = assistKey(mark.id);
    const ExplainPassageRequest request = requestFor(mark);
    explanations.toggleExpanded(mark, request);
    EXPECT_TRUE(explanations.isGenerating(key));
    // Collapses and expands during the request. The second expansion has to join the one under
    // way: a single held answer and, at the end, a single request body show that it did.
    explanations.toggleExpanded(mark, request);
    explanations.toggleExpanded(mark, request);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    backend.releaseHeldAnswers();
    ASSERT_TRUE(settles(mark));
    EXPECT_EQ(bodiesOf(u"explain_passage"_s).size(), 1);
    EXPECT_EQ(explanations.failure(key), std::nullopt);

    const auto saved = shown(mark);
    ASSERT_TRUE(saved);
    // The fingerprint ties the answer to the brief it was made for; what is shown online is
    // decided by it.
    EXPECT_EQ(saved->briefFingerprint, brief.contentFingerprint());
    EXPECT_EQ(saved->language, u"en"_s);
    const auto reference = assistReferenceAudio(mark.id, saved, app.l10n());
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->key(), u"assist:mark"_s);
    EXPECT_EQ(reference->html,
              u"<p>John prepares the way.</p><h3>Key terms</h3><ul><li>repent: to turn "
              "around</li></ul><h3>Cultural notes</h3><ul><li>The desert was a place of new "
              "beginnings.</li></ul>"_s);
    EXPECT_TRUE(reference->speakableText.startsWith(u"John prepares the way."_s));

    // Once more closed and opened, now with a saved answer. Settling first gives an unwanted
    // second request time to show up before the count is read.
    explanations.toggleExpanded(mark, request);
    explanations.toggleExpanded(mark, request);
    app->settle();
    EXPECT_EQ(bodiesOf(u"explain_passage"_s).size(), 1) << "the saved explanation serves";
}

TEST_F(PassageExplanationsTest, OnlyOpenlyLicensedBibleTextReachesTheAssistant) {
    // One scripted answer is used up per request, hence the same one twice.
    backend.answerAi(u"explain_passage"_s, explanation());
    backend.answerAi(u"explain_passage"_s, explanation());
    explanations.generate(john, requestFor(john));
    // John must be finished before Mark starts, because the bodies are told apart below by their
    // order alone.
    ASSERT_TRUE(settles(john));
    explanations.generate(mark, requestFor(mark));
    ASSERT_TRUE(settles(mark));
    const QList<Json> bodies = bodiesOf(u"explain_passage"_s);
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].at("passageText"), "") << "the Bible of John may not leave the device";
    // The guide context stays behind together with the Bible text, while the reference is still
    // sent.
    EXPECT_EQ(bodies[0].at("fiaContext"), Json::array());
    EXPECT_EQ(bodies[0].at("reference"), "John 1:1–3");
    EXPECT_NE(bodies[1].at("passageText"), "");
    const Json& context = bodies[1].at("fiaContext");
    // Stops here on an empty list, over which both limits below would hold without showing
    // anything.
    ASSERT_FALSE(context.empty());
    std::size_t total = 0;
    for (const Json& entry : context) {
        // Summed over the entries as QString lengths, so the budget is compared in UTF-16 units
        // and not in UTF-8 bytes: an "é" counts as one, not two.
        total += entry.get<QString>().size();
    }
    EXPECT_LE(total, std::size_t(assistantFiaContextBudget));
    EXPECT_LE(context.size(), std::size_t(assistantFiaContextMaxEntries));
}

TEST_F(PassageExplanationsTest, ACancelledOrSupersededAnswerIsDropped) {
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"explain_passage"_s, explanation("cancelled"));
    const QString key = assistKey(mark.id);
    const ExplainPassageRequest request = requestFor(mark);
    explanations.generate(mark, request);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    // Cancelling ends the generation at once, although the answer is still held by the backend and
    // will arrive later.
    explanations.cancel(key);
    EXPECT_FALSE(explanations.isGenerating(key));
    backend.releaseHeldAnswers();
    // Absence can be checked only after the late answer has had its chance, so both the app and
    // the event loop are run out first.
    app->settle();
    test::drainEvents();
    EXPECT_FALSE(app.state().assist().anyCachedPassageExplanation(mark.id));

    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"explain_passage"_s, explanation("first"));
    explanations.generate(mark, request);
    // Each answer goes to the request that arrives first, and two requests sent at once may
    // arrive either way round: the second is scripted only once the first is in.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    backend.answerAi(u"explain_passage"_s, explanation("second"));
    // Unlike expanding again, a direct generate() during a running request sends another one and
    // supersedes the first, so two answers are held.
    explanations.generate(mark, request);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 2; }));
    backend.releaseHeldAnswers();
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.state().assist().anyCachedPassageExplanation(mark.id).has_value(); }));
    ASSERT_TRUE(settles(mark));
    // Both answers were released together, and "first" may come in after "second" was saved.
    // Settling before the check would let it overwrite the summary if it were not dropped.
    app->settle();
    EXPECT_EQ(app.state().assist().anyCachedPassageExplanation(mark.id)->result.summary,
              u"second"_s);
}

TEST_F(PassageExplanationsTest, AnExplanationForAProjectThatWasLeftIsDropped) {
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"explain_passage"_s, explanation());
    explanations.generate(mark, requestFor(mark));
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    // The project changes while the answer is held, so it arrives when another project is active.
    switchProject();
    backend.releaseHeldAnswers();
    ASSERT_TRUE(settles(mark));
    app->settle();
    EXPECT_FALSE(app.state().assist().anyCachedPassageExplanation(mark.id));
    switchProject(u"project-1"_s);
    // Looked for in both projects: the answer may neither land in the one now open nor be stored
    // behind the scenes in the one that asked.
    EXPECT_FALSE(app.state().assist().anyCachedPassageExplanation(mark.id));
}

TEST_F(PassageExplanationsTest, AnAnswerAfterTheBriefWasDeletedIsKeptForThatBrief) {
    // Explanations outlive their brief; a late one must not pass for one made without a brief.
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"explain_passage"_s, explanation("late"));
    explanations.generate(mark, requestFor(mark));
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    // Deleted before the release, so the store has no active brief when the answer is saved. The
    // expected fingerprint can then come only from the request.
    ASSERT_TRUE(app.state().assist().deleteBrief());
    backend.releaseHeldAnswers();
    ASSERT_TRUE(settles(mark));
    app->settle();
    const auto saved = app.state().assist().anyCachedPassageExplanation(mark.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->result.summary, u"late"_s);
    EXPECT_EQ(saved->briefFingerprint, brief.contentFingerprint());
    EXPECT_FALSE(shown(mark)) << "online, it is not current without the brief";
}

TEST_F(PassageExplanationsTest, WhatIsShownFollowsTheLanguageTheBriefAndTheConnection) {
    AssistStore& assist = app.state().assist();
    // Saved in Spanish for the current brief, while the interface asks for English. The matching
    // brief is enough for it to be shown, and expanding has nothing to ask for.
    assist.savePassageExplanation(mark.id, {.result = {.summary = u"Juan prepara"_s},
                                            .briefFingerprint = brief.contentFingerprint(),
                                            .language = u"es"_s});
    ASSERT_TRUE(shown(mark));
    EXPECT_EQ(shown(mark)->language, u"es"_s);
    explanations.toggleExpanded(mark, requestFor(mark));
    app->settle();
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty()) << "one in Spanish is shown";

    // Two outdated explanations, one per language. The Spanish one has to take the place of the
    // current one saved above, or that would still be shown online.
    assist.savePassageExplanation(mark.id, {.result = {.summary = u"Old"_s},
                                            .briefFingerprint = u"an older brief"_s,
                                            .language = u"en"_s});
    assist.savePassageExplanation(mark.id, {.result = {.summary = u"Viejo"_s},
                                            .briefFingerprint = u"an older brief"_s,
                                            .language = u"es"_s});
    EXPECT_FALSE(shown(mark)) << "online, an explanation for an older brief is not shown";
    goOffline();
    ASSERT_TRUE(shown(mark));
    // Offline an outdated explanation is better than none. "Old" wins over "Viejo" though it was
    // saved earlier, so the language counts before the order of saving.
    EXPECT_EQ(shown(mark)->result.summary, u"Old"_s);
}

TEST_F(PassageExplanationsTest, ABlankAnswerIsAFailureAndKeepsTheSavedExplanation) {
    AssistStore& assist = app.state().assist();
    // Made for an older brief, so it does not count as current online and expanding still sends a
    // request.
    assist.savePassageExplanation(mark.id, {.result = {.summary = u"Old"_s},
                                            .briefFingerprint = u"an older brief"_s,
                                            .language = u"en"_s});
    // A well-formed answer whose summary and only term are blank: it is the content that makes it
    // a failure, not the transport.
    backend.answerAi(u"explain_passage"_s,
                     Json{{"summary", " "}, {"keyTermNotes", Json::array({""})}});
    const ExplainPassageRequest request = requestFor(mark);
    explanations.toggleExpanded(mark, request);
    ASSERT_TRUE(settles(mark));
    EXPECT_EQ(explanations.failure(assistKey(mark.id)), AssistFailure::failed);
    app->settle();
    EXPECT_EQ(assist.anyCachedPassageExplanation(mark.id)->result.summary, u"Old"_s);
    // Collapsing and expanding would normally ask again, since no current explanation is saved;
    // the recorded failure is what holds it back.
    explanations.toggleExpanded(mark, request);
    explanations.toggleExpanded(mark, request);
    app->settle();
    EXPECT_EQ(bodiesOf(u"explain_passage"_s).size(), 1) << "an error stops asking by itself";

    // One saved blank before offers nothing to read or pin.
    assist.savePassageExplanation(mark.id, {.result = {.summary = u"  "_s},
                                            .briefFingerprint = brief.contentFingerprint(),
                                            .language = u"en"_s});
    // The fingerprint is the current one, so the blank summary, and not an outdated brief, is what
    // leaves no reference.
    EXPECT_FALSE(assistReferenceAudio(mark.id, shown(mark), app.l10n()));
}

TEST_F(PassageExplanationsTest, AFailureIsKeptUntilTheNextAttempt) {
    backend.failNext(u"ai-assist"_s, {});
    const QString key = assistKey(mark.id);
    const ExplainPassageRequest request = requestFor(mark);
    explanations.toggleExpanded(mark, request);
    ASSERT_TRUE(settles(mark));
    EXPECT_EQ(explanations.failure(key), AssistFailure::failed);
    explanations.toggleExpanded(mark, request);
    explanations.toggleExpanded(mark, request);
    app->settle();
    EXPECT_EQ(backend.requestsTo(u"ai-assist"_s).size(), 1) << "an error stops asking by itself";

    // A factory that yields a null pointer stands for an assistant that is not set up. That is
    // reported as unavailable, apart from a request that failed.
    PassageExplanations unconfigured(
        {.state = app.state(),
         .connectivity = app.context().brief.connectivity,
         .createAssistant = [] { return std::unique_ptr<AiService>(); }});
    unconfigured.generate(mark, request);
    // Checked without waiting: with no assistant the failure is there as soon as generate()
    // returns.
    EXPECT_EQ(unconfigured.failure(key), AssistFailure::unavailable);
    EXPECT_FALSE(unconfigured.isGenerating(key));
}

TEST(PassageExplanationHtml, LeavesOutTheOverridesThatWouldTurnTheWordsAround) {
    // The inputs carry Unicode direction controls, an override, an isolate and an embedding, each
    // with its closing mark. Openers and closers must both go, in the summary as in the notes,
    // since a leftover override would display the letters after it in reverse.
    const QString html = passageExplanationHtml({.summary = u"\u202EJesus\u202C is baptised"_s,
                                                 .keyTermNotes = {u"\u2067Spirit\u2069"_s},
                                                 .culturalNotes = {u"\u202BJordan\u202C"_s}},
                                                u"Terms"_s, u"Culture"_s);
    EXPECT_EQ(html, u"<p>Jesus is baptised</p><h3>Terms</h3><ul><li>Spirit</li></ul>"
                    u"<h3>Culture</h3><ul><li>Jordan</li></ul>"_s);
}

} // namespace
} // namespace orvel
