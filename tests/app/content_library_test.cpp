/*
 * Checks when the six readers of installed content load and when they read again. Showing the
 * study or the translate tab loads them all; from then on a bump of the storage's disk generation
 * tells them that the bundle folders have changed. The tests write bundles below the profile, call
 * `changed()` and wait until lookups or the readers' own generation show that they have caught up.
 * `TearDown` lets the readers and the fingerprint walks come to rest before the application goes.
 */
#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/readers/articles/dictionary_content_service.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <QDir>

namespace orvel {
namespace {

using test::makeFile;

// Book 41, chapter 1, verses 1 to 8: the book number is followed by three digits each for chapter
// and verse.
const auto markOpening = u"41001001-41001008"_s;

void extractBundle(const QString& zipPath, const QString& folder) {
    ZipReader reader(zipPath);
    for (const ZipEntry& entry : reader.entries()) {
        if (entry.isFile) {
            makeFile(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }
}

bool allLoaded(const InstalledContent& content) {
    return content.bible.isLoaded() && content.guides.isLoaded() &&
           content.translatorNotes.isLoaded() && content.translationNotes.isLoaded() &&
           content.dictionary.isLoaded() && content.translationWords.isLoaded();
}

class ContentLibraryTest : public testing::Test {
protected:
    /// A walk still under way when the application ends would never end.
    void TearDown() override {
        // A reader that is not loaded counts as settled. A loaded one needs a final fingerprint in
        // place of the pending one, and must have read the generation that the storage has now, or
        // a reload is still to come.
        const auto settled = [&](const auto& reader) {
            return !reader.isLoaded() || (reader.fingerprint() != pendingContentBundleFingerprint &&
                                          reader.loadedContentBundlesDiskGeneration() ==
                                              content.storage.contentBundlesDiskGeneration());
        };
        EXPECT_TRUE(test::waitUntil([&] {
            return settled(content.bible) && settled(content.guides) &&
                   settled(content.translatorNotes) && settled(content.translationNotes) &&
                   settled(content.dictionary) && settled(content.translationWords) &&
                   content.fingerprints.walksInFlight() == 0;
        }));
    }

    /// As the study tab asks for them when it is first shown.
    void showStudyTab() {
        app.state().settings().setTabIndex(tabIndex::understand);
        ASSERT_TRUE(test::waitUntil([&] { return allLoaded(content); }));
    }

    /// What an installation or a removal tells the storage when it is done.
    void changed() { app.context().resourceStorage.bumpContentBundlesDiskGeneration(); }

    // Has to stay the first member, as `content` and `bundles` are initialized from it.
    test::TestApp app;
    const InstalledContent& content = app.context().content;
    const QString bundles = app.profile.supportPath(u"content_bundles"_s);
};

TEST_F(ContentLibraryTest, LoadsNothingUntilATabThatShowsContentIsShown) {
    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
    // A bundle on disk, a tab without content and a new generation together must still not load a
    // reader.
    app.state().settings().setTabIndex(tabIndex::share);
    changed();
    // A load of its own takes as long as any other reader's would.
    test::await(content.dictionary.initialize());
    // The dictionary is missing from this list because the test itself has just loaded it.
    EXPECT_FALSE(content.bible.isLoaded() || content.guides.isLoaded() ||
                 content.translatorNotes.isLoaded() || content.translationNotes.isLoaded() ||
                 content.translationWords.isLoaded());

    app.state().settings().setTabIndex(tabIndex::translate);
    ASSERT_TRUE(test::waitUntil([&] { return allLoaded(content); }));
    EXPECT_TRUE(content.bible.findPassage(markOpening));
}

TEST_F(ContentLibraryTest, FollowsInstallsAndRemovalsOnceLoaded) {
    showStudyTab();
    // With no bundle installed the readers are loaded but empty, so the tests tell what is
    // installed by lookups and not by `isLoaded()`.
    EXPECT_FALSE(content.bible.findPassage(markOpening));

    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
    extractBundle(test::fixtureBundle(u"ofxguide-eng-41"_s), bundles + u"/ofxguide/eng/41"_s);
    changed();
    ASSERT_TRUE(test::waitUntil([&] {
        return content.bible.findPassage(markOpening) &&
               !content.guides.findOverlappingPericopes(markOpening).isEmpty();
    }));
    EXPECT_EQ(content.bible.findPassage(markOpening)->verseMarkers.size(), 8);

    ASSERT_TRUE(QDir(bundles + u"/ofxbible"_s).removeRecursively());
    changed();
    ASSERT_TRUE(test::waitUntil([&] { return !content.bible.findPassage(markOpening); }));
    // Only the Bible's folder was removed, so the guide has to survive the same change.
    EXPECT_FALSE(content.guides.findOverlappingPericopes(markOpening).isEmpty());
}

TEST_F(ContentLibraryTest, AChangeElsewhereParsesNothingAgain) {
    showStudyTab();
    extractBundle(test::fixtureBundle(u"ofxguide-eng-41"_s), bundles + u"/ofxguide/eng/41"_s);
    changed();
    ASSERT_TRUE(test::waitUntil(
        [&] { return !content.guides.findOverlappingPericopes(markOpening).isEmpty(); }));
    // The count of parses is taken only when the first load has come to rest; taken sooner, it
    // could still grow and spoil the comparison below.
    ASSERT_TRUE(test::waitUntil([&] {
        return content.guides.fingerprint() != pendingContentBundleFingerprint &&
               content.fingerprints.walksInFlight() == 0;
    }));
    const qint64 parsed = content.guides.parsedFolders().parses();

    // Staging folders of an install that was given up leave no file behind.
    changed();
    // No file has changed, so no lookup could show that the reader looked again; the generation it
    // has reached is the sign to wait for.
    ASSERT_TRUE(test::waitUntil([&] {
        return content.guides.loadedContentBundlesDiskGeneration() ==
               content.storage.contentBundlesDiskGeneration();
    }));
    EXPECT_EQ(content.guides.parsedFolders().parses(), parsed);
    EXPECT_TRUE(content.guides.isLoaded());
}

TEST_F(ContentLibraryTest, PutsBiblesOfTheChosenContentLanguageFirst) {
    showStudyTab();
    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
    // A second translation of the same book 41, made by hand with a single verse, so that both
    // Bibles can answer for verse 1.
    makeFile(bundles + u"/spabible/spa/41/manifest.json"_s,
             R"({"contentType":"bible_text","publisher":"spabible","languageCode":"spa",
                 "bookNumber":41,"translationName":"Biblia","license":"Public Domain"})");
    makeFile(
        bundles + u"/spabible/spa/41/book.json"_s,
        R"({"book_number":41,"chapters":[{"number":1,"audio_url":"","verses":[{"number":1,"text":"Inicio"}]}]})");
    changed();
    ASSERT_TRUE(
        test::waitUntil([&] { return content.bible.translationInfo(u"spabible"_s).has_value(); }));
    EXPECT_EQ(content.bible.presentableTranslations(), (QStringList{u"ofxbible"_s, u"spabible"_s}));

    // No file changes with the preference, so the test asks for the reload itself instead of
    // bumping the generation.
    app.context().preferences.setString(u"content_language_preference"_s,
                                        uR"({"language": "spa", "recent": ["eng"]})"_s);
    test::await(content.bible.reload());
    EXPECT_EQ(content.bible.presentableTranslations(), (QStringList{u"spabible"_s, u"ofxbible"_s}));
    // Both Bibles have verse 1, so the one that now comes first answers. The range ends there
    // because the handmade book has no other verse.
    EXPECT_EQ(content.bible.findPassage(u"41001001-41001001"_s)->translation, u"spabible"_s);
}

} // namespace
} // namespace orvel
