/*
 * Runs compliance checks of a back translation against a scripted backend and the app's own assist
 * store, then compares the report bodies, the requests sent and the reports saved. A check is
 * built from services and inputs, started, and waited on until its body leaves loading. Checks in
 * one test share the store, so a report saved for a take by one can be served to the next. Where
 * timing matters, the backend is told to hold its answers before the check starts, so that a
 * cancel, a project switch, a deleted brief or new inputs land while the request is open. The last
 * test covers turning a report into HTML on its own.
 */
#include "services/assist_reports/compliance_check.h"

#include "l10n/app_localizations.h"
#include "providers/assist/assist_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "support/assist/assist_rig.h"
#include "support/waiting.h"
#include "utils/html_build.h"
#include "utils/json.h"

#include <QSignalSpy>

namespace orvel {
namespace {

using Body = ComplianceCheck::Body;

// The blanks at both ends are deliberate: requests and fingerprints are expected to use the
// trimmed text, so a check that forgot to trim would fail here.
const auto backTranslation = u"  John came to the desert and told people to turn back.  "_s;

// A complete answer with one finding. Tests that must tell two answers apart pass different notes
// and compare the overall note afterwards.
Json reportAnswer(const char* note = "Close to the brief.") {
    return Json{{"overallNote", note},
                {"findings", Json::array({Json{{"category", "keyTerm"},
                                               {"severity", "major"},
                                               {"note", "repent is missing"},
                                               {"excerpt", "turn back"}}})},
                {"enrichmentDegraded", false},
                {"sourceTextIsStandIn", false}};
}

class ComplianceCheckTest : public test::AssistRig {
protected:
    // Builds a check without starting it. Each call gives a new object over the same app state, so
    // a second check can show what the first one left in the store.
    std::unique_ptr<ComplianceCheck> check(const QString& text = backTranslation,
                                           const QString& takeId = u"rec_1"_s) {
        auto made = std::make_unique<ComplianceCheck>(
            ComplianceCheckServices{.state = app.state(),
                                    .connectivity = app.context().brief.connectivity,
                                    .bible = app.context().content.bible,
                                    .guides = app.context().content.guides,
                                    .createAssistant = assistant()},
            ComplianceCheckInputs{
                .brief = brief, .passage = mark, .takeId = takeId, .backTranslation = text});
        return made;
    }

    // Returns true as soon as the body is anything but loading, an error included, so callers
    // assert the body they expect next. A false result means that the wait ran out.
    static bool settles(const ComplianceCheck& check) {
        return test::waitUntil([&] { return check.body() != Body::loading; });
    }

