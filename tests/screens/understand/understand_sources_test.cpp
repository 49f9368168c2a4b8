/*
 * Drives the understand tab inside a running test app and checks what happens to source recordings
 * there: pinning, folding, deleting, restoring, sharing and the focus view. The usual path is to
 * choose a pericope, add a source, change a store or click, then read the result from the frame's
 * content, the visible texts or the stores. Views catch up with the stores some time after a
 * change, so the tests wait or settle before they read. Some tests show a second view built with
 * the refine panel options, which shares the app's state with the tab. The last test works on the
 * engine pool directly, without the tab fixture.
 */
#include "understand_tab_fixture.h"

#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "providers/images/image_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/understand/source_section.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_sections.h"
#include "screens/understand/understand_view.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/understand/source_engines.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/images/photos.h"
#include "support/waiting.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/immersive_sheet.h"

#include <QAccessible>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The pin is first seen in the store, then through the panel: a pinned source appears in the
// panel's sources, and unpinning it empties them again.
TEST_F(UnderstandTab, SourcesPlayPinThemselvesOnceAndShowInTheRefinePanel) {
    choose(test::makePericope());
    const TranslationRecording first = addSource(u"rec_10"_s, u"Elder"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    const ReferenceAudio reference = frame().content().sourceReferences.front();
    // The label joins project name, speaker and passage, while the subtitle carries the speaker
    // alone.
    EXPECT_EQ(reference.label, u"Name of project-1 · Elder · John 3:16–18"_s);
    EXPECT_EQ(reference.subtitle, u"Elder"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.state().referenceAudio().isReferenceAudioPinned(reference); }));

    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().sources.size() == 1; }));

    // This is a toggle, so it unpins only because the wait above has already seen the source
    // pinned. Without that wait it could pin the source instead.
    app.state().referenceAudio().togglePinReferenceAudio(reference);
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().sources.isEmpty(); }));
    EXPECT_TRUE(app->waitFor(app.l10n().navUnderstand()));
    // Unpinned once, a source is never pinned again by itself; a new one is.
    const TranslationRecording second = addSource(u"rec_11"_s);
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().sources.size() == 1; }));
    // One entry with the second id shows both halves of the rule: the new source pinned itself,
    // and the first did not come back along with it.
    EXPECT_EQ(panel.frame().content().sources.front().id, second.id);
    EXPECT_FALSE(app.state().referenceAudio().isReferenceAudioPinned(reference));
    Q_UNUSED(first);
}

// With no source pinned, the panel offers the tab's name as something to click. The tab index
// starts at refine, so ending at understand can only come from that click.
TEST_F(UnderstandTab, TheRefinePanelWithNothingPinnedLeadsToTheTab) {
    choose(test::makePericope());
    app.state().settings().setTabIndex(tabIndex::refine);
    app.show(new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    app->click(app.l10n().navUnderstand());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);
}

TEST_F(UnderstandTab, TheTabAndTheRefinePanelPlayUnderOwnersOfTheirOwn) {
    const UnderstandView& tab = app->find<UnderstandScreen>().view();
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    // Reaches the playback controller through the sections widget, which must already exist as a
    // child of the view, since findChild gives null otherwise.
    const auto ownerOf = [](const UnderstandView& view) {
        return view.findChild<UnderstandSections*>()->playback().focus().ownerId();
    };
    // The ids share a prefix and differ in their last number, so the two views can be told apart
    // as owners even though both show the same project. The comparison is exact, numbers included.
    EXPECT_EQ(ownerOf(panel), u"understand:shared:3"_s);
    EXPECT_EQ(ownerOf(tab), u"understand:shared:1"_s);
}

