#include "platform/network/http_client.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/assist/ai_service.h"
#include "services/backup/backend/cloud_config.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/understand/understand_frame.h"
#include "support/assist/assist_setup.h"
#include "support/backend/backend_session.h"
#include "support/backend/stand_in_backend.h"
#include "support/content/fixture_content.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/json.h"
#include "views/compliance/compliance_report_card.h"
#include "views/compliance/compliance_report_context.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"

namespace orvel::test {
namespace {

// Built anew on each call with the same content, so that a fingerprint taken from one call stands
// for the brief given to the project or the card by another. A change here reaches all of them
// together.
TranslationBrief riverBrief() {
    return {.targetAudience = u"Families along the river, who listen rather than read."_s,
            .translationPhilosophy = u"Meaning first, in the words people use at home."_s,
            .keyTerms = {u"repent — to turn around"_s},
            .completenessScore = 67};
}

// Needs an active project, since the result is dereferenced at once. The edits are made on a copy,
// and nothing changes in the store until updateProject gets it.
void studyWithTheAssistant(TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    project.translationBrief = riverBrief();
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
    app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::assist);
}

/// Waits for what the next picture shows.
void expect(const std::function<bool()>& condition, const char* what) {
    // A wait that runs out ends the scene with `what` as the exception's message, so no picture is
    // taken of a state that was never reached.
    if (!waitUntil(condition)) {
        throw std::runtime_error(what);
    }
}

// Matches the bare code only: every other interface language, French included, gets the English
// sample texts.
bool isArabic(const TestApp& app) {
    return app.state().settings().uiLanguage() == u"ar";
}

Json report(const TestApp& app) {
    if (isArabic(app)) {
        return Json{{"overallNote", "الترجمة قريبة من الموجز وواضحة للمستمعين."},
                    {"findings", Json::array({Json{{"category", "keyTerm"},
                                                   {"severity", "major"},
                                                   {"note", "كلمة التوبة ناقصة"},
                                                   {"excerpt", "ارجعوا"}},
                                              Json{{"category", "style"},
                                                   {"severity", "minor"},
                                                   {"note", "الجملة الثانية طويلة للسامع"},
                                                   {"excerpt", ""}}})},
                    {"enrichmentDegraded", true}};
    }
    return Json{{"overallNote", "The telling keeps close to the brief and is easy to follow."},
                {"findings", Json::array({Json{{"category", "keyTerm"},
                                               {"severity", "major"},
                                               {"note", "“repent” is missing"},
                                               {"excerpt", "turn back"}},
                                          Json{{"category", "style"},
                                               {"severity", "minor"},
                                               {"note", "The second sentence is long to hear"},
                                               {"excerpt", ""}}})},
                {"enrichmentDegraded", true}};
}

// The steps build on one another: the same card goes from collapsed to waiting, to its report, to
// the maximized sheet and then to another take. A step moved or removed changes where the next one
// starts.
const Scene compliance("compliance-report", [](TestApp& app, const Shoot& shoot) {
    studyWithTheAssistant(app);
    app.state().settings().setTabIndex(tabIndex::refine);
    StandInBackend backend(app.context().clock);
    ScriptedSecureStore secrets;
    HttpClient http({.extraAuthorities = {TestAuthority::shared().certificate()}});
    BackendSession session(backend.config(), http, secrets, app.context().clock);
    const ComplianceReportContext& shared = app.context().complianceReport;
    // Keeps the app's own read-aloud, connectivity, Bible and guide parts and replaces the client
    // factory alone. Each call of the factory makes a new client on `session`, which it captures
    // by reference.
    const ComplianceReportContext context{
        static_cast<const ReadAloudContext&>(shared), shared.connectivity, shared.bible,
        shared.guides, [&] { return std::make_unique<CloudAiClient>(session.client()); }};
    // Used both as the card's input and for the fingerprint of the saved report further down; the
    // two must stay the same text for that report to belong to this back translation.
    const QString text = isArabic(app) ? u"جاء يوحنا إلى البرية وقال للناس أن يرجعوا."_s
                                       : u"John came to the desert and told people to turn back."_s;
    auto* card = new ComplianceReportCard(context, {.brief = riverBrief(),
                                                    .passage = markOpening(),
                                                    .takeId = u"rec_1"_s,
                                                    .backTranslation = text});
    app.show(new ScrollColumn({.padding = {0, 16}, .maxWidth = readingWidth}, {card}));
    shoot(u"compliance-card"_s);

    // Comes before the card is expanded, because expanding it sends the request. With the answer
    // held, the card stays in its waiting state for as long as the picture takes.
    backend.holdAnswers(u"ai-assist"_s);
    backend.answerAi(u"assess_back_translation"_s, report(app));
    card->setExpanded(true);
    expect([&] { return backend.heldAnswers() == 1; }, "no request was sent");
    shoot(u"compliance-card-waiting"_s);
    backend.releaseHeldAnswers();
    expect([&] { return app->shows(app.l10n().moreActions()); }, "no report was shown");
    shoot(u"compliance-card-report"_s);

    card->maximize();
    app->settle();
    shoot(u"compliance-sheet"_s);
    // Closes the sheet, so that the later steps act on the card in its column again.
    app->goBack();

    // A report saved in another language than the interface's.
    // Its fixed texts are in the report's language, its own words as the assistant wrote them.
    const ComplianceReport otherReport =
        isArabic(app) ? ComplianceReport{.overallNote = u"The telling keeps close to the brief."_s,
                                         .findings = {{.severity = ComplianceSeverity::major,
                                                       .note = u"“repent” is missing"_s,
                                                       .excerpt = u"turn back"_s}}}
                      : ComplianceReport{.overallNote = u"Le récit reste proche du brief."_s,
                                         .findings = {{.severity = ComplianceSeverity::major,
                                                       .note = u"« se repentir » manque"_s,
                                                       .excerpt = u"turn back"_s}}};
    // Saved under a second take, with the fingerprints of the very brief and text that the card
    // gets next. The language is then what sets this report apart: French for an English
    // interface, English for an Arabic one.
    app.state().assist().saveComplianceReport(
        u"rec_2"_s, {.report = otherReport,
                     .briefFingerprint = riverBrief().contentFingerprint(),
                     .backTranslationFingerprint = CachedComplianceReport::fingerprintOf(text),
                     .language = isArabic(app) ? u"en"_s : u"fr"_s});
    // Collapsed while the inputs change, so that the card is opened afresh with "rec_2" already in
    // place.
    card->setExpanded(false);
    card->setInputs({.brief = riverBrief(),
                     .passage = markOpening(),
                     .takeId = u"rec_2"_s,
                     .backTranslation = text});
    card->setExpanded(true);
    expect([&] { return app->shows(app.l10n().moreActions()); }, "no saved report was shown");
    app->settle();
    shoot(u"compliance-card-other-language"_s);
});

// Follows the interface language as the report does, so that the result can be saved under that
// language's code.
ExplainPassageResult explanation(const TestApp& app) {
    if (isArabic(app)) {
        return {.summary = u"يبدأ مرقس بيوحنا الذي يهيئ الطريق. الرسالة واضحة: ارجعوا إلى الله."_s,
                .keyTermNotes = {u"التوبة: أن يرجع الإنسان ويعيش بطريقة جديدة"_s},
                .culturalNotes = {u"كانت البرية مكانًا للبدايات الجديدة."_s}};
    }
    return {.summary = u"Mark begins with John, who makes the road ready. The message is plain: "
                       u"turn back to God."_s,
            .keyTermNotes = {u"repent: to turn around and live in a new way"_s},
            .culturalNotes = {u"The desert was a place of new beginnings."_s}};
}

// The backend's settings lead to a port on this machine where nothing listens, so that every
// request fails at once.
const Scene explanationScene(
    "passage-explanation",
    [](TestApp& app, const Shoot& shoot) {
        studyWithTheAssistant(app);
        // The Bible has to be on disk before the generation is bumped, and both must precede the
        // reload below, which is to find it.
        extractFixtureBundle(u"ofxbible-eng-41"_s,
                             app.profile.supportPath(u"content_bundles/ofxbible/eng/41"_s));
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        const Pericope mark = markOpening();
        app.state().selection().selectPericope(mark);
        app.state().settings().setTabIndex(tabIndex::understand);
        UnderstandFrame& frame = app->find<UnderstandScreen>().view().frame();
        // Lets the tab's first load end before another is started. That load may end without a
        // passage, so the wait after the reload looks at the content itself.
        expect([&] { return !frame.isLoading(); }, "the study tab did not load");
        launch(frame.reloadServices());
        expect([&] { return !frame.content().biblePassages.isEmpty(); }, "no Bible was found");
        app->settle();
        shoot(u"explanation-group"_s);

        app->click(app.l10n().understandExplainTitle());
        expect([&] { return app->shows(app.l10n().assistError()); }, "the request did not fail");
        shoot(u"explanation-error"_s);

        // Saved for the same passage and with the current brief's fingerprint, this takes the
        // place of the error without another request.
        app.state().assist().savePassageExplanation(
            mark.id, {.result = explanation(app),
                      .briefFingerprint = riverBrief().contentFingerprint(),
                      .language = app.state().settings().uiLanguage()});
        app->settle();
        shoot(u"explanation"_s);
        app->click(app.l10n().maximizeStep());
        app->settle();
        shoot(u"explanation-focus"_s);
        app->goBack();
        app->settle();

        // Of the two results saved here, the one in the interface's language carries a fingerprint
        // that is not the current brief's, and the French one carries the current. The picture
        // thus shows an explanation in another language.
        app.state().assist().savePassageExplanation(
            mark.id, {.result = explanation(app),
                      .briefFingerprint = u"an older brief"_s,
                      .language = app.state().settings().uiLanguage()});
        app.state().assist().savePassageExplanation(
            mark.id, {.result = {.summary = u"Marc commence avec Jean, qui prépare le chemin."_s,
                                 .culturalNotes = {u"Le désert était un lieu de commencements."_s}},
                      .briefFingerprint = riverBrief().contentFingerprint(),
                      .language = u"fr"_s});
        app->settle();
        shoot(u"explanation-other-language"_s);
    },
    {.cloudBackup = closedBackendConfig()});

} // namespace
} // namespace orvel::test
