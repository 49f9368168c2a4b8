#include "soak/monkey_run.h"

#include "app/app_navigator.h"
#include "app/app_scope.h"
#include "app/main_window.h"
#include "platform/preferences/preference_store.h"
#include "providers/assist/assist_store.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/backup/cloud_tab.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_quick_start_screen.h"
#include "screens/brief/brief_view_screen.h"
#include "screens/get_content/get_content_screen.h"
#include "services/resource_root/resource_storage_state.h"
#include "soak/monkey.h"
#include "soak/watchdog.h"
#include "support/audio/sound.h"
#include "support/backend/stand_in_backend.h"
#include "support/content/content_catalogue_server.h"
#include "support/content/fixture_content.h"
#include "support/key_terms/term_builders.h"
#include "support/passages/sample_passages.h"
#include "support/refine/refine_stage.h"
#include "views/context/navigator.h"

#include "views/helper_chat/helper_chat_sheet.h"
#include "views/helper_chat/helper_input_bar.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <iostream>
#include <set>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// An upper limit: the shared deadline can end the last install sooner.
constexpr int movesPerInstall = 250;

/// Left to itself, a monkey would spend its time on the first screens.
enum class Start {
    welcome,
    noProject,
    scripture,
    takes,
    recorder,
    editor,
    refine,
    review,
    // The order matters from here on: prepare() compares with >=, so this start and those after it
    // get the content, brief and chat answers, and each needs a case in openSecondHalf().
    understand,
    share,
    getContent,
    backup,
    brief,
    chat,
};

/// The servers that the application reaches, on this computer.
struct Servers {
    SystemClock clock;
    ContentCatalogueServer catalogue;
    // Declared after the clock because members are made in order and the backend is given that
    // clock.
    StandInBackend backend{clock};
};

// Puts the text in as the only entry of a list: "Hello" becomes {"responses": ["Hello"]}.
Json chatAnswer(const QString& text) {
    Json json = Json::object();
    json["responses"] = Json::array({text.toStdString()});
    return json;
}

/// Content on the disk, the assistant switched on with a brief, and answers waiting for the chat.
void addSecondHalf(TestApp& app, Servers& servers) {
    app.context().preferences.setBool(u"local_limits_v1"_s, true);
    const QString bundles = app.profile.supportPath(u"content_bundles"_s);
    for (const auto& [id, folder] : {std::pair{u"ofxbible-eng-41"_s, u"ofxbible/eng/41"_s},
                                     {u"ofxguide-eng-41"_s, u"ofxguide/eng/41"_s},
                                     {u"ofxtn-eng-41"_s, u"ofxtn/eng/41"_s}}) {
        // The first pair, for example, lands in content_bundles/ofxbible/eng/41 under the
        // profile's support folder.
        extractFixtureBundle(id, bundles + u'/' + folder);
    }
    // The bundles went straight to the disk, so the generation is raised only once all three are
    // in place.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    // There must be an active project here, which Install::withProject provides for these starts.
    // The edits touch a copy until updateProject() hands it back.
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    project.translationBrief = TranslationBrief{.targetAudience = u"Village children"_s,
                                                .translationPhilosophy = u"Meaning first"_s,
                                                .keyTerms = {u"repent"_s},
                                                .completenessScore = 67};
    app.state().projects().updateProject(project);
    app.state().settings().setOrvelAssistEnabled(true);
    for (const QString& text : {u"Hello! What shall we look at?"_s, u"Verse 2 reads **well**."_s,
                                u"It follows the brief."_s}) {
        servers.backend.answerChat(chatAnswer(text));
    }
    // The ids read as book, chapter and verse: 41001001 is book 41, chapter 1, verse 1, so this
    // selects Mark 1:1-8.
    app.state().selection().selectPericope(makePericope(u"mark"_s, u"41001001-41001008"_s));
}