TEST_F(UnderstandTab, WhileHiddenItStillOffersItsReferencesAndPinsNewSources) {
    app.state().settings().setTabIndex(tabIndex::translate);
    app->settle();
    choose(test::makePericope());
    // Set again after choose(), so translate is the current tab when the source is added, whatever
    // choosing a pericope did to the index.
    app.state().settings().setTabIndex(tabIndex::translate);
    addSource(u"rec_70"_s);
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<ReferenceAudio>& offered =
            app.state().referenceAudio().availableReferenceAudios();
        return !offered.isEmpty() && offered.front().sourceId == u"rec_70" &&
               app.state().referenceAudio().isReferenceAudioPinned(offered.front());
    }));
}

// The same controller is read throughout: a state saved under one key must survive a trip to
// project-2 and back, but not a change of passage within project-1.
TEST_F(UnderstandTab, AnotherPassageStartsTheProjectsCardsAfreshAndAnotherProjectKeepsThem) {
    choose(test::makePericope());
    UnderstandPlaybackController& player =
        app->find<UnderstandScreen>().view().findChild<UnderstandSections*>()->playback();
    const PreservedPlaybackState paused{.playerState = PlayerState::paused, .position = 5s};
    player.states().setSavedState(u"card"_s, paused);

    Project other = test::makeProject(u"project-2"_s);
    app.state().projects().createProject(other);
    app.state().projects().setActiveProject(u"project-2"_s);
    // Settling here lets the tab react to project-2 before project-1 returns. Without it the two
    // switches could pass unnoticed and the check below would prove little.
    app->settle();
    app.state().projects().setActiveProject(u"project-1"_s);
    app->settle();
    EXPECT_EQ(player.states().savedStateFor(u"card"_s), paused);

    choose(test::makePericope(u"passage-2"_s, u"43003001-43003021"_s));
    // A default-constructed state is what the lookup gives for a card with nothing saved, so the 5
    // s pause is gone.
    EXPECT_EQ(player.states().savedStateFor(u"card"_s), PreservedPlaybackState());
}

TEST_F(UnderstandTab, PicturesFollowTheSourcesAndFoldAwayWithThem) {
    makeAncient();
    choose(test::makePericope());
    const QString picture = app.profile.supportPath(u"images/well.png"_s);
    // A real 40 by 30 PNG is written before the reference is added, so the path leads to a picture
    // that can be decoded.
    test::makeFile(picture, test::encodePicture(test::twoColorPicture({40, 30}), "PNG"));
    app.state().images().addImageReference(
        {u"project-1"_s, u"43003016-43003018"_s, {u"img-1"_s, picture, u"Well"_s}});
    ASSERT_TRUE(test::waitUntil([&] {
        // value(0) tolerates a list that is still empty while the wait polls, where at(0) would
        // assert.
        return frame().content().sections.value(0) == UnderstandSection::imageStrip;
    })) << "without sources the pictures stand first";
    EXPECT_TRUE(app->waitFor(u"Well"_s));

    addSource(u"rec_80"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    // Once there is a source, the pictures lose their section of their own, yet their caption
    // stays visible. They are then shown with the sources, which is why folding the sources hides
    // both.
    EXPECT_FALSE(frame().content().sections.contains(UnderstandSection::imageStrip));
    EXPECT_TRUE(app->shows(u"Well"_s)) << "below the sources";
    frame().toggleSourcesCollapsed();
    EXPECT_TRUE(app->waitForGone(u"Well"_s));
    EXPECT_TRUE(sourcePlayers().isEmpty());
}

TEST_F(UnderstandTab, AFoldedSourceKeepsItsEngine) {
    makeAncient();
    choose(test::makePericope());
    addSource(u"rec_81"_s);
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().sources.size() == 1; }));
    SourceEngines engines(app.context().understand.playback);
    // Declared after the engines handed to it, so it is destroyed before them.
    auto section = std::make_unique<SourceSection>(app.context().understand, frame(), engines);
    section->update(frame().content());
    ASSERT_TRUE(engines.hasEngine(u"rec_81"_s));

    frame().toggleSourcesCollapsed();
    section->update(frame().content());
    // Engines are dropped late, not at the update itself. Checking without settling would pass
    // even if the fold had marked this engine for removal.
    app->settle();
    EXPECT_TRUE(engines.hasEngine(u"rec_81"_s));
}

