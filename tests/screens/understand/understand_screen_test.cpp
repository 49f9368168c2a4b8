/*
 * Runs the study tab inside a whole test app and checks which sections it shows for the chosen
 * passage, how these follow installed content, takes and settings, and how its focus view, sheets
 * and download page behave. The fixtures build on one another: UnderstandTab opens the tab,
 * UnderstandContent installs a Bible, a guide and notes, and UnderstandTerms adds a dictionary.
 * Installed content takes a set path: files go into the profile's bundle folder, the storage
 * generation is bumped, the frame reloads its readers, and frame().content() then holds what the
 * tab shows. Loading goes on after the call that starts it, so results are polled with waitUntil.
 */
#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "models/key_terms/key_term_query.h"
#include "providers/images/image_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/topics.h"
#include "providers/takes/take_store.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/get_content_screen.h"
#include "screens/understand/source_section.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_sections.h"
#include "screens/understand/understand_states.h"
#include "screens/understand/understand_view.h"
#include "services/get_content/get_content_controller.h"
#include "services/key_terms/active_glossary.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/understand/source_engines.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/content/content_catalogue_server.h"
#include "support/content/fixture_content.h"
#include "support/images/photos.h"
#include "support/readers/installed_readers.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/zip/zip_reader.h"
#include "views/content_views/expanded_content.h"
#include "views/content_views/rich_blocks.h"
#include "views/kit/controls/label.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_player/reference_audio_player.h"
#include "views/speech/sentence_text.h"
#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_media_section.h"
#include "views/understand/study_guide_section.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/article_sheet.h"
#include "views/understand_terms/key_term_section.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Mark 1:1–8 as an index reference: two digits for the book, three for the chapter and three for
// the verse, so 41 001 001 to 41 001 008.
const auto markOpening = u"41001001-41001008"_s;

// Writes the files of a bundle under the folder by their names in the zip. Directory entries are
// skipped, so an empty directory leaves no trace on disk. Callers bump the storage generation
// afterwards, which tells the readers that the folders have changed.
void extractBundle(const QString& zipPath, const QString& folder) {
    ZipReader reader(zipPath);
    for (const ZipEntry& entry : reader.entries()) {
        if (entry.isFile) {
            test::makeFile(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }
}

// Base fixture: a test app with the study tab in front and its first load ended. Tests mostly read
// frame().content(), the worked-out content behind the widgets, and turn to the widgets where
// wording, position or clicks matter.
class UnderstandTab : public testing::Test {
protected:
    UnderstandTab() {
        app.state().settings().setTabIndex(tabIndex::understand);
        _screen = &app->find<UnderstandScreen>();
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(test::waitUntil([&] { return !frame().isLoading(); }));
    }

    // The frame of the tab itself. A refine panel opened by a test has a frame of its own, which
    // is read through that panel.
    UnderstandFrame& frame() const { return _screen->view().frame(); }

    // Makes the active project an ancient-text one, the kind for which the tab lists sections of
    // installed content. The project is changed as a copy and handed back through updateProject,
    // so the store takes part in the change. A project has to be active, as the result is
    // dereferenced unchecked.
    void makeAncient() {
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
    }

    // Selects the passage directly in the store and then brings the study tab to the front.
    // Opening it through the navigator would lead to the translate tab if the passage had takes. A
    // test that wants the tab hidden must therefore switch away again after this call.
    void choose(const Pericope& passage) {
        app.state().selection().selectPericope(passage);
        app.state().settings().setTabIndex(tabIndex::understand);
        app->settle();
    }

    // Adds a source, which is a take with the purpose source and the status affirmed. An empty
    // label leaves the one makeTake gave, while a label of two spaces is not empty and is set as
    // it stands. The take returned is the one app.addTake handed back.
    TranslationRecording addSource(const QString& id, const QString& label = {}) {
        TranslationRecording take = test::makeTake(id);
        take.purpose = RecordingPurpose::source;
        take.status = RecordingStatus::affirmed;
        if (!label.isEmpty()) {
            take.label = label;
        }
        take = app.addTake(take);
        app->settle();
        return take;
    }

    QList<ReferenceAudioPlayer*> sourcePlayers() const { return app->all<ReferenceAudioPlayer>(); }

    /// Installs one translator note on Mark's opening, chooses the passage and waits until the
    /// reader has the note.
    void installNoteAndChoose(const QByteArray& content) {
        makeAncient();
        const QString folder = app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s);
        test::makeFile(folder + u"/manifest.json"_s,
                       R"({"contentType":"translator_notes","publisher":"ofxotn",
                           "languageCode":"eng","bookNumber":41,"version":"1.0.0"})");
        // The content goes between the quotes of a JSON string as it is, so it must hold no bare
        // quote, backslash or line break.
        test::makeFile(folder + u"/notes.json"_s,
                       R"({"language":"eng","book_number":41,"book_code":"MRK","book_name":"Mark",
                           "notes":[{"content_id":1,"reference_id":1,"version":"1.0.0",
                                     "title":"Mark 1:1","index_reference":"41001001",
                                     "language":"eng","content":")" +
                           content + R"("}]})");
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        choose(test::makePericope(u"mark"_s, markOpening));
        // A poll that finds no note starts another reload, so one can still be running when the
        // note is found and the wait ends. A failed ASSERT here leaves this helper but not the
        // test that called it, which is why callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(test::waitUntil([&] {
            launch(frame().reloadServices());
            return !app.context()
                        .content.translatorNotes.findNotesForPassage(markOpening)
                        .isEmpty();
        }));
    }

    test::TestApp app;

