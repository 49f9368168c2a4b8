/*
 * Drives a whole test application through its Translate tab and checks what the takes' cards show,
 * say and allow. A test mostly puts takes in with addTake or app.addTake, acts by clicks and keys
 * on the visible texts, then waits for the screen or the stores to follow. The tests named
 * TakeCard build their own application instead of using the fixture, because the clock or the
 * language has to be given at its start. The file also replaces the system's open64, and two tests
 * name a take's file there to learn whether the window's thread opened it.
 */
#include "translate_tab_fixture.h"

#include "app/main_window.h"
#include "models/formats/time_format.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/translate/deleted_take_row.h"
#include "screens/translate/swipe_to_refine.h"
#include "screens/translate/take_card.h"
#include "screens/translate/take_card_header.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/audio_cards/verse_track_labels.h"

#include "support/app/day_turn_check.h"
#include "support/audio/scripted_player.h"
#include "support/audio/sound.h"
#include "support/key_terms/term_builders.h"
#include "support/manual_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/sheet.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

/// The file whose openings on the application's own thread are counted, while a test names one.
std::atomic<const char*> watchedFile = nullptr;
// Both values are atomic because open64 runs on whichever thread opens a file, while the test sets
// the name and reads the count on its own.
std::atomic<int> opensOnTheWindowThread = 0;

} // namespace

// Stands in for the system's call, to tell who opens a take's file: on a slow or hung disk the
// opening can take seconds, and on the window's thread those seconds freeze the window.
extern "C" int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode is passed only when a file may be created, so reading it in other cases would read
    // an argument that is not there. O_TMPFILE consists of several bits, one of them shared with
    // O_DIRECTORY, hence the comparison with the whole mask and not with zero.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    // Loaded once, so that the null test and the comparison see the same pointer even if the test
    // clears it in between.
    const char* watched = watchedFile.load();
    // On Linux the first thread of a process has a thread id equal to the process id, so this
    // holds on the main thread alone, where the window lives. The paths are compared byte for
    // byte, so a different spelling of the same file is not counted.
    if (watched && std::strcmp(path, watched) == 0 && ::gettid() == ::getpid()) {
        ++opensOnTheWindowThread;
    }
    // Goes straight to the kernel, since a call to open64 from here would come back to this
    // function. AT_FDCWD makes relative paths start at the working directory, as with open, and
    // syscall sets errno and returns -1 on failure, so callers see an ordinary result.
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace orvel {
namespace {

using namespace std::chrono_literals;

TEST_F(TranslateTab, ATakeIsRenamedRemovedRestoredAndDeletedForGood) {
    // A copy of the record, which still holds the file's path after the store has forgotten the
    // take; the last check needs it.
    const TranslationRecording take = addTake();
    chooseFromMenu(u"Edit name"_s);
    std::ignore = app->find(u"Save"_s);
    // The spaces around the name are typed on purpose: " Intro " goes in, and "Intro" is what the
    // card should show.
    app->type(u" Intro "_s);
    app->press(Qt::Key_Return);
    EXPECT_TRUE(app->waitFor(u"Intro"_s));

    // The second removal finds the card by its author's "You", so it also shows that Restore
    // brought the card back.
    chooseFromMenu(u"Remove"_s);
    app->click(u"Restore"_s);
    chooseFromMenu(u"Remove"_s);
    app->click(u"Delete permanently"_s);
    // Cancelling must leave the deleted take in place, otherwise the next click would have no row
    // to land on.
    app->click(u"Cancel"_s);
    app->click(u"Delete permanently"_s);
    // The row and the confirming button bear the same words. Waiting for the question, with its
    // question mark, makes sure that the dialog is open before the next click is meant for its
    // button.
    ASSERT_TRUE(app->waitFor(u"Delete permanently?"_s));
    app->click(u"Delete permanently"_s);
    EXPECT_TRUE(app->waitFor(u"Tap the mic to start recording"_s));
    // The file is waited for separately, as the list may be empty before the file is gone from the
    // disk.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(take.filePath); }));
}

TEST_F(TranslateTab, TheKeyboardStaysWithATakeThatIsRemovedAndRestored) {
    addTake();
    // The add button below the list has the same name as the card's menu.
    const QString more = app.l10n().moreActions();
    // Looks among the card's own children, so that the equally named button below the list cannot
    // be taken for the card's.
    for (auto* button : app->find<TakeCard>().findChildren<QAbstractButton*>()) {
        if (button->toolTip() == more) {
            button->setFocus(Qt::TabFocusReason);
        }
    }
    ASSERT_TRUE(keyboardIsIn<TakeCard>(more));
    // Space acts on whatever has the keyboard, so this opens the menu only because the focus was
    // just confirmed to be on its button.
    app->press(Qt::Key_Space);
    app->click(u"Remove"_s);
    EXPECT_TRUE(
        test::waitUntil([&] { return keyboardIsIn<DeletedTakeRow>(app.l10n().restoreTooltip()); }));
    // No button is named here: the key restores the take only if the focus really moved to the
    // deleted row's restore button. The focus must then return to the menu button of the new card.
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return keyboardIsIn<TakeCard>(more); }));
}

