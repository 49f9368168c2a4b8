/*
 * Takes the translate tab through its recorder: opening and leaving it, discarding and undoing,
 * and listening to a reference beside it, with the keyboard focus followed throughout. Sound comes
 * from a scripted microphone and player, and most results are polled for, since the app works
 * through its event loop. The later tests turn on two things on disk, the session folders under
 * recordings and the marker pending_take.json that names an unsent take. Those that restart the
 * app save and stop it first, then lay these files, so that only the next start finds them.
 */
#include "translate_tab_fixture.h"

#include "app/main_window.h"
#include "models/recording/pending_take.h"
#include "providers/comments/comment_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/topics.h"
#include "screens/translate/recorder_reference_layout.h"
#include "screens/translate/reference_selector.h"
#include "screens/translate/translate_screen.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/resource_root/resource_storage_state.h"

#include "support/app/test_app.h"
#include "support/audio/scripted_player.h"
#include "support/audio/sound.h"
#include "support/busy_pool.h"
#include "support/content/fixture_content.h"
#include "support/manual_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/recorder/recording_panel.h"
#include "views/reference_player/reference_audio_player.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// Leaves the open-session marker of a take of a second, recorded in `session`, that was never
/// sent, as a kill would.
void markPendingTake(const test::TestApp& app, const QString& session, const QString& passageId) {
    // The sound of the segment is written while this value is built and the marker only after it,
    // so the marker never names a file that is not there yet. Call this with the app stopped, or
    // the running one may meet the marker.
    const PendingTake pending{.sessionDirectory = session,
                              .segments = {{.id = u"seg_1"_s,
                                            .filePath = test::writeAudioFile(
                                                session + u"/segment_1.m4a"_s, test::tone(440, 1s)),
                                            .duration = 1s}},
                              .pericopeId = passageId};
    test::makeFile(app.profile.supportPath(u"pending_take.json"_s), toJsonBytes(pending.toJson()));
}

TEST_F(TranslateTab, TheRecorderTakesTheWholeTabAndGivesItBack) {
    addTake();
    app->click(u"Play"_s);
    ASSERT_TRUE(app->waitFor(u"Pause"_s));
    const QPointer<test::ScriptedPlayer> player = app.audio.player();
    chooseFromMenu(u"Edit"_s);
    ASSERT_TRUE(app->waitFor(u"Close"_s));
    EXPECT_NE(player->state(), PlayerState::playing);
    // Neither the tab's own controls nor its list of takes may show through while the recorder is
    // open.
    EXPECT_FALSE(app->shows(u"Info"_s) || app->shows(u"Recording 1"_s));

    // The keyboard, in the recorder, comes back to the record button.
    app->press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    app->goBack();
    EXPECT_TRUE(app->waitFor(u"Recording 1"_s));
    EXPECT_TRUE(app->shows(u"Info"_s));
    EXPECT_FALSE(app.state().settings().isRecording());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The record button is known by its tooltip, which holds the words also used as its name
    // elsewhere in these tests.
    EXPECT_EQ(QApplication::focusWidget()->toolTip(), app.l10n().newRecording());
}

TEST_F(TranslateTab, TheKeyboardWaitsOnTheUndoOfADiscardAndThenGoesOnFromTheRecordButton) {
    const AppLocalizations& l10n = app.l10n();
    // Tab comes first so that the keyboard is in use when the question opens. The loop ends on
    // Discard or after four stops; in the second case Space presses something else and the wait
    // for the undo message fails. An ASSERT in here leaves only the lambda.
    const auto discardByKeyboard = [&] {
        app->press(Qt::Key_Tab);
        app->goBack();
        ASSERT_TRUE(app->waitFor(l10n.saveRecordingDialog()));
        for (int stop = 0; stop < 4 && test::focusedName() != l10n.discardButton(); ++stop) {
            app->press(Qt::Key_Tab);
        }
        app->press(Qt::Key_Space);
        ASSERT_TRUE(app->waitFor(l10n.discardedUndoMessage()));
    };
    app->click(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.closeButton()));
    app->clickWhenReady(l10n.newRecording());
    ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
    // The take needs some sound before it is paused, so that leaving it asks whether to save.
    app.audio.microphone()->speak(test::tone(440, 1500ms));
    app->click(l10n.pauseTooltip());
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    // The first round takes the undo: the Play button comes back with the take, which can then be
    // discarded once more.
    discardByKeyboard();
    EXPECT_TRUE(test::waitUntil([&] { return test::focusedName() == l10n.undoAction(); }));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.playTooltip()));

    // The second round lets the undo go. Tab leads from it to the close button of the message, and
    // once Space has closed that, the focus must not vanish with it but land on the record button.
    discardByKeyboard();
    ASSERT_TRUE(test::waitUntil([&] { return test::focusedName() == l10n.undoAction(); }));
    app->press(Qt::Key_Tab);
    EXPECT_EQ(test::focusedName(), l10n.closeButton());
    app->press(Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return app.snackBarText().isEmpty(); }));
    EXPECT_EQ(test::focusedName(), l10n.newRecording());
}

