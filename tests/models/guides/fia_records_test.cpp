/*
 * Checks how the records of a book guide are read from JSON and written back. Missing keys take
 * defaults, while a value of the wrong type mostly raises JsonError for the whole book, however
 * deep it lies. Writing puts out every key in a fixed order, so a book can be compared as text as
 * well as by value.
 */
#include "models/guides/fia_records.h"

#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FiaRecords, ReadsDefaultsAndFillsUntitledSteps) {
    // A null title counts as missing. Two fields are lenient about type: a content id given as a
    // number becomes text, and a license that is no text is read as empty.
    const auto book = FiaBookContent::fromJson(parseJson(R"({
        "language": "eng", "book_code": "GEN", "pericopes": [{
            "id": "p1", "content_id": 42, "license": 5, "title": null,
            "text_steps": [{}, {"html": "<p>b</p>"}, {"title": null}]
        }]
    })"_ba));
    EXPECT_EQ(book.bookNumber, 0);
    EXPECT_EQ(book.bookName, QString());
    ASSERT_EQ(book.pericopes.size(), 1);
    const FiaPericope& pericope = book.pericopes[0];
    EXPECT_EQ(pericope.contentId, u"42"_s);
    EXPECT_EQ(pericope.license, QString());
    EXPECT_EQ(pericope.title, QString());
    EXPECT_EQ(pericope.startUsfm, QString());
    EXPECT_EQ(pericope.endUsfm, QString());
    ASSERT_EQ(pericope.textSteps.size(), 3);
    // Steps are numbered from 1 by their place in the list, so the third is "Step 3" whether its
    // title is null or absent.
    EXPECT_EQ(pericope.textSteps[0].title, u"Step 1"_s);
    EXPECT_EQ(pericope.textSteps[1].title, u"Step 2"_s);
    EXPECT_EQ(pericope.textSteps[1].html, u"<p>b</p>"_s);
    EXPECT_EQ(pericope.textSteps[2].title, u"Step 3"_s);

    EXPECT_EQ(FiaPericope::fromJson(parseJson(R"({"content_id": "c-7"})"_ba)).contentId, u"c-7"_s);
    // An empty definition counts as none, while any markup counts as one, even without words.
    EXPECT_FALSE(FiaKeyTerm::fromJson(parseJson(R"({"definition_html": ""})"_ba)).hasDefinition());
    EXPECT_TRUE(
        FiaKeyTerm::fromJson(parseJson(R"({"definition_html": "<p/>"})"_ba)).hasDefinition());
    EXPECT_EQ(fiaMediaKindText(FiaMediaKind::videos), u"FiaMediaKind.videos"_s);
}

TEST(FiaRecords, AValueOfTheWrongTypeFailsTheWholeBook) {
    // Each text is well-formed JSON with a single misfit, so the error comes from reading the
    // record, not from parsing. A null in a list of key terms fails, although a null title is
    // allowed, and a top level that is no object fails as well.
    const char* const broken[] = {
        R"({"book_number": "3"})",
        R"({"pericopes": [{"reference_id": "1"}]})",
        R"({"pericopes": [{"title": 5}]})",
        R"({"pericopes": [7]})",
        R"({"pericopes": [{"text_steps": ["a"]}]})",
        R"({"pericopes": [{"maps": [1]}]})",
        R"({"pericopes": [{"videos": [{"duration_seconds": "2"}]}]})",
        R"({"pericopes": [{"audio_mp3": [1]}]})",
        R"({"pericopes": [{"key_terms": [null]}]})",
        R"({"pericopes": [{"passage": "MRK 1:1"}]})",
        R"([])",
    };
    for (const char* text : broken) {
        EXPECT_THROW((void)FiaBookContent::fromJson(parseJson(QByteArrayView(text))), JsonError)
            << text;
    }
}

TEST(FiaRecords, WritesEveryKeyInOrderAndReadsItBack) {
    // The step is read from an empty object at place 1, so it already holds the title "Step 1".
    // That title is written out like a given one, and the step compares equal after the round
    // trip.
    FiaPericope pericope{
        .id = u"p"_s,
        .language = u"spa"_s,
        .contentId = u"9"_s,
        .referenceId = 4,
        .title = u"Marcos 1:1-8"_s,
        .indexReference = u"41001001-41001008"_s,
        .license = u"CC BY-SA 4.0"_s,
        .version = u"1.2.0"_s,
        .startUsfm = u"MRK 1:1"_s,
        .endUsfm = u"MRK 1:8"_s,
        .audioMp3 = {u"https://x/s1.mp3"_s},
        .textSteps = {FiaStep::fromJson(parseJson("{}"_ba), 1)},
        .keyTerms = {u"luz"_s},
        .maps = {{.title = u"m"_s, .imageUrl = u"https://x/m.png"_s}},
        .images = {},
        .videos = {
            {.title = u"v"_s, .thumbnailUrl = u"t"_s, .videoUrl = u"u"_s, .durationSeconds = 3}}};
    const FiaBookContent book{.language = u"spa"_s,
                              .bookNumber = 41,
                              .bookCode = u"MRK"_s,
                              .bookName = u"Marcos"_s,
                              .pericopes = {pericope}};
    const Json json = book.toJson();
    EXPECT_EQ(FiaBookContent::fromJson(json), book);
    // Comparing the text also fixes what a round trip would miss: the order of the keys, the empty
    // list of images that is still written, and the two USFM bounds, which are plain fields in the
    // record but sit together under "passage" in JSON.
    EXPECT_EQ(
        toJsonText(json["pericopes"][0]),
        uR"({"id":"p","language":"spa","content_id":"9","reference_id":4,"title":"Marcos 1:1-8","index_reference":"41001001-41001008","license":"CC BY-SA 4.0","version":"1.2.0","passage":{"start_usfm":"MRK 1:1","end_usfm":"MRK 1:8"},"audio_mp3":["https://x/s1.mp3"],"text_steps":[{"title":"Step 1","html":""}],"key_terms":["luz"],"maps":[{"title":"m","image_url":"https://x/m.png"}],"images":[],"videos":[{"title":"v","thumbnail_url":"t","video_url":"u","duration_seconds":3}]})"_s);
    // Only name and language are set, and the other two keys are still written, as empty text.
    const FiaKeyTerm term{.name = u"luz"_s, .language = u"spa"_s};
    EXPECT_EQ(toJsonText(term.toJson()),
              uR"({"name":"luz","language":"spa","definition_html":"","audio_mp3":""})"_s);
    EXPECT_EQ(FiaKeyTerm::fromJson(term.toJson()), term);
}

} // namespace
} // namespace orvel