TEST_F(TranslateTab, AReaderHearsWhichTakeACardsControlsBelongTo) {
    addTake();
    TranslationRecording named = test::makeTake(u"take-2"_s);
    named.label = u"Intro"_s;
    app.addTake(named);
    app.addTake(test::makeTake(u"take-3"_s));
    takes().softDeleteRecording(u"take-3"_s);
    // Three takes were added and one deleted, so two cards and one deleted row must be there
    // before the names are read.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<TakeCard>().size() == 2; }));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));

    QStringList cards;
    for (TakeCard* card : app->all<TakeCard>()) {
        for (auto* button : card->findChildren<QAbstractButton*>()) {
            if (button->toolTip() == app.l10n().playTooltip()) {
                cards.append(test::groupNameOf(*button));
            }
        }
    }
    // A take without a label is heard by its number and a labelled one by its label. One entry per
    // card also shows that each of the two has a single play button.
    EXPECT_EQ(cards, (QStringList{u"Recording 1"_s, u"Intro"_s}));
    EXPECT_EQ(test::groupNameOf(app->find(app.l10n().restoreTooltip())), u"0:10, deleted"_s);

    // Deleted takes that nothing else tells apart are told apart by their place.
    TranslationRecording shorter = test::makeTake(u"take-5"_s);
    // 4000 ms reads as 0:04, against the 0:10 of the other deleted takes, so the length alone
    // tells this one apart.
    shorter.durationMs = 4000;
    for (const TranslationRecording& take : {test::makeTake(u"take-4"_s), shorter}) {
        app.addTake(take);
        takes().softDeleteRecording(take.id);
    }
    ASSERT_TRUE(test::waitUntil([&] { return app->all<DeletedTakeRow>().size() == 3; }));
    // Reads the rows afresh at each call, since the same takes are named differently once one of
    // them is restored.
    const auto heard = [&] {
        QStringList names;
        for (const DeletedTakeRow* row : app->all<DeletedTakeRow>()) {
            names.append(test::groupNameOf(*row->keyboardEntry()));
        }
        return names;
    };
    // Only names that would be the same get a place: the two of 0:10 become 1 of 2 and 2 of 2,
    // while 0:04 stays without a number.
    EXPECT_EQ(heard(), (QStringList{u"0:10, deleted, 1 of 2"_s, u"0:10, deleted, 2 of 2"_s,
                                    u"0:04, deleted"_s}));
    // The one left of the two, once the other is restored, has nothing to be told apart from.
    ASSERT_TRUE(takes().restoreRecording(u"take-4"_s));
    ASSERT_TRUE(test::waitUntil([&] { return app->all<DeletedTakeRow>().size() == 2; }));
    EXPECT_EQ(heard(), (QStringList{u"0:10, deleted"_s, u"0:04, deleted"_s}));
}

TEST_F(TranslateTab, EveryWordOnATakeCardStandsOutFromTheCard) {
    constexpr double leastTextContrast = 4.5;
    addTake();
    const auto& card = app->find<TakeCard>();
    // Gathers the texts that fail rather than counting them, so that a failure prints which words
    // are too faint.
    QStringList faint;
    for (const Label* text : card.findChildren<Label*>()) {
        // Labels holding nothing but signs or spaces are not held to the contrast that words need.
        const bool hasWords =
            std::ranges::any_of(text->text(), [](QChar c) { return c.isLetterOrNumber(); });
        if (text->isVisible() && hasWords &&
            contrastRatio(text->textStyle().color, colors::primaryContainer) < leastTextContrast) {
            faint.append(text->text());
        }
    }
    EXPECT_EQ(faint, QStringList());
}