/// The undo of an edit whose take went while the undo was on offer.
class UndoOfAGoneEdit : public TranslateTab {
protected:
    // One name serves two places: the marker in the support folder, and the one a session keeps in
    // its own folder when the first cannot be written.
    const QString markerName = u"pending_take.json"_s;

    /// The session folders that the edits have made so far.
    [[nodiscard]] QStringList sessions() const {
        QStringList folders;
        // The paths are absolute, so that lists from different moments can be compared and opened
        // directly. With no recordings folder the list is empty.
        for (const QFileInfo& folder : QDir(app.profile.supportPath(u"recordings"_s))
                                           .entryInfoList({u"edit_*"_s}, QDir::Dirs)) {
            folders.append(folder.absoluteFilePath());
        }
        return folders;
    }

    // Edits the take, records 1.5 seconds more, discards that, and deletes the take while the undo
    // is on offer, so the undo has no take to return to. `beforeUndo` runs after the deletion and
    // just before the click, the last moment to change what can be written.
    void undoAfterTheTakeGoes(
        const TranslationRecording& take, const std::function<void()>& beforeUndo = [] {}) {
        const AppLocalizations& l10n = app.l10n();
        chooseFromMenu(u"Edit"_s);
        app->clickWhenReady(l10n.continueRecording());
        ASSERT_TRUE(app->waitFor(l10n.pauseTooltip()));
        app.audio.microphone()->speak(test::tone(440, 1500ms));
        app->click(l10n.pauseTooltip());
        ASSERT_TRUE(app->waitFor(l10n.playTooltip()));
        app->goBack();
        app->click(l10n.discardButton());
        ASSERT_TRUE(app->waitFor(l10n.undoAction()));
        ASSERT_TRUE(takes().softDeleteRecording(take.id));
        beforeUndo();
        app->click(l10n.undoAction());
    }

    // Meant for a tab with no other current take, because the menu is opened without naming one.
    // Both callers keep to this: the first has deleted its earlier take, the second never added
    // any.
    void editAnother(const QString& id, const std::function<void()>& beforeUndo = [] {}) {
        TranslationRecording other = test::makeTake(id);
        app.addTake(other);
        app->settle();
        undoAfterTheTakeGoes(other, beforeUndo);
    }

    /// Nothing can be written in the marker's place.
    void holdTheMarker() {
        // A folder stands where the file should go. The inner folder keeps it from being empty, so
        // it cannot simply be replaced by a file or removed as an empty folder.
        const QString marker = app.profile.supportPath(markerName);
        QFile::remove(marker);
        ASSERT_TRUE(QDir().mkpath(marker + u"/held"_s));
    }

    // Waits for the whole text of the snack bar to equal the message; a longer text that contains
    // it does not count.
    [[nodiscard]] bool says(const QString& message) {
        return test::waitUntil([&] { return app.snackBarText() == message; });
    }
};