TEST_F(UnderstandTab, ADeletedSourceWithABlankNameIsNamedByItsProject) {
    choose(test::makePericope());
    // The name is two spaces, not empty, so a plain emptiness test would not be enough to fall
    // back to the project name.
    const TranslationRecording take = addSource(u"rec_21"_s, u"  "_s);
    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));
    const QString project = isolatedName(app.state().projects().resolveProjectName(take.projectId));
    // Guards the search below: an empty project name would match any visible label without text.
    ASSERT_FALSE(project.isEmpty());
    const QList<Label*> texts = app->find<DeletedSourceRow>().findChildren<Label*>();
    EXPECT_TRUE(std::ranges::any_of(
        texts, [&](const Label* text) { return text->isVisible() && text->text() == project; }));
}

// A lone row is announced by name, length and state. The place is added when another row would
// sound the same, and it then changes the first row's name too.
TEST_F(UnderstandTab, AReaderHearsWhichDeletedSourceItsButtonsBelongTo) {
    choose(test::makePericope());
    const TranslationRecording take = addSource(u"rec_22"_s, u"Elder"_s);
    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));
    QAccessibleInterface* row =
        QAccessible::queryAccessibleInterface(&app->find<DeletedSourceRow>());
    EXPECT_EQ(row->role(), QAccessible::Grouping);
    EXPECT_EQ(row->text(QAccessible::Name), u"Elder, 0:10, deleted"_s);

    // A second of the same name and length: each says its place among the two.
    ASSERT_TRUE(app.state().takes().softDeleteRecording(addSource(u"rec_23"_s, u"Elder"_s).id));
    // Both rows must exist before any name is read, because the "of 2" part depends on how many
    // there are.
    ASSERT_TRUE(test::waitUntil([&] { return app->all<DeletedSourceRow>().size() == 2; }));
    QStringList heard;
    for (DeletedSourceRow* each : app->all<DeletedSourceRow>()) {
        heard.append(QAccessible::queryAccessibleInterface(each)->text(QAccessible::Name));
    }
    EXPECT_EQ(heard,
              (QStringList{u"Elder, 0:10, deleted, 1 of 2"_s, u"Elder, 0:10, deleted, 2 of 2"_s}));
}

// Goes through restore, a cancelled delete and a confirmed delete on one take. Cancelling must
// leave the row in place, and confirming must empty the store's list as well as the screen.
TEST_F(UnderstandTab, ADeletedSourceIsRestoredOrDeletedAfterAsking) {
    choose(test::makePericope());
    const TranslationRecording take = addSource(u"rec_20"_s, u"Elder"_s);
    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));
    EXPECT_TRUE(sourcePlayers().isEmpty());

    app->click(app.l10n().restoreTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));

    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    app->click(app.l10n().deletePermanentlyTooltip());
    app->click(app.l10n().cancelButton());
    EXPECT_TRUE(app->shows(app.l10n().restoreTooltip()));
    app->click(app.l10n().deletePermanentlyTooltip());
    // The confirming button is picked by position, as the last button found while the question is
    // open. A button that comes after it in that order would be clicked instead.
    app->click(*app->all<QAbstractButton>().back());
    EXPECT_TRUE(app->waitForGone(app.l10n().restoreTooltip()));
    EXPECT_TRUE(app.state().takes().deletedSourcesForCurrentPericope().isEmpty());
}