TEST_F(TranslateTab, ANoteSaysThatSomeonesTextArrivedUntilItIsDismissed) {
    const TranslationRecording take = addTake();
    EXPECT_FALSE(app->shows(app.l10n().helperWorkArrived()));
    // Written to the stored preferences behind the running application's back, so it takes the
    // save and the restart for the note to appear.
    app.profile.preferences().setStringList(u"helper_work_arrived_recording_ids"_s, {take.id});
    app.save();
    app.restart();
    ASSERT_TRUE(app->waitFor(app.l10n().helperWorkArrived()));
    app->click(app.l10n().dismissTooltip());
    ASSERT_TRUE(app->waitForGone(app.l10n().helperWorkArrived()));
    EXPECT_FALSE(takes().imports().helperWorkArrivedOn(take.id));
    // The check above covers the state in memory; this second restart shows that the dismissal was
    // stored too, and that the note does not come back.
    app.save();
    app.restart();
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().helperWorkArrived()));
}

// A card whose take is as it was is not filled again as another take changes, yet it follows what
// it shows from elsewhere: the language, the kind of project, and the day that its time is told
// against.
TEST(TakeCard, FollowsTheLanguageTheProjectAndTheDayThoughItsTakeIsAsItWas) {
    test::ManualClock clock; // The morning of the day on which the test's takes were made.
    // The application is given the clock's address, so the clock is declared first and thereby
    // destroyed last.
    test::TestApp app({.clock = &clock});
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    TranslationRecording take = test::makeTake();
    // Named, so that no language names it otherwise.
    take.label = u"Morning"_s;
    take.verseMarkers = test::makeMarkers(2);
    app.addTake(take);
    // A take of today, whose time shows without the date.
    const auto anotherTakeComes = [&] {
        TranslationRecording another = test::makeTake(u"rec_2"_s);
        another.createdAt = clock.now();
        app.addTake(another);
        app->settle();
    };
    // Worked out anew at each call from the clock and the language of that moment, so one
    // expression gives the expected text before and after each change.
    const auto timeShown = [&] { return formatTimestamp(take.createdAt, clock.now(), app.l10n()); };
    ASSERT_TRUE(app->waitFor(timeShown()));
    EXPECT_TRUE(app->shows(app.l10n().nextSection()));

    // From here app.l10n() answers in French, so the check below, though written like the one
    // above, looks for different words.
    app.state().settings().setUiLanguage(u"fr"_s);
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().nextSection())) << "in French";

    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().nextVerse())) << "a scripture project";

    // Kept from before the clock moves, to prove below that the next day's wording differs. Were
    // the two the same, finding the text on the card would show nothing.
    const QString today = timeShown();
    clock.advance(std::chrono::days(1));
    anotherTakeComes();
    EXPECT_NE(timeShown(), today);
    EXPECT_TRUE(app->shows(timeShown())) << "the next day";
}

// A window left open overnight tells yesterday's take by its date, though nothing else changed.
TEST(TakeCard, TellsItsTimeAgainWhenTheDayTurns) {
    const TranslationRecording take = test::makeTake();
    test::ManualClock clock(test::lastMomentOfTheDayOf(take.createdAt));
    test::TestApp app({.clock = &clock});
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    app.addTake(take);
    test::expectToldAgainWhenTheDayTurns(
        app, clock, [&] { return formatTimestamp(take.createdAt, clock.now(), app.l10n()); });
}

TEST_F(TranslateTab, AnotherAuthorsTakeCanBeCopiedButNotChanged) {
    addTake(u"river-lantern-meadow"_s);
    app->longPress(app->find(u"Recording 1"_s));
    ASSERT_TRUE(app->waitFor(u"Share"_s));
    // An author's name other than the empty one of addTake's default makes the take someone
    // else's. "Share" was waited for first, so these rows are missing from an open menu and not
    // from one still to come.
    EXPECT_FALSE(app->shows(u"Edit"_s) || app->shows(u"Edit name"_s) || app->shows(u"Remove"_s));
    app->click(u"Copy to mine"_s);
    EXPECT_TRUE(app->waitFor(u"You"_s));
    // The copy is added beside the original, one take and one more, and does not replace it.
    EXPECT_EQ(takes().currentRecordings().size(), 2);
}