TEST_F(UndoOfAGoneEdit, SaysThatItsAudioWaitsForTheNextStartEvenWhereTheMarkerCannotBeWritten) {
    undoAfterTheTakeGoes(addTake());
    EXPECT_TRUE(says(app.l10n().discardedTakeGone()));

    // The session then waits in its own folder.
    ASSERT_TRUE(QFile::remove(app.profile.supportPath(markerName)));
    // The removal above succeeds only for a file that exists, so it also proves that the first
    // undo wrote the marker in its usual place.
    holdTheMarker();
    // The session of the first edit may still be on disk, so the new one is found as the folder
    // that was not there before.
    const QStringList earlier = sessions();
    editAnother(u"take-2"_s);
    EXPECT_TRUE(says(app.l10n().discardedTakeGone()));
    QStringList made = sessions();
    made.removeIf([&](const QString& folder) { return earlier.contains(folder); });
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(QFileInfo(QDir(made.front()).filePath(markerName)).isFile());

    // Once the marker can be written again, the next start offers it.
    ASSERT_TRUE(QDir(app.profile.supportPath(markerName)).removeRecursively());
    // The support folder holds no marker now, so the offer can come only from the one kept inside
    // the session's folder.
    app.restart();
    EXPECT_TRUE(app->waitFor(app.l10n().pendingTakeUnsaved()));
}

TEST_F(UndoOfAGoneEdit, SaysThatItsAudioIsLostWhereNothingCanBeWritten) {
    holdTheMarker();
    // This has to wait until just before the undo: the session's folder is made by the edit
    // itself, and its name is not known earlier. With both places held, no marker can be written.
    editAnother(u"take-2"_s, [&] {
        for (const QString& folder : sessions()) {
            QDir().mkpath(QDir(folder).filePath(markerName) + u"/held"_s);
        }
    });
    EXPECT_TRUE(says(app.l10n().discardedTakeNotKept()));
    EXPECT_FALSE(app.state().settings().isRecording());
}

TEST_F(TranslateTab, EveryStopOfTheKeyboardBesideTheRecorderIsAControl) {
    addTake();
    app->resize(360, 560);
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    // A stop that is none shows no ring, and the keyboard seems lost there.
    for (int stop = 0; stop < 12; ++stop) {
        // Twelve is a bound on the presses, not the number of controls. The order of the stops is
        // left open, so a new control does not break the test as long as it has an accessible role
        // that counts as one.
        app->press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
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
    // Other chips may be on screen, so those of the references are picked by their object name.
    for (const Chip* chip : app->all<Chip>()) {
        if (chip->objectName() == u"reference-chip"_s) {
            chips.append(chip->text());
        }
    }
    EXPECT_EQ(chips, (QStringList{u"Recording 1 (0:10)"_s, u"Recording 2 (0:10)"_s}));

    // Listening to the first, then recording over it: the player pauses and stands back.
    auto& reference = app->find<ReferenceAudioPlayer>().controller();
    // The call only starts the playing, which is why its effect is waited for.
    launch(reference.transport().togglePlayPause());
    ASSERT_TRUE(test::waitUntil([&] { return reference.playhead().isPlaying(); }));
    auto& lock = app->find<LockWhileRecording>();
    EXPECT_FALSE(lock.isLocked());
    app->click(app.l10n().newRecording());
    ASSERT_TRUE(app->waitFor(app.l10n().pauseTooltip()));
    EXPECT_TRUE(lock.isLocked());
    EXPECT_TRUE(
        test::waitUntil([&] { return reference.playhead().state() == PlayerState::paused; }));
    EXPECT_TRUE(lock.testAttribute(Qt::WA_TransparentForMouseEvents));
    // A locked player must be gone for screen readers too: no children, and marked invisible. The
    // same interface is asked again after the pause, so its answers have to follow the lock and
    // not be fixed when it is first made.
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(&lock);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->childCount(), 0);
    EXPECT_TRUE(heard->state().invisible);
    // The keyboard goes round the recorder past the player, and keeps its focus.
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (int stop = 0; stop < 30; ++stop) {
            // Qt reports Shift+Tab as Key_Backtab, so going backwards needs another key as well as
            // the modifier.
            app->press(modifiers ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
            const QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << "after " << stop << " stops";
            EXPECT_FALSE(lock.isAncestorOf(focus)) << focus->metaObject()->className();
        }
    }

    app.audio.microphone()->speak(test::tone(300, 1s));
    app->click(app.l10n().pauseTooltip());
    // Pausing is enough to unlock the player; the take need not be saved or discarded first.
    ASSERT_TRUE(test::waitUntil([&] { return !lock.isLocked(); }));
    EXPECT_GT(heard->childCount(), 0);

    // Choosing the other chip switches the player, which stays on it for the passage.
    app->click(u"Recording 2 (0:10)"_s);
    EXPECT_TRUE(test::waitUntil([&] { return reference.reference().sourceId == u"take-2"_s; }));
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
    // The chip is looked up again and not compared with `second`, since the choice may have
    // rebuilt the row. What counts is that the focus is on the chip with this text now.
    EXPECT_EQ(focus, referenceChip(u"Recording 2 (0:10)"_s));
}