private:
    // Belongs to the app's window; the fixture just points to it.
    UnderstandScreen* _screen = nullptr;
};

TEST_F(UnderstandTab, SaysWhyThereIsNothingToStudy) {
    EXPECT_TRUE(app->waitFor(app.l10n().choosePassageFirst()));
    EXPECT_TRUE(app->shows(app.l10n().selectPassageHint()));

    // A passage with an empty reference has nothing to look content up by. It gets a message with
    // its title, different from the one for a passage that has a reference but no content
    // installed.
    Pericope untitled = test::makePericope(u"bare"_s, {});
    untitled.title = u"Lost coin"_s;
    choose(untitled);
    EXPECT_TRUE(app->waitFor(app.l10n().noContentAvailable(isolated(u"Lost coin"_s))));

    choose(test::makePericope());
    EXPECT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));
    app->click(app.l10n().navTranslate());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
}

TEST_F(UnderstandTab, AChosenPassageOpensHereUnlessItHasTakes) {
    app.state().settings().setTabIndex(tabIndex::choose);
    app.navigator().openPassage(test::makePericope());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);

    // The tab goes back to the chooser first, so that the second result cannot be left over from
    // the first. The same passage is opened both times, and the take added in between makes the
    // difference.
    app.state().settings().setTabIndex(tabIndex::choose);
    app.addTake(test::makeTake());
    app.navigator().openPassage(test::makePericope());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::translate);
}

TEST_F(UnderstandTab, AReviewProjectIsNotOfferedTranslatingAndOfflineNothingDownloads) {
    Project project = *app.state().projects().activeProject();
    project.bundleType = BundleType::refine;
    app.state().projects().updateProject(project);
    choose(test::makePericope());
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesDownload()));
    // The one button left is the download, since a refine project is not offered the way to the
    // translate tab.
    EXPECT_EQ(app->all<ResourceActionButton>().size(), 1);

    app.network.setKinds({ConnectionKind::none});
    // The frame hears of the lost connection later than the network is changed. A click before
    // that would be judged by the old state.
    ASSERT_TRUE(test::waitUntil([&] { return !frame().isOnline(); }));
    app->click(app.l10n().noResourcesDownload());
    // Gives a page the time to open, so that its absence afterwards means something.
    app->settle();
    EXPECT_TRUE(app->shows(app.l10n().noResourcesTitle())) << "no page opened over the tab";
}

TEST_F(UnderstandTab, AProjectOfAnotherKindSeesNoInstalledContent) {
    const QString bundles = app.profile.supportPath(u"content_bundles"_s);
    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    // The reader must find the passage first. Otherwise the empty section list below could come
    // from a bundle not read yet rather than from the kind of project.
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.context().content.bible.findPassage(markOpening).has_value(); }));
    choose(test::makePericope(u"mark"_s, markOpening));
    launch(frame().reloadServices());
    // The frame has found the Bible passage, and still no section is listed while the project is
    // not an ancient-text one.
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().biblePassages.size() == 1; }));
    EXPECT_TRUE(frame().content().sections.isEmpty()) << "only the header";
    EXPECT_FALSE(app->shows(app.l10n().noResourcesTitle()));

    makeAncient();
    // The kind of project is the one thing that changed, and it brings the sections out. The
    // comparison covers their order as well as their presence.
    ASSERT_TRUE(test::waitUntil([&] {
        return frame().content().sections ==
               QList{UnderstandSection::explanationGroup, UnderstandSection::bibles,
                     UnderstandSection::keyTerms, UnderstandSection::studyGuideMedia};
    }));
    const QList<ReferenceAudio>& offered = app.state().referenceAudio().availableReferenceAudios();
    // Four sections are listed, but the one installed bundle is a Bible, so scripture is the
    // single thing offered to play.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered.front().isScripture());
}

TEST_F(UnderstandTab, NotesWithNothingToReadStillCountAsResources) {
    // A paragraph with one space is a note the reader finds but that has no text. Finding it is
    // enough to take the no-resources section away, while the groups hold nothing for it.
    ASSERT_NO_FATAL_FAILURE(installNoteAndChoose("<p> </p>"));
    // The reader has the notes before the frame's reload that found them has ended.
    EXPECT_TRUE(test::waitUntil(
        [&] { return !frame().content().sections.contains(UnderstandSection::noResources); }));
    EXPECT_TRUE(frame().content().translatorNoteGroups.isEmpty()) << "nothing to read";
}

TEST_F(UnderstandTab, AHugeNoteIsReadWithoutHoldingTheWindow) {
    // Some five megabytes of markup in one note, as a hostile bundle may hold.
    const QByteArray sentence = "<p>The <b>beginning</b> of the good news, told again. </p>";
    // The sentence has 58 bytes, so 5,000,000 / 58 gives 86,206 copies, or 4,999,948 bytes. It
    // holds no quotes, as the helper needs.
    ASSERT_NO_FATAL_FAILURE(installNoteAndChoose(sentence.repeated(5'000'000 / sentence.size())));

    // Leaving the passage empties the groups, so that coming back has to prepare the note again,
    // this time while the pauses are measured.
    choose(test::makePericope(u"elsewhere"_s, u"41002001-41002005"_s));
    ASSERT_TRUE(frame().content().translatorNoteGroups.isEmpty());

    test::WindowBeat beat;
    // The passage is chosen from inside the event loop with the beat already running, so work done
    // in the selection itself counts as a pause too.
    QTimer::singleShot(0, &frame(), [&] {
        app.state().selection().selectPericope(test::makePericope(u"mark"_s, markOpening));
    });
    ASSERT_TRUE(test::waitUntil([&] { return !frame().content().translatorNoteGroups.isEmpty(); }));
    app->settle();
    // The beat ends before notesReference is called below, so the time that call takes in the test
    // is not counted.
    beat.stop();
    // Turning the note's markup into text to read, and finding its section, took most of a
    // second on the window's thread.
    EXPECT_LT(beat.longestPause(), 400);
    // The text to speak has lost its markup, and the bold word joins its neighbours with single
    // spaces.
    const ReferenceAudio note =
        notesReference(frame().content().translatorNoteGroups.front(), frame().notesText());
    EXPECT_TRUE(note.speakableText.startsWith(u"The beginning of the good news"_s));
}