TEST_F(TranslateTab, AProjectSentForReviewTakesNoNewRecordings) {
    // Seen first, so that its going away below is a real change and not a button that had never
    // been there.
    ASSERT_TRUE(app->waitFor(u"New recording"_s));
    Project project = *app.state().projects().activeProject();
    project.bundleType = BundleType::refine;
    app.state().projects().updateProject(project);
    EXPECT_TRUE(app->waitForGone(u"New recording"_s));
    // Without the record button the empty list points at nothing.
    EXPECT_TRUE(app->waitFor(u"No recordings for this passage"_s));
    // The list is kept under a name because the iterator found below points into it and is
    // compared with its end.
    const QList<IconView*> icons = app->all<IconView>();
    const auto micOff = std::ranges::find_if(icons, [](const IconView* icon) {
        return icon->isVisible() && icon->icon() == Icon::MicOffOutlined;
    });
    ASSERT_NE(micOff, icons.end());
    EXPECT_EQ((*micOff)->size(), QSize(64, 64));
    EXPECT_FALSE(app->shows(u"Tap the mic to start recording"_s));
}

TEST_F(TranslateTab, ACardShowsTheHeardVerseAndPlaysOnThroughAChangeOfStatus) {
    const TranslationRecording take = addTake();
    app->click(u"Play"_s);
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    // At 4000 ms the second section is being heard, which is verse 17 and the one that addTake
    // gave a back translation.
    app.audio.player()->advanceTo(4000ms);
    EXPECT_TRUE(app->waitFor(u"17 God did not send"_s));
    // Changing the status changes the take's record while it plays. The card must keep its player
    // and its place, so it still offers Pause and still reads 0:04.
    takes().setRecordingStatus(take.id, RecordingStatus::refined);
    EXPECT_TRUE(app->shows(u"Pause"_s) && app->shows(u"0:04"_s));

    app.audio.player()->complete();
    EXPECT_TRUE(app->waitForGone(u"17 God did not send"_s));
    // The file goes only after the playing has ended, so the message must come from the new click
    // on Play.
    QFile::remove(take.filePath);
    app->click(u"Play"_s);
    EXPECT_TRUE(says(u"That recording is no longer on this device."_s));
}

TEST_F(TranslateTab, SharingATakeLeavesItsFileToAWorker) {
    const TranslationRecording take = addTake();
    // The watch compares bytes as the system receives them, so the name is encoded as a file name
    // first. The watch holds only a pointer into this array, which must therefore live until the
    // watch is cleared.
    const QByteArray path = QFile::encodeName(take.filePath);
    // Set after the take has been added, so that writing and reading the file during the
    // preparation is not counted.
    watchedFile = path.constData();
    app.fileDialogs.saveTargets = {outside(u"shared.m4a"_s)};
    chooseFromMenu(u"Share"_s);
    EXPECT_TRUE(app->waitFor(app.l10n().exportDestinationSaveButton()));
    watchedFile = nullptr;
    EXPECT_EQ(opensOnTheWindowThread, 0);
}

TEST_F(TranslateTab, PlayingATakeLeavesItsFileToAWorker) {
    const TranslationRecording take = addTake();
    const QByteArray path = QFile::encodeName(take.filePath);
    watchedFile = path.constData();
    app->click(u"Play"_s);
    EXPECT_TRUE(app->waitFor(u"Pause"_s));
    // Cleared before the check and before the array it points into goes out of scope.
    watchedFile = nullptr;
    EXPECT_EQ(opensOnTheWindowThread, 0);
}

TEST_F(TranslateTab, LeavingTheTabPausesTheCard) {
    addTake();
    app->click(u"Play"_s);
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    // Taken before the tab changes, so that it is this card's player whose state is watched.
    const QPointer<test::ScriptedPlayer> player = app.audio.player();
    app.state().settings().setTabIndex(tabIndex::choose);
    EXPECT_TRUE(test::waitUntil([&] { return player->state() == PlayerState::paused; }));
}

TEST_F(TranslateTab, ADoubleClickOnPlayPlaysTheTake) {
    addTake();
    app->doubleClick(app->find(u"Play"_s), [&] { ASSERT_TRUE(app->waitFor(u"Pause"_s)); });
    // Lets whatever the clicks left queued run first, so that a late pause from the second click
    // would be seen by the checks.
    test::deliverPostedEvents();
    EXPECT_TRUE(app->shows(u"Pause"_s));
    EXPECT_EQ(app.audio.player()->state(), PlayerState::playing);
}