TEST_F(TranslateTab, AReferenceThatGoesWhileTheKeyboardIsOnItHandsItToAnother) {
    addTwoTakes();
    app.addTake(test::makeTake(u"take-3"_s));
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    ASSERT_NE(referenceChip(u"Recording 2 (0:10)"_s), nullptr);
    referenceChip(u"Recording 2 (0:10)"_s)->setFocus(Qt::TabFocusReason);
    // Once take-2 is gone, take-3 is called Recording 2, so that text stays on screen. The sign of
    // the change is that Recording 3 disappears.
    ASSERT_TRUE(app.state().takes().softDeleteRecording(u"take-2"_s));
    // The takes after it are numbered one lower.
    ASSERT_TRUE(test::waitUntil([&] { return !referenceChip(u"Recording 3 (0:10)"_s); }));
    app->settle();
    const QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Which chip gets the focus is left open; it only has to be a visible one of the row.
    EXPECT_EQ(focus->objectName(), u"reference-chip"_s);
    EXPECT_TRUE(focus->isVisible());

    // One that stays while the others change keeps it.
    referenceChip(u"Recording 1 (0:10)"_s)->setFocus(Qt::TabFocusReason);
    // The new take is the third of those left, so Recording 3 appears again and shows that the row
    // was rebuilt around the focused chip.
    app.addTake(test::makeTake(u"take-4"_s));
    ASSERT_TRUE(test::waitUntil([&] { return referenceChip(u"Recording 3 (0:10)"_s); }));
    app->settle();
    ASSERT_NE(referenceChip(u"Recording 1 (0:10)"_s), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), referenceChip(u"Recording 1 (0:10)"_s));
}

TEST_F(TranslateTab, TheReferencePlayerGoesBesideTheRecorderInAWideWindow) {
    TranslationRecording told = test::makeTake(u"take-1"_s);
    // The back translation gives the card a text to show when it is opened further down; without
    // one its height would have nothing to grow for.
    told.verseMarkers = {{.verseStart = 1, .positionMs = 0, .backTranslation = u"Light came."_s}};
    app.addTake(told);
    app.addTake(test::makeTake(u"take-2"_s));
    app->settle();
    app->click(*app->all<FloatingActionButton>().front());
    ASSERT_TRUE(app->waitFor(app.l10n().newRecording()));
    auto& layout = app->find<RecorderReferenceLayout>();
    // Just under 720 the layout must still stack its parts, with the selector above the player.
    app.window().resize(719, 700);
    ASSERT_TRUE(test::waitUntil([&] { return layout.width() < 720; }));
    EXPECT_FALSE(layout.isLandscape());
    auto& player = app->find<ReferenceAudioPlayer>();
    const auto& selector = app->find<ReferenceSelector>();
    // QRect::bottom() is the last row inside the box. A selector that ends on row 99 above a
    // player that starts at 100 gives 99 < 101 and passes.
    EXPECT_LT(selector.geometry().bottom(), player.mapTo(&layout, QPoint(0, 0)).y() + 1);
    app.window().resize(1100, 700);
    ASSERT_TRUE(test::waitUntil([&] { return layout.isLandscape(); }));
    EXPECT_TRUE(player.options().fillsAvailableHeight);
    // Four tenths of the width, beside the recorder.
    EXPECT_TRUE(test::waitUntil([&] {
        // With 1100 pixels four tenths are 440, so the right edge has 20 pixels to spare before
        // 460.
        return player.isVisible() && player.mapTo(&layout, QPoint(player.width(), 0)).x() < 460;
    }));
    // Collapsed, the card is only its header; open, its verse text takes the height of its pane,
    // and with the text hidden the card keeps to its header and controls.
    ASSERT_FALSE(player.isExpanded());
    const auto cardHeight = [&] { return player.card()->height(); };
    EXPECT_TRUE(test::waitUntil([&] { return cardHeight() < player.height() / 3; }))
        << cardHeight() << " of " << player.height();
    SettingsStore& settings = app.state().settings();
    // The store offers only a toggle, so the current value is read first; toggling blindly would
    // hide the text where it is already shown.
    if (!settings.showPlaybackText(PlaybackTextContentType::recording)) {
        settings.toggleShowPlaybackText(PlaybackTextContentType::recording);
    }
    player.toggleExpanded();
    EXPECT_TRUE(test::waitUntil([&] { return cardHeight() > player.height() * 9 / 10; }))
        << cardHeight() << " of " << player.height();
    settings.toggleShowPlaybackText(PlaybackTextContentType::recording);
    EXPECT_TRUE(test::waitUntil([&] { return cardHeight() < player.height() / 2; }))
        << cardHeight() << " of " << player.height();
    // The text is switched on again and the card collapsed, so the narrow window below starts from
    // the same state as the wide one did.
    settings.toggleShowPlaybackText(PlaybackTextContentType::recording);
    player.toggleExpanded();

    // Back in a narrow window, the box above the recorder hugs the card; the recorder takes the
    // rest.
    app.window().resize(360, 560);
    ASSERT_TRUE(test::waitUntil([&] { return !layout.isLandscape(); }));
    const auto& panel = app->find<RecordingPanel>();
    // The card lies deeper in the tree than the panel, so its lower edge is mapped into the layout
    // before the two are compared. The panel may start at most 2 pixels below it; a larger gap
    // would mean that the box above kept height it does not use.
    const auto cardBottom = [&] {
        return player.card()->mapTo(&layout, QPoint(0, player.card()->height())).y();
    };
    EXPECT_TRUE(test::waitUntil([&] { return panel.geometry().top() <= cardBottom() + 2; }))
        << panel.geometry().top() << " " << cardBottom();
}

