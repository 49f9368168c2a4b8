/*
 * Gives tests of the study tab a running application that already stands on that tab, with helpers
 * to change its project, passage, recordings and installed content. Content is installed by
 * writing files under the profile's support path and then bumping the disk generation, which lets
 * the next reload notice them. The helpers act on the application's own stores, and the frame
 * answers later, so callers wait for the content they need.
 */
#pragma once

#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/zip/zip_reader.h"
#include "views/reference_player/reference_audio_player.h"

#include <gtest/gtest.h>

namespace orvel {

// A reference is written as book, then three digits of chapter and three of verse, so this is book
// 41, chapter 001, verses 001 to 008.
inline const auto markOpening = u"41001001-41001008"_s;

/// Unpacks the files of the archive at `zipPath` into `folder`.
inline void extractBundle(const QString& zipPath, const QString& folder) {
    ZipReader reader(zipPath);
    for (const ZipEntry& entry : reader.entries()) {
        // Folder entries hold no bytes to write and are skipped.
        if (entry.isFile) {
            test::makeFile(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }
}

/// The Understand tab of a whole application, and the ways of choosing passages and adding sources
/// that its tests share.
class UnderstandTab : public testing::Test {
protected:
    // The tab is selected before the screen is looked up, and the first load is awaited, so a test
    // does not start in the middle of it.
    UnderstandTab() {
        app.state().settings().setTabIndex(tabIndex::understand);
        _screen = &app->find<UnderstandScreen>();
        EXPECT_TRUE(test::waitUntil([&] { return !frame().isLoading(); }));
    }

    UnderstandView& view() const { return _screen->view(); }
    UnderstandFrame& frame() const { return view().frame(); }

    // Changes a copy and hands it back through the store, so that listeners hear of it. There must
    // be an active project.
    void makeAncient() {
        Project project = *app.state().projects().activeProject();
        project.projectType = ProjectType::ancient;
        app.state().projects().updateProject(project);
    }

    // Settling lets the selection reach the view, but content that is still loading may arrive
    // later; tests that need it wait for it themselves.
    void choose(const Pericope& passage) {
        app.state().selection().selectPericope(passage);
        app.state().settings().setTabIndex(tabIndex::understand);
        app->settle();
    }

    /// Puts the English Bible of Mark in place, as a download from Get Content does.
    void installMarkBible() {
        extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s),
                      app.profile.supportPath(u"content_bundles/ofxbible/eng/41"_s));
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    }

    // Builds a take marked as an affirmed source recording. The caller gets back what the
    // application returned on adding it, not the record built here.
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
        // The content is pasted into the JSON as it is, so it must not hold quotes, backslashes or
        // line breaks. Call this inside ASSERT_NO_FATAL_FAILURE, since the assertion below ends
        // just this helper.
        makeAncient();
        const QString folder = app.profile.supportPath(u"content_bundles/ofxotn/eng/41"_s);
        test::makeFile(folder + u"/manifest.json"_s,
                       R"({"contentType":"translator_notes","publisher":"ofxotn",
                           "languageCode":"eng","bookNumber":41,"version":"1.0.0"})");
        test::makeFile(folder + u"/notes.json"_s,
                       R"({"language":"eng","book_number":41,"book_code":"MRK","book_name":"Mark",
                           "notes":[{"content_id":1,"reference_id":1,"version":"1.0.0",
                                     "title":"Mark 1:1","index_reference":"41001001",
                                     "language":"eng","content":")" +
                           content + R"("}]})");
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        choose(test::makePericope(u"mark"_s, markOpening));
        // A reload is launched on each poll and not awaited; the wait ends when the reader finds
        // the note, which can be before the frame has it.
        ASSERT_TRUE(test::waitUntil([&] {
            launch(frame().reloadServices());
            return !app.context()
                        .content.translatorNotes.findNotesForPassage(markOpening)
                        .isEmpty();
        }));
    }

    test::TestApp app;

private:
    // Owned by the application and found once in the constructor; it is valid as long as that
    // screen lives.
    UnderstandScreen* _screen = nullptr;
};

} // namespace orvel