/// Prints where the monkey has been, the first time it gets there in this process.
void noteWhereItIs(const TestApp& app) {
    static std::set<std::string> reached;
    // The pointer is never read. It only carries the type to look for, which is why the calls
    // below pass typed nulls.
    const auto shown = [&app]<typename T>(const T*) {
        return std::ranges::any_of(app->all<T>(),
                                   [](const T* widget) { return widget->isVisible(); });
    };
    // Tabs are judged by the index in the settings, so one counts even with a sheet over it. The
    // other places need a visible widget.
    const int tab = app.state().settings().currentTabIndex();
    const std::pair<std::string, bool> places[] = {
        {"choose", tab == tabIndex::choose},
        {"understand", tab == tabIndex::understand},
        {"translate", tab == tabIndex::translate},
        {"refine", tab == tabIndex::refine},
        {"share", tab == tabIndex::share},
        {"get-content", shown(static_cast<GetContentScreen*>(nullptr))},
        {"backup", shown(static_cast<CloudTabView*>(nullptr))},
        {"brief", shown(static_cast<BriefQuickStartScreen*>(nullptr)) ||
                      shown(static_cast<BriefViewScreen*>(nullptr)) ||
                      shown(static_cast<BriefInterviewScreen*>(nullptr))},
        {"helper-chat", shown(static_cast<HelperInputBar*>(nullptr))},
    };
    for (const auto& [place, isThere] : places) {
        // The test of isThere comes first, so that a name enters the set only when the place is
        // reached; insert() then reports true just once for it.
        if (isThere && reached.insert(place).second) {
            std::cout << "REACHED " << place << std::endl;
        }
    }
}

// Fills the project with two terms, a take by another author, the user's own take and a comment,
// and leaves the own take open in Refine. Callers that want another tab must switch afterwards.
void addWork(TestApp& app) {
    ProjectKeyTerm grace = makeTerm(u"Grace"_s, u"neema"_s);
    // Covers book 43, chapter 1, verses 1 to 3; the quotes in the numbers only part book, chapter
    // and verse.
    grace.handPassageRefs = {{43'001'001, 43'001'003}};
    addTerms(app.state(), {grace, makeTerm(u"Light"_s)});

    TranslationRecording other = makeTakeWithVerses(u"rec_2"_s);
    other.authorFingerprint = u"river-lantern-meadow"_s;
    app.addTake(other);
    TranslationRecording own = makeTakeWithVerses();
    own.label = u"Mine"_s;
    // Only the marks are kept from the take built here. It is given the ids of the real take and
    // term so that the marks refer to them.
    own.termMarks = makeMarkedTake(own.id, grace.id, {2000, 2300, 9000}).termMarks;
    openInRefine(app, own);
    app.state().comments().addRefineComment(makeComment());
}

// Handles the starts from understand onwards; an earlier one falls to the default and opens
// nothing.
void openSecondHalf(TestApp& app, Start start) {
    switch (start) {
    case Start::understand:
        app.state().settings().setTabIndex(tabIndex::understand);
        break;
    case Start::share:
        app.state().settings().setTabIndex(tabIndex::share);
        break;
    case Start::getContent:
        app.navigator().showGetContent({}, {});
        break;
    case Start::backup:
        app.navigator().showBackupRecoverySheet(BackupRecoveryTab::cloud);
        break;
    case Start::brief:
        app.navigator().showBriefQuickStart();
        break;
    case Start::chat:
        launch(openHelperSheet(app.context().helperChat, &app.window(),
                               {.emptyHint = app.l10n().helperRefineEmptyHint(),
                                .headerSubtitle = u"Mine"_s,
                                .title = u"Mark 1:1-8"_s,
                                .passageId = u"mark-1"_s,
                                .takeId = u"rec_1"_s,
                                .recordingText = u"1: In the beginning was the word"_s}));
        break;
    default:
        break;
    }
}

// Brings a new install to the chosen start. Welcome and noProject get only the sample lists,
// scripture gets a project and a chapter take of its own, and the rest build on addWork().
void prepare(TestApp& app, Servers& servers, Start start) {
    packageSampleLists(app.profile);
    if (start == Start::welcome || start == Start::noProject) {
        return;
    }
    if (start == Start::scripture) {
        app.state().projects().createProject(makeScriptureProject());
        app.addTake(makeChapterTake(u"rec_1"_s, 1, 1));
        return;
    }
    addWork(app);
    if (start >= Start::understand) {
        addSecondHalf(app, servers);
        openSecondHalf(app, start);
        return;
    }
    // Made read-only only after addWork() has put the takes, terms and comment in.
    if (start == Start::review) {
        makeActiveProjectReadOnly(app.state());
    } else if (start != Start::refine) {
        // addWork() left Refine open, so takes, recorder and editor move to the tab where their
        // takes are listed. Refine and review stay where they are.
        app.state().settings().setTabIndex(tabIndex::translate);
    }
    if (start == Start::recorder) {
        app->click(app.l10n().newRecording());
    } else if (start == Start::editor) {
        // Finds the take by the label that addWork() gave it, so the two texts must stay the same.
        app->rightClick(u"Mine"_s);
        app->click(app.l10n().editTooltip());
    }
}