TEST_F(TranslateTab, TensOfThousandsOfNotesAreGroupedApartAndOfferedInTheirSections) {
    // A hostile bundle's notes on every number of a wide passage, in seven sections.
    constexpr int count = 49'000;
    constexpr int sections = 7;
    test::writeManyTranslatorNotes(app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s),
                                   count, sections);
    // The notes were written straight to disk, and raising the generation tells the app that its
    // bundles have changed.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    const QString wide = u"41001001-41999999"_s;
    OtnContentService& reader = app.context().content.translatorNotes;
    launch(reader.refresh(u"eng"_s));
    // All the notes must be loaded before the passage is chosen, so that the chips are made from
    // the full number.
    ASSERT_TRUE(test::waitUntil([&] { return reader.findNotesForPassage(wide).size() == count; }));
    for (int section = 0; section < sections; ++section) {
        // One pin for each section, from eng:0-1 to eng:6-7, so that every section is offered by a
        // chip of its own.
        ReferenceAudio pin;
        pin.type = ReferenceKind::otn;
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

    // The passage is chosen from the event loop, which runs during the wait below, and so with the
    // recorder already open.
    QTimer::singleShot(0, &app.window(), [&] {
        app.state().selection().selectPericope(test::makePericope(u"wide"_s, wide));
    });
    ASSERT_TRUE(test::waitUntil([&] { return offeredNotes().size() == sections; }));
    // Another notice of the state finds the same notes grouped already.
    emit app.state().changed(allTopics);
    app->settle();
    // The number must stay at seven after the second notice; grouping the notes again must not add
    // chips.
    ASSERT_EQ(offeredNotes().size(), sections);
    // The first chip runs from 0 to 49,000 - 7 = 48,993, the last multiple of seven below the
    // count. The range stands between the Unicode isolates U+2068 and U+2069, which keep its order
    // in right-to-left text, so they belong to the expected name.
    EXPECT_EQ(offeredNotes().front(),
              u"Mark \u20681:0\u2013"_s + QString::number(count - sections) + u'\u2069');
}