TEST_F(TranslateTab, ATakeIsGivenAStatusPublishedAndShared) {
    const TranslationRecording take = addTake();
    app->click(app->find<TakeStatusButton>());
    app->click(u"Affirmed"_s);
    EXPECT_TRUE(test::waitUntil(
        [&] { return takes().recordingById(take.id)->status == RecordingStatus::affirmed; }));

    const auto published = [&] {
        return app.state().projects().activeProject()->publishedRecordings.values();
    };
    chooseFromMenu(u"Publish"_s);
    // The menu offers Unpublish only for a published take, so the store must have followed before
    // the menu is opened again.
    EXPECT_TRUE(test::waitUntil([&] { return published() == QStringList{take.id}; }));
    chooseFromMenu(u"Unpublish"_s);
    EXPECT_TRUE(test::waitUntil([&] { return published().isEmpty(); }));

    const QString copy = outside(u"shared.m4a"_s);
    // The answer of the file dialog is laid ready before the click that asks for it.
    app.fileDialogs.saveTargets = {copy};
    chooseFromMenu(u"Share"_s);
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(copy); }));
    EXPECT_EQ(readFile(copy), readFile(take.filePath));
    // The suggested name is built from the project's name and the passage. Only its beginning is
    // compared, which leaves the rest free.
    EXPECT_TRUE(
        app.fileDialogs.suggestedNames.last().startsWith(u"orvel_name-of-project-1_jhn-3-16"_s));

    // Audio that is gone is said to be gone, not passed over in silence.
    ASSERT_TRUE(QFile::remove(take.filePath));
    chooseFromMenu(u"Share"_s);
    EXPECT_TRUE(says(app.l10n().takeAudioMissing()));
    EXPECT_FALSE(app->shows(app.l10n().exportDestinationSaveButton()));
}

TEST_F(TranslateTab, ACollectionsTakesCanOnlyBeHeardAndShared) {
    addTake();
    app.state().projects().createProject(test::makeProject(u"project-2"_s));
    app.state().collections().createCollection(
        {.id = u"both"_s, .name = u"Both"_s, .projectIds = {u"project-1"_s, u"project-2"_s}});
    app.navigator().enterCollectionView(u"both"_s);
    // The passage and the tab are chosen again, since the view has moved from a single project to
    // the collection.
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);

    ASSERT_TRUE(app->waitFor(u"Recording 1"_s));
    EXPECT_FALSE(app->shows(u"New recording"_s) || app->shows(u"Transcription"_s));
    app->click(app->find<TakeStatusButton>());
    app->rightClick(u"You"_s);
    ASSERT_TRUE(app->waitFor(u"Share"_s));
    // Each row is tried by itself and named in the failure, so it is plain which one a collection
    // wrongly offers.
    for (const QString& row : {u"Edit"_s, u"Edit name"_s, u"Refine"_s, u"Publish"_s, u"Remove"_s}) {
        EXPECT_FALSE(app->shows(row)) << row.toStdString();
    }
}

TEST_F(TranslateTab, AMarkedTermOpensFromTheCardTheTextsAndTheRecorder) {
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    app.addTake(test::makeMarkedTake(u"rec_1"_s, u"grace"_s, {5000}));
    // Leaves with goBack, so each use ends on whatever was under the term's sheet, and the steps
    // that follow rely on that.
    const auto expectTermSheet = [this] {
        ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermTranslationSection()));
        EXPECT_TRUE(app->shows(u"Neema"_s));
        app->goBack();
    };
    app->click(u"term-flag-grace-5000"_s);
    expectTermSheet();
    // The flag's name ends in its place in milliseconds: 5000 is 0:05, where the card stands after
    // its flag was chosen.
    EXPECT_TRUE(app->waitFor(u"0:05"_s));

    app->click(u"Transcription"_s);
    app->rightClick(u"verse-text-term-chip-grace-5000"_s);
    expectTermSheet();
    // Shows that going back closed the term's sheet alone and left the section texts open beneath
    // it.
    ASSERT_TRUE(app->waitFor(u"Play all"_s));
    app->goBack();

    chooseFromMenu(u"Edit"_s);
    ASSERT_TRUE(app->waitFor(u"Close"_s));
    // The recorder ignores taps until it has loaded the take.
    ASSERT_TRUE(test::waitUntil([&] {
        app->click(u"term-flag-grace-5000"_s);
        return app.context().ui.sheets.isShowing();
    }));
    expectTermSheet();
    app->click(u"More"_s);
    EXPECT_TRUE(app->waitFor(u"term-catalog-filter"_s));
}

