/*
 * Opens, folds and maximises the compliance report card in a test app, and checks what it shows,
 * what a screen reader hears and which requests it sends. The card gets its report either from the
 * backend, when it is opened, or from the assist store, where one is saved under the take's id.
 * The tests script the backend before the step that sends a request: an answer can be given, held
 * back or made to fail. A held answer keeps the wait on screen until it is released.
 */
#include "views/compliance/compliance_report_card.h"

#include "app/main_window.h"

#include "l10n/app_localizations.h"
#include "providers/assist/assist_store.h"
#include "providers/settings/settings_store.h"
#include "support/assist/assist_rig.h"
#include "support/busy_pool.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "views/assist/ai_wait_indicator.h"
#include "views/compliance/compliance_report_context.h"
#include "views/compliance/compliance_report_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/speech/sentence_text.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvel {
namespace {

// The text under check. The finding below quotes "turn back" from it, and saved reports that
// should count as current carry its fingerprint.
const auto backTranslation = u"John came to the desert and told people to turn back."_s;

// One answer with an overall note and a single finding. The card writes the finding as one line of
// severity, note and quoted excerpt: Major — repent is missing “turn back”.
Json reportAnswer() {
    return Json{{"overallNote", "Close to the brief."},
                {"findings", Json::array({Json{{"category", "keyTerm"},
                                               {"severity", "major"},
                                               {"note", "repent is missing"},
                                               {"excerpt", "turn back"}}})}};
}

class ComplianceReportCardTest : public test::AssistRig {
protected:
    // Everything but the assistant comes from the app's own context. The assistant is the rig's,
    // so the card's requests reach the backend that the tests script.
    ComplianceReportCardTest()
        : context{static_cast<const ReadAloudContext&>(app.context().complianceReport),
                  app.context().complianceReport.connectivity, app.context().content.bible,
                  app.context().content.guides, assistant()} {
        app.state().settings().setTabIndex(tabIndex::refine);
        // The report's text shows beside its reading aloud.
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::assist);
    }

    /// A report of the take in French, for the brief and back translation as they stand.
    void saveFrenchReport() {
        // Both fingerprints match what showCard() passes, so the language is the one thing that
        // sets this report apart from what the card would ask for now.
        app.state().assist().saveComplianceReport(
            u"rec_1"_s,
            {.report = {.overallNote = u"Proche du brief."_s},
             .briefFingerprint = brief.contentFingerprint(),
             .backTranslationFingerprint = CachedComplianceReport::fingerprintOf(backTranslation),
             .language = u"fr"_s});
    }

    // The card starts folded; a test opens it with setExpanded(true) or by a click on the expand
    // button.
    ComplianceReportCard& showCard() {
        return app.show(new ComplianceReportCard(context, {.brief = brief,
                                                           .passage = mark,
                                                           .takeId = u"rec_1"_s,
                                                           .backTranslation = backTranslation}));
    }

    /// The report's text shows, waiting for it.
    [[nodiscard]] bool showsReport(const QString& text) const {
        // The text is looked for in the accessible names, and a part of a name is enough. It waits
        // because the texts can appear some time after the report does.
        return test::waitUntil([&] {
            return std::ranges::any_of(app->all<SentenceText>(), [&](const SentenceText* shown) {
                return shown->accessibleName().contains(text);
            });
        });
    }

    /// An alert that a reader hears holds the text.
    [[nodiscard]] bool heardReport(const QString& text) const {
        // Unlike showsReport(), this does not wait: it reads the alerts as they stand, so call it
        // once the text is known to show.
        const QStringList alerts = test::alertsShown(app.window());
        return std::ranges::any_of(alerts,
                                   [&](const QString& alert) { return alert.contains(text); });
    }

    [[nodiscard]] bool showsActions() const { return app->shows(app.l10n().moreActions()); }

    ComplianceReportContext context;
};

TEST_F(ComplianceReportCardTest, OffersTheReportsActionsOnlyWhileOneIsShown) {
    ComplianceReportCard& card = showCard();
    EXPECT_TRUE(app->shows(app.l10n().refineCheckBackTranslationTitle()));
    EXPECT_FALSE(showsActions());
    EXPECT_FALSE(app->shows(app.l10n().maximizeStep()));

    // Held before the card is opened, so that the state of waiting lasts long enough to be looked
    // at.
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    app->click(app.l10n().expandText());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<AiWaitIndicator>().isEmpty(); }));
    EXPECT_TRUE(app->shows(app.l10n().assistGenerating()));
    // The sheet can be opened during the wait already, while the actions need a finished report.
    EXPECT_TRUE(app->shows(app.l10n().maximizeStep()));
    EXPECT_FALSE(showsActions()) << "nothing to copy while waiting";

    backend.releaseHeldAnswers();
    ASSERT_TRUE(showsReport(u"Major — repent is missing “turn back”"_s));
    EXPECT_TRUE(heardReport(u"Major — repent is missing “turn back”"_s))
        << "a reader hears the report that ends the wait";
    ASSERT_TRUE(app->waitFor(app.l10n().moreActions()));
    app->click(app.l10n().moreActions());
    ASSERT_TRUE(app->waitFor(app.l10n().copyButton()));
    // Set before the click, as the click is what sends the request that has to fail.
    backend.failNext(u"ai-assist"_s, {});
    app->click(app.l10n().assistRegenerate());
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    EXPECT_TRUE(heardReport(app.l10n().assistError()));
    // Gives the actions of the replaced report time to go before their absence is checked.
    app->settle();
    EXPECT_FALSE(showsActions()) << "an error has no actions";
    // A failure leaves the card open, with the error in the place of the report.
    EXPECT_TRUE(card.isExpanded());
}