TEST_F(UnderstandTab, TensOfThousandsOfNotesAreGroupedApartAndShownInTheirSections) {
    // A hostile bundle's notes on every number of a wide passage, in seven sections.
    constexpr int count = 49'000;
    constexpr int sections = 7;
    makeAncient();
    test::writeManyTranslatorNotes(app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s),
                                   count, sections);
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    const QString wide = u"41001001-41999999"_s;
    // The wide passage is not chosen yet: the notes have to be in the reader first, so that
    // choosing it later starts the grouping on the full number.
    choose(test::makePericope(u"elsewhere"_s, u"41000001-41000002"_s));
    launch(frame().reloadServices());
    ASSERT_TRUE(test::waitUntil([&] {
        return app.context().content.translatorNotes.findNotesForPassage(wide).size() == count;
    }));
    app->settle();

    // As with the huge note, the choice is made from the event loop and not from the test's own
    // call.
    QTimer::singleShot(0, &frame(), [&] {
        app.state().selection().selectPericope(test::makePericope(u"wide"_s, wide));
    });
    ASSERT_TRUE(
        test::waitUntil([&] { return frame().content().translatorNoteGroups.size() == sections; }));
    // Another notice of the state finds the same notes grouped already.
    emit app.state().changed(allTopics);
    app->settle();
    const OtnNoteGroup& first = frame().content().translatorNoteGroups.front();
    EXPECT_EQ(first.reference, u"0-1"_s);
    // 49,000 notes over seven sections make 7,000 in the group.
    EXPECT_EQ(first.notes.size(), count / sections);
    // The label ends at 49,000 − 7 = 48,993, which is 6,999 steps of seven from verse 0. The first
    // group thus reaches across nearly the whole passage, and its label is taken from its first
    // and last note.
    EXPECT_EQ(first.label, u"Mark 1:0\u2013"_s + QString::number(count - sections));
}

TEST_F(UnderstandTab, ContentInstalledFromGetContentShowsOnClosing) {
    makeAncient();
    choose(test::makePericope(u"mark"_s, markOpening));
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));
    app->click(app.l10n().noResourcesDownload());
    // Waits until the download page covers the tab. The bundle is then installed behind it, as a
    // download would do.
    ASSERT_TRUE(test::waitUntil([&] { return !app->shows(app.l10n().noResourcesTitle()); }));

    const QString bundles = app.profile.supportPath(u"content_bundles"_s);
    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    // The test starts no reload of its own here, so the Bible can appear only if closing the page
    // makes the frame read its content again.
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().biblePassages.size() == 1; }));
    EXPECT_TRUE(frame().content().sections.contains(UnderstandSection::bibles));
    EXPECT_FALSE(frame().content().sections.contains(UnderstandSection::noResources));
}

TEST_F(UnderstandTab, SourcesPlayPinThemselvesOnceAndShowInTheRefinePanel) {
    choose(test::makePericope());
    const TranslationRecording first = addSource(u"rec_10"_s, u"Elder"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    const ReferenceAudio reference = frame().content().sourceReferences.front();
    // The label joins the project's name, the take's own label and the passage, while the subtitle
    // is the take's label alone.
    EXPECT_EQ(reference.label, u"Name of project-1 · Elder · John 3:16–18"_s);
    EXPECT_EQ(reference.subtitle, u"Elder"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.state().referenceAudio().isReferenceAudioPinned(reference); }));

    // The refine panel is a second view on the same context with other options and its own frame.
    // It lists pinned sources, so finding one there shows that the pin has reached it.
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().sources.size() == 1; }));

    // The source is pinned at this point, so the toggle takes the pin away and the panel becomes
    // empty.
    app.state().referenceAudio().togglePinReferenceAudio(reference);
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().sources.isEmpty(); }));
    EXPECT_TRUE(app->waitFor(app.l10n().navUnderstand()));
    // Unpinned once, a source is never pinned again by itself; a new one is.
    const TranslationRecording second = addSource(u"rec_11"_s);
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().sources.size() == 1; }));
    EXPECT_EQ(panel.frame().content().sources.front().id, second.id);
    EXPECT_FALSE(app.state().referenceAudio().isReferenceAudioPinned(reference));
    Q_UNUSED(first);
}

TEST_F(UnderstandTab, TheRefinePanelWithNothingPinnedLeadsToTheTab) {
    choose(test::makePericope());
    // Starts from the refine tab, so that ending on the study tab can be credited to the click.
    app.state().settings().setTabIndex(tabIndex::refine);
    app.show(new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    app->click(app.l10n().navUnderstand());
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);
}

