/*
 * Walks the running application through its assist features and takes a named picture at each
 * stage. Each scene sets up its data first, then works the interface by clicks and keys, and
 * settles it before a picture, so later pictures rest on the steps before them. The chat scene
 * swaps the helper service for a scripted one: prepared answers are handed out in order, and
 * questions after those stay open, which holds the chat in its waiting looks for as long as a
 * picture needs. Where text is finished in the background, a scene polls for the finished form and
 * throws if it does not come.
 */
#include "app/app_navigator.h"
#include "l10n/pericope_labels.h"
#include "platform/preferences/preference_store.h"
#include "providers/assist/assist_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_quick_start_screen.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "services/assist/helper_chat_service.h"
#include "support/assist/assist_setup.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/promise.h"
#include "views/helper_chat/helper_answer_blocks.h"
#include "views/helper_chat/helper_chat_bubble.h"
#include "views/helper_chat/helper_chat_sheet.h"
#include "views/helper_chat/helper_input_bar.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"

#include <QScrollBar>
#include <QTextEdit>

#include <tuple>

namespace orvel::test {
namespace {

// Shared by the refine, chat and explanation scenes; the translate note scene goes without it. It
// stands above them because objects at namespace scope are initialised in the order they are
// defined within a file.
const TestAppOptions withBackend = {.cloudBackup = closedBackendConfig()};

// Puts a take with verses on the refine screen. The passage is built from the take's own pericope
// id and reference, so that the two belong together, and it is selected before the take is opened.
// What gets opened is the recording that addTake returned, not the local one. The passage is
// returned for callers that need its book and reference.
Pericope openPrologue(TestApp& app) {
    const TranslationRecording take = makeTakeWithVerses();
    Pericope passage = makePericope(take.pericopeId, take.indexReference);
    passage.title = u"The Word and the light"_s;
    const TranslationRecording stored = app.addTake(take);
    app.state().selection().selectPericope(passage);
    app.navigator().openInRefine(stored);
    app->settle();
    return passage;
}

/// The helper's side of the scene: its next answers, and a question left waiting after them.
class ScriptedHelper final : public HelperChatService {
public:
    // Used up from the front, one for each question, whichever chat asks it. Once the list is
    // empty, questions are left waiting.
    QStringList answers;
    // Keeps the promise of each question that found no answer. Entries stay in the list after they
    // are resolved.
    QList<Promise<HelperChatResult>> waiting;

    // With two answers in the list, the first call takes one and leaves one, the second takes the
    // last, and the third suspends until answerTheWaiting is called.
    QCoro::Task<HelperChatResult> ask(HelperChatRequest) override {
        if (!answers.isEmpty()) {
            co_return HelperChatResult{.responses = {answers.takeFirst()}};
        }
        // The promise lives in the list, where answerTheWaiting can reach it while this coroutine
        // is suspended. Its task is taken at once, because the reference from emplace_back may not
        // outlast the next question that is added.
        co_return co_await waiting.emplace_back().task();
    }

    // Ends each held question with a default-constructed result, which carries no scripted text,
    // so that its coroutine can go on to its co_return.
    void answerTheWaiting() {
        for (const auto& question : waiting) {
            question.resolve({});
        }
    }
};

/// What one open chat talks to; the scene's helper outlives it.
class HelperForOneChat final : public HelperChatService {
public:
    explicit HelperForOneChat(ScriptedHelper& helper) : _helper(helper) {}

