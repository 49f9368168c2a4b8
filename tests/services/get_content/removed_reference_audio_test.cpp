/*
 * Checks, in one table of cases, which reference audios point into a removed entry, so that a near
 * miss such as a neighbouring book or folder is not swept along with it. Each row pairs an entry
 * with a reference and the answer expected, and one loop runs them all against the same folder.
 */
#include "services/get_content/removed_reference_audio.h"

#include "models/references/reference_audio.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(RemovedReferenceAudio, MatchesOnlyWhatPointsIntoTheRemovedEntry) {
    const CatalogEntry bible{.contentType = ContentType::bibleText, .publisher = u"ofxbible"_s};
    // The code is matched without regard to case, MRK against "mrk-1-1". A source without its last
    // part, "eng:mrk-1-1", names no step and does not match.
    const CatalogEntry guide{
        .contentType = ContentType::studyGuide, .languageCode = u"eng"_s, .bookCode = u"MRK"_s};
    // Book 1 matches the leading "01" of 01001001, and not the "10" of 10001001.
    const CatalogEntry notes{
        .contentType = ContentType::translatorNotes, .languageCode = u"eng"_s, .bookNumber = 1};
    const CatalogEntry source{.contentType = ContentType::sourceRecordings};
    // A path must lie below this folder: "41" followed by "0/" is folder 410, and "41/../42" leads
    // out to its neighbour.
    const QString folder = u"/r/content_bundles/src/eng/41"_s;
    const struct {
        const CatalogEntry* entry;
        ReferenceAudio reference;
        bool matches;
    } cases[] = {
        {&bible, {.type = ReferenceKind::scripture, .sourceId = u"OFXBIBLE"_s}, true},
        {&bible, {.type = ReferenceKind::scripture, .sourceId = u"other"_s}, false},
        {&guide, {.type = ReferenceKind::fiaStep, .sourceId = u"eng:mrk-1-1:0"_s}, true},
        {&guide, {.type = ReferenceKind::fiaStep, .sourceId = u"spa:mrk-1-1:0"_s}, false},
        {&guide, {.type = ReferenceKind::fiaStep, .sourceId = u"eng:mrk-1-1"_s}, false},
        {&notes, {.type = ReferenceKind::otn, .sourceId = u"eng:01001001"_s}, true},
        {&notes, {.type = ReferenceKind::otn, .sourceId = u"eng:10001001"_s}, false},
        {&notes, {.type = ReferenceKind::translationNotes, .sourceId = u"eng:01001001"_s}, false},
        {&source, {.type = ReferenceKind::source, .audioUrl = folder + u"/a/take.m4a"_s}, true},
        {&source, {.type = ReferenceKind::source, .audioUrl = folder + u"0/take.m4a"_s}, false},
        {&source,
         {.type = ReferenceKind::source, .audioUrl = folder + u"/../42/take.m4a"_s},
         false},
    };
    for (const auto& [entry, reference, matches] : cases) {
        EXPECT_EQ(matchesRemovedReferenceAudio(*entry, reference, folder), matches)
            << reference.key().toStdString() << " "
            << reference.audioUrl.value_or(QString()).toStdString();
    }
}

} // namespace
} // namespace orvel