TEST_F(TranslateTab, AFlagGroupOfACardThatLeftTheScreenLeadsNowhere) {
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    // The two marks are 100 ms apart, too close for flags of their own, so a click on the first
    // offers a row for each.
    app.addTake(test::makeMarkedTake(u"rec_1"_s, u"grace"_s, {5000, 5100}));
    app->click(u"term-flag-grace-5000"_s);
    ASSERT_TRUE(app->waitFor(u"term-group-row-grace-5100"_s));
    // The row is fetched while its card is still on the screen, and this same widget is clicked
    // after the tab has changed.
    QWidget& row = app->find(u"term-group-row-grace-5100"_s);
    app.state().settings().setTabIndex(tabIndex::refine);
    app->settle();
    app->click(row);
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermTranslationSection()));
}

TEST_F(TranslateTab, ACardKeepsToThePicturesColumnAndItsTimesToItsTrack) {
    addTake();
    // addPhoto asserts inside itself, which only ends that function. Without this wrapper the test
    // would go on with no picture to compare with.
    ASSERT_NO_FATAL_FAILURE(addPhoto(u"well"_s, {400, 300}));

    const auto left = [](const QWidget& widget) { return widget.mapToGlobal(QPoint()).x(); };
    const auto middle = [](const QWidget& widget) {
        return widget.mapToGlobal(widget.rect().center()).y();
    };
    for (const int width : {1100, 360}) {
        SCOPED_TRACE(width);
        app->resize(width, 760);
        QWidget* bubble = &app->find(u"Play"_s);
        // Climbs from the play button to the widget directly inside SwipeToRefine, which is the
        // visible bubble. It compares exact classes and counts on such an ancestor being there.
        while (bubble->parentWidget()->metaObject() != &SwipeToRefine::staticMetaObject) {
            bubble = bubble->parentWidget();
        }
        if (width == 1100) {
            // The column of about 840 that the passage's pictures keep to.
            EXPECT_EQ(left(*bubble), left(app->find(u"well"_s)));
            // The column less a margin of 12 on both sides: 840 - 24 = 816.
            EXPECT_EQ(bubble->width(), 840 - 2 * 12);
        } else {
            // Like a sent message: most of the window, at its end.
            EXPECT_EQ(bubble->width(), 306);
            // The right edge lies 12 short of the window's: 360 - 12 = 348, so a bubble 306 wide
            // begins at 42.
            EXPECT_EQ(left(*bubble) + bubble->width(), left(*bubble->window()) + width - 12);
        }
        const auto& track = app->find<VerseMarkerProgress>();
        const int rail = track.mapToGlobal(QPoint(0, track.railY())).y();
        for (const QString& beside : {u"0:00"_s, u"0:10"_s, u"Back Translation"_s}) {
            // One pixel of difference is allowed, because the middle of an even height falls
            // between two pixels.
            EXPECT_NEAR(middle(app->find(beside)), rail, 1) << beside.toStdString();
        }
    }
}

TEST_F(TranslateTab, ATakeNameFromElsewhereShowsOnOneLineOnItsCardAndItsChip) {
    // A take's name in a received bundle may hold anything.
    TranslationRecording take = test::makeTake(u"take-1"_s);
    // The control character vanishes without a gap, giving "Hausa", while the tab, the line break
    // and the line separator U+2028 each become a space.
    take.label = u"Hau\u0001sa\tintro\nof\u2028Musa"_s;
    app.addTake(take);
    app.addTake(test::makeTake(u"take-2"_s));
    app->settle();
    EXPECT_TRUE(app->waitFor(u"Hausa intro of Musa"_s));

    // The first of the floating buttons opens the recorder; the fixture's upload uses the last
    // one.
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    const Chip* chip = referenceChip(u"Hausa intro of Musa (0:10)"_s);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->toolTip(), u"Hausa intro of Musa (0:10)"_s);
}