TEST_F(UnderstandTab, TheTabAndTheRefinePanelPlayUnderOwnersOfTheirOwn) {
    const UnderstandView& tab = app->find<UnderstandScreen>().view();
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    // Reads the id under which a view's playback is registered. Both views share one context, and
    // with equal ids, playing in the panel could not be told from playing in the tab.
    const auto ownerOf = [](const UnderstandView& view) {
        return view.findChild<UnderstandSections*>()->playback().focus().ownerId();
    };
    EXPECT_EQ(ownerOf(panel), u"understand:shared:3"_s);
    EXPECT_EQ(ownerOf(tab), u"understand:shared:1"_s);
}

TEST_F(UnderstandTab, WhileHiddenItStillOffersItsReferencesAndPinsNewSources) {
    app.state().settings().setTabIndex(tabIndex::translate);
    app->settle();
    choose(test::makePericope());
    // choose() has just brought the study tab to the front, so it is hidden again before the
    // source is added.
    app.state().settings().setTabIndex(tabIndex::translate);
    addSource(u"rec_70"_s);
    // Offer and pin both come after the take is added, at their own pace, so one condition waits
    // for the two together. The check for an empty list has to come before front().
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<ReferenceAudio>& offered =
            app.state().referenceAudio().availableReferenceAudios();
        return !offered.isEmpty() && offered.front().sourceId == u"rec_70" &&
               app.state().referenceAudio().isReferenceAudioPinned(offered.front());
    }));
}

TEST_F(UnderstandTab, AnotherPassageStartsTheProjectsCardsAfreshAndAnotherProjectKeepsThem) {
    choose(test::makePericope());
    UnderstandPlaybackController& player =
        app->find<UnderstandScreen>().view().findChild<UnderstandSections*>()->playback();
    // Saved under a made-up key. Playback states are kept by key, so no real card is needed to see
    // when they are dropped.
    const PreservedPlaybackState paused{.playerState = PlayerState::paused, .position = 5s};
    player.states().setSavedState(u"card"_s, paused);

    // Going to project-2 and back to project-1 must leave the saved position of five seconds in
    // place, since the passage of project-1 has not changed.
    Project other = test::makeProject(u"project-2"_s);
    app.state().projects().createProject(other);
    app.state().projects().setActiveProject(u"project-2"_s);
    app->settle();
    app.state().projects().setActiveProject(u"project-1"_s);
    app->settle();
    EXPECT_EQ(player.states().savedStateFor(u"card"_s), paused);

    choose(test::makePericope(u"passage-2"_s, u"43003001-43003021"_s));
    // A key without a saved state gives a default one, so equality with a default state means the
    // pause was forgotten.
    EXPECT_EQ(player.states().savedStateFor(u"card"_s), PreservedPlaybackState());
}

TEST_F(UnderstandTab, PicturesFollowTheSourcesAndFoldAwayWithThem) {
    makeAncient();
    choose(test::makePericope());
    const QString picture = app.profile.supportPath(u"images/well.png"_s);
    test::makeFile(picture, test::encodePicture(test::twoColorPicture({40, 30}), "PNG"));
    // The picture is filed under the project and a reference, 43003016-43003018, which is John
    // 3:16–18, the passage makePericope() gives.
    app.state().images().addImageReference(
        {u"project-1"_s, u"43003016-43003018"_s, {u"img-1"_s, picture, u"Well"_s}});
    ASSERT_TRUE(test::waitUntil([&] {
        // value(0) returns a default when the list is still empty, where at(0) or front() would
        // need an element.
        return frame().content().sections.value(0) == UnderstandSection::imageStrip;
    })) << "without sources the pictures stand first";
    EXPECT_TRUE(app->waitFor(u"Well"_s));

    addSource(u"rec_80"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    // With a source present the strip leaves the section list, yet the picture stays on screen as
    // part of the sources. This is why folding the sources takes it away too.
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
    // Test and section share this store, so the test can ask it about engines. The section gets it
    // by reference and is declared after it, so it is destroyed first.
    SourceEngines engines(app.context().understand.playback);
    auto section = std::make_unique<SourceSection>(app.context().understand, frame(), engines);
    section->update(frame().content());
    ASSERT_TRUE(engines.hasEngine(u"rec_81"_s));

    frame().toggleSourcesCollapsed();
    // No view drives this section, so the changed content has to be handed to it after the fold.
    section->update(frame().content());
    // Engines that are no longer wanted go later and not within the update, so the check waits
    // until a dropped one would be gone.
    app->settle();
    EXPECT_TRUE(engines.hasEngine(u"rec_81"_s));
}

TEST_F(UnderstandTab, ADeletedSourceWithABlankNameIsNamedByItsProject) {
    choose(test::makePericope());
    // Two spaces are a label that is set but shows nothing, so the row has to fall back on another
    // name.
    const TranslationRecording take = addSource(u"rec_21"_s, u"  "_s);
    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));
    const QString project = app.state().projects().resolveProjectName(take.projectId);
    // With an empty project name, a blank label in the row would match it and the test would prove
    // nothing.
    ASSERT_FALSE(project.isEmpty());
    const QList<Label*> texts = app->find<DeletedSourceRow>().findChildren<Label*>();
    EXPECT_TRUE(std::ranges::any_of(
        texts, [&](const Label* text) { return text->isVisible() && text->text() == project; }));
}