    // Passes on the shared helper's task instead of being a coroutine itself. The suspended frame
    // therefore refers to the scene's helper and not to this object, which a chat may destroy
    // while its question is still open.
    QCoro::Task<HelperChatResult> ask(HelperChatRequest request) override {
        return _helper.ask(std::move(request));
    }

private:
    // Shared by the chats of a scene, so a chat opened later goes on in the script where the one
    // before it stopped.
    ScriptedHelper& _helper;
};

// Brings a heading, emphasis, a numbered list and inline formulas into one answer. The only
// backslashes in the text belong to the formulas, and the chat scene relies on this to tell when
// they are typeset: a backslash anywhere else would keep its wait from ending.
const QString markdownAnswer =
    u"### Verse 2\n"
    u"The rendering keeps the sense of *with God* well. Two things to weigh:\n\n"
    u"1. **From the start** may sound like a time of day; *in the beginning* is closer.\n"
    u"2. Say *light* the same way in both verses, as the key term list asks.\n\n"
    u"Six of the nine listeners understood at once, $\\frac{6}{9} = \\frac{2}{3}$ of them: of "
    u"$\\sqrt{9} = 3$ groups, one missed it.\n\n"
    u"Would you like a word-by-word reading first?"_s;

/// The chat as it stands after its last turn, in either size of the window: a narrower window
/// makes the turns taller than those that were scrolled to.
void showChatEnd(TestApp& app) {
    // The scroll bar's maximum follows from the height of the turns, so the layouts have to be
    // settled before it is read.
    settleLayouts();
    for (ScrollColumn* scroller : app->all<ScrollColumn>()) {
        // Other scrolling columns may be on the screen as well; only one that holds a chat bubble
        // is moved.
        if (scroller->findChild<HelperChatBubble*>()) {
            // The zero duration leaves no scrolling under way when the picture is taken.
            scroller->scrollTo(scroller->verticalScrollBar()->maximum(),
                               std::chrono::milliseconds::zero());
        }
    }
}

/// The chat at its first turn.
void showChatStart(TestApp& app) {
    settleLayouts();
    for (ScrollColumn* scroller : app->all<ScrollColumn>()) {
        if (scroller->findChild<HelperChatBubble*>()) {
            scroller->scrollTo(0, std::chrono::milliseconds::zero());
        }
    }
}

/// Opens the chat's own menu. Each answer has a button of the same name, and one scrolled above the
/// sheet's header would be found first.
void openChatMenu(TestApp& app) {
    for (IconButton* button : app->all<IconButton>()) {
        bool inAnswer = false;
        // Climbs from the button towards the window and stops at the first chat bubble. A button
        // that reaches the top without meeting one belongs to the sheet itself.
        for (const QWidget* parent = button->parentWidget(); parent && !inAnswer;
             parent = parent->parentWidget()) {
            inAnswer = dynamic_cast<const HelperChatBubble*>(parent) != nullptr;
        }
        // The tool tip is compared in the interface's language, so the search works in whichever
        // language the scene runs.
        if (!inAnswer && button->toolTip() == app.l10n().moreActions()) {
            app->click(*button);
            return;
        }
    }
    // Failing here keeps the scene from going on to a picture named for a menu that is not open.
    throw std::runtime_error("The chat has no menu");
}

const Scene refineAssist(
    "refine-assist",
    [](TestApp& app, const Shoot& shoot) {
        // Assist is made usable while the project still has no brief from this scene, which is why
        // the first picture is of the locked state and the quick start comes next.
        makeAssistUsable(app);
        openPrologue(app);
        shoot(u"refine-assist-unlock"_s);

        app->click(app.l10n().briefQuickStartButton());
        shoot(u"brief-quick-start-empty"_s);
        // The fields are found by their position among the text fields: 0 takes who listens and 1
        // how to translate. Another field placed before them on the page would shift both.
        app->fill(*app->all<TextField>().at(0), u"Families along the river who listen"_s);
        app->fill(*app->all<TextField>().at(1), u"Meaning first, in the words of home"_s);
        shoot(u"brief-quick-start"_s);
        app->click(app.l10n().briefQuickStartSave());
        // The page closes once the brief is on the disk, which takes a writer's turn or two.
        std::ignore = app->waitForGone(app.l10n().briefQuickStartSave());
        app->settle();
        shoot(u"refine-assist"_s);

        app->click(u"Orvel Assist"_s);
        shoot(u"refine-assist-folded"_s);
        // The second click on the heading undoes the first, so the panel is unfolded again before
        // the sheet opens over it.
        app->click(u"Orvel Assist"_s);

        // The sheet's task lasts as long as the sheet is open, so it is launched and not waited
        // for; the scene itself then has to press the button that dismisses it.
        launch(showAssistOnboardingSheet(app.context().brief, &app.state()));
        app->settle();
        shoot(u"assist-onboarding"_s);
        app->click(app.l10n().assistOnboardLater());
    },
    withBackend);

const Scene helperChat(
    "helper-chat",
    [](TestApp& app, const Shoot& shoot) {
        makeAssistUsable(app);
        const Pericope passage = openPrologue(app);
        // The passage's reference in the interface's language, as the chat's callers give it.
        const QString title =
            formatPericopeBookReference(passage.book, app.l10n(), passage.reference);
        // Declared before the context whose connect function refers to it, and shared by all four
        // chats below.
        ScriptedHelper helper;
        // The first answer goes to the greeting the chat asks for as it opens, the second to the
        // question typed below. The list is then empty, so what is asked next stays open.
        helper.answers = {u"Hello! I have the passage and your brief. What shall we look at?"_s,
                          markdownAnswer};
        // A copy, so that only the sheets opened here talk to the scripted helper.
        HelperChatContext context = app.context().helperChat;
        // Each chat owns the service it is given, while the script has to live on across chats. A
        // small forwarding object is therefore made for each connection.
        context.connect = [&helper] { return std::make_unique<HelperForOneChat>(helper); };
        const QString recording = u"1: Before all things there was light.\n"
                                  u"2: Light was with God from the start."_s;
        launch(
            showHelperChatSheet(context, {.thread = {.conversationId = u"c1"_s},
                                          .emptyHint = app.l10n().helperRefineEmptyHint(),
                                          .title = title,
                                          .threadKey = refineThreadKey(u"passage-1"_s, u"rec_1"_s),
                                          .headerSubtitle = app.l10n().recordingNumber(1),
                                          .recordingText = recording}));
        app->settle();
        app->fill(app->find<HelperInputBar>().field(), u"Is verse 2 clear?"_s);
        app->press(Qt::Key_Return);
        app->settle();
        // Every formula has a backslash in its source, and the rest of the answer none.
        const auto typeset = [&app] {
            return std::ranges::none_of(app->all<HelperChatBubble>(), [](const auto* bubble) {
                // The word template is needed because the type of bubble depends on the generic
                // lambda's parameter; without it the angle bracket would be read as a comparison.
                return bubble->template findChild<QTextEdit*>()->toPlainText().contains(u'\\');
            });
        };
        if (!waitUntil(typeset)) {
            throw std::runtime_error("The formulas were never typeset");
        }
        app->settle();
        // The scrolling is handed to shoot and not done beforehand, because a change of window
        // size alters the height of the turns and with it where the end lies.
        shoot(u"helper-chat"_s, [&app] { showChatEnd(app); });

        // The last bubble is the newest turn, here the answer with the formulas.
        app->rightClick(*app->all<HelperChatBubble>().back()->findChild<QTextEdit*>());
        shoot(u"helper-chat-turn"_s);
        app->click(app.l10n().helperStar());
        openChatMenu(app);
        shoot(u"helper-chat-options"_s);
        // This is the third question, after the greeting and the typed one. No answer is left for
        // it, so the chat keeps thinking while the picture is taken.
        app->click(app.l10n().helperPromptCheckRecording());
        app->settle();
        shoot(u"helper-chat-thinking"_s, [&app] { showChatEnd(app); });
        app->goBack();

        // An answer pasted back at length is made into blocks on a worker, in the looks of a
        // short one; the top of it.
        QString longAnswer;
        // Adds whole answers until the text is longer than the limit, since a length equal to it
        // still gets another copy. If a copy took 600 characters and the limit were 1000, the text
        // would grow from 0 to 600 to 1200 and stop. The blank line between copies lets each
        // heading begin a new block.
        while (longAnswer.size() <= longAnswerLength) {
            longAnswer += markdownAnswer + u"\n\n"_s;
        }
        launch(showHelperChatSheet(
            context, {.thread = {.conversationId = u"c4"_s,
                                 .turns = {{.id = u"q"_s,
                                            .role = HelperTurnRole::user,
                                            .text = u"Say all of it again, verse by verse."_s},
                                           {.id = u"a"_s,
                                            .role = HelperTurnRole::assistant,
                                            .text = longAnswer}}},
                      .emptyHint = app.l10n().helperRefineEmptyHint(),
                      .title = title,
                      .threadKey = u"study:passage-2"_s}));
        // The count of 2, one bubble for each turn of the thread, matters because all_of is true
        // for an empty list: without it the wait could end before the bubbles exist.
        const auto whole = [&app] {
            const auto bubbles = app->all<HelperChatBubble>();
            return bubbles.size() == 2 && std::ranges::all_of(bubbles, &HelperChatBubble::isWhole);
        };
        if (!waitUntil(whole)) {
            throw std::runtime_error("The long answer was never made whole");
        }
        app->settle();
        shoot(u"helper-chat-long"_s, [&app] { showChatStart(app); });
        app->goBack();

        // A new conversation: the greeting is on its way.
        launch(showHelperChatSheet(context, {.thread = {.conversationId = u"c2"_s},
                                             .emptyHint = app.l10n().helperRefineEmptyHint(),
                                             .title = title,
                                             .threadKey = u"study:passage-1"_s}));
        app->settle();
        shoot(u"helper-chat-connecting"_s);
        app->goBack();
        // Lets go of the questions held so far, the checking prompt and this greeting among them,
        // but only after the picture that needed the greeting to be open.
        helper.answerTheWaiting();

        // The connection is taken away before the sheet opens, so that the chat starts offline.
        app.network.setKinds({ConnectionKind::none});
        launch(showHelperChatSheet(context, {.thread = {.conversationId = u"c3"_s},
                                             .emptyHint = app.l10n().helperUnderstandEmptyHint(),
                                             .title = title,
                                             .threadKey = u"study:passage-1"_s}));
        app->settle();
        shoot(u"helper-chat-offline"_s);
        app->goBack();
    },
    withBackend);

/// The study tab's explanation of a passage, stored under the project's brief: first only in
/// another language than the interface's, then in the interface's own.
const Scene studyExplanation(
    "understand-explanation",
    [](TestApp& app, const Shoot& shoot) {
        // The fixture's media addresses lead nowhere, and nothing is asked of the assistant.
        app.network.setKinds({ConnectionKind::none});
        makeAssistUsable(app);
        // A copy of the active project: the brief set on it reaches the application only through
        // updateProject below.
        Project project = *app.state().projects().activeProject();
        project.translationBrief = TranslationBrief{.targetAudience = u"Village children"_s,
                                                    .translationPhilosophy = u"Meaning first"_s,
                                                    .completenessScore = 67,
                                                    .createdAt = recordTime(),
                                                    .updatedAt = recordTime()};
        app.state().projects().updateProject(project);
        installStudyContent(app);
        const Pericope passage = markOpening();
        // Stores the same explanation for the same passage with the fingerprint of the project's
        // current brief, so that language is all that differs between the two calls.
        const auto store = [&](const QString& language) {
            app.state().assist().savePassageExplanation(
                passage.id,
                {.result = {.summary = u"John the Baptist prepares the way for Jesus, calling "
                                       u"people to turn back to God."_s,
                            .keyTermNotes = {u"repent: to turn around and go God's way"_s},
                            .culturalNotes = {u"The desert was a place of new beginnings."_s}},
                 .briefFingerprint = project.translationBrief->contentFingerprint(),
                 .language = language});
        };
        // Stored before the passage is selected and the tab shown, so the explanation is there
        // when the tab opens. The picture needs an interface in some language other than Spanish.
        store(u"es"_s);
        app.state().selection().selectPericope(passage);
        app.state().settings().setTabIndex(tabIndex::understand);
        std::ignore = app->waitFor(app.l10n().understandExplainTitle());
        app->click(app.l10n().understandExplainTitle());
        app->settle();
        shoot(u"understand-explanation-other-language"_s);

        store(app.state().settings().uiLanguage());
        // This is a switch and not a setter, so what it leaves depends on the setting before it;
        // the scene flips it once.
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::assist);
        app->settle();
        shoot(u"understand-explanation"_s);
    },
    withBackend);

const Scene helperWorkArrived("translate-helper-note", [](TestApp& app, const Shoot& shoot) {
    const TranslationRecording take = app.addTake(makeTakeWithVerses());
    app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
    app.state().settings().setTabIndex(tabIndex::translate);
    // Written straight into the profile's preferences, with the id of the take as stored, in place
    // of work that really arrived.
    app.profile.preferences().setStringList(u"helper_work_arrived_recording_ids"_s, {take.id});
    // The take, the selection and the tab have to be saved before the restart, which starts the
    // application again from the profile.
    app.save();
    app.restart();
    app->settle();
    shoot(u"translate-helper-note"_s);
});

} // namespace
} // namespace orvel::test