TEST(TranslateTabStart, SweepsTheSessionsThatNoRecordOrRecoveryNames) {
    // The clock starts at the real time, because the files written below get their times from the
    // system.
    test::ManualClock clock(SystemClock().now());
    test::TestApp app({.clock = &clock});
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    const auto session = [&](const QString& name) {
        return app.profile.supportPath(u"recordings/"_s + name);
    };
    TranslationRecording take = test::makeTake();
    take.filePath =
        test::writeAudioFile(session(u"edit_taken"_s) + u"/segment_1.m4a"_s, test::tone(440, 1s));
    app.addTake(take);
    // Nothing but this comment names its session, so the folder survives only if the comments are
    // looked at as well as the takes.
    RefineComment comment = test::makeComment();
    comment.audioPath = test::writeAudioFile(session(u"edit_commented"_s) + u"/segment_1.m4a"_s,
                                             test::tone(440, 1s));
    app.state().comments().addRefineComment(comment);
    app.save();
    app.stop();

    markPendingTake(app, session(u"translations_marked"_s), take.pericopeId);
    // Neither a take, a comment nor the marker names this session, which makes it the one that has
    // to go.
    const QString abandoned = test::makeFile(session(u"edit_abandoned"_s) + u"/segment_1.m4a"_s);
    // The comments are read only after the first screen, and the sweep must wait for them. It
    // comes once the unsaved take has been offered, here put off for another time.
    clock.advance(2h);
    app.start();
    ASSERT_TRUE(app->waitFor(app.l10n().pendingTakeUnsaved()));
    // While the question is still open nothing may have been swept, not even what no one names.
    EXPECT_TRUE(QFile::exists(abandoned));
    app->goBack();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(abandoned); }));
    for (const QString& kept : {u"edit_taken"_s, u"edit_commented"_s, u"translations_marked"_s}) {
        EXPECT_TRUE(QDir(session(kept)).exists(u"segment_1.m4a"_s)) << kept.toStdString();
    }
}

TEST(TranslateTabStart, AsksAboutAnUnsavedTakeOnceTheQuestionBeforeItIsAnswered) {
    test::ManualClock clock(SystemClock().now());
    test::TestApp app({.clock = &clock});
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    // Takes of an earlier install make the start ask whose they are.
    TranslationRecording older = test::makeTake(u"older"_s);
    older.authorFingerprint = u"Old-Lost-Words"_s;
    app.addTake(older);
    app.save();
    app.stop();
    markPendingTake(app, app.profile.supportPath(u"recordings/translations_marked"_s),
                    older.pericopeId);
    const QString abandoned =
        test::makeFile(app.profile.supportPath(u"recordings/edit_abandoned/segment_1.m4a"_s));
    clock.advance(2h);

    app.start();
    ASSERT_TRUE(app->waitFor(app.l10n().adoptWorkTitle()));
    app->click(app.l10n().adoptWorkDismiss());
    ASSERT_TRUE(app->waitFor(app.l10n().pendingTakeUnsaved()));
    // The two questions come one after the other and never together: the first must be off the
    // screen when the second is shown.
    EXPECT_FALSE(app->shows(app.l10n().adoptWorkTitle()));
    // The look for such takes lasts until the question about them is answered; the sweep waits
    // for the questions, and takes only what neither names.
    auto looked = app.window().findChild<TranslateScreen*>()->leftOverTakesOffered();
    EXPECT_FALSE(looked.isReady());
    app->goBack();
    test::await(std::move(looked));
    EXPECT_FALSE(app->shows(app.l10n().pendingTakeUnsaved()));
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(abandoned); }));
    // Going back decides nothing about the take, so its marker stays for a later start to ask
    // again.
    EXPECT_TRUE(QFile::exists(app.profile.supportPath(u"pending_take.json"_s)));
}

// On two processors the long work has one worker, which a backup or an export that began at once
// holds for minutes: the question whether to keep a take that a crash cut short waits for neither.
TEST(TranslateTabStart, AsksAboutAnUnsavedTakeWhileABackupHoldsTheLongWork) {
    test::TestApp app;
    app.state().selection().selectPericope(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::translate);
    app.save();
    app.stop();
    markPendingTake(app, app.profile.supportPath(u"recordings/translations_marked"_s),
                    test::makePericope().id);

    // The workers are filled while the app is stopped, so the start finds them taken from its
    // first moment. The object lives to the end of the test and holds them through the recovery as
    // well.
    const test::BusyLongWork backup;
    ASSERT_TRUE(backup.isFilled());
    app.start();
    ASSERT_TRUE(app->waitFor(app.l10n().pendingTakeUnsaved()));
    app->click(u"pending_take_recover"_s);
    // No take was added in this test, so the single one in the list must be the one recovered.
    EXPECT_TRUE(
        test::waitUntil([&] { return app.state().takes().currentRecordings().size() == 1; }));
}

} // namespace
} // namespace orvel