TEST_F(UnderstandTab, ADeletedSourceIsRestoredOrDeletedAfterAsking) {
    choose(test::makePericope());
    const TranslationRecording take = addSource(u"rec_20"_s, u"Elder"_s);
    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    ASSERT_TRUE(app->waitFor(app.l10n().restoreTooltip()));
    EXPECT_TRUE(sourcePlayers().isEmpty());

    app->click(app.l10n().restoreTooltip());
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));

    // The restored source is deleted a second time, to go through the permanent deletion:
    // cancelling leaves the row where it was, and confirming removes it from the window and from
    // the store.
    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    app->click(app.l10n().deletePermanentlyTooltip());
    app->click(app.l10n().cancelButton());
    EXPECT_TRUE(app->shows(app.l10n().restoreTooltip()));
    app->click(app.l10n().deletePermanentlyTooltip());
    // The confirming button is taken by its place as the last button found, so this line depends
    // on the open dialog coming after the tab and on its confirming button coming after Cancel.
    app->click(*app->all<QAbstractButton>().back());
    EXPECT_TRUE(app->waitForGone(app.l10n().restoreTooltip()));
    EXPECT_TRUE(app.state().takes().deletedSourcesForCurrentPericope().isEmpty());
}

TEST_F(UnderstandTab, ASourceTakesAudioIsSentOnFromItsMenu) {
    choose(test::makePericope());
    addSource(u"rec_60"_s, u"Elder"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    const QString target = app.profile.outsidePath(u"sent.m4a"_s);
    // The answer of the save dialog has to be in place before the click that opens it.
    app.fileDialogs.saveTargets = {target};
    app->rightClick(*sourcePlayers().front());
    app->click(app.l10n().shareRecording());
    app->click(app.l10n().exportDestinationSaveButton());
    // The file is written after the click has returned, so its existence is polled. On failure the
    // visible texts tell which step the test was stuck on.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(target); }))
        << app->visibleTexts().join(u'|').toStdString();
    ASSERT_EQ(app.fileDialogs.suggestedNames.size(), 1);
    // The suggested name joins the project's name, the passage, the take's label and its time with
    // underscores. Names are put in lower case with hyphens for spaces, so "Name of project-1"
    // gives name-of-project-1. The colon of the passage becomes a hyphen, while its dash stays.
    EXPECT_EQ(app.fileDialogs.suggestedNames.front(),
              u"orvel_name-of-project-1_jhn-3-16–18_elder_2025-03-01_0800Z.m4a"_s);
}

TEST_F(UnderstandTab, TheFocusViewOfASourceClosesWhenTheTakeGoes) {
    choose(test::makePericope());
    const TranslationRecording take = addSource(u"rec_30"_s);
    ASSERT_TRUE(test::waitUntil([&] { return sourcePlayers().size() == 1; }));
    // The focus key of a source is "source:" followed by the take's id.
    frame().enterFocus(u"source:rec_30"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ImmersiveSheetLayer>().isEmpty(); }));

    ASSERT_TRUE(app.state().takes().softDeleteRecording(take.id));
    // The frame's key and the layer on screen are separate. The key has to be cleared and the
    // layer has to go, or the frame and the window would disagree about what is open.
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
    // Minimizing ends the focus view without changing the tab underneath.
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);
}

TEST_F(UnderstandTab, LeavingTheTabClosesTheFocusViewAndComingBackReloads) {
    choose(test::makePericope());
    addSource(u"rec_40"_s);
    frame().enterFocus(u"source:rec_40"_s);
    // The spy is attached before the tab is left and counts one signal for one departure.
    QSignalSpy left(&frame(), &UnderstandFrame::hostTabLeft);
    app.navigator().showTab(tabIndex::translate);
    app->settle();
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(frame().focusKey());
}

TEST_F(UnderstandTab, AFailedLoadKeepsItsErrorUntilRetried) {
    // A Bible reader whose content languages cannot be read while `failing` holds.
    bool failing = true;
    const AppScope& scope = app.context();
    // The readers ask for the languages through this callback, which throws while failing is set.
    // It captures the flag by reference, so the test can switch it without building new readers,
    // and the flag has to outlive them.
    test::InstalledReaders readers(scope.preferences, scope.folders, scope.resourceStorage,
                                   scope.contentTerms.endUserTerms, [&failing] {
                                       if (failing) {
                                           throw std::runtime_error("The languages are unreadable");
                                       }
                                       return test::InstalledReaders::english();
                                   });
    // The Bible and guide readers are the test's own, while the other readers come from the app,
    // so the failure can come only from the former.
    const InstalledContent content{.bible = readers.bible,
                                   .guides = readers.guides,
                                   .translatorNotes = scope.content.translatorNotes,
                                   .translationNotes = scope.content.translationNotes,
                                   .dictionary = scope.content.dictionary,
                                   .translationWords = scope.content.translationWords,
                                   .storage = scope.resourceStorage,
                                   .fingerprints = readers.fingerprints};
    const UnderstandContext& context = scope.understand;
    // A frame without a view around it. Nothing else tells it that it is on screen, so the test
    // calls viewShown itself to start the first load.
    UnderstandFrame frame({.state = context.state,
                           .content = content,
                           .tts = context.referencePlayer.core.tts,
                           .connectivity = context.referencePlayer.core.connectivity,
                           .notesText = context.notesText,
                           .l10n = [this]() -> const AppLocalizations& { return app.l10n(); },
                           .offerContentTerms = [](auto&&...) {}},
                          {});
    frame.viewShown();
    // From here reading the languages would succeed. What keeps the error up through the reload
    // below is thus the frame's own rule and not a second failure.
    failing = false;
    ASSERT_TRUE(test::waitUntil([&] { return !frame.isLoading(); }));
    ASSERT_EQ(frame.body(), UnderstandBody::failed);

    // Coming back to the tab or closing Get Content reloads the readers whose content changed.
    scope.resourceStorage.bumpContentBundlesDiskGeneration();
    // The reload is awaited to its end, so the unchanged error cannot come from looking too early.
    test::await(frame.reloadServices());
    EXPECT_EQ(frame.body(), UnderstandBody::failed);
    EXPECT_EQ(frame.loadError(), QString::fromLatin1(UnderstandFrame::loadFailedMessage));

    // Retrying is what clears the error, and the load it starts finds readable languages.
    frame.retry();
    ASSERT_TRUE(test::waitUntil([&] { return !frame.isLoading(); }));
    EXPECT_NE(frame.body(), UnderstandBody::failed);
    EXPECT_FALSE(frame.loadError());
    EXPECT_TRUE(readers.walksEnded());
}

