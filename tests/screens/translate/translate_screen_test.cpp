/*
 * Drives the translate tab of a whole app: the tests click, type, drag and speak into it through a
 * TestApp, then compare the window, the stores and the files on disk. The fixture opens one
 * passage on the tab, and its helpers add takes, queue files for the file dialogs and open menus.
 * Much of what is checked comes on later turns of the event loop, so such checks poll with a wait.
 * Where something must be absent, a test first waits for a neighbour that must be there, or lets
 * the window settle, so that the absence means something. The sweep of old recording sessions
 * needs a clock and a second start, and sets up its own app.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "models/recording/pending_take.h"
#include "platform/preferences/preference_store.h"
#include "providers/comments/comment_store.h"
#include "providers/images/image_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/topics.h"
#include "providers/takes/take_importer.h"
#include "providers/takes/take_store.h"
#include "screens/translate/deleted_take_row.h"
#include "screens/translate/recorder_reference_layout.h"
#include "screens/translate/reference_selector.h"
#include "screens/translate/swipe_to_refine.h"
#include "screens/translate/take_card.h"
#include "screens/translate/take_card_header.h"
#include "screens/translate/take_list_view.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/translate/take_list.h"
#include "views/audio_cards/verse_marker_progress.h"

#include "support/app/test_app.h"
#include "support/audio/scripted_player.h"
#include "support/audio/sound.h"
#include "support/content/fixture_content.h"
#include "support/images/photos.h"
#include "support/key_terms/term_builders.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/stepped_animation_timer.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "views/kit/controls/busy_overlay.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/progress.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/motion.h"
#include "views/recorder/recording_panel.h"
#include "views/reference_player/reference_audio_player.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

class TranslateTab : public testing::Test {
protected:
    TranslateTab() {
        app.state().selection().selectPericope(test::makePericope());
        app.state().settings().setTabIndex(tabIndex::translate);
    }

    // Gives the passage a take with two markers, the second with a back translation. With no
    // author the take counts as the user's own and shows "You"; a fingerprint makes it someone
    // else's. The result is a copy read back from the store, so a test can still compare it, or
    // look for its file, once the record has changed or gone.
    TranslationRecording addTake(const QString& author = {}) {
        TranslationRecording take = test::makeTake();
        take.authorFingerprint = author;
        take.verseMarkers = test::makeMarkers(2);
        take.verseMarkers[1].backTranslation = u"God did not send"_s;
        app.addTake(take);
        app->settle();
        return *takes().recordingById(take.id);
    }
    TakeStore& takes() { return app.state().takes(); }
    /// Two takes of the passage, so that the recorder offers both.
    void addTwoTakes() {
        // The order of adding sets the numbers: take-1 is offered as Recording 1, take-2 as
        // Recording 2.
        for (const QString& id : {u"take-1"_s, u"take-2"_s}) {
            app.addTake(test::makeTake(id));
        }
        app->settle();
    }
    /// The recorder's chip of the reference called `text`, or null.
    Chip* referenceChip(const QString& text) {
        // The object name is compared as well as the text, so that another kind of chip with the
        // same words is not taken for a reference. Chips can come and go with the list, so the
        // tests look one up again after a change and do not keep the pointer.
        for (Chip* chip : app->all<Chip>()) {
            if (chip->objectName() == u"reference-chip"_s && chip->text() == text) {
                return chip;
            }
        }
        return nullptr;
    }
    // Opens the card's menu at the author's name, so a take of the user's own must be on screen.
    void chooseFromMenu(const QString& row) {
        app->rightClick(u"You"_s);
        app->click(row);
    }
    // Earlier snack bars are cleared first, or the message of the upload before could pass for the
    // answer to this one. The file is queued before the clicks because the dialog takes its answer
    // from the queue.
    void upload(const QString& row, const QString& path) {
        app.context().ui.snackBars.clear();
        app.fileDialogs.filesToPick.append({path});
        // The floating buttons go by position: the record button comes first and the add button
        // last. The add button's name would not do, since a card's menu button has the same one.
        app->click(*app->all<FloatingActionButton>().back());
        app->click(row);
    }
    QString outside(const QString& name) { return app.profile.outsidePath(name); }
    /// Uploads as `name` a photo of `size` that a camera held upright took, and accepts it into the
    /// passage.
    void addPhoto(const QString& name, QSize size) {
        // An ASSERT in a helper leaves the helper and not the test, so callers wrap this in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        upload(u"Upload image"_s,
               test::makeFile(outside(name + u".jpg"_s), test::rotatedPhoto(size)));
        // A click on a disabled button does nothing, so the photo has to be ready for Done before
        // it is pressed.
        ASSERT_TRUE(test::waitUntil([&] { return app->find(u"Done"_s).isEnabled(); }));
        app->click(u"Done"_s);
        ASSERT_TRUE(says(u"Image added to passage"_s));
    }
    /// Whether the keyboard is on the control called `tooltip` in the one row of its kind.
    template <typename Row>
    bool keyboardIsIn(const QString& tooltip) {
        // Counting the rows keeps the answer definite: with two cards on screen, or none, it is
        // false wherever the focus is. The tooltip and the ancestor are both needed, since buttons
        // outside the row can share the name.
        const QWidget* focused = QApplication::focusWidget();
        const QList<Row*> rows = app->all<Row>();
        return focused && focused->toolTip() == tooltip && rows.size() == 1 &&
               rows.front()->isAncestorOf(focused);
    }
    // Waits for the exact text, as the message follows work that ends on a later turn.
    bool says(const QString& text) {
        return test::waitUntil([&] { return app.snackBarText() == text; });
    }
    /// Chooses `action` from the menu of the photo's chip called `photo`, opened from the keyboard.
    void chooseForPhoto(const QString& photo, const QString& action) {
        // Shift+F10 is the usual key for a context menu. With the focus put on the chip first, the
        // tests can see where it goes once the action is done.
        app->find(photo).setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_F10, Qt::ShiftModifier);
        app->click(action);
    }
    /// Once the window has settled, the keyboard is on the photo's chip called `photo`.
    void expectKeyboardOnPhoto(const QString& photo) {
        // The focus may be handed on late, after a sheet closes or the chips change, so the window
        // settles first. The widgets themselves are compared, not their names.
        app->settle();
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus, &app->find(photo));
    }

    test::TestApp app;
};

TEST_F(TranslateTab, ATakeIsRenamedRemovedRestoredAndDeletedForGood) {
    const TranslationRecording take = addTake();
    chooseFromMenu(u"Edit name"_s);
    // The result is dropped on purpose: the lookup makes sure that the dialog is up before keys
    // are sent to it.
    std::ignore = app->find(u"Save"_s);
    // The spaces around the name are to be trimmed, as the card is then looked for under plain
    // "Intro".
    app->type(u" Intro "_s);
    app->press(Qt::Key_Return);
    EXPECT_TRUE(app->waitFor(u"Intro"_s));

    // Removing is the soft step: the take leaves a row behind with Restore and Delete permanently.
    // Restoring brings back a card whose menu works again, which the second Remove relies on.
    chooseFromMenu(u"Remove"_s);
    app->click(u"Restore"_s);
    chooseFromMenu(u"Remove"_s);
    app->click(u"Delete permanently"_s);
    // Cancel must leave the row in place, or there would be nothing to press a second time.
    app->click(u"Cancel"_s);
    app->click(u"Delete permanently"_s);
    // The row's button and the dialog's button have the same words. Waiting for the question, with
    // its question mark, makes the next click confirm and not press the row again.
    ASSERT_TRUE(app->waitFor(u"Delete permanently?"_s));
    app->click(u"Delete permanently"_s);
    EXPECT_TRUE(app->waitFor(u"Tap the mic to start recording"_s));
    // The path comes from the copy taken at the start, since the record that held it is gone. The
    // audio may go a little after the row does, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(take.filePath); }));
}

TEST_F(TranslateTab, TheKeyboardStaysWithATakeThatIsRemovedAndRestored) {
    addTake();
    // The add button below the list has the same name as the card's menu.
    const QString more = app.l10n().moreActions();
    // Searching inside the card keeps that other button out, so the focus starts where the test
    // needs it.
    for (auto* button : app->find<TakeCard>().findChildren<QAbstractButton*>()) {
        if (button->toolTip() == more) {
            button->setFocus(Qt::TabFocusReason);
        }
    }
    ASSERT_TRUE(keyboardIsIn<TakeCard>(more));
    app->press(Qt::Key_Space);
    app->click(u"Remove"_s);
    // The card that had the focus gives way to a row for the removed take. The keyboard must land
    // on that row's Restore, so that the next Space undoes the removal without any tabbing.
    EXPECT_TRUE(
        test::waitUntil([&] { return keyboardIsIn<DeletedTakeRow>(app.l10n().restoreTooltip()); }));
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return keyboardIsIn<TakeCard>(more); }));
}

TEST_F(TranslateTab, AReaderHearsWhichTakeACardsControlsBelongTo) {
    // The group around a control, as a screen reader names it when the keyboard comes in.
    const auto groupOf = [](QWidget& control) {
        // Climbs from the control through its accessible parents and stops at the nearest group,
        // so an outer group cannot hide a missing one on the card. The result is empty if no group
        // is found.
        for (QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&control); node;
             node = node->parent()) {
            if (node->role() == QAccessible::Grouping) {
                return node->text(QAccessible::Name);
            }
        }
        return QString();
    };
    addTake();
    // Three takes give the three ways of naming a group: by number when there is no label, by the
    // label, and by length for a deleted one.
    TranslationRecording named = test::makeTake(u"take-2"_s);
    named.label = u"Intro"_s;
    app.addTake(named);
    app.addTake(test::makeTake(u"take-3"_s));
    takes().softDeleteRecording(u"take-3"_s);
    // Cards are built over several turns. The deleted take gets a row of another kind, so two
    // cards of three takes is the full count.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<TakeCard>().size() == 2; }));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));

    QStringList cards;
    for (TakeCard* card : app->all<TakeCard>()) {
        for (auto* button : card->findChildren<QAbstractButton*>()) {
            if (button->toolTip() == app.l10n().playTooltip()) {
                cards.append(groupOf(*button));
            }
        }
    }
    // Comparing the whole list also checks the order and that each card has one play button.
    EXPECT_EQ(cards, (QStringList{u"Recording 1"_s, u"Intro"_s}));
    EXPECT_EQ(groupOf(app->find(app.l10n().restoreTooltip())), u"0:10, deleted"_s);
}

TEST_F(TranslateTab, ANoteSaysThatSomeonesTextArrivedUntilItIsDismissed) {
    const TranslationRecording take = addTake();
    EXPECT_FALSE(app->shows(app.l10n().helperWorkArrived()));
    // Writes the id straight into the saved preferences and restarts, so that the note is drawn
    // from what was stored and not from an import in this session.
    app.profile.preferences().setStringList(u"helper_work_arrived_recording_ids"_s, {take.id});
    app.save();
    app.restart();
    ASSERT_TRUE(app->waitFor(app.l10n().helperWorkArrived()));
    app->click(app.l10n().dismissTooltip());
    ASSERT_TRUE(app->waitForGone(app.l10n().helperWorkArrived()));
    // The mark must leave the store as well as the screen. The second restart then shows that the
    // dismissal was saved, for a note hidden in the window alone would come back.
    EXPECT_FALSE(takes().imports().helperWorkArrivedOn(take.id));
    app.save();
    app.restart();
    // Looking for something absent returns at once, so the window is given time to show the note
    // first.
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().helperWorkArrived()));
}

TEST_F(TranslateTab, AnotherAuthorsTakeCanBeCopiedButNotChanged) {
    addTake(u"river-lantern-meadow"_s);
    // Another author's card has no "You" to click, so its menu is opened by a long press on its
    // name.
    app->longPress(app->find(u"Recording 1"_s));
    ASSERT_TRUE(app->waitFor(u"Share"_s));
    EXPECT_FALSE(app->shows(u"Edit"_s) || app->shows(u"Edit name"_s) || app->shows(u"Remove"_s));
    app->click(u"Copy to mine"_s);
    EXPECT_TRUE(app->waitFor(u"You"_s));
    // The copy stands beside the original, which is kept: one take has become two.
    EXPECT_EQ(takes().currentRecordings().size(), 2);
}

TEST_F(TranslateTab, AProjectSentForReviewTakesNoNewRecordings) {
    ASSERT_TRUE(app->waitFor(u"New recording"_s));
    // Works on a copy and hands it to updateProject, through which the open tab learns of the
    // change.
    Project project = *app.state().projects().activeProject();
    project.bundleType = BundleType::refine;
    app.state().projects().updateProject(project);
    EXPECT_TRUE(app->waitForGone(u"New recording"_s));
    // Without the record button the empty list points at nothing.
    EXPECT_TRUE(app->waitFor(u"No recordings for this passage"_s));
    const QList<IconView*> icons = app->all<IconView>();
    // The icon has no text to find it by, so it is picked by its picture among the visible ones.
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
    // Four seconds in, the second marker's verse is the one heard, so its number and text appear
    // on the card.
    app.audio.player()->advanceTo(4000ms);
    EXPECT_TRUE(app->waitFor(u"17 God did not send"_s));
    // A change of the take must reach the card without a new start: the button still says Pause
    // and the time still reads 0:04, the 4000 ms from above.
    takes().setRecordingStatus(take.id, RecordingStatus::refined);
    EXPECT_TRUE(app->shows(u"Pause"_s) && app->shows(u"0:04"_s));

    app.audio.player()->complete();
    EXPECT_TRUE(app->waitForGone(u"17 God did not send"_s));
    // The file is removed while the card stays, so the loss comes to light only on pressing Play.
    QFile::remove(take.filePath);
    app->click(u"Play"_s);
    EXPECT_TRUE(says(u"That recording is no longer on this device."_s));
}

TEST_F(TranslateTab, LeavingTheTabPausesTheCard) {
    addTake();
    app->click(u"Play"_s);
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    // Taken before the tab is left, so that the check looks at the player this card used. It must
    // be paused, not just out of sight.
    const QPointer<test::ScriptedPlayer> player = app.audio.player();
    app.state().settings().setTabIndex(tabIndex::choose);
    EXPECT_TRUE(test::waitUntil([&] { return player->state() == PlayerState::paused; }));
}

TEST_F(TranslateTab, ATakeIsGivenAStatusPublishedAndShared) {
    const TranslationRecording take = addTake();
    app->click(app->find<TakeStatusButton>());
    app->click(u"Affirmed"_s);
    EXPECT_TRUE(test::waitUntil(
        [&] { return takes().recordingById(take.id)->status == RecordingStatus::affirmed; }));

    // Reads the active project anew on each call, so a polling wait sees the change and not an old
    // copy.
    const auto published = [&] {
        return app.state().projects().activeProject()->publishedRecordings.values();
    };
    chooseFromMenu(u"Publish"_s);
    EXPECT_TRUE(test::waitUntil([&] { return published() == QStringList{take.id}; }));
    chooseFromMenu(u"Unpublish"_s);
    EXPECT_TRUE(test::waitUntil([&] { return published().isEmpty(); }));

    const QString copy = outside(u"shared.m4a"_s);
    // The save dialog answers from this list, so the target has to be there before Share is
    // chosen.
    app.fileDialogs.saveTargets = {copy};
    chooseFromMenu(u"Share"_s);
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(copy); }));
    // Sharing hands out the recording byte for byte; nothing is encoded again.
    EXPECT_EQ(readFile(copy), readFile(take.filePath));
    // The suggested name starts with the project and the passage, in lower case with hyphens: John
    // 3:16 becomes jhn-3-16. What follows is left open here.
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
    // The collection needs a second project to join. The one with the take is project-1, which is
    // open from the start.
    app.state().projects().createProject(test::makeProject(u"project-2"_s));
    app.state().collections().createCollection(
        {.id = u"both"_s, .name = u"Both"_s, .projectIds = {u"project-1"_s, u"project-2"_s}});
    app.navigator().enterCollectionView(u"both"_s);
    // The passage and the tab are chosen again, this time inside the collection, so that the take
    // is seen through it.
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);

    ASSERT_TRUE(app->waitFor(u"Recording 1"_s));
    EXPECT_FALSE(app->shows(u"New recording"_s) || app->shows(u"Transcription"_s));
    // In a collection the status is for reading. A click on it must not put up a list in the way
    // of the right click that follows.
    app->click(app->find<TakeStatusButton>());
    app->rightClick(u"You"_s);
    // Share is the row that stays. Once it shows, the menu is open, and the missing rows below are
    // truly missing.
    ASSERT_TRUE(app->waitFor(u"Share"_s));
    for (const QString& row : {u"Edit"_s, u"Edit name"_s, u"Refine"_s, u"Publish"_s, u"Remove"_s}) {
        EXPECT_FALSE(app->shows(row)) << row.toStdString();
    }
}

TEST_F(TranslateTab, AMarkedTermOpensFromTheCardTheTextsAndTheRecorder) {
    // The term has to be in the project, with "Neema" as its translation, for the sheet to have
    // something to show. The take carries one mark for it at 5000 ms, and that position is part of
    // the names of the flag and the chip.
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    app.addTake(test::makeMarkedTake(u"rec_1"_s, u"grace"_s, {5000}));
    // Checks the term's sheet and closes it again, so each place that opens it is left as it was
    // found.
    const auto expectTermSheet = [this] {
        ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermTranslationSection()));
        EXPECT_TRUE(app->shows(u"Neema"_s));
        app->goBack();
    };
    app->click(u"term-flag-grace-5000"_s);
    expectTermSheet();
    // The flag also moves the card to its mark: 5000 ms reads as 0:05.
    EXPECT_TRUE(app->waitFor(u"0:05"_s));

    app->click(u"Transcription"_s);
    app->rightClick(u"verse-text-term-chip-grace-5000"_s);
    expectTermSheet();
    // Closing the term's sheet must lead back to the texts beneath it, not all the way to the
    // list. The next step back then leaves the texts.
    ASSERT_TRUE(app->waitFor(u"Play all"_s));
    app->goBack();

    chooseFromMenu(u"Edit"_s);
    ASSERT_TRUE(app->waitFor(u"Close"_s));
    // The recorder ignores taps until it has loaded the take.
    ASSERT_TRUE(test::waitUntil([&] {
        // The tap is repeated with each poll until a sheet is up, and polling ends there, so no
        // tap falls on the open sheet.
        app->click(u"term-flag-grace-5000"_s);
        return app.context().ui.sheets.isShowing();
    }));
    expectTermSheet();
    app->click(u"More"_s);
    EXPECT_TRUE(app->waitFor(u"term-catalog-filter"_s));
}

TEST_F(TranslateTab, AFlagGroupOfACardThatLeftTheScreenLeadsNowhere) {
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    // Marks 100 ms apart are too close for two flags. They share one, and tapping it opens a list
    // with a row for each mark instead of the term's sheet.
    app.addTake(test::makeMarkedTake(u"rec_1"_s, u"grace"_s, {5000, 5100}));
    app->click(u"term-flag-grace-5000"_s);
    ASSERT_TRUE(app->waitFor(u"term-group-row-grace-5100"_s));
    // The row is held from before the change of tab, because the point is to press it once the
    // card it belongs to has left the screen. The press must then open no term.
    QWidget& row = app->find(u"term-group-row-grace-5100"_s);
    app.state().settings().setTabIndex(tabIndex::refine);
    app->settle();
    app->click(row);
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermTranslationSection()));
}

TEST_F(TranslateTab, ACardKeepsToThePicturesColumnAndItsTimesToItsTrack) {
    addTake();
    ASSERT_NO_FATAL_FAILURE(addPhoto(u"well"_s, {400, 300}));

    // Screen coordinates make widgets with different parents comparable.
    const auto left = [](const QWidget& widget) { return widget.mapToGlobal(QPoint()).x(); };
    const auto middle = [](const QWidget& widget) {
        return widget.mapToGlobal(widget.rect().center()).y();
    };
    // One wide and one narrow window, as the card is laid out by a different rule in each.
    for (const int width : {1100, 360}) {
        SCOPED_TRACE(width);
        app->resize(width, 760);
        QWidget* bubble = &app->find(u"Play"_s);
        // Climbs from the Play button to the widget directly inside the swipe area, which is the
        // visible bubble. The loop has no other end, so the button must sit inside a SwipeToRefine
        // itself and not a class derived from it.
        while (bubble->parentWidget()->metaObject() != &SwipeToRefine::staticMetaObject) {
            bubble = bubble->parentWidget();
        }
        if (width == 1100) {
            // The column of about 840 that the passage's pictures keep to.
            EXPECT_EQ(left(*bubble), left(app->find(u"well"_s)));
            // The column less 12 pixels on either side: 816.
            EXPECT_EQ(bubble->width(), 840 - 2 * 12);
        } else {
            // Like a sent message: most of the window, at its end.
            EXPECT_EQ(bubble->width(), 306);
            // The right edge lies 12 pixels from the window's: 360 - 12 = 348, so a bubble of 306
            // starts 42 pixels in.
            EXPECT_EQ(left(*bubble) + bubble->width(), left(*bubble->window()) + width - 12);
        }
        const auto& track = app->find<VerseMarkerProgress>();
        // The rail is not at the middle of its widget, so its own height is asked for and mapped
        // to the screen.
        const int rail = track.mapToGlobal(QPoint(0, track.railY())).y();
        for (const QString& beside : {u"0:00"_s, u"0:10"_s, u"Back Translation"_s}) {
            // One pixel is allowed because the centre of an even height is rounded to a whole
            // pixel.
            EXPECT_NEAR(middle(app->find(beside)), rail, 1) << beside.toStdString();
        }
    }
}

TEST_F(TranslateTab, APassageWithManyTakesGetsItsCardsOverSeveralTurns) {
    // With another passage open, the takes are stored without a card being made. The cards then
    // start from none when their passage is opened.
    app.state().selection().selectPericope(test::makePericope(u"passage-2"_s, u"43003019"_s));
    for (int number = 1; number <= 4; ++number) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(number)));
    }
    app->settle();
    const auto cards = [this] { return app.window().findChildren<TakeCard*>(); };
    ASSERT_TRUE(cards().isEmpty());

    // Opening the passage builds one card at once and leaves the window free for the rest.
    app.state().selection().selectPericope(test::makePericope());
    // Nothing runs between the choice and this count, so it shows what is built within the call
    // itself: one card, with three still to come.
    ASSERT_EQ(cards().size(), 1);
    // A QPointer turns null if the card is destroyed. The comparisons below therefore fail if the
    // first card is built anew and not kept.
    const QPointer<TakeCard> first = cards().front();
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == 4; }));
    EXPECT_EQ(app->all<TakeCard>().front(), first);

    // A take that comes later adds its card beside those that stand.
    app.addTake(test::makeTake(u"take-5"_s));
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == 5; }));
    EXPECT_EQ(app->all<TakeCard>().front(), first);
}

TEST_F(TranslateTab, TakesThatComeAndGoWhileTheCardsAreOnTheirWayEndInTheListsOrder) {
    app.state().selection().selectPericope(test::makePericope(u"passage-2"_s, u"43003019"_s));
    for (int number = 1; number <= 5; ++number) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(number)));
    }
    app->settle();
    // No turn of the event loop comes between opening the passage and these changes, so they hit a
    // list whose cards are mostly still to be built. Takes 2 and 5 must not be built from an
    // outdated queue, and take 6 must not be missed.
    app.state().selection().selectPericope(test::makePericope());
    app.addTake(test::makeTake(u"take-6"_s));
    app.state().takes().removeRecording(u"take-2"_s);
    app.state().takes().removeRecording(u"take-5"_s);

    const auto& rows = *app->find<TakeListView>().findChild<KeyedColumn*>();
    // Works out the wanted keys from the same entries the list is made of, in their order: a take
    // gives "take_" and its id, a soft-deleted one "deleted_" and its id. It is worked out anew at
    // each poll.
    const auto expected = [this] {
        QStringList keys;
        for (const TakeListEntry& entry : takeListEntries(app.state(), app.l10n())) {
            keys.append((entry.take.isDeleted() ? u"deleted_"_s : u"take_"_s) + entry.take.id);
        }
        return keys;
    };
    ASSERT_TRUE(test::waitUntil([&] { return rows.keys() == expected(); }))
        << rows.keys().join(u' ').toStdString() << " | " << expected().join(u' ').toStdString();
    // The comparison above would also pass if both sides were wrong in the same way, so one take
    // that came and one that went are checked by name.
    EXPECT_TRUE(rows.keys().contains(u"take_take-6"_s));
    EXPECT_FALSE(rows.keys().contains(u"take_take-2"_s));
}

// The overlay of an import dims a passage without takes, and its ring leaves the hint readable.
TEST_F(TranslateTab, TheRingOfAnImportLeavesTheHintOfAnEmptyPassageInView) {
    for (const QSize size : {QSize(1100, 760), QSize(360, 640)}) {
        app->resize(size.width(), size.height());
        auto& list = app->find<TakeListView>();
        QWidget& hint = app->find(app.l10n().tapMicToRecord());
        // The overlay is switched on directly, which spares a real import and holds it still while
        // the places are measured.
        list.setBusy(true);
        app->settle();
        auto* ring = list.findChild<BusyOverlay*>()->findChild<ProgressRing*>();
        // Both areas are mapped into the list, since the ring and the hint have different parents
        // and their own positions cannot be compared.
        const QRect ringArea(ring->mapTo(&list, QPoint()), ring->size());
        const QRect hintArea(hint.mapTo(&list, QPoint()), hint.size());
        EXPECT_TRUE(ring->isVisible()) << size.width();
        EXPECT_FALSE(ringArea.intersects(hintArea)) << size.width();
        // Switched off again so that the next size starts from a list that is not busy.
        list.setBusy(false);
    }
}

TEST_F(TranslateTab, OnlyAFullSwipeSendsATakeToRefine) {
    addTake();
    QWidget& card = app->find<TakeCard>();
    QWidget& play = app->find(u"Play"_s);
    // The swipe starts on the Play button on purpose, so the test also shows that a drag from
    // there is not taken for a press.
    const QPoint start = play.mapTo(&card, play.rect().center());
    // One pixel short of the 64 that count as a full swipe.
    app->drag(card, start, start + QPoint(63, 0));
    EXPECT_FALSE(takes().focus().refineRecording());

    // Reaching 64 pixels is enough even if the finger goes back before letting go: the farthest
    // point decides, not the place of release.
    app->mouseDown(card, start);
    app->mouseMove(card, start + QPoint(64, 0));
    app->mouseMove(card, start);
    app->mouseUp();
    EXPECT_TRUE(takes().focus().refineRecording());
    // The second swipe began and ended on Play, which would make a click of it. No call to the
    // player shows that it was swallowed.
    EXPECT_TRUE(app.audio.player()->calls().isEmpty());
}

TEST_F(TranslateTab, TheRecorderTakesTheWholeTabAndGivesItBack) {
    addTake();
    app->click(u"Play"_s);
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    // The card's player is kept from before, so the check below is about this one and not about
    // another that the recorder may use.
    const QPointer<test::ScriptedPlayer> player = app.audio.player();
    chooseFromMenu(u"Edit"_s);
    ASSERT_TRUE(app->waitFor(u"Close"_s));
    EXPECT_NE(player->state(), PlayerState::playing);
    // The recorder covers the tab's info as well as the list of takes.
    EXPECT_FALSE(app->shows(u"Info"_s) || app->shows(u"Recording 1"_s));

    // The keyboard, in the recorder, comes back to the record button.
    app->press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    app->goBack();
    EXPECT_TRUE(app->waitFor(u"Recording 1"_s));
    EXPECT_TRUE(app->shows(u"Info"_s));
    EXPECT_FALSE(app.state().settings().isRecording());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->toolTip(), app.l10n().newRecording());
}

TEST_F(TranslateTab, TheKeyboardWaitsOnTheUndoOfADiscardAndThenGoesOnFromTheRecordButton) {
    const AppLocalizations& l10n = app.l10n();
    // Gives the name a screen reader would say, or an empty one if nothing has the focus.
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name)
                       : QString();
    };
    // Leaving with unsaved audio brings up the question, and Tab then looks for Discard. Four
    // stops are the limit, so a missing button cannot loop for ever: Space would press something
    // else and the wait for the message would fail.
    const auto discardByKeyboard = [&] {
        app->press(Qt::Key_Tab);
        app->goBack();
        ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
        for (int stop = 0; stop < 4 && focusedName() != l10n.discardButton(); ++stop) {
            app->press(Qt::Key_Tab);
        }
        app->press(Qt::Key_Space);
        ASSERT_TRUE(app->waitFor(l10n.discardedUndoMessage()));
    };
    app->click(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.closeButton()));
    // The same name is pressed twice: the first click opened the recorder and this one starts
    // recording, once the button is ready for it.
    app->clickWhenReady(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    // Without some sound there would be nothing to discard. Pausing then leaves a recording that
    // can be played.
    app.audio.microphone()->speak(test::tone(440, 1500ms));
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    discardByKeyboard();
    EXPECT_TRUE(test::waitUntil([&] { return focusedName() == l10n.undoAction(); }));
    // Undo has to bring back the recorder with its audio, which the play button shows. The second
    // discard works on that same recording.
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    discardByKeyboard();
    ASSERT_TRUE(test::waitUntil([&] { return focusedName() == l10n.undoAction(); }));
    // From Undo, Tab goes to the message's own close button. Closing it removes the focused
    // control, and the focus must pass to the record button and not be lost.
    app->press(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), l10n.closeButton());
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText().isEmpty(); }));
    EXPECT_EQ(focusedName(), l10n.newRecording());
}

TEST_F(TranslateTab, EveryStopOfTheKeyboardBesideTheRecorderIsAControl) {
    addTake();
    // A small window, where the reference player and the recorder share little height.
    app->resize(360, 560);
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    // A stop that is none shows no ring, and the keyboard seems lost there.
    for (int stop = 0; stop < 12; ++stop) {
        app->press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Asks for the role a screen reader would get, so that a plain container or a scroll area
        // that takes the focus is caught.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(focus);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(test::isControl(read->role()))
            << "stop " << stop << ": " << focus->metaObject()->className();
    }
}

TEST_F(TranslateTab, TheRecorderOffersThePassagesTakesAndLocksThemWhileRecording) {
    addTwoTakes();
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    QStringList chips;
    for (const Chip* chip : app->all<Chip>()) {
        if (chip->objectName() == u"reference-chip"_s) {
            chips.append(chip->text());
        }
    }
    // A take without a name is offered by its number, each with its length.
    EXPECT_EQ(chips, (QStringList{u"Recording 1 (0:10)"_s, u"Recording 2 (0:10)"_s}));

    // Listening to the first, then recording over it: the player pauses and stands back.
    auto& reference = app->find<ReferenceAudioPlayer>().controller();
    // The call is launched without waiting for its end, so the playing state is polled.
    launch(reference.transport().togglePlayPause());
    ASSERT_TRUE(test::waitUntil([&] { return reference.playhead().isPlaying(); }));
    auto& lock = app->find<LockWhileRecording>();
    EXPECT_FALSE(lock.isLocked());
    app->click(app.l10n().newRecording());
    ASSERT_TRUE(app->waitFor(app.l10n().pauseTooltip()));
    EXPECT_TRUE(lock.isLocked());
    EXPECT_TRUE(
        test::waitUntil([&] { return reference.playhead().state() == PlayerState::paused; }));
    // While locked, the player is closed off in three ways: the mouse passes through it, a screen
    // reader finds it invisible and without children, and the keyboard skips it.
    EXPECT_TRUE(lock.testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(&lock);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->childCount(), 0);
    EXPECT_TRUE(heard->state().invisible);
    // The keyboard goes round the recorder past the player, and keeps its focus.
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int stop = 0; stop < 30; ++stop) {
            // Qt reports Shift+Tab as a key of its own, Backtab, so the backward round sends that
            // key along with the modifier.
            app->press(modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            const QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "after " << stop << " stops";
            EXPECT_FALSE(lock.isAncestorOf(focus)) << focus->metaObject()->className();
        }
    }

    app.audio.microphone()->speak(test::tone(300, 1s));
    app->click(app.l10n().pauseTooltip());
    // A pause is enough to unlock the player; the recording need not be finished or saved.
    ASSERT_TRUE(test::waitUntil([&] { return !lock.isLocked(); }));
    EXPECT_GT(heard->childCount(), 0);

    // Choosing the other chip switches the player, which stays on it for the passage.
    app->click(u"Recording 2 (0:10)"_s);
    EXPECT_TRUE(test::waitUntil([&] { return reference.reference().sourceId == u"take-2"_s; }));
}

TEST_F(TranslateTab, ATakeNameFromElsewhereShowsOnOneLineOnItsCardAndItsChip) {
    // A take's name in a received bundle may hold anything.
    TranslationRecording take = test::makeTake(u"take-1"_s);
    // The control character within the word is dropped, while the tab, the line break and the line
    // separator U+2028 each become a space. That gives "Hausa intro of Musa".
    take.label = u"Hau\u0001sa\tintro\nof\u2028Musa"_s;
    app.addTake(take);
    app.addTake(test::makeTake(u"take-2"_s));
    app->settle();
    EXPECT_TRUE(app->waitFor(u"Hausa intro of Musa"_s));

    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    const Chip* chip = referenceChip(u"Hausa intro of Musa (0:10)"_s);
    ASSERT_NE(chip, nullptr);
    // The tooltip is cleaned like the chip itself, so the raw name does not come back on hover.
    EXPECT_EQ(chip->toolTip(), u"Hausa intro of Musa (0:10)"_s);
}

TEST_F(TranslateTab, AReferenceChosenFromTheKeyboardKeepsTheFocus) {
    addTwoTakes();
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    QWidget* second = referenceChip(u"Recording 2 (0:10)"_s);
    ASSERT_NE(second, nullptr);
    second->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] {
        return app->find<ReferenceAudioPlayer>().controller().reference().sourceId == u"take-2"_s;
    }));
    app->settle();
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Looked up anew, because choosing may replace the chips. The focus has to be on the one that
    // now stands for Recording 2.
    EXPECT_EQ(focus, referenceChip(u"Recording 2 (0:10)"_s));
}

TEST_F(TranslateTab, AReferenceThatGoesWhileTheKeyboardIsOnItHandsItToAnother) {
    addTwoTakes();
    app.addTake(test::makeTake(u"take-3"_s));
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    ASSERT_NE(referenceChip(u"Recording 2 (0:10)"_s), nullptr);
    referenceChip(u"Recording 2 (0:10)"_s)->setFocus(Qt::TabFocusReason);
    // Takes away the take whose chip has the focus. Take-3 then moves up from Recording 3 to
    // Recording 2, so the change is done once no chip is called Recording 3.
    ASSERT_TRUE(app.state().takes().softDeleteRecording(u"take-2"_s));
    // The takes after it are numbered one lower.
    ASSERT_TRUE(test::waitUntil([&] { return !referenceChip(u"Recording 3 (0:10)"_s); }));
    app->settle();
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Any visible chip will do here; which of the others gets the focus is left open.
    EXPECT_EQ(focus->objectName(), u"reference-chip"_s);
    EXPECT_TRUE(focus->isVisible());

    // One that stays while the others change keeps it.
    referenceChip(u"Recording 1 (0:10)"_s)->setFocus(Qt::TabFocusReason);
    // After the removal two takes are left, so take-4 comes in as Recording 3, and its chip shows
    // that the row was updated.
    app.addTake(test::makeTake(u"take-4"_s));
    ASSERT_TRUE(test::waitUntil([&] { return referenceChip(u"Recording 3 (0:10)"_s); }));
    app->settle();
    // Without this check, no focus and no chip would both be null and compare as equal.
    ASSERT_NE(referenceChip(u"Recording 1 (0:10)"_s), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), referenceChip(u"Recording 1 (0:10)"_s));
}

TEST_F(TranslateTab, TheReferencePlayerGoesBesideTheRecorderInAWideWindow) {
    addTwoTakes();
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    auto& layout = app->find<RecorderReferenceLayout>();
    // One pixel below the 720 at which the layout may turn to two panes.
    app.window().resize(719, 700);
    ASSERT_TRUE(test::waitUntil([&] { return layout.width() < 720; }));
    EXPECT_FALSE(layout.isLandscape());
    auto& player = app->find<ReferenceAudioPlayer>();
    const auto& selector = app->find<ReferenceSelector>();
    // QRect::bottom() is the last row inside the rectangle: a selector on rows 0 to 99 ends at 99,
    // and a player right below it starts at 100.
    EXPECT_LT(selector.geometry().bottom(), player.mapTo(&layout, QPoint(0, 0)).y() + 1);
    app.window().resize(1100, 700);
    ASSERT_TRUE(test::waitUntil([&] { return layout.isLandscape(); }));
    EXPECT_TRUE(player.options().fillsAvailableHeight);
    // Four tenths of the width, beside the recorder.
    EXPECT_TRUE(test::waitUntil([&] {
        // For a window of 1100 that is 440, and the bound of 460 leaves 20 for the space around.
        return player.isVisible() && player.mapTo(&layout, QPoint(player.width(), 0)).x() < 460;
    }));
    // Collapsed, the card is only its header; open, it takes the height of its pane.
    ASSERT_FALSE(player.isExpanded());
    const auto cardHeight = [&] { return player.card()->height(); };
    EXPECT_TRUE(test::waitUntil([&] { return cardHeight() < player.height() / 3; }))
        << cardHeight() << " of " << player.height();
    player.toggleExpanded();
    EXPECT_TRUE(test::waitUntil([&] { return cardHeight() > player.height() * 9 / 10; }))
        << cardHeight() << " of " << player.height();
    // Collapsed again, so that the narrow window below is measured with the small card.
    player.toggleExpanded();

    // Back in a narrow window, the box above the recorder hugs the card; the recorder takes the
    // rest.
    app.window().resize(360, 560);
    ASSERT_TRUE(test::waitUntil([&] { return !layout.isLandscape(); }));
    const auto& panel = app->find<RecordingPanel>();
    const auto cardBottom = [&] {
        return player.card()->mapTo(&layout, QPoint(0, player.card()->height())).y();
    };
    // The two pixels allow for rounding. Both places are read again at each poll, as the panel
    // moves up when the layout changes.
    EXPECT_TRUE(test::waitUntil([&] { return panel.geometry().top() <= cardBottom() + 2; }))
        << panel.geometry().top() << " " << cardBottom();
}

TEST_F(TranslateTab, TensOfThousandsOfNotesAreGroupedApartAndOfferedInTheirSections) {
    // A hostile bundle's notes on every number of a wide passage, in seven sections.
    constexpr int count = 49'000;
    constexpr int sections = 7;
    // Written straight to disk, behind the app's back; the next step tells it that the bundles
    // there have changed.
    test::writeManyTranslatorNotes(app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s),
                                   count, sections);
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    const QString wide = u"41001001-41999999"_s;
    OtnContentService& reader = app.context().content.translatorNotes;
    launch(reader.refresh(u"eng"_s));
    // The notes must all be loaded before the recorder asks for them, so that what follows
    // measures the grouping and not the reading.
    ASSERT_TRUE(test::waitUntil([&] { return reader.findNotesForPassage(wide).size() == count; }));
    for (int section = 0; section < sections; ++section) {
        ReferenceAudio pin;
        pin.type = ReferenceKind::otn;
        // Each section is pinned by its span, from eng:0-1 to eng:6-7, so that all seven are
        // offered as references.
        pin.sourceId = u"eng:%1-%2"_s.arg(section).arg(section + 1);
        app.state().referenceAudio().togglePinReferenceAudio(pin);
    }
    app->settle();
    // The chips of the offered notes, which are named after the verses they cover.
    const auto offeredNotes = [&] {
        QStringList chips;
        for (const Chip* chip : app->all<Chip>()) {
            if (chip->objectName() == u"reference-chip"_s && chip->text().startsWith(u"Mark"_s)) {
                chips.append(chip->text());
            }
        }
        return chips;
    };

    app->click(app.l10n().newRecording());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<RecordingPanel>().empty(); }));
    app->settle();

    // The passage is chosen from within the event loop, as a click would do it, while the wait
    // below is running. The recorder is already open, so it has to take in the notes as a change.
    QTimer::singleShot(0, &app.window(), [&] {
        app.state().selection().selectPericope(test::makePericope(u"wide"_s, wide));
    });
    ASSERT_TRUE(test::waitUntil([&] { return offeredNotes().size() == sections; }));
    // Another notice of the state finds the same notes grouped already.
    emit app.state().changed(allTopics);
    app->settle();
    ASSERT_EQ(offeredNotes().size(), sections);
    // The first section ends at 49000 - 7 = 48993, which fits notes dealt out to the sections in
    // turn: 0, 7, 14 and so on, 7000 in each.
    EXPECT_EQ(offeredNotes().front(), u"Mark 1:0\u2013"_s + QString::number(count - sections));
}

TEST_F(TranslateTab, SectionTextsOpenFromTheCardAndAtAnotherTabsRequest) {
    const TranslationRecording take = addTake(u"river-lantern-meadow"_s);
    // Another author's take without a transcription does not offer one, as there would be nothing
    // to read.
    EXPECT_FALSE(app->shows(u"Transcription"_s));
    app->click(u"Back Translation"_s);
    ASSERT_TRUE(app->waitFor(u"God did not send"_s));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(u"God did not send"_s));

    app.navigator().openVerseText(test::makePericope(), take, u"back_translation"_s);
    EXPECT_TRUE(app->waitFor(u"God did not send"_s));
    // The request is used up once it has been served, or the texts would open again on the next
    // visit.
    EXPECT_FALSE(app.navigator().pendingVerseText());
    // Asked for from elsewhere, another author's texts are only read, as on the card.
    EXPECT_FALSE(app->shows(app.l10n().saveButton()));
    app->goBack();
    ASSERT_TRUE(app->waitForGone(u"God did not send"_s));

    // The same request for a take of the user's own opens the texts for editing, which shows that
    // the author makes the difference.
    const TranslationRecording own = addTake();
    app.navigator().openVerseText(test::makePericope(), own, u"back_translation"_s);
    ASSERT_TRUE(app->waitFor(u"God did not send"_s));
    EXPECT_TRUE(app->shows(app.l10n().saveButton()));
}

TEST_F(TranslateTab, ImportsWavMp3AndOpusAndThenALabelTrack) {
    // The ending in capitals checks that the format is recognised whatever the case.
    for (const QString& name : {u"one.WAV"_s, u"two.mp3"_s, u"three.opus"_s}) {
        upload(u"Upload audio"_s, test::writeAudioFile(outside(name), test::tone(440, 3s)));
        ASSERT_TRUE(says(u"Add section markers for this audio?"_s));
        const TranslationRecording take = takes().currentRecordings().back();
        // The take is named after the file up to its first dot: "one.WAV" gives "one".
        EXPECT_TRUE(app->shows(name.section(u'.', 0, 0)));
        // Whatever came in, the stored file is an m4a named after the take's id.
        EXPECT_EQ(take.filePath, app.profile.supportPath(u"recordings/%1.m4a"_s.arg(take.id)));
        // The stored file is decoded and must still sound at 440 Hz, give or take 5, so a file
        // that was merely renamed or left silent would fail.
        EXPECT_NEAR(test::pitchOf(test::decodeAudioFile(take.filePath)), 440, 5);
    }
    // A label track has a start, an end and a name per line, split by tabs, here with Windows line
    // ends. It is queued before Add is pressed in the message of the last import.
    app.fileDialogs.filesToPick = {{test::makeFile(
        outside(u"labels.txt"_s), "0\t0\t3:16\r\n1\t1\t3:17\r\n2.5\t2.5\t3:18\r\n")}};
    app->click(u"Add"_s);
    EXPECT_TRUE(says(u"3 markers imported"_s));
    // Seconds become milliseconds: 2.5 gives 2500.
    EXPECT_EQ(takes().currentRecordings().back().verseMarkers.at(2).positionMs, 2500);
}

TEST_F(TranslateTab, TheListGlidesDownToAnImportedTakeInThreeTenthsOfASecond) {
    // Twelve takes make the list longer than the window, so there is a way to glide.
    for (int index = 0; index < 12; ++index) {
        app.addTake(test::makeTake(u"take-%1"_s.arg(index)));
    }
    app->settle();
    const QScrollBar& bar =
        *app->find<TakeListView>().findChild<ScrollColumn*>()->verticalScrollBar();
    ASSERT_EQ(bar.value(), 0);
    upload(u"Upload audio"_s, test::writeAudioFile(outside(u"one.wav"_s), test::tone(440, 1s)));
    // Held from here, the glide moves only as the test moves it.
    test::SteppedAnimationTimer animations;
    // Motion is switched on after the timer is held and after the menus of the upload are done, so
    // the glide is the animation left to step.
    setMotionEnabled(app.window(), true);
    ASSERT_TRUE(says(u"Add section markers for this audio?"_s));
    app->settle();
    test::expectGlideToTheEnd(animations, bar, 300ms);
}

TEST_F(TranslateTab, WhatIsNoAudioFailsAndLeavesNothingBehind) {
    // A real recording next to the false one. Two of the contents below are playlists that name
    // it, and a decoder that followed them would bring in its sound instead of failing.
    test::writeAudioFile(outside(u"private.mp3"_s), test::tone(440, 1s));
    for (const char* content :
         {"plain text", "ffconcat version 1.0\nfile private.mp3\n",
          "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nprivate.mp3\n#EXT-X-ENDLIST\n"}) {
        // Each content gets the ending .mp3, so the refusal has to come from what is inside.
        upload(u"Upload audio"_s, test::makeFile(outside(u"fake.mp3"_s), content));
        EXPECT_TRUE(says(u"Import failed. Please check the file and try again."_s)) << content;
    }
    EXPECT_TRUE(takes().allRecordings().isEmpty());
    // Hidden entries count too, so a half-written temporary file would be found. The entries "."
    // and ".." are left out, as every folder has them.
    EXPECT_TRUE(QDir(app.profile.supportPath(u"recordings"_s))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(TranslateTab, AFileWithoutMarkersLeavesTheTakesOwn) {
    const TranslationRecording take = addTake();
    // The first text can be read but holds no times. The second has times but ends in bytes that
    // are not valid UTF-8, so it fails as a whole; the two get different messages.
    const std::pair<QByteArray, QString> cases[] = {
        {"no times here", u"No markers found in file"_s},
        {"0 0 \xff\xfe", u"Import failed. Please check the file and try again."_s}};
    for (const auto& [content, message] : cases) {
        app.fileDialogs.filesToPick = {{test::makeFile(outside(u"labels.txt"_s), content)}};
        chooseFromMenu(u"Import markers"_s);
        EXPECT_TRUE(says(message));
        app.context().ui.snackBars.clear();
    }
    // Compares the whole record, so neither a lost marker nor any other change gets by.
    EXPECT_EQ(takes().recordingById(take.id), take);
}

TEST_F(TranslateTab, APhotoIsStoredUprightAndCanBeRenamedAndRemoved) {
    ASSERT_NO_FATAL_FAILURE(addPhoto(u"well"_s, {4000, 3000}));
    const QString path = app.state()
                             .images()
                             .imageReferencesFor(test::makePericope().indexReference)
                             .at(0)
                             .image.path;
    const QImage stored(path, "jpeg");
    // The picture was 4000 by 3000 as the sensor saw it. Turned upright it is 3000 by 4000, and
    // scaled by 0.4 it is stored as 1200 by 1600.
    EXPECT_EQ(stored.size(), QSize(1200, 1600));
    // The size alone would also fit a picture turned the wrong way round, so a pixel near the top
    // is checked for its colour.
    EXPECT_TRUE(test::isRed(stored.pixelColor(600, 100)));
    // The pixels are already turned. A leftover orientation tag would make a viewer turn them a
    // second time.
    EXPECT_FALSE(readFile(path).contains("Exif"));

    app->rightClick(u"well"_s);
    app->click(u"Edit name"_s);
    std::ignore = app->find(u"Save"_s);
    // The dialog opens with the old name and the caret at its end, so one letter makes "wells".
    app->type(u"s"_s);
    app->click(u"Save"_s);
    app->rightClick(u"wells"_s);
    app->click(u"Remove"_s);
    EXPECT_TRUE(app->waitForGone(u"wells"_s));
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(path); }));
}

TEST_F(TranslateTab, APhotoRenamedFromTheKeyboardKeepsItsChipFocused) {
    ASSERT_NO_FATAL_FAILURE(addPhoto(u"well"_s, {40, 30}));
    chooseForPhoto(u"well"_s, u"Edit name"_s);
    std::ignore = app->find(u"Save"_s);
    app->type(u"s"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"wells"_s));
    // The focus can return to the chip only when the dialog is gone, so that is waited for before
    // looking.
    ASSERT_TRUE(app->waitForGone(u"Save"_s));
    expectKeyboardOnPhoto(u"wells"_s);
}

TEST_F(TranslateTab, APhotoRemovedFromTheKeyboardHandsItsFocusToTheNextChip) {
    for (const QString& name : {u"well"_s, u"river"_s}) {
        ASSERT_NO_FATAL_FAILURE(addPhoto(name, {40, 30}));
    }
    chooseForPhoto(u"well"_s, u"Remove"_s);
    ASSERT_TRUE(app->waitForGone(u"well"_s));
    // Two photos are needed: with the first removed, the one after it takes the focus.
    expectKeyboardOnPhoto(u"river"_s);
}

TEST(TranslateTabStart, SweepsTheSessionsThatNoRecordOrRecoveryNames) {
    // Starts at the real time, since the files written below get their times from the real system.
    // It is declared before the app that points to it, so it outlives the app.
    test::ManualClock clock(SystemClock().now());
    test::TestApp app({.clock = &clock});
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    const auto session = [&](const QString& name) {
        return app.profile.supportPath(u"recordings/"_s + name);
    };
    TranslationRecording take = test::makeTake();
    // Each session that must stay is named by something else: this one by a take, the next by a
    // comment, the third by the note of an unfinished recording.
    take.filePath =
        test::writeAudioFile(session(u"edit_taken"_s) + u"/segment_1.m4a"_s, test::tone(440, 1s));
    app.addTake(take);
    RefineComment comment = test::makeComment();
    comment.audioPath = test::writeAudioFile(session(u"edit_commented"_s) + u"/segment_1.m4a"_s,
                                             test::tone(440, 1s));
    app.state().comments().addRefineComment(comment);
    // Saved and then stopped, so that the second start knows the take and the comment from disk
    // alone. The files below are written while no app is running.
    app.save();
    app.stop();

    const QString marked = session(u"translations_marked"_s);
    const PendingTake pending{.sessionDirectory = marked,
                              .segments = {{.id = u"seg_1"_s,
                                            .filePath = test::writeAudioFile(
                                                marked + u"/segment_1.m4a"_s, test::tone(440, 1s)),
                                            .duration = 1s}},
                              .pericopeId = take.pericopeId};
    // The note that lets the app recover an unfinished take. It is the one thing that names the
    // session "translations_marked".
    test::makeFile(app.profile.supportPath(u"pending_take.json"_s), toJsonBytes(pending.toJson()));
    // Nothing names this session, so it is the one the sweep has to remove.
    const QString abandoned = test::makeFile(session(u"edit_abandoned"_s) + u"/segment_1.m4a"_s);
    // The comments are read only after the first screen, and the sweep must wait for them.
    clock.advance(2h);
    app.start();
    // The abandoned file going is the sign that the sweep has run. Checked any earlier, the kept
    // sessions would prove nothing.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(abandoned); }));
    for (const QString& kept : {u"edit_taken"_s, u"edit_commented"_s, u"translations_marked"_s}) {
        EXPECT_TRUE(QDir(session(kept)).exists(u"segment_1.m4a"_s)) << kept.toStdString();
    }
}

} // namespace
} // namespace orvel