// In a narrow window a long name of another author is cut, and the time of the take is kept whole.
TEST(TakeCard, InANarrowWindowCutsAnotherAuthorsNameBeforeTheTime) {
    test::ManualClock clock;
    // A year on, the time is told with its date.
    clock.advance(std::chrono::days(400));
    test::TestApp app({.language = u"pt"_s, .clock = &clock});
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    TranslationRecording take = test::makeTake();
    take.authorFingerprint = u"river-lantern-meadow"_s;
    app.addTake(take);
    app->resize(360, 560);
    const QString time = formatTimestamp(take.createdAt, clock.now(), app.l10n());
    // The cast to a reference throws if the time is shown by something other than a Label, so the
    // check cannot pass over the wrong widget.
    const auto& shown = dynamic_cast<const Label&>(app->find(time));
    EXPECT_FALSE(shown.isElided()) << time.toStdString();
}

// A damaged or hostile record may claim any length, with marks anywhere in it.
TEST_F(TranslateTab, ATakeOfAnImpossibleLengthShowsASaneOneOnEveryTab) {
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    // One mark lies a single millisecond before the largest number that fits, so adding even a few
    // seconds to it would overflow.
    TranslationRecording take = test::makeMarkedTake(u"rec_1"_s, u"grace"_s, {5000, most - 1});
    take.filePath = app.profile.supportPath(u"recordings/rec_1.m4a"_s);
    // The file holds ten real seconds while its record claims the largest length, so the player
    // and the record disagree throughout.
    test::writeAudioFile(take.filePath, test::tone(440, 10s));
    take.durationMs = most;
    take.verseMarkers = test::makeMarkers(2, 16, most / 2);
    app.addTake(take);
    // The length shown stops at 99999:59, however much more the record claims.
    ASSERT_TRUE(app->waitFor(u"99999:59"_s));
    app->click(u"Transcription"_s);
    EXPECT_TRUE(app->waitFor(u"0:00 / 99999:59"_s));
    app->goBack();
    app.state().settings().setTabIndex(tabIndex::refine);
    app->settle();
    EXPECT_TRUE(app->waitFor(u"Audio 99999:59"_s));
    // Nothing is expected of the single clicks. They send the huge length through playing, jumping
    // and zooming, and the test has to come through them.
    for (const QString& control : {u"Play"_s, u"Next section"_s, u"Forward 5s"_s, u"Zoom out"_s,
                                   u"Fit recording to screen"_s}) {
        app->click(control);
        app->settle();
    }
    app.state().settings().setTabIndex(tabIndex::translate);
    app->settle();
    for (const QString& control : {u"Play"_s, u"Next section"_s, u"Forward 5s"_s}) {
        app->click(control);
        app->settle();
    }
    EXPECT_TRUE(app->shows(u"99999:59"_s));
    chooseFromMenu(u"Edit"_s);
    ASSERT_TRUE(app->waitFor(u"Close"_s));
    app->settle();
    for (const QString& control : {u"Zoom out"_s, u"Fit recording to screen"_s}) {
        // These controls are used only where the recorder offers them, so their absence is no
        // failure here.
        if (app->shows(control)) {
            app->click(control);
            app->settle();
        }
    }
}

TEST_F(TranslateTab, SectionTextsOpenFromTheCardAndAtAnotherTabsRequest) {
    const TranslationRecording take = addTake(u"river-lantern-meadow"_s);
    EXPECT_FALSE(app->shows(u"Transcription"_s));
    app->click(u"Back Translation"_s);
    ASSERT_TRUE(app->waitFor(u"God did not send"_s));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(u"God did not send"_s));

    // This request comes through the navigator and not from a click on the card, yet it must open
    // the same texts.
    app.navigator().openVerseText(test::makePericope(), take, u"back_translation"_s);
    EXPECT_TRUE(app->waitFor(u"God did not send"_s));
    // The request is used up by being answered, so none is left waiting.
    EXPECT_FALSE(app.navigator().pendingVerseText());
    // Asked for from elsewhere, another author's texts are only read, as on the card.
    EXPECT_FALSE(app->shows(app.l10n().saveButton()));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(u"God did not send"_s));

    // Added without an author, the take is the user's own, and the same request now opens texts
    // that can be saved.
    const TranslationRecording own = addTake();
    app.navigator().openVerseText(test::makePericope(), own, u"back_translation"_s);
    ASSERT_TRUE(app->waitFor(u"God did not send"_s));
    EXPECT_TRUE(app->shows(app.l10n().saveButton()));
}

} // namespace
} // namespace orvel