/// Sound files, pictures, and files that are not what they seem.
void answerFileDialogs(TestApp& app, Dice& dice) {
    const QString picture = makePictureFile(app, u"The well.png"_s);
    const QString sound = writeAudioFile(app.profile.outsidePath(u"voice.wav"_s), tone(330, 2s));
    // The same picture twice tries a duplicate, absent.m4a is a path that nothing here creates,
    // and the empty list picks no file.
    const QList<QStringList> picks{{picture},
                                   {picture, picture},
                                   {sound},
                                   {makeFile(app.profile.outsidePath(u"broken.png"_s))},
                                   {app.profile.outsidePath(u"absent.m4a"_s)},
                                   {}};
    for (int answer = 0; answer < 20; ++answer) {
        app.fileDialogs.filesToPick.append(dice.oneOf(picks));
        // One save in four aims below voice.wav, which is a file and not a folder, so nothing can
        // be written there. The others share one name, so later saves meet the earlier file.
        app.fileDialogs.saveTargets.append(
            app.profile.outsidePath(dice.oneIn(4) ? u"voice.wav/no folder"_s : u"saved"_s));
        app.fileDialogs.folders.append(app.profile.outsidePath({}));
    }
}

void requireAudioOfEveryTake(const TestApp& app) {
    for (const TranslationRecording& take : app.state().takes().recordingsForProjectId(QString())) {
        // QFileInfo gives a size of 0 for a missing file too, so this catches lost and empty audio
        // alike.
        if (QFileInfo(take.filePath).size() == 0) {
            throw std::runtime_error("A stored take has no audio: " + take.filePath.toStdString());
        }
    }
}

// Plays one seed and returns the moves made, which are fewer than movesPerInstall when the
// deadline passes first.
int useOneInstall(quint32 seed, const QDeadlineTimer& deadline) {
    Dice dice(seed);
    using enum Start;
    // Repeated entries weight the draw: editor and refine each hold 3 of the 26 places, welcome
    // only 1.
    const Start start = dice.oneOf<Start>(
        {welcome, noProject,  scripture,  scripture, takes,  takes,  recorder,   recorder,   editor,
         editor,  editor,     refine,     refine,    refine, review, understand, understand, share,
         share,   getContent, getContent, backup,    backup, brief,  chat,       chat});
    // Has to agree with prepare(), which expects a project for every start but these two.
    const Install install = start == welcome     ? Install::empty
                            : start == noProject ? Install::withIdentity
                                                 : Install::withProject;
    // Made before the application, which is given their addresses, and so destroyed after it.
    Servers servers;
    TestApp app({.install = install,
                 .realSound = true,
                 .catalogHost = servers.catalogue.host(),
                 .cloudBackup = servers.backend.config(),
                 .trustsTestServers = true});
    prepare(app, servers, start);
    answerFileDialogs(app, dice);

    // Made after the preparation, so that only the moves run under it.
    const Watchdog watchdog;
    Monkey monkey(app, dice);
    int moves = 0;
    for (; moves < movesPerInstall && !deadline.hasExpired(); ++moves) {
        monkey.move();
        // A move can end the application, and the checks below read its state, so it has to be
        // running again first.
        if (app.hasEnded()) {
            app.restart();
        }
        noteWhereItIs(app);
        requireAudioOfEveryTake(app);
    }
    return moves;
}

} // namespace

// The deadline covers all installs together. With a length of zero none is started, and the last
// line tells of 0 moves on 0 installs.
void runMonkey(std::chrono::seconds length, quint32 firstSeed) {
    const QDeadlineTimer deadline(length);
    int moves = 0;
    quint32 seed = firstSeed;
    for (; !deadline.hasExpired(); ++seed) {
        // Printed and flushed before the install is made, so that after a crash the last SEED line
        // names the run to repeat.
        std::cout << "SEED " << seed << std::endl;
        moves += useOneInstall(seed, deadline);
    }
    // The seed has already moved past the last install: starting at 7, three installs leave it at
    // 10, and 10 - 7 gives 3.
    std::cout << "DONE " << moves << " moves on " << seed - firstSeed << " installs" << std::endl;
}

} // namespace orvel::test