TEST_F(ComplianceReportCardTest, WhatWentWrongIsSaidInTheLanguageChosenSince) {
    ComplianceReportCard& card = showCard();
    backend.failNext(u"ai-assist"_s, {});
    card.setExpanded(true);
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    app.state().settings().setUiLanguage(u"fr"_s);
    // The strings are asked for again after the switch, so this waits for the French wording; the
    // next check makes sure that the English one has gone.
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    EXPECT_FALSE(app->shows(l10nForUiLanguage(u"en"_s).assistError()));

    backend.holdAnswers(u"ai-assist"_s);
    app->click(app.l10n().retryButton());
    // The request must have reached the backend before the clock moves, so that the time that
    // passes counts as waiting for it.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    // Cancelling is offered after a wait of aiWaitCancelFromSeconds. One second more puts the wait
    // past that limit, and moving the test's clock spares the real time.
    clock.advance(std::chrono::seconds(aiWaitCancelFromSeconds + 1));
    ASSERT_TRUE(app->waitFor(app.l10n().aiWaitCancel()));
    app->click(app.l10n().aiWaitCancel());
    ASSERT_TRUE(app->waitFor(app.l10n().assistCancelled()));
    app.state().settings().setUiLanguage(u"ar"_s);
    EXPECT_TRUE(app->waitFor(app.l10n().assistCancelled()));
    EXPECT_FALSE(app->shows(l10nForUiLanguage(u"fr"_s).assistCancelled()));
    backend.releaseHeldAnswers();
}

TEST_F(ComplianceReportCardTest, FoldingDropsTheRequestAndMaximisingFoldsTheCard) {
    ComplianceReportCard& card = showCard();
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    card.setExpanded(true);
    // Folding before the request is on its way would leave no answer to drop, and the test would
    // prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return backend.heldAnswers() == 1; }));
    card.setExpanded(false);
    backend.releaseHeldAnswers();
    // The late answer gets every chance to arrive here, so an empty store afterwards means that it
    // was dropped, not that it was still to come.
    app->settle();
    test::drainEvents();
    EXPECT_FALSE(app.state().assist().anyCachedComplianceReport(u"rec_1"_s))
        << "the folded card's answer is dropped";

    // Nothing was saved from the first round, so opening the card again has to ask the backend
    // anew.
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    card.setExpanded(true);
    ASSERT_TRUE(showsReport(u"Close to the brief."_s));
    app->click(app.l10n().maximizeStep());
    ASSERT_TRUE(app->waitFor(app.l10n().orvelAssistTitle()));
    EXPECT_FALSE(card.isExpanded());
    EXPECT_EQ(app->all<ImmersiveSheetLayer>().size(), 1);
    EXPECT_TRUE(showsReport(u"Close to the brief."_s)) << "the sheet shows the saved report";
    // One request was dropped by folding and one was answered. The sheet adds none, as it reads
    // the report that the card saved.
    EXPECT_EQ(bodiesOf(u"assess_back_translation"_s).size(), 2);
}

TEST_F(ComplianceReportCardTest, AScreenReaderAndTheKeyboardReachEveryControlOfTheReport) {
    // Gathers what is wrong for a screen reader and for the Tab key in whatever lies on top: the
    // uppermost layer if there is one, otherwise the window itself. An empty list means that every
    // control can be reached.
    const auto faults = [this] {
        app->settle();
        QWidget* layer = static_cast<KitWindow&>(app.window()).layers().top();
        QWidget& top = layer ? *layer : app.window();
        const test::AccessibleReading found = test::readAccessibly(top);
        return found.faults + test::tabbingFaults(app.driver(), top, found.reachable);
    };
    showCard();
    EXPECT_EQ(faults(), QStringList()) << "folded";
    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    app->click(app.l10n().expandText());
    ASSERT_TRUE(showsReport(u"Close to the brief."_s));
    EXPECT_EQ(faults(), QStringList()) << "open";
    app->click(app.l10n().maximizeStep());
    ASSERT_TRUE(app->waitFor(app.l10n().orvelAssistTitle()));
    // The card folded itself when the sheet opened, so the report found here is the sheet's, and
    // it must be there before its controls are read.
    ASSERT_TRUE(showsReport(u"Close to the brief."_s));
    EXPECT_EQ(faults(), QStringList()) << "sheet";
}

