/*
 * Checks which sections the view shows and in what order, when a change of view clears saved
 * playback, and which subtitle a source recording gets. The sections and the subtitle are worked
 * out from the inputs of a single call. The change of view is different: it is judged against an
 * UnderstandViewKeys that the caller keeps between calls, so that test is one sequence whose steps
 * cannot be reordered.
 */
#include "services/understand/understand_rules.h"

#include "support/records/builders.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using enum UnderstandSection;

TEST(UnderstandSections, FollowTheModeTheProjectAndWhatWasFound) {
    // Has something for every section of the ancient mode, so the lists for the pinned and
    // collection variants show exactly what those settings take away. The collection, for example,
    // loses only the explanation.
    const UnderstandSectionInputs ancient{.ancient = true,
                                          .hasSources = true,
                                          .hasDeletedSources = true,
                                          .visibleBibles = 2,
                                          .guidePericopes = 1,
                                          .visibleTranslatorNoteGroups = 3,
                                          .visibleTranslationNoteGroups = 1,
                                          .translationWords = 1,
                                          .dictionaryEntries = 1};
    UnderstandSectionInputs pinned = ancient;
    pinned.pinnedOnly = true;
    pinned.explanationPinned = true;
    UnderstandSectionInputs collection = ancient;
    collection.viewingCollection = true;
    // Deleted sources still bring up the sources section, but they do not count as carrying
    // pictures, so the image strip appears as well.
    UnderstandSectionInputs imagesWithoutSources{.showImages = true, .hasDeletedSources = true};
    // Under pinnedOnly, deleted sources alone are not enough, and the list stays empty.
    UnderstandSectionInputs onlyDeletedPinned{.pinnedOnly = true, .hasDeletedSources = true};

    const std::pair<UnderstandSectionInputs, QList<UnderstandSection>> cases[] = {
        {ancient,
         {explanationGroup, sources, bibles, studyGuides, translatorNotes, translationNotes,
          keyTerms, translationWords, dictionary, studyGuideMedia}},
        // Only what can be pinned, and the explanation only when it is.
        {pinned,
         {pinnedExplanation, sources, bibles, studyGuides, translatorNotes, translationNotes}},
        {collection,
         {sources, bibles, studyGuides, translatorNotes, translationNotes, keyTerms,
          translationWords, dictionary, studyGuideMedia}},
        // Other projects see their sources and nothing of the installed content.
        {{.hasSources = true, .visibleBibles = 2, .guidePericopes = 1}, {sources}},
        {{.visibleBibles = 2}, {}},
        {{.showNoResources = true}, {noResources}},
        // Pictures stand first when no source carries them.
        {imagesWithoutSources, {imageStrip, sources}},
        {{.showImages = true, .hasSources = true}, {sources}},
        {onlyDeletedPinned, {}},
    };
    for (const auto& [inputs, expected] : cases) {
        EXPECT_EQ(understandSections(inputs), expected)
            << "ancient " << inputs.ancient << ", pinned " << inputs.pinnedOnly;
    }
}

TEST(UnderstandView, ChangesClearSavedPlaybackOnlyForAnotherPassageOfTheSameProject) {
    // Remembers the last view from one call of follow to the next, so each expectation below
    // depends on the calls before it.
    UnderstandViewKeys keys;
    const auto follow = [&keys](const char* scope, std::optional<QString> passage) {
        return followUnderstandView(keys, QString::fromLatin1(scope), passage);
    };

    // Nothing was shown before, so the previous scope is the current one and there is nothing to
    // clear.
    const auto first = follow("project-1", u"p1"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->previousScope, u"project-1"_s);
    EXPECT_FALSE(first->clearScope);

    EXPECT_FALSE(follow("project-1", u"p1"_s)) << "the same view again is no change";

    // The project changes while the passage stays p1. The result names the scope that was left,
    // and its playback is kept.
    const auto otherProject = follow("project-2", u"p1"_s);
    ASSERT_TRUE(otherProject);
    EXPECT_EQ(otherProject->previousScope, u"project-1"_s);
    EXPECT_FALSE(otherProject->clearScope);

    // The only step that clears: the project stays the same and the passage goes from p1 to p2.
    const auto otherPassage = follow("project-2", u"p2"_s);
    ASSERT_TRUE(otherPassage);
    EXPECT_TRUE(otherPassage->clearScope);

    // Going from p2 to no passage is a change, but not one to another passage, so nothing is
    // cleared.
    const auto noPassage = follow("project-2", std::nullopt);
    ASSERT_TRUE(noPassage);
    EXPECT_FALSE(noPassage->clearScope);
    const auto afterNone = follow("project-2", u"p3"_s);
    ASSERT_TRUE(afterNone);
    EXPECT_FALSE(afterNone->clearScope) << "no passage was shown to compare with";
}

TEST(SourceSubtitle, NamesTheTakesOwnPassageOnlyWhereItDiffers) {
    TranslationRecording labelled = test::makeTake();
    labelled.label = u"Elder's telling"_s;
    // Each end holds book, chapter and verse: 43, 003 and 016 to 018, which the subtitle shows as
    // John 3:16–18.
    labelled.indexReference = u"43003016-43003018"_s;
    TranslationRecording unlabelled = labelled;
    unlabelled.label.reset();
    TranslationRecording bare = unlabelled;
    // With neither a name nor a reference of its own, the take gets an empty subtitle.
    bare.indexReference.clear();
    TranslationRecording blank = labelled;
    blank.label = u" "_s;
    // A name from elsewhere that overrides the direction and never ends it.
    TranslationRecording overriding = labelled;
    overriding.label = u"\u202Eabc"_s;

    // The second column is the passage on screen. The take's own passage is left out when the two
    // are equal, as in the first row, and added when they differ, even if the shown range contains
    // it: verses 1 to 21 include 16 to 18. A blank name counts as none, so only the passage is
    // left.
    const std::tuple<TranslationRecording, QString, QString> cases[] = {
        {labelled, u"43003016-43003018"_s, u"Elder's telling"_s},
        {labelled, u"43003001-43003021"_s, u"Elder's telling · John 3:16–18"_s},
        {unlabelled, {}, u"John 3:16–18"_s},
        {bare, u"43003016-43003018"_s, {}},
        {blank, {}, u"John 3:16–18"_s},
        {overriding, u"43003001-43003021"_s, u"abc · John 3:16–18"_s},
    };
    for (const auto& [take, shown, expected] : cases) {
        EXPECT_EQ(sourceRecordingSubtitleForDisplay(take, shown, u"en"_s), expected) << shown;
    }
}

} // namespace
} // namespace orvel