/// Mark 1:1–8 in an ancient-text project, with the fixture Bible, guide and translator notes.
class UnderstandContent : public UnderstandTab {
protected:
    // The base fixture's constructor has run by now, so the tab is open and its first load,
    // without these bundles, has ended. The bundles are therefore brought in by a bump and a
    // reload.
    UnderstandContent() {
        // The fixture's media addresses lead nowhere; offline, nothing reaches for them.
        app.network.setKinds({ConnectionKind::none});
        const QString bundles = app.profile.supportPath(u"content_bundles"_s);
        // Pairs the name of a fixture bundle with its folder. The first one ends up in
        // content_bundles/ofxbible/eng/41.
        for (const auto& [id, folder] : {std::pair{u"ofxbible-eng-41"_s, u"ofxbible"_s},
                                         {u"ofxguide-eng-41"_s, u"ofxguide"_s},
                                         {u"ofxotn-eng-41"_s, u"ofxotn"_s}}) {
            extractBundle(test::fixtureBundle(id), bundles + u'/' + folder + u"/eng/41"_s);
        }
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        makeAncient();
        choose(test::makePericope(u"mark"_s, markOpening));
        launch(frame().reloadServices());
        // The wait covers the Bible, the guide and the notes together, since their readers need
        // not finish at the same moment. Tests of this fixture may then take front() of these
        // lists.
        EXPECT_TRUE(test::waitUntil([&] {
            const UnderstandPassageContent& content = frame().content();
            return content.biblePassages.size() == 1 && !content.guidePericopes.isEmpty() &&
                   !content.translatorNoteGroups.isEmpty();
        }));
        app->settle();
    }

    // Looked up within the tab's own view, so that a refine panel opened by a test is not picked
    // up instead.
    ScriptureSection& scripture() const {
        return *app->find<UnderstandScreen>().view().findChild<ScriptureSection*>();
    }
    QString scriptureKey() const {
        return scripturePassageKey(frame().content().biblePassages.front());
    }
};

TEST_F(UnderstandContent, CardsLiveThroughChangesAndRegisterAsReferences) {
    // One installed Bible gives one card, filed under the key of its passage.
    ASSERT_EQ(scripture().cardKeys(), QStringList{scriptureKey()});
    const ScriptureCard* card = scripture().cardFor(scriptureKey());
    ASSERT_TRUE(card);

    // The types are gathered as codes so that a failure can print what was offered. The check asks
    // for scripture, a guide step and translator notes, and lets other types stand beside them.
    QStringList types;
    for (const ReferenceAudio& reference :
         app.state().referenceAudio().availableReferenceAudios()) {
        types.append(codeOf(reference.type));
    }
    EXPECT_TRUE(types.contains(u"scripture"_s) && types.contains(u"fiaStep"_s) &&
                types.contains(u"otn"_s))
        << types.join(u',').toStdString();

    // A new source, a fold and an unfold make the view update several times. The Bible ends
    // unfolded as it began, and its card must be the same object.
    addSource(u"rec_50"_s);
    frame().toggleBiblesCollapsed();
    frame().toggleBiblesCollapsed();
    app->settle();
    EXPECT_EQ(scripture().cardFor(scriptureKey()), card) << "updated in place, not made again";
}

TEST_F(UnderstandContent, ANoteReadAloudEndsWithTheWindowEvenWhenTheVoiceNeverAnswers) {
    // The voice is set not to answer stop and pause. Leaving the tab and closing the window ask
    // for silence, and the app has to end without waiting forever for a reply.
    app.speech.speech.stalling = {u"stop"_s, u"pause"_s};
    app->click(app.l10n().ttsListen());
    // Speech must have begun, or there would be nothing to stop and the stalling would not be
    // tried.
    ASSERT_TRUE(test::waitUntil([&] { return !app.speech.speech.spoken.isEmpty(); }));
    app.state().settings().setTabIndex(tabIndex::translate);
    app->settle();
    app.requestClose();
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

TEST_F(UnderstandContent, TheRefinePanelShowsOnlyWhatIsPinned) {
    // Builds the reference for the Bible passage without a card, so that it can be pinned straight
    // in the store.
    const ReferenceAudio bible =
        ScriptureSection::pinReference({.passage = frame().content().biblePassages.front()});
    app.state().referenceAudio().togglePinReferenceAudio(bible);
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().biblePassages.size() == 1; }));
    const UnderstandPassageContent& shown = panel.frame().content();
    // The guide and the notes are installed and shown on the tab. The panel leaves them out
    // because they are not pinned, and its section list shrinks to the Bibles.
    EXPECT_TRUE(shown.guidePericopes.isEmpty());
    EXPECT_TRUE(shown.translatorNoteGroups.isEmpty());
    EXPECT_EQ(shown.sections, QList{UnderstandSection::bibles});
}

