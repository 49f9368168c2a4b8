/*
 * Plays the brief screen through its states and hands each state to `shoot` under a picture name.
 * A scene first fills the stores or adjusts a copy of the application's BriefContext, then pushes
 * BriefViewScreen, then works it through its localized labels. The assistant and the translator
 * are replaced by coroutines here, so what the screen receives depends on the order of calls and
 * not on a network. Answers arrive asynchronously, which is why a wait for a label stands between
 * sending and shooting.
 */
#include "l10n/display_text.h"
#include "models/assist/brief_file.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_view_screen.h"
#include "screenshots/scene.h"
#include "services/speech/speech_services.h"
#include "services/speech/tts_service.h"
#include "support/waiting.h"
#include "utils/promise.h"
#include "views/brief/brief_unlock_card.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel::test {
namespace {

// Serves as the second version in the first scene, as the interview's proposal and as the
// translation for languages other than Arabic. The reading scene names the word "Families" from
// `targetAudience`, so change the two together.
TranslationBrief villageBrief() {
    return {.stakeholders = {u"Pastor Daniel and the village elders"_s, u"Amina, who reads"_s},
            .targetAudience = u"Families in the villages along the river, most of whom listen "
                              u"rather than read."_s,
            .translationPhilosophy = u"Meaning first, in the words people use at home."_s,
            .keyTerms = {u"grace — a gift nobody earned"_s, u"covenant — a binding promise"_s},
            .culturalAdaptations = {u"Bread becomes millet cake where the sense allows"_s},
            .completenessScore = 83};
}

const Scene brief("brief", [](TestApp& app, const Shoot& shoot) {
    BriefViewScreen::push(app.context().brief);
    shoot(u"brief-empty"_s);

    AssistStore& assist = app.state().assist();
    // Version 1 departs from version 2 in two fields, which gives the comparison something to
    // show: "faith" gives way to "covenant" while "grace" stays, and the audience text grows
    // longer.
    TranslationBrief first = villageBrief();
    first.keyTerms = {u"grace — a gift nobody earned"_s, u"faith"_s};
    first.targetAudience = u"Families in the villages along the river."_s;
    // This conversation is what the last picture opens. Version 2 is stored with an empty one, so
    // the interview has to be viewed from version 1.
    assist.finalizeBriefVersion(first, {{BriefTurnRole::assistant, u"Who will listen to it?"_s},
                                        {BriefTurnRole::user, u"Families along the river."_s}});
    assist.finalizeBriefVersion(villageBrief(), {}, u"The elders asked for listeners"_s);
    shoot(u"brief"_s);

    app->click(app.l10n().moreActions());
    shoot(u"brief-actions"_s);
    app->click(app.l10n().briefVersionHistoryButton());
    shoot(u"brief-history"_s);
    app->click(app.l10n().briefVersionLabel(2));
    shoot(u"brief-version"_s);
    app->click(app.l10n().briefCompareWithVersion(1));
    shoot(u"brief-diff"_s);
    // The path was history, version 2, comparison, so two steps back reach the history, where
    // version 1 can be clicked.
    app->goBack();
    app->goBack();
    app->click(app.l10n().briefVersionLabel(1));
    app->click(app.l10n().briefViewInterview());
    shoot(u"brief-interview"_s);
});

/// The assistant's side of the interview, in order; past the last answer it cannot be reached.
struct ScriptedInterview {
    QList<BriefInterviewAnswer> answers;