TEST_F(ComplianceReportCardTest, AReportInAnotherLanguageOffersOneInTheInterfaceLanguage) {
    saveFrenchReport();
    showCard().setExpanded(true);
    ASSERT_TRUE(showsReport(u"Proche du brief."_s));
    EXPECT_FALSE(heardReport(u"Proche du brief."_s)) << "a saved report is there to be read";
    EXPECT_TRUE(app->shows(u"Français"_s));
    // The saved report has no findings. The line that says so is in French like the report, though
    // the interface is in English.
    EXPECT_TRUE(showsReport(l10nForUiLanguage(u"fr"_s).assistNoIssues()));

    backend.answerAi(u"assess_back_translation"_s, reportAnswer());
    app->click(u"Regenerate in English"_s);
    ASSERT_TRUE(showsReport(u"Close to the brief."_s));
    EXPECT_FALSE(app->shows(u"Français"_s));
    // The saved report was shown without a request, so the first request of all is the one made by
    // this button, and it asks for the language of the interface.
    EXPECT_EQ(bodiesOf(u"assess_back_translation"_s).front().at("language"), "en");
}

// In a narrow window the longer button wraps, not the name of the report's language.
TEST_F(ComplianceReportCardTest, ANarrowCardKeepsTheNameOfTheOtherLanguageOnOneLine) {
    // The interface is in Portuguese and the saved report in French, so the card has to name the
    // other language and offer a new report beside it.
    app.state().settings().setUiLanguage(u"pt"_s);
    saveFrenchReport();
    app->resize(360, 560);
    showCard().setExpanded(true);
    ASSERT_TRUE(showsReport(u"Proche du brief."_s));
    const auto& name = dynamic_cast<const Label&>(app->find(u"Français"_s));
    // A label at least as wide as its size hint has room for its whole text on one line.
    EXPECT_GE(name.width(), name.sizeHint().width());
}

TEST_F(ComplianceReportCardTest, OfflineItShowsTheSavedCheckOrSaysToConnect) {
    goOffline();
    ComplianceReportCard& card = showCard();
    card.setExpanded(true);
    // Nothing is saved yet, so all the card can do is to say that a connection is needed.
    ASSERT_TRUE(app->waitFor(app.l10n().assistOffline()));
    card.setExpanded(false);

    // Neither fingerprint matches the present brief or text. Offline the card shows this older
    // check all the same, with a note that it is a saved one.
    app.state().assist().saveComplianceReport(u"rec_1"_s,
                                              {.report = {.overallNote = u"An older check."_s},
                                               .briefFingerprint = u"an older brief"_s,
                                               .backTranslationFingerprint = u"an older text"_s,
                                               .language = u"en"_s});
    // The card was folded before the report was saved; opening it again makes it look in the store
    // once more.
    card.setExpanded(true);
    ASSERT_TRUE(showsReport(u"An older check."_s));
    EXPECT_TRUE(app->shows(app.l10n().assistOfflineCached()));
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty());
}

// A peer's project may bring a report of thousands of findings, whose texts are made on a worker
// that no long work holds up.
TEST_F(ComplianceReportCardTest, ALongSavedReportShowsAndCopiesWhole) {
    const test::BusyLongWork longWork;
    // If the pool for long work were not full, the report could show even if its texts had to
    // queue there.
    ASSERT_TRUE(longWork.isFilled());
    ComplianceReport report{.overallNote = u"Close to the brief."_s};
    // The findings are numbered from 0, so the last of the 1,500 is Finding 1499, the line that
    // the checks below look for.
    for (int index = 0; index < 1'500; ++index) {
        report.findings.append({.severity = ComplianceSeverity::minor,
                                .note = u"Finding %1"_s.arg(index),
                                .excerpt = u"turn back"_s});
    }
    app.state().assist().saveComplianceReport(
        u"rec_1"_s,
        {.report = report,
         .briefFingerprint = brief.contentFingerprint(),
         .backTranslationFingerprint = CachedComplianceReport::fingerprintOf(backTranslation),
         .language = u"en"_s});
    showCard().setExpanded(true);
    ASSERT_TRUE(showsReport(u"Minor — Finding 1499 “turn back”"_s));
    ASSERT_TRUE(app->waitFor(app.l10n().moreActions()));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().copyButton());
    const QString copied = QGuiApplication::clipboard()->text();
    // The copied text begins with the overall note on a line of its own and ends with the last
    // finding, with no line break after it.
    EXPECT_TRUE(copied.startsWith(u"Close to the brief.\n"_s)) << copied.left(100);
    EXPECT_TRUE(copied.endsWith(u"Minor — Finding 1499 “turn back”"_s)) << copied.right(100);
}

TEST_F(ComplianceReportCardTest, WithoutABackTranslationItSaysHowToGetOne) {
    // No back translation is passed, so there is nothing to assess: the card explains this and
    // sends no request.
    app.show(new ComplianceReportCard(context,
                                      {.brief = brief, .passage = mark, .takeId = u"rec_1"_s}))
        .setExpanded(true);
    ASSERT_TRUE(app->waitFor(app.l10n().assistNoBackTranslation()));
    EXPECT_TRUE(backend.requestsTo(u"ai-assist"_s).isEmpty());
}

} // namespace
} // namespace orvel