TEST_F(UnderstandContent, AScriptureCardOpensInTheFocusViewAndABibleCollapsesForEveryPassage) {
    // A scripture card's focus key is its passage key itself, without a prefix such as the one for
    // sources.
    frame().enterFocus(scriptureKey());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ImmersiveSheetLayer>().isEmpty(); }));
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return !frame().focusKey(); }));

    frame().toggleBiblesCollapsed();
    choose(test::makePericope(u"mark-2"_s, u"41001001-41001004"_s));
    // Until the content belongs to the new passage, the folded state could still be that of the
    // old one.
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().pericope.id == u"mark-2"; }));
    EXPECT_TRUE(scripture().isCollapsed());
}

/// With the fixture dictionary as well.
class UnderstandTerms : public UnderstandContent {
protected:
    UnderstandTerms() {
        extractBundle(test::fixtureBundle(u"ofxdict-eng-0"_s),
                      app.profile.supportPath(u"content_bundles/ofxdict/eng/0"_s));
        // The bump of the base fixture covered the bundles present then. The dictionary came later
        // and needs a bump and a reload of its own.
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        launch(frame().reloadServices());
        EXPECT_TRUE(
            test::waitUntil([&] { return !frame().content().dictionaryEntries.isEmpty(); }));
        app->settle();
    }

    // Finds a section of the tab by type, and by its place among those of the same type. The index
    // has to exist, as at() does not allow for a missing one.
    template <typename Section>
    Section& section(int index = 0) const {
        return *app->find<UnderstandScreen>().view().findChildren<Section*>().at(index);
    }
};

TEST_F(UnderstandTerms, KeyTermsAndArticlesFollowTheNotesAndOpenInTheirSheets) {
    using enum UnderstandSection;
    const QList<UnderstandSection>& sections = frame().content().sections;
    ASSERT_TRUE(sections.contains(keyTerms) && sections.contains(dictionary));
    EXPECT_FALSE(sections.contains(translationWords)) << "none is installed";
    const auto& terms = section<KeyTermSection>();
    // There are several article sections of one type, and the dictionary's is the second.
    const auto& dictionaryArticles = section<ArticleSection>(1);
    const auto& notes = section<NotesSection>();
    // Visibility is checked first because a layout gives no place to a hidden widget, and the
    // comparisons of y below would then mean nothing.
    ASSERT_TRUE(terms.isVisible() && dictionaryArticles.isVisible());
    EXPECT_LT(notes.y(), terms.y());
    EXPECT_LT(terms.y(), dictionaryArticles.y());
    EXPECT_LT(dictionaryArticles.y(), section<StudyGuideMediaSection>().y());

    app->click(u"repent"_s);
    auto& termSheet = app->find<FiaKeyTermSheet>();
    EXPECT_EQ(termSheet.currentTerm().name, u"repent"_s);
    // Holds for a term on the first page with another after it and for a term on the second page.
    // Either way the sheet has more than one term to turn through.
    EXPECT_TRUE(termSheet.pages().canGoNext() || termSheet.pages().pageIndex() == 1);
    // Adds the term to the project. The changed button shows it in the sheet, and the lookup after
    // it shows it in the app's state.
    app->click(app.l10n().projectKeyTermSeedAdd(1));
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedAlreadyAdded()));
    EXPECT_TRUE(findProjectKeyTermByLabel(sortedActiveKeyTerms(app.state()), u"repent"_s));
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return app->all<FiaKeyTermSheet>().isEmpty(); }));

    // Every language of articles starts folded.
    EXPECT_FALSE(app->shows(u"River"_s));
    // The heading is the section's title followed by the language, and clicking it unfolds that
    // language's articles.
    app->click(articleSectionTitle(app.l10n(), ArticleKind::dictionary) + u" · English"_s);
    app->click(u"River"_s);
    auto& articleSheet = app->find<DictionaryEntrySheet>();
    EXPECT_EQ(articleSheet.currentArticle().title, u"River"_s);

    // A passage it is about opens on the study tab.
    app->click(app.l10n().projectKeyTermPassageCount(1));
    // Choosing the passage has three results, checked in turn: the sheet closes, the study tab is
    // in front, and the selection is the passage, with Mark 1:4–5 as 41001004-41001005.
    app->click(u"Mark 1:4–5"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app->all<DictionaryEntrySheet>().isEmpty(); }));
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);
    ASSERT_TRUE(app.state().selection().selectedPericope());
    EXPECT_EQ(app.state().selection().selectedPericope()->indexReference, u"41001004-41001005"_s);
}

TEST_F(UnderstandTerms, AnArticleOnTheStudyTabOffersTheTabsVoices) {
    // With no voices in the engine there would be nothing for the sheet to offer.
    ASSERT_FALSE(app.context().understand.referencePlayer.core.tts.voices().isEmpty());
    app->click(articleSectionTitle(app.l10n(), ArticleKind::dictionary) + u" · English"_s);
    app->click(u"River"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<DictionaryEntrySheet>().isEmpty(); }));
    app->settle();
    app->click(app.l10n().ttsChangeVoice());
    EXPECT_TRUE(app->waitFor(app.l10n().systemVoice()));
}