    // Takes answers from the front, one per call. Being a coroutine, it delivers its exception
    // where the task is awaited, not where it is called.
    QCoro::Task<BriefInterviewAnswer> next() {
        if (answers.isEmpty()) {
            throw std::runtime_error("unreachable");
        }
        co_return answers.takeFirst();
    }
};

const Scene interview("brief-interview", [](TestApp& app, const Shoot& shoot) {
    // The store is changed by writing back an edited copy. An active project must exist, because
    // the result is dereferenced unchecked.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
    // Clearing one field leaves a gap in the proposal, though its score stays at 83.
    TranslationBrief proposal = villageBrief();
    proposal.translationPhilosophy.clear();
    ScriptedInterview script{
        .answers = {{u"Who will listen to this translation, and where will they hear it?"_s},
                    {u"Thank you. Here is what I understood."_s, true, proposal}}};
    // A copy, so the scripted interview reaches just the screen that is pushed with it.
    BriefContext context = app.context().brief;
    context.backendConfigured = true;
    // The turns and the draft are ignored: replies follow call order alone. `script` is captured
    // by reference and must outlive the screen's requests.
    context.interview = [&script](QList<BriefTurn>, std::optional<TranslationBrief>, QString) {
        return script.next();
    };

    auto* card = new BriefUnlockCard({.message = app.l10n().briefUnlockProgressTitle(),
                                      .onQuickStart = [] {},
                                      .onDismiss = [] {}});
    app.show(boxed(column({.padding = 16}, {card})));
    shoot(u"brief-unlock-card"_s);

    BriefViewScreen::push(context);
    shoot(u"brief-build"_s);
    // Building asks for the first answer, the question. The first send takes the second answer,
    // the proposal, and the send after "keep refining" finds the list empty and fails, which gives
    // the last picture.
    app->click(app.l10n().briefBuildButton());
    app->fill(app->find<TextField>(),
              u"Families along the river, mostly in the evening when they gather."_s);
    shoot(u"brief-conversation"_s);
    app->click(app.l10n().sendTooltip());
    std::ignore = app->waitFor(app.l10n().briefKeepRefining());
    shoot(u"brief-review"_s);
    app->click(app.l10n().briefKeepRefining());
    app->fill(app->find<TextField>(), u"Meaning first."_s);
    app->click(app.l10n().sendTooltip());
    std::ignore = app->waitFor(app.l10n().briefAssistantUnreachable());
    shoot(u"brief-interview-failed"_s);
});

void makeAssistUsable(TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
}

// Disregards the brief it is given and answers from fixed texts. The language is compared exactly,
// so "ar" gets the Arabic brief and any other code the English one.
QCoro::Task<TranslationBrief> translateVillageBrief(TranslationBrief, QString language) {
    if (language != u"ar") {
        co_return villageBrief();
    }
    co_return TranslationBrief{
        .stakeholders = {u"القس دانيال وشيوخ القرية"_s, u"أمينة، التي تقرأ"_s},
        .targetAudience = u"العائلات في القرى على طول النهر، وأكثرهم يستمعون ولا يقرؤون."_s,
        .translationPhilosophy = u"المعنى أولاً، بالكلمات التي يستعملها الناس في البيت."_s,
        .keyTerms = {u"النعمة — عطية لم يستحقها أحد"_s, u"العهد — وعد ملزم"_s},
        .culturalAdaptations = {u"يصير الخبز كعكة الدخن حيث يسمح المعنى"_s},
        .completenessScore = 83};
}

const Scene reading("brief-reading", [](TestApp& app, const Shoot& shoot) {
    makeAssistUsable(app);
    SettingsStore& settings = app.state().settings();
    // Kept because the setting is changed below and must be put back before the screen opens.
    const QString uiLanguage = settings.uiLanguage();
    // The brief is written in another language than the interface's, so that it offers to
    // translate itself.
    const QString briefLanguage = uiLanguage == u"fr" ? u"es"_s : u"fr"_s;
    // `finalizeBriefVersion` is given no language, so the interface language is switched around
    // the call. An interface in "fr" gets a Spanish brief; one in "es" or "en" gets a French one,
    // so the two always differ.
    settings.setUiLanguage(briefLanguage);
    app.state().assist().finalizeBriefVersion(
        briefLanguage == u"fr"
            ? TranslationBrief{.stakeholders = {u"Le pasteur Daniel et les anciens du village"_s},
                               .targetAudience = u"Les familles des villages le long du fleuve."_s,
                               .translationPhilosophy =
                                   u"Le sens d'abord, dans les mots de la maison."_s,
                               .keyTerms = {u"grâce — un don que personne n'a mérité"_s},
                               .completenessScore = 83}
            : TranslationBrief{
                  .stakeholders = {u"El pastor Daniel y los ancianos del pueblo"_s},
                  .targetAudience = u"Las familias de los pueblos a lo largo del río."_s,
                  .translationPhilosophy = u"El sentido primero, con las palabras de casa."_s,
                  .keyTerms = {u"gracia — un don que nadie ha merecido"_s},
                  .completenessScore = 83});
    settings.setUiLanguage(uiLanguage);
    BriefContext context = app.context().brief;
    context.backendConfigured = true;
    context.translate = translateVillageBrief;
    BriefViewScreen::push(context);
    // Speech becomes ready on its own time. Waiting here keeps the picture, and the later check
    // for the listen button, from depending on how fast that happens.
    std::ignore = waitUntil([&] { return context.tts.isReady(); });
    app->settle();
    shoot(u"brief-notice"_s);

    app->click(app.l10n().briefTranslateToLanguage(contentLanguageEndonym(uiLanguage)));
    std::ignore =
        app->waitFor(app.l10n().briefTranslatedFromLanguage(contentLanguageEndonym(briefLanguage)));
    // Without a voice for the language, the brief is for reading alone.
    if (!app->tryFind(app.l10n().ttsListen())) {
        shoot(u"brief-reading"_s);
        return;
    }
    app->click(app.l10n().ttsListen());
    // The engine must have started before it can be told which word it has reached. That word has
    // to occur in the translation on show, hence the choice by language.
    std::ignore = waitUntil([&] { return context.tts.nativeStarted(); });
    app.speech.engine->reach(uiLanguage == u"ar" ? u"العائلات"_s : u"Families"_s);
    app->settle();
    shoot(u"brief-reading"_s);
    app->click(app.l10n().hideText());
    shoot(u"brief-text-hidden"_s);
});

QCoro::Task<BriefInterviewAnswer> firstQuestion() {
    co_return BriefInterviewAnswer{
        u"Who will listen to this translation, and where will they hear it?"_s};
}

/// An answer that the assistant never gives while the picture is taken.
QCoro::Task<BriefInterviewAnswer> neverAnswered(Promise<BriefInterviewAnswer> answer) {
    co_return co_await answer.task();
}

const Scene dictation("brief-dictation", [](TestApp& app, const Shoot& shoot) {
    makeAssistUsable(app);
    Promise<BriefInterviewAnswer> pending;
    bool asked = false;
    BriefContext context = app.context().brief;
    context.backendConfigured = true;
    context.interview = [&](QList<BriefTurn>, std::optional<TranslationBrief>, QString) {
        // `std::exchange` returns the old value: false on the first call, which gets the question,
        // and true from then on, which leaves the request open.
        if (std::exchange(asked, true)) {
            return neverAnswered(pending);
        }
        return firstQuestion();
    };
    BriefViewScreen::push(context);
    app->click(app.l10n().briefBuildButton());
    // The read-aloud button comes with the question, so its appearance shows that the first answer
    // has arrived.
    std::ignore = app->waitFor(app.l10n().briefReadAloudTooltip());
    app->fill(app->find<TextField>(), u"Families along the river,"_s);
    // Dictation understands only English.
    if (app->shows(app.l10n().briefSpeakAnswerTooltip())) {
        app->click(app.l10n().briefSpeakAnswerTooltip());
        // Words are fed in once the recognizer listens. Where dictation is not offered, the
        // picture shows the typed half of the answer alone.
        std::ignore = waitUntil([&] { return context.speech.recognizer().isListening(); });
        app.speech.recognizer->hear(u"mostly in the evening when they gather"_s);
        app->settle();
    }
    shoot(u"brief-interview-dictating"_s);
    app->click(app.l10n().sendTooltip());
    std::ignore = app->waitFor(app.l10n().helperThinking());
    shoot(u"brief-interview-waiting"_s);
    // Ends the open request while `pending` and `asked`, which the interview callback refers to,
    // still exist; settling lets the screen take in the failure before they go.
    pending.reject(std::runtime_error("unreachable"));
    app->settle();
});

} // namespace
} // namespace orvel::test
