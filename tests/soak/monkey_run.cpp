#include "soak/monkey_run.h"

#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "soak/monkey.h"
#include "soak/watchdog.h"
#include "support/audio/sound.h"
#include "support/key_terms/term_builders.h"
#include "support/passages/sample_passages.h"
#include "support/refine/refine_stage.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

constexpr int movesPerInstall = 250;

/// Left to itself, a monkey would spend its time on the first screens.
enum class Start { welcome, noProject, scripture, takes, recorder, editor, refine, review };

void addWork(TestApp& app) {
    ProjectKeyTerm grace = makeTerm(u"Grace"_s, u"neema"_s);
    grace.handPassageRefs = {{43'001'001, 43'001'003}};
    addTerms(app.state(), {grace, makeTerm(u"Light"_s)});

    TranslationRecording other = makeTakeWithVerses(u"rec_2"_s);
    other.authorFingerprint = u"river-lantern-meadow"_s;
    app.addTake(other);
    TranslationRecording own = makeTakeWithVerses();
    own.label = u"Mine"_s;
    own.termMarks = makeMarkedTake(own.id, grace.id, {2000, 2300, 9000}).termMarks;
    openInRefine(app, own);
    app.state().comments().addRefineComment(makeComment());
}

void prepare(TestApp& app, Start start) {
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
    if (start == Start::review) {
        makeActiveProjectReadOnly(app.state());
    } else if (start != Start::refine) {
        app.state().settings().setTabIndex(tabIndex::translate);
    }
    if (start == Start::recorder) {
        app->click(app.l10n().newRecording());
    } else if (start == Start::editor) {
        app->rightClick(u"Mine"_s);
        app->click(app.l10n().editTooltip());
    }
}

/// Sound files, pictures, and files that are not what they seem.
void answerFileDialogs(TestApp& app, Dice& dice) {
    const QString picture = makePictureFile(app, u"The well.png"_s);
    const QString sound = writeAudioFile(app.profile.outsidePath(u"voice.wav"_s), tone(330, 2s));
    const QList<QStringList> picks{{picture},
                                   {picture, picture},
                                   {sound},
                                   {makeFile(app.profile.outsidePath(u"broken.png"_s))},
                                   {app.profile.outsidePath(u"absent.m4a"_s)},
                                   {}};
    for (int answer = 0; answer < 20; ++answer) {
        app.fileDialogs.filesToPick.append(dice.oneOf(picks));
        app.fileDialogs.saveTargets.append(
            app.profile.outsidePath(dice.oneIn(4) ? u"voice.wav/no folder"_s : u"saved"_s));
        app.fileDialogs.folders.append(app.profile.outsidePath({}));
    }
}

void requireAudioOfEveryTake(const TestApp& app) {
    for (const TranslationRecording& take : app.state().takes().allRecordings()) {
        if (QFileInfo(take.filePath).size() == 0) {
            throw std::runtime_error("A stored take has no audio: " + take.filePath.toStdString());
        }
    }
}

int useOneInstall(quint32 seed, const QDeadlineTimer& deadline) {
    Dice dice(seed);
    using enum Start;
    const Start start =
        dice.oneOf<Start>({welcome, noProject, scripture, scripture, takes, takes, recorder,
                           recorder, editor, editor, editor, refine, refine, refine, review});
    const Install install = start == welcome     ? Install::empty
                            : start == noProject ? Install::withIdentity
                                                 : Install::withProject;
    TestApp app({.install = install, .realSound = true});
    prepare(app, start);
    answerFileDialogs(app, dice);

    const Watchdog watchdog;
    Monkey monkey(app, dice);
    int moves = 0;
    for (; moves < movesPerInstall && !deadline.hasExpired(); ++moves) {
        monkey.move();
        if (app.hasEnded()) {
            app.restart();
        }
        requireAudioOfEveryTake(app);
    }
    return moves;
}

} // namespace

void runMonkey(std::chrono::seconds length, quint32 firstSeed) {
    const QDeadlineTimer deadline(length);
    int moves = 0;
    quint32 seed = firstSeed;
    for (; !deadline.hasExpired(); ++seed) {
        std::cout << "SEED " << seed << std::endl;
        moves += useOneInstall(seed, deadline);
    }
    std::cout << "DONE " << moves << " moves on " << seed - firstSeed << " installs" << std::endl;
}

} // namespace orvel::test