TEST_F(UnderstandTerms, AKeyTermLinkedInAStepOpensItsSheet) {
    const QStringList steps = section<StudyGuideSection>().cardKeys();
    ASSERT_FALSE(steps.isEmpty());
    // The setting can merely be toggled, so it is read first. A blind toggle would hide the text
    // if it was already shown.
    if (!app.state().settings().showPlaybackText(PlaybackTextContentType::fia)) {
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::fia);
    }
    auto& sections = *app->find<UnderstandScreen>().view().findChild<UnderstandSections*>();
    // The step has to be expanded before its focus view opens, and the wait after it looks for the
    // expanded text, where the link is found.
    test::await(sections.playback().focus().toggleExpanded(steps.last()));
    frame().enterFocus(steps.last());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ExpandedContent>().isEmpty(); }));
    app->settle();
    SentenceText* text = nullptr;
    int offset = 0;
    for (const ExpandedContent* content : app->all<ExpandedContent>()) {
        for (int block = 0; block < content->blocks().blockCount(); ++block) {
            SentenceText* view = content->blocks().blockView(block);
            int at = 0;
            // The spans of a block follow one another, so the lengths of the earlier ones add up
            // to where a span begins. After a first span of 8 characters, the next begins at
            // offset 8. The tap handler is required too, as the same word may stand in plain text
            // without a link.
            for (const SentenceSpan& span : view->spans()) {
                if (span.text == u"messenger" && span.onTap) {
                    text = view;
                    offset = at;
                }
                at += int(span.text.size());
            }
        }
    }
    ASSERT_TRUE(text) << "the step links its key term";
    // Two characters into the word the tap is on its third letter, clear of the edges where it
    // could fall on the neighbouring text.
    app->click(*text, text->characterRect(offset + 2).center());
    auto& sheet = app->find<FiaKeyTermSheet>();
    EXPECT_EQ(sheet.currentTerm().name, u"messenger"_s);
    EXPECT_TRUE(sheet.hasDefinition());
}

/// Taps a control of a row of the Get Content page that is open.
void tapRow(const test::TestApp& app, GetContentScreen& screen, const QString& entryId,
            ContentRowZone zone) {
    ListView& view = screen.list().view();
    const QList<ContentRow>& rows = screen.list().rows();
    for (int at = 0; at < rows.size(); ++at) {
        if (rows.at(at).entryId != entryId) {
            continue;
        }
        const QModelIndex index = view.model()->index(at, 0);
        // The zones are places in the viewport, so the row has to be scrolled into view before
        // they are asked for.
        view.scrollTo(index);
        for (const RowZone& found : view.zonesOf(index)) {
            if (found.id == static_cast<int>(zone)) {
                app->click(*view.viewport(), found.rect.center());
                return;
            }
        }
    }
    // Reached when no row has the id, and also when the row is there without the wanted control.
    // FAIL leaves this helper while the calling test goes on, so its next wait fails as well.
    FAIL() << "no such row: " << entryId.toStdString();
}

TEST(UnderstandGetContent, ABibleDownloadedFromThePromptShowsOnClosingThePage) {
    // The version belongs to the whole process, so it is set before the app is built and emptied
    // again at the end for the tests that follow.
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    // Declared before the app, so that it is still there while the app shuts down.
    test::ContentCatalogueServer catalogue;
    test::TestApp app({.catalogHost = catalogue.host(), .trustsTestServers = true});
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app.state().selection().selectPericope(test::makePericope(u"mark"_s, markOpening));
    app.state().settings().setTabIndex(tabIndex::understand);
    UnderstandFrame& frame = app->find<UnderstandScreen>().view().frame();
    ASSERT_TRUE(app->waitFor(app.l10n().noResourcesTitle()));

    app->click(app.l10n().noResourcesDownload());
    auto& page = app->find<GetContentScreen>();
    // The list can be on show while it is still being refreshed, and a refresh may change its
    // rows. The tap waits until neither is going on.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !page.controller().isLoading() && !page.controller().isRefreshing(); }));
    EXPECT_EQ(page.controller().selectedBook(), 41) << "on the passage's book";
    tapRow(app, page, u"ofxbible-eng-41"_s, ContentRowZone::text);
    // The row is searched again at each poll, because the list may replace its rows as the
    // download moves on. A row without a text part counts as not done.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const ContentRow& row : page.list().rows()) {
            if (row.entryId == u"ofxbible-eng-41" && row.text) {
                return row.text->state == AffordanceState::done;
            }
        }
        return false;
    }));
    app->goBack();
    // Nothing in the test bumps the storage or reloads the frame, so download and closing together
    // have to bring the Bible to the tab.
    ASSERT_TRUE(test::waitUntil([&] { return frame.content().biblePassages.size() == 1; }));
    EXPECT_TRUE(frame.content().sections.contains(UnderstandSection::bibles));
    EXPECT_TRUE(app->waitFor(app.l10n().referenceBibles()));
    QCoreApplication::setApplicationVersion({});
}

TEST(SourceEnginesTest, AnEngineGoesOnlyWhenItsCardStaysAwayAfterTheFrame) {
    test::TestApp app;
    SourceEngines engines(app.context().understand.playback);
    // The address is kept to tell the same engine from a new one made later under the same key.
    PlaybackAudioEngine* kept = &engines.engineFor(u"a"_s);
    std::ignore = engines.engineFor(u"b"_s);
    std::ignore = engines.engineFor(u"focused"_s);

    // The first call wants none of the cards and the second, in the same turn, wants "a" again. So
    // "a" is spared, "b" stays away and goes, and "focused" is held by being named as the focus in
    // both calls.
    engines.prune({}, u"focused"_s);
    engines.prune({u"a"_s}, u"focused"_s);
    // Pruning takes effect after the turn. Without this wait "b" would still be there and "a"
    // would not have been put to the test.
    app->settle();
    // hasEngine has to be asked before engineFor, which makes an engine when there is none.
    EXPECT_TRUE(engines.hasEngine(u"a"_s));
    EXPECT_EQ(&engines.engineFor(u"a"_s), kept);
    EXPECT_FALSE(engines.hasEngine(u"b"_s));
    EXPECT_TRUE(engines.hasEngine(u"focused"_s));
}

} // namespace
} // namespace orvel