    // Puts a report into the store directly, with no request. Its text fingerprint fits the
    // default back translation, so the language and the brief fingerprint are what a test can make
    // differ from the current ones.
    void saveReport(const QString& language, const QString& briefFingerprint,
                    const QString& note = u"Saved"_s) {
        app.state().assist().saveComplianceReport(
            u"rec_1"_s, {.report = {.overallNote = note},
                         .briefFingerprint = briefFingerprint,
                         .backTranslationFingerprint =
                             CachedComplianceReport::fingerprintOf(backTranslation.trimmed()),
                         .language = language});
    }
};

// Covers a null string and one of whitespace alone. The body is read straight after the start, so
// the refusal must not depend on anything asynchronous.
TEST_F(ComplianceCheckTest, ABlankBackTranslationSendsNothing) {
    for (const QString& text : {QString(), u" \n\t"_s}) {
        const auto blank = check(text);
        blank->start();
        EXPECT_EQ(blank->body(), Body::noBackTranslation);
    }
    // Settling first gives a request that was sent late the chance to be counted.
    app->settle();
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty());
}

TEST_F(ComplianceCheckTest, AsksOnceWithTheOpenTextAndTheGuideThenServesTheSavedReport) {
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    const auto first = check();
    first->start();
    EXPECT_EQ(first->body(), Body::loading);
    ASSERT_TRUE(settles(*first));
    ASSERT_EQ(first->body(), Body::report) << int(first->failure().value_or(AssistFailure{}));
    EXPECT_EQ(first->report()->findings.size(), 1);

    const QList<Json> bodies = bodiesOf(u"assess_back_translation"_s);
    ASSERT_EQ(bodies.size(), 1);
    const Json& body = bodies.front();
    // The passage goes out under two references: one written for people, and the index reference
    // that names the opened text.
    EXPECT_EQ(body.at("backTranslation"), backTranslation.trimmed().toStdString());
    EXPECT_EQ(body.at("reference"), "Mark 1:1–8");
    EXPECT_EQ(body.at("indexReference"), test::markOpening.toStdString());
    EXPECT_EQ(body.at("language"), "en");
    EXPECT_FALSE(body.at("passageText").get<std::string>().empty());
    EXPECT_FALSE(body.at("fiaContext").empty());
    EXPECT_EQ(body.at("brief"), brief.toJson());

    // A new object with the same inputs has its report straight after the start, with no wait, so
    // it can only have come from the store. The request count stays at one, which is the first
    // check's.
    const auto again = check();
    again->start();
    EXPECT_EQ(again->body(), Body::report);
    EXPECT_EQ(*again->report(), *first->report());
    app->settle();
    EXPECT_EQ(bodiesOf(u"assess_back_translation"_s).size(), 1) << "the saved report serves";
}

TEST_F(ComplianceCheckTest, AReportForAnOlderBriefIsAskedAgainOnlineAndShownOffline) {
    // This fingerprint matches no real brief, so the saved report is out of date from the start.
    // Offline it is still shown, marked as stale; online it must give way to a new answer, and the
    // notes "Saved" and "New" tell which of the two is on show.
    saveReport(u"en"_s, u"an older brief"_s);
    goOffline();
    const auto offline = check();
    offline->start();
    ASSERT_EQ(offline->body(), Body::report);
    EXPECT_TRUE(offline->isOfflineStale());
    EXPECT_EQ(offline->report()->overallNote, u"Saved"_s);

    goOnline();
    backend.answerAi(u"assess_back_translation"_s, reportAnswer("New"));
    const auto online = check();
    online->start();
    ASSERT_TRUE(settles(*online));
    ASSERT_EQ(online->body(), Body::report);
    EXPECT_FALSE(online->isOfflineStale());
    EXPECT_EQ(online->report()->overallNote, u"New"_s);
}

TEST_F(ComplianceCheckTest, OfflineWithNothingSavedSaysToConnect) {
    goOffline();
    const auto offline = check();
    offline->start();
    EXPECT_EQ(offline->body(), Body::offlineEmpty);
    // Asking again while offline must neither leave the check loading nor send a request.
    offline->regenerate();
    EXPECT_EQ(offline->body(), Body::offlineEmpty);
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty());
}

TEST_F(ComplianceCheckTest, AReportInAnotherLanguageIsShownInThatLanguage) {
    // The brief and the text both match, so language is the only difference. That alone must not
    // cause a new request, even online.
    saveReport(u"fr"_s, brief.contentFingerprint());
    const auto shown = check();
    shown->start();
    ASSERT_EQ(shown->body(), Body::report);
    EXPECT_TRUE(shown->isOtherLanguage());
    EXPECT_EQ(shown->reportLanguage(), u"fr"_s);
    const AppLocalizations french = l10nForUiLanguage(u"fr"_s);
    // The saved report has a note and no findings, so the HTML is the note followed by the French
    // sentence for no issues.
    EXPECT_EQ(complianceReportHtml(*shown->report(), french),
              u"<p>Saved</p><p>"_s + escapeHtmlText(french.assistNoIssues()) + u"</p>"_s);
    // Guards the comparison above: if both languages had the same sentence, it would pass
    // whichever one was used.
    EXPECT_NE(french.assistNoIssues(), AppLocalizations().assistNoIssues());
    app->settle();
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty());
}