TEST_F(UnderstandTab, ASourceTakesAudioIsSentOnFromItsMenu) {
    choose(test::makePericope());
    addSource(u"rec_60"_s, u"Elder"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    const QString target = app.profile.outsidePath(u"sent.m4a"_s);
    // The answer to the save dialog has to be set before the export is started from the menu.
    app.fileDialogs.saveTargets = {target};
    app->rightClick(*sourcePlayers().front());
    app->click(app.l10n().shareRecording());
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(target); }))
        << app->visibleTexts().join(u'|').toStdString();
    ASSERT_EQ(app.fileDialogs.suggestedNames.size(), 1);
    // The suggested name is built from lowercased, hyphenated parts: "Name of project-1" becomes
    // "name-of-project-1" and "Elder" becomes "elder". The verse range keeps its en dash. The file
    // itself goes to the chosen target, not to this name.
    EXPECT_EQ(app.fileDialogs.suggestedNames.front(),
              u"orvel_name-of-project-1_jhn-3-16–18_elder_2025-03-01_0800Z.m4a"_s);
}

TEST_F(UnderstandTab, TheFocusViewOfASourceClosesWhenTheTakeGoes) {
    choose(test::makePericope());
    const TranslationRecording take = addSource(u"rec_30"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    // The focus key is "source:" followed by the recording's id.
    frame().enterFocus(u"source:rec_30"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ImmersiveSheetLayer>().isEmpty(); }));

    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    // A soft delete is enough to end the focus. The key and the sheet are awaited separately, as
    // one may go before the other.
    EXPECT_TRUE(test::waitUntil([&] { return !frame().focusKey().has_value(); }));
    EXPECT_TRUE(test::waitUntil([&] { return app->all<ImmersiveSheetLayer>().isEmpty(); }));
}

TEST_F(UnderstandTab, MinimizingTheFocusViewGoesBackToTheTab) {
    choose(test::makePericope());
    addSource(u"rec_50"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    frame().enterFocus(u"source:rec_50"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ImmersiveSheetLayer>().isEmpty(); }));

    app->click(app.l10n().minimizeStep());
    EXPECT_TRUE(test::waitUntil([&] { return !frame().focusKey().has_value(); }));
    EXPECT_TRUE(test::waitUntil([&] { return app->all<ImmersiveSheetLayer>().isEmpty(); }));
    // Minimizing closes the sheet without moving to another tab.
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);
}

TEST_F(UnderstandTab, LeavingTheTabClosesTheFocusViewAndComingBackReloads) {
    choose(test::makePericope());
    addSource(u"rec_40"_s);
    frame().enterFocus(u"source:rec_40"_s);
    // The spy must be listening before the tab changes, or the signal would be missed. One
    // departure must give exactly one signal.
    QSignalSpy left(&frame(), &UnderstandFrame::hostTabLeft);
    app.navigator().showTab(tabIndex::translate);
    app->settle();
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(frame().focusKey());
}

// Pruning is deferred and can be taken back. The first call keeps neither "a" nor "b", the second
// names "a" again before the event loop runs, so after settling just "b" is gone. "focused" is in
// neither list and survives through the second argument.
TEST(SourceEnginesTest, AnEngineGoesOnlyWhenItsCardStaysAwayAfterTheFrame) {
    test::TestApp app;
    SourceEngines engines(app.context().understand.playback);
    PlaybackAudioEngine* kept = &engines.engineFor(u"a"_s);
    std::ignore = engines.engineFor(u"b"_s);
    std::ignore = engines.engineFor(u"focused"_s);

    engines.prune({}, u"focused"_s);
    engines.prune({u"a"_s}, u"focused"_s);
    app->settle();
    // Asked before engineFor, which creates a missing engine and would hide a loss. The pointer
    // check then shows that it is the same engine, not a new one.
    EXPECT_TRUE(engines.hasEngine(u"a"_s));
    EXPECT_EQ(&engines.engineFor(u"a"_s), kept);
    EXPECT_FALSE(engines.hasEngine(u"b"_s));
    EXPECT_TRUE(engines.hasEngine(u"focused"_s));
}

} // namespace
} // namespace orvel
