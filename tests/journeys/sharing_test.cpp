/*
 * Drives whole installs of the app through their own windows to check that recordings, reviews and
 * projects pass correctly between teams. Each Team has its own profile and stores, but the
 * clipboard is common to them, so copyOwnCode on one side has to be followed by addFromClipboard
 * on the other before anything else is copied. Bundles travel as files: exportBundle returns a
 * path, and the receiver gets it through open or the Share tab. A fatal assertion only leaves the
 * helper it stands in, so calls to the void helpers are mostly wrapped in ASSERT_NO_FATAL_FAILURE
 * to stop the test as well.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "models/passages/division_type.h"
#include "models/projects/project_type.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/hostile_texts.h"
#include "support/key_terms/term_builders.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/snack_bar.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;
using testing::Contains;

/// One team's install on the shared desktop, driven through its own window.
struct Team {
    explicit Team(TestAppOptions options) : app(std::move(options)) {}

    [[nodiscard]] const AppLocalizations& l10n() const { return app.l10n(); }

    // Returns only once the identity card is there, so callers can click on the tab's content at
    // once.
    void showShareTab() {
        app.navigator().showTab(tabIndex::share);
        ASSERT_TRUE(app->waitFor(u"share-identity-card"_s));
    }

    /// Copies this install's identity code, as a team member does to send it by a messaging app.
    void copyOwnCode() {
        showShareTab();
        app->click(u"share-trust-exchange"_s);
        app->clickWhenReady(l10n().copyAction());
        // The message is the sign that the code has reached the clipboard; leaving earlier could
        // hand the other team whatever was copied before.
        ASSERT_TRUE(waitUntil([&] { return app.snackBarText() == l10n().codeCopied(); }));
        app.context().ui.snackBars.clear();
        app->goBack();
        ASSERT_TRUE(app->waitForGone(l10n().copyAction()));
    }

    /// Pastes the code that someone sent and keeps them in a circle, a new one or the first.
    void addFromClipboard(const QString& newCircleName) {
        showShareTab();
        app->click(u"share-trust-exchange"_s);
        ASSERT_TRUE(app->waitFor(l10n().enterCode()));
        app->click(l10n().enterCode());
        app->clickWhenReady(l10n().pasteCodeHint());
        app->clickWhenReady(u"trust-exchange-enter-code-add"_s);
        ASSERT_TRUE(app->waitFor(l10n().addToCircle()));
        app->click(l10n().addToCircle());
        // Whether the name field appears decides the case: if it does, the code goes into a new
        // circle called newCircleName, otherwise the name goes unused and the flow runs straight
        // on to Done.
        if (app->waitFor(u"trust-exchange-circle-name-field"_s)) {
            app->type(newCircleName);
            app->click(l10n().yesButton());
        }
        ASSERT_TRUE(app->waitFor(l10n().doneButton()));
        app->click(l10n().doneButton());
        ASSERT_TRUE(app->waitForGone(l10n().doneButton()));
    }

    /// Exports a bundle of the selected passage through the Share tab, to a file of `name`, and
    /// returns once the export has ended: the file is there before that, and the export's only
    /// message comes at its end.
    QString exportBundle(const QString& name, std::optional<BundleType> type) {
        // The last wait below takes any message as the end of the export, so one left over from an
        // earlier step would end it too soon.
        app.context().ui.snackBars.clear();
        showShareTab();
        app->click(u"share-export"_s);
        EXPECT_TRUE(app->waitFor(u"share-export-options"_s));
        // Without a type nothing is clicked, and the export keeps the choice that the options
        // already show. The enumerator's number is part of the button's name.
        if (type) {
            app->click(u"share-bundle-type-%1"_s.arg(int(*type)));
        }
        const QString target = app.profile.outsidePath(name);
        // The answer to the save dialog has to be queued before the click that asks for it.
        app.fileDialogs.saveTargets.append(target);
        app->clickWhenReady(u"share-export-button"_s);
        app->clickWhenReady(l10n().exportDestinationSaveButton());
        // ASSERT macros need a void function, so this helper uses EXPECT and returns the path even
        // when the export failed.
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(target); }));
        EXPECT_TRUE(waitUntil([&] { return !app.snackBarText().isEmpty(); }));
        return target;
    }

    /// Opens a file with the application, as a double click in the file manager does.
    void open(const QString& path) {
        // Callers may wait for the message that the launch brings, so older ones must not be there
        // to match.
        app.context().ui.snackBars.clear();
        app.window().handleLaunch(path);
    }

    // Names of the folders that imports have left under recordings. Comparing the lists from
    // before and after shows whether a refused or declined import left something; a missing
    // recordings folder gives an empty list.
    [[nodiscard]] QStringList importFolders() const {
        return QDir(app.profile.supportPath(u"recordings"_s))
            .entryList({u"import_*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The dot reaches the install itself, such as its stores, profile and window; the arrow
    // reaches the driver that finds, clicks and waits for widgets.
    TestApp app;
};

/// Sets up a first install by hand, as its user would on the welcome pages.
void setUpByHand(Team& team, const QString& person, const QString& project) {
    TestApp& app = team.app;
    app->click(team.l10n().continueButton());
    app->click(team.l10n().welcomeStartNewButton());
    // Typing names no target, so it relies on the page having put the focus into its field; the
    // project's name below is filled into a field that is looked up.
    app->type(person);
    app->click(team.l10n().continueButton());
    app->click(localizedLabel(ProjectType::ancient, team.l10n()));
    app->fill(app->find(team.l10n().projectName()), project);
    app->click(team.l10n().continueButton());
    // The tabs exist only after the welcome pages, so callers must not navigate before this phase.
    ASSERT_TRUE(waitUntil([&] { return app.window().phase() == StartupPhase::tabs; }));
}

// One language and window size to run the journey in. The name becomes the end of the test's name,
// so it must be unique and hold only letters, digits or underscores.
struct Way {
    const char* name;
    QString language;
    QSize window;
};

// GoogleTest finds this by argument-dependent lookup, and PrintToStringParamName builds the test's
// suffix from it, such as "Wide".
void PrintTo(const Way& way, std::ostream* stream) {
    *stream << way.name;
}

class Sharing : public testing::TestWithParam<Way> {};

// One long exchange in which each stage builds on the state left by the one before. Trust is
// one-sided at first: Amina adds Bola at the start, while Bola adds Amina only after the first
// Full Sync was refused, so the order of the stages decides which texts are expected.
TEST_P(Sharing, TwoTeamsReviewAPassageAndSyncTheProjectThroughTheirCircles) {
    Team amina({.install = Install::withProject, .language = GetParam().language});
    Team bola({.install = Install::empty, .language = GetParam().language});
    for (const Team* team : {&amina, &bola}) {
        // Resized before the setup, so that the welcome pages have to work at this size too.
        team->app->resize(GetParam().window.width(), GetParam().window.height());
    }
    ASSERT_NO_FATAL_FAILURE(setUpByHand(bola, u"Bola"_s, u"Hill Team"_s));
    EXPECT_EQ(bola.app.window().isRightToLeft(), GetParam().language == u"ar");

    // Amina has recorded John 3:16-18 and adds Bola, whose code came by a messaging app.
    TranslationRecording take = makeTake(u"rec_amina"_s);
    take.durationMs = 2000;
    take.verseMarkers = makeMarkers(3, 16, 600);
    // The stored take replaces the local one, because its id is used later to look up the
    // comments.
    take = amina.app.addTake(take);
    // The export takes the selected passage, so the selection has to be made first.
    amina.app.state().selection().selectPericope(makePericope());
    ASSERT_NO_FATAL_FAILURE(bola.copyOwnCode());
    ASSERT_NO_FATAL_FAILURE(amina.addFromClipboard(u"Hill Friends"_s));
    EXPECT_TRUE(amina.app->shows(u"Bola"_s));

    // A signed review goes to Bola, who has not added Amina yet.
    const QString review = amina.exportBundle(u"review.orvel"_s, BundleType::refine);
    EXPECT_TRUE(amina.app.snackBarText().startsWith(amina.l10n().bundleExported(1)));
    bola.open(review);
    ASSERT_TRUE(bola.app->waitFor(u"share-import-result"_s));
    // The signature and the author are judged separately: the file is properly signed, yet its
    // signer is in none of Bola's circles.
    EXPECT_THAT(bola.app->visibleTexts(), Contains(bola.l10n().signatureVerified()));
    EXPECT_THAT(bola.app->visibleTexts(), Contains(bola.l10n().unknownAuthor()));
    bola.app->click(bola.l10n().doneButton());
    ASSERT_TRUE(waitUntil(
        [&] { return bola.app.state().settings().currentTabIndex() == tabIndex::choose; }));
    const auto received = bola.app.state().takes().currentRecordings();
    ASSERT_EQ(received.size(), 1);
    // Decoding proves that the sound itself arrived and not just its record; 435 to 445 Hz passes
    // for the 440 Hz tone.
    EXPECT_NEAR(pitchOf(decodeAudioFile(received[0].filePath)), 440, 5);

    // Bola comments and sends the review back: the reply carries no audio.
    bola.app.navigator().showTab(tabIndex::refine);
    bola.app->click(bola.app->find<TextField>());
    bola.app->type(u"Slow down in verse 17"_s);
    bola.app->clickWhenReady(bola.l10n().sendTooltip());
    // The comment has to be in place before the export, or the reply would go out without it.
    ASSERT_TRUE(bola.app->waitFor(u"Slow down in verse 17"_s));
    const QString reply = bola.exportBundle(u"reply.orvel"_s, std::nullopt);
    const ZipReader replyEntries(reply);
    for (const ZipEntry& entry : replyEntries.entries()) {
        EXPECT_FALSE(entry.name.startsWith(u"audio/"_s)) << entry.name.toStdString();
    }

    amina.open(reply);
    ASSERT_TRUE(amina.app->waitFor(u"share-import-result"_s));
    // Unlike Bola's import above, this one knows its author, since Amina added Bola's code at the
    // start.
    EXPECT_THAT(amina.app->visibleTexts(), Contains(amina.l10n().trustedAuthor()));
    amina.app->click(amina.l10n().doneButton());
    const auto comments = amina.app.state().comments().refineCommentsFor(take.id);
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0].text, u"Slow down in verse 17"_s);
    EXPECT_EQ(amina.app.state().takes().currentRecordings().size(), 1) << "no second copy";

    // A Full Sync to the circle opens only once Bola has added Amina, and only after a preview.
    // It carries the project's key terms with their recordings.
    ProjectKeyTerm grace = makeTerm(u"Grace"_s, u"favour"_s);
    // The pitch differs from the take's 440 Hz, so the check at the end cannot pass on the wrong
    // recording.
    grace.translation.audioPath =
        writeAudioFile(amina.app.profile.supportPath(u"key_terms/grace.m4a"_s), tone(523, 400ms));
    grace.translation.audioDurationMs = 400;
    addTerms(amina.app.state(), {grace});
    amina.app.state().selection().selectPericope(makePericope());
    const QString sync = amina.exportBundle(u"sync.orvel"_s, BundleType::sync);
    // The review imported earlier may have left folders of its own, so later checks compare with
    // this list and not with an empty one.
    const QStringList importedBefore = bola.importFolders();
    bola.open(sync);
    EXPECT_TRUE(waitUntil(
        [&] { return bola.app.snackBarText() == bola.l10n().encryptedBundleNotTrusted(); }));
    EXPECT_EQ(bola.importFolders(), importedBefore);
    ASSERT_NO_FATAL_FAILURE(amina.copyOwnCode());
    ASSERT_NO_FATAL_FAILURE(bola.addFromClipboard(u"Lakeside Team"_s));

    bola.open(sync);
    ASSERT_TRUE(bola.app->waitFor(u"share-import-preview"_s));
    bola.app->click(bola.l10n().cancelButton());
    ASSERT_TRUE(bola.app->waitForGone(u"share-import-preview"_s));
    // Waits rather than checks once, as the clean-up may still be running when the preview has
    // gone.
    EXPECT_TRUE(waitUntil([&] { return bola.importFolders() == importedBefore; }))
        << "a declined preview leaves nothing behind";

    // The same file for the third time: neither the refusal nor the cancelled preview may keep it
    // from being imported now.
    bola.open(sync);
    ASSERT_TRUE(bola.app->waitFor(u"share-import-preview"_s));
    bola.app->click(bola.l10n().importLabel());
    ASSERT_TRUE(bola.app->waitFor(u"share-import-result"_s));
    EXPECT_THAT(bola.app->visibleTexts(), Contains(bola.l10n().decrypted()));
    EXPECT_THAT(bola.app->visibleTexts(), Contains(bola.l10n().trustedAuthor()));
    bola.app->click(bola.l10n().doneButton());
    const auto synced = bola.app.state().takes().currentRecordings();
    ASSERT_EQ(synced.size(), 1) << "the same take, not a copy beside it";
    // Bola's comment was already on both sides, so a count of 1 shows that the sync merged it
    // instead of adding it again.
    EXPECT_EQ(bola.app.state().comments().refineCommentsFor(synced[0].id).size(), 1);
    // Looked up by the take's own project id, because Bola also has the project that was set up by
    // hand.
    const Project* project = bola.app.state().projects().findProject(synced[0].projectId);
    ASSERT_TRUE(project);
    ASSERT_TRUE(project->keyTerms.contains(grace.id));
    const QString heard = project->keyTerms.value(grace.id).translation.audioPath;
    // Both profiles lie on one machine, so a path that still pointed into Amina's would decode
    // just as well; only its start shows that Bola has a copy.
    EXPECT_TRUE(heard.startsWith(bola.app.profile.supportPath())) << heard.toStdString();
    EXPECT_NEAR(pitchOf(decodeAudioFile(heard)), 523, 5);
}

TEST(ReceivedReview, NamesAPassageTheReceiverLacksOpensItsProjectAndTakesACommentByKeyboard) {
    Team amina({.install = Install::withProject});
    Team bola({.install = Install::empty});
    ASSERT_NO_FATAL_FAILURE(setUpByHand(bola, u"Bola"_s, u"Hill Team"_s));

    // Amina's own passage has neither verses nor a title that a review carries along.
    const QString ownPassage = u"custom-1798639624658"_s;
    TranslationRecording take = makeTake(u"rec_amina"_s, ownPassage);
    // With the reference gone as well, the receiver has nothing to build a title from and must use
    // the fallback.
    take.indexReference.clear();
    take.durationMs = 2000;
    take = amina.app.addTake(take);
    amina.app.state().comments().addRefineComment(makeComment(u"comment-1"_s, take.id));
    RefineComment spoken = makeComment(u"comment-2"_s, take.id);
    spoken.audioPath =
        writeAudioFile(amina.app.profile.supportPath(u"comments/note.m4a"_s), tone(330, 800ms));
    spoken.audioDurationMs = 800;
    amina.app.state().comments().addRefineComment(spoken);
    amina.app.state().selection().selectPericope(makePericope(ownPassage, {}));
    const QString review = amina.exportBundle(u"review.orvel"_s, BundleType::refine);

    bola.open(review);
    ASSERT_TRUE(bola.app->waitFor(u"share-import-result"_s));
    const QString fallback = bola.l10n().customPassageFallbackTitle();
    EXPECT_TRUE(bola.app->shows(fallback));
    EXPECT_FALSE(bola.app->shows(ownPassage)) << "an id means nothing to the reader";
    const QStringList texts = bola.app->visibleTexts();
    // The count is the text right after its label: with the label at index 7, "2" is expected at
    // index 8. A missing label gives -1, which the next line catches.
    const qsizetype comments = texts.indexOf(bola.l10n().commentsLabel() + u':');
    ASSERT_GE(comments, 0);
    EXPECT_EQ(texts.value(comments + 1), u"2"_s) << "both comments, the spoken one among them";
    bola.app->click(bola.l10n().doneButton());

    ASSERT_TRUE(waitUntil(
        [&] { return bola.app.state().settings().currentTabIndex() == tabIndex::choose; }));
    EXPECT_TRUE(bola.app->waitFor(fallback)) << "the passage's row names it";
    EXPECT_EQ(bola.app.state().selection().divisionType(), DivisionType::project);
    EXPECT_FALSE(bola.app->shows(bola.l10n().noPassagesFound()));

    // In Refine, Tab leads through the controls in reading order into the comment field, and
    // typing there never reaches the voice-note button.
    bola.app.navigator().showTab(tabIndex::refine);
    auto& field = bola.app->find<TextField>();
    ASSERT_TRUE(bola.app->waitFor(test::isolatedRun(fallback))) << "the header names the passage";
    QWidget* before = nullptr;
    // Tabs until the focus is inside the field, remembering the widget that had it just before the
    // last press. The limit of 60 makes an unreachable field fail below instead of looping
    // forever. The focus lies on a child of the field, hence isAncestorOf.
    for (int press = 0; press < 60 && !field.isAncestorOf(QApplication::focusWidget()); ++press) {
        before = QApplication::focusWidget();
        bola.app->press(Qt::Key_Tab);
    }
    ASSERT_TRUE(field.isAncestorOf(QApplication::focusWidget()));
    // Null if the focus was in the field from the start, as then no Tab was pressed.
    ASSERT_TRUE(before);
    EXPECT_EQ(before->toolTip(), bola.l10n().moreActions())
        << "the field follows its own row's start";
    bola.app->type(u"Say it more slowly"_s);
    bola.app->press(Qt::Key_Return);
    ASSERT_TRUE(bola.app->waitFor(u"Say it more slowly"_s));
    // The next comment goes where the last one went, whether it was sent by key or by mouse.
    bola.app->type(u"Then pause"_s);
    bola.app->click(bola.l10n().sendTooltip());
    ASSERT_TRUE(bola.app->waitFor(u"Then pause"_s));
    // Typed without clicking the field again. A space would press a focused button, so it shows
    // best whether the focus came back from the send button.
    bola.app->type(u" "_s);
    // Gives a voice note started by mistake the time to appear before the check that there is
    // none.
    bola.app->settle();
    EXPECT_TRUE(field.isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(field.text(), u" "_s);
    EXPECT_FALSE(bola.app->shows(bola.l10n().sendVoiceNote())) << "no voice note was started";
    const auto received = bola.app.state().takes().currentRecordings();
    ASSERT_EQ(received.size(), 1);
    // Two comments came with the review and two were typed here.
    EXPECT_EQ(bola.app.state().comments().refineCommentsFor(received[0].id).size(), 4);
}

// Both bundles are exported once and reused, while each case gets a newly set up receiver, so no
// import can profit from an earlier one.
TEST(ReceivedBundle, LeavesTheChooseTabOnAnOfferedDivisionWhereverItWasAndHoweverItCame) {
    using enum DivisionType;
    Team amina({.install = Install::withProject});
    TranslationRecording take = makeTake(u"rec_amina"_s);
    take.durationMs = 2000;
    take.verseMarkers = makeMarkers(3, 16, 600);
    take.status = RecordingStatus::affirmed;
    take = amina.app.addTake(take);
    amina.app.state().selection().selectPericope(makePericope());
    const QString source = amina.exportBundle(u"source.orvel"_s, BundleType::resources);
    const QString review = amina.exportBundle(u"review.orvel"_s, BundleType::refine);

    // Where the Choose tab stands before the import, which way the bundle comes in, and where the
    // tab must stand afterwards. Chapter is kept only for the source imported on Share; the other
    // three cases end on project.
    struct Case {
        const char* name;
        QString bundle;
        DivisionType before;
        bool throughShare;
        DivisionType after;
    };
    for (const Case& c : {
             Case{"source opened from Recent", source, recent, false, project},
             Case{"source imported on Share from Ch", source, chapter, true, chapter},
             Case{"review opened from Ch", review, chapter, false, project},
             Case{"review imported on Share from Recent", review, recent, true, project},
         }) {
        SCOPED_TRACE(c.name);
        Team bola({.install = Install::empty});
        ASSERT_NO_FATAL_FAILURE(setUpByHand(bola, u"Bola"_s, u"Hill Team"_s));
        // Gives Recent a take to list. The take must carry the active project's id to count as
        // this team's own work.
        if (c.before == recent) {
            TranslationRecording own = makeTake(u"rec_bola"_s, u"passage-2"_s);
            own.projectId = bola.app.state().projects().activeProjectId();
            bola.app.addTake(own);
        }
        bola.app.navigator().showTab(tabIndex::choose);
        bola.app.state().selection().setDivisionType(c.before);
        if (c.throughShare) {
            bola.showShareTab();
            // Each entry is the answer to one file dialog, itself a list of files, and has to be
            // queued before the click.
            bola.app.fileDialogs.filesToPick.append({c.bundle});
            bola.app->click(u"share-import"_s);
        } else {
            bola.open(c.bundle);
        }
        ASSERT_TRUE(bola.app->waitFor(u"share-import-result"_s));
        bola.app->click(bola.l10n().doneButton());
        ASSERT_TRUE(waitUntil(
            [&] { return bola.app.state().settings().currentTabIndex() == tabIndex::choose; }));
        // The description shows what is on screen and the store what is selected; the two are
        // checked apart. The cases end on project or chapter only, so two texts are enough.
        EXPECT_TRUE(bola.app->waitFor(c.after == project ? bola.l10n().projectDescription()
                                                         : bola.l10n().chapterDescription()));
        EXPECT_EQ(bola.app.state().selection().divisionType(), c.after);
        EXPECT_FALSE(bola.app->shows(bola.l10n().noPassagesFound()));
    }
}

// The second way joins right-to-left layout with a 420 pixel wide window, so one run covers both.
INSTANTIATE_TEST_SUITE_P(Ways, Sharing,
                         testing::Values(Way{"Wide", u"en"_s, {1100, 760}},
                                         Way{"InArabicAndNarrow", u"ar"_s, {420, 760}}),
                         testing::PrintToStringParamName());

} // namespace
} // namespace orvel::test