TEST_F(ComplianceCheckTest, ACancelledRequestNeitherShowsNorSavesItsLateAnswer) {
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    const auto waiting = check();
    waiting->start();
    // Waits until the answer is held, so that the cancel falls between the request and its answer
    // rather than before anything was sent.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    waiting->cancel();
    EXPECT_EQ(waiting->body(), Body::error);
    EXPECT_EQ(waiting->failure(), AssistFailure::cancelled);

    // Created after the cancel, so the change that the cancel itself may signal is not counted and
    // any signal seen comes from the late answer.
    QSignalSpy changes(waiting.get(), &ComplianceCheck::changed);
    backend.releaseHeldAnswers();
    app->settle();
    test::drainEvents();
    EXPECT_EQ(waiting->body(), Body::error);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(app.state().assist().anyCachedComplianceReport(u"rec_1"_s));
}

// The same take id is looked up in both projects, since the late answer could be saved wrongly in
// the one that is open or in the one that asked. The check itself must still leave loading, so
// that it does not wait for ever.
TEST_F(ComplianceCheckTest, AnAnswerForAProjectThatWasLeftIsNotSavedInTheNewOne) {
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    const auto waiting = check();
    waiting->start();
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    switchProject();
    backend.releaseHeldAnswers();
    ASSERT_TRUE(settles(*waiting));
    EXPECT_FALSE(app.state().assist().anyCachedComplianceReport(u"rec_1"_s));
    switchProject(u"project-1"_s);
    EXPECT_FALSE(app.state().assist().anyCachedComplianceReport(u"rec_1"_s));
}

TEST_F(ComplianceCheckTest, AnAnswerAfterTheBriefWasDeletedIsKeptForThatBrief) {
    // Reports outlive their brief; a late one must not pass for a check against no brief.
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, reportAnswer("Late."));
    const auto waiting = check();
    waiting->start();
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    ASSERT_TRUE(app.state().assist().deleteBrief());
    backend.releaseHeldAnswers();
    ASSERT_TRUE(settles(*waiting));
    app->settle();
    const AssistStore& assist = app.state().assist();
    // Two lookups tell the cases apart. The one by take alone finds the late report, stored with
    // the fingerprint of the brief it was asked for; the one that also takes the text's
    // fingerprint finds nothing, as that brief is no longer the active one.
    const auto saved = assist.anyCachedComplianceReport(u"rec_1"_s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->report.overallNote, u"Late."_s);
    EXPECT_EQ(saved->briefFingerprint, brief.contentFingerprint());
    EXPECT_FALSE(assist.cachedComplianceReport(
        u"rec_1"_s, CachedComplianceReport::fingerprintOf(backTranslation.trimmed())));
}

TEST_F(ComplianceCheckTest, FailuresSayWhatHappenedAndRetryAsks) {
    backend.failNext(u"ai-assist"_s, {});
    const auto failing = check();
    failing->start();
    ASSERT_TRUE(settles(*failing));
    EXPECT_EQ(failing->body(), Body::error);
    EXPECT_EQ(failing->failure(), AssistFailure::failed);

    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    // The retry uses the same object, so a failed check must be able to go from error back to
    // loading and on to a report.
    failing->regenerate();
    ASSERT_TRUE(settles(*failing));
    EXPECT_EQ(failing->body(), Body::report);

    // Built by hand because the fixture's helper supplies a working assistant, while this factory
    // returns null. It uses another take because the retry has just produced a report for the
    // first one, which could be served without any assistant.
    const auto unconfigured = std::make_unique<ComplianceCheck>(
        ComplianceCheckServices{.state = app.state(),
                                .connectivity = app.context().brief.connectivity,
                                .bible = app.context().content.bible,
                                .guides = app.context().content.guides,
                                .createAssistant = [] { return std::unique_ptr<AiService>(); }},
        ComplianceCheckInputs{.brief = brief,
                              .passage = mark,
                              .takeId = u"rec_2"_s,
                              .backTranslation = backTranslation});
    unconfigured->start();
    EXPECT_EQ(unconfigured->body(), Body::error);
    EXPECT_EQ(unconfigured->failure(), AssistFailure::unavailable);
}

// Nothing said is no check: "no issues" would tell the team that the text was found sound.
TEST_F(ComplianceCheckTest, AnAnswerThatSaysNothingIsAFailureAndKeepsTheSavedReport) {
    // The older brief keeps this report from being served, so each check below really asks, and it
    // leaves something that an empty answer could wrongly overwrite.
    saveReport(u"en"_s, u"an older brief"_s);
    // Four ways to say nothing: no fields, a blank note with no findings, a flag alone, and a
    // finding that has a severity but only blank text.
    const Json empties[] = {
        Json::object(), Json{{"overallNote", " \n "}, {"findings", Json::array()}},
        Json{{"enrichmentDegraded", true}},
        Json{{"findings",
              Json::array({Json{{"severity", "major"}, {"note", " "}, {"excerpt", ""}}})}}};
    for (const Json& empty : empties) {
        backend.answerAi(u"assess_back_translation"_s, empty);
        const auto asked = check();
        asked->start();
        ASSERT_TRUE(settles(*asked));
        EXPECT_EQ(asked->body(), Body::error) << toJsonText(empty).toStdString();
        EXPECT_EQ(asked->failure(), AssistFailure::failed);
    }
    const auto saved = app.state().assist().anyCachedComplianceReport(u"rec_1"_s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->report.overallNote, u"Saved"_s);
}

TEST_F(ComplianceCheckTest, NewInputsStartOverAndDropTheOldRequest) {
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, reportAnswer("For the first text"));
    const auto shown = check();
    shown->start();
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    ComplianceCheckInputs edited = shown->inputs();
    edited.backTranslation = u"Another text"_s;
    // Set once the first request is already held, so that the two requests get different answers.
    backend.answerAi(u"assess_back_translation"_s, reportAnswer("For the second text"));
    // No start follows: setting the inputs must ask again by itself, which the second held answer
    // shows.
    shown->setInputs(edited);
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 2; }));
    // Both answers are let go together, so the first arrives while the check is working on the
    // second text. It must be neither shown nor saved under the first text's fingerprint.
    backend.releaseHeldAnswers();
    ASSERT_TRUE(test::waitUntil([&] { return shown->body() == Body::report; }));
    EXPECT_EQ(shown->report()->overallNote, u"For the second text"_s);
    app->settle();
    EXPECT_FALSE(app.state().assist().cachedComplianceReport(
        u"rec_1"_s, CachedComplianceReport::fingerprintOf(backTranslation.trimmed())))
        << "the first answer came after the change";
}

TEST(ComplianceReportHtml, WritesOneParagraphForEachPartThatIsThere) {
    const AppLocalizations l10n;
    const auto p = [](const QString& text) { return u"<p>"_s + text + u"</p>"_s; };
    // The cases fix the order: notices first, then the overall note, then the findings. A blank
    // note gets no paragraph, and the sentence for no issues appears only without findings. The
    // overall note is trimmed, while a finding's note keeps its trailing space, as "a & b " shows.
    // An excerpt is added in quotes only where there is one.
    const std::pair<ComplianceReport, QString> cases[] = {
        {{.overallNote = u"  "_s, .enrichmentDegraded = true},
         p(l10n.assistEnrichmentDegraded()) + p(l10n.assistNoIssues())},
        {{.overallNote = u" Good <overall> "_s,
          .findings =
              {{.severity = ComplianceSeverity::minor, .note = u"a & b "_s},
               {.severity = ComplianceSeverity::info, .note = u"c"_s, .excerpt = u"word"_s}},
          .sourceTextIsStandIn = true},
         p(l10n.assistSourceTextIsStandIn()) + p(u"Good &lt;overall&gt;"_s) +
             p(u"Minor — a &amp; b "_s) + p(u"Info — c “word”"_s)},
        // An override from the assistant would show "desrever" and turn the quote marks round.
        {{.overallNote = u"\u202Ereversed\u202C"_s,
          .findings = {{.severity = ComplianceSeverity::major,
                        .note = u"\u202Bnote"_s,
                        .excerpt = u"\u2067word\u202D"_s}}},
         p(u"reversed"_s) + p(u"Major — note “word”"_s)},
    };
    for (const auto& [report, html] : cases) {
        EXPECT_EQ(complianceReportHtml(report, l10n), html);
    }
}

} // namespace
} // namespace orvel
