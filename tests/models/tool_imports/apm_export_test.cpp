/*
 * Builds small export tables in memory and checks what parseApmExport makes of them, along with
 * the helpers that read stages, segments, anchors and entry names. Tables are keyed by name and
 * joined by id: passages to sections, plans and projects, media to passages, and comments through
 * discussions to media. Much of the input is deliberately uneven, with numbers as text, JSON
 * inside strings, missing links and rows of the wrong type. The expected outcome is that a bad row
 * or value is dropped or read as missing while the rest is still imported.
 */
#include "models/tool_imports/apm_export.h"
#include "models/tool_imports/apm_references.h"
#include "scripture/verse_text.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

Json row(std::string_view id, Json attributes, Json relationships = Json::object()) {
    return {{"id", id},
            {"attributes", std::move(attributes)},
            {"relationships", std::move(relationships)}};
}

// The second way a row may point to another, beside a plain attribute such as plan-id; the tests
// mix the two to show that both are followed.
Json related(std::string_view id) {
    return {{"data", {{"id", id}}}};
}

TEST(ApmExport, ReadsPassagesInPlanOrderWithTheirNewestVersionFirst) {
    ApmTables tables;
    // This table wraps its rows in a data key while the others are bare arrays, and both shapes
    // are read.
    tables[u"projects"_s] = {{"data", {row("9", {{"name", "Luke"}, {"language-name", "luke"}})}}};
    tables[u"plans"_s] = Json::array({row("pl1", {}, {{"project", related("9")}}),
                                      row("pl2", {}, {{"project", related("other")}})});
    // Sequence numbers come as numbers or as text. The third section has the lowest, 0, but hangs
    // from a plan of another project, so that number must not bring its passage to the front.
    tables[u"sections"_s] =
        Json::array({row("s1", {{"plan-id", "pl1"}, {"sequencenum", 2}}),
                     row("s2", {{"sequencenum", "1"}}, {{"plan", related("pl1")}}),
                     row("s3", {{"plan-id", "pl2"}, {"sequencenum", 0}})});
    // The last three entries add no passage: a blank id, an id already taken, where the first row
    // wins and the book stays LUK, and a value that is no row at all.
    tables[u"passages"_s] = Json::array({
        row("p1", {{"section-id", "s1"},
                   {"book", "luk"},
                   {"start-chapter", "1"},
                   {"start-verse", 1.9},
                   {"end-chapter", 3000000},
                   {"end-verse", "-4"}}),
        row("p2", {{"sequencenum", 5}}, {{"section", related("s2")}}),
        row("p3", {{"section-id", "s3"}}),
        row("p4", {{"section-id", "missing"}}),
        row(" ", {}),
        row("p1", {{"book", "again"}}),
        "not a row",
    });
    tables[u"attachedmediafiles"_s] = Json::array({row("m1", {{"audio-url", " media\\a.mp3 "}})});
    // A null artifact type counts as none and the version is kept, but an empty or filled string
    // excludes the row, so n1 and n2 do not appear among the versions.
    tables[u"mediafiles"_s] = Json::array({
        row("m1", {{"passage-id", "p1"}, {"version-number", 1}, {"transcription", " hi "}}),
        row("m3", {{"passage-id", "p1"}, {"version-number", "3"}}),
        row("m2b", {{"passage-id", "p1"}, {"version-number", 2}}),
        row("m2a", {{"passage-id", "p1"}, {"version-number", 2}, {"artifact-type-id", nullptr}}),
        row("n1", {{"passage-id", "p1"}, {"artifact-type-id", ""}}),
        row("n2", {{"passage-id", "p1"}, {"artifact-type-id", "x"}}),
        row("m9", {{"passage-id", "p2"}}),
    });

    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    EXPECT_EQ(apmProjectName(*apm), u"Luke"_s);
    EXPECT_EQ(apm->projectId, u"9"_s);
    QStringList order;
    for (const ApmPassage& passage : apm->passages) {
        order.append(passage.id);
    }
    // s2 (1) before s1 (2); s3 belongs to another project's plan and sorts with the unknown.
    EXPECT_EQ(order, (QStringList{u"p2"_s, u"p1"_s, u"p3"_s, u"p4"_s}));
    const ApmPassage& first = apm->passages[1];
    EXPECT_EQ(first.book, u"LUK"_s);
    EXPECT_EQ(first.bookNumber, 42);
    EXPECT_EQ(first.startChapter, 1);
    // Fractions are cut off, not rounded: 1.9 reads as verse 1.
    EXPECT_EQ(first.startVerse, 1);
    // No verse has these: they read as missing.
    EXPECT_EQ(first.endChapter, 0);
    EXPECT_EQ(first.endVerse, 0);
    QStringList versions;
    for (const ApmMedia& media : first.media) {
        versions.append(media.id);
    }
    // The version is compared as a number even when it is text. The two rows with version 2 come
    // out as m2a, m2b although the table lists them the other way round.
    EXPECT_EQ(versions, (QStringList{u"m3"_s, u"m2a"_s, u"m2b"_s, u"m1"_s}));
    // The address comes from the attachedmediafiles row with the same id. It is trimmed here, but
    // its backslash stays until apmMediaEntryName turns it into an entry name.
    EXPECT_EQ(first.media.last().audioUrl, u"media\\a.mp3"_s);
    EXPECT_EQ(first.media.last().transcription, u"hi"_s);
    EXPECT_EQ(apm->passages[0].media.size(), 1);
}

TEST(ApmExport, ReadsNumericIdsAsText) {
    ApmTables tables;
    tables[u"passages"_s] = Json::array({{{"id", 5}, {"attributes", {{"book", 42}}}}});
    // The numeric link 5 still finds its passage, because both sides are turned into text before
    // they are compared.
    tables[u"mediafiles"_s] = Json::array({{{"id", 7.5}, {"attributes", {{"passage-id", 5}}}}});
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    EXPECT_EQ(apm->passages[0].id, u"5"_s);
    EXPECT_EQ(apm->passages[0].book, u"42"_s);
    ASSERT_EQ(apm->passages[0].media.size(), 1);
    EXPECT_EQ(apm->passages[0].media[0].id, u"7.5"_s);
}

TEST(ApmExport, HasNoneWithoutPassages) {
    EXPECT_FALSE(parseApmExport({}));
    // Neither a bare string nor a row with an empty id counts as a passage, so the result is the
    // same as with no table.
    EXPECT_FALSE(parseApmExport({{u"passages"_s, Json::array({"x", row("", {})})}}));
}

TEST(ApmExport, NamesCannotTurnTheTextAfterThemAround) {
    ApmTables tables;
    tables[u"projects"_s] = Json::array(
        {row("9", {{"name", "Luke\u202E evil\u0007"}, {"language-name", "Hausa\u2067\n"}})});
    tables[u"passages"_s] =
        Json::array({row("p1", {{"title", "Intro\u202Dsong\u2069\u0001"}, {"book", "x\u202Ay"}})});
    tables[u"mediafiles"_s] = Json::array({row("m1", {{"passage-id", "p1"}})});
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    // Direction and control characters are taken out without a space in their place, and only then
    // are the two names joined by the dash.
    EXPECT_EQ(apmProjectName(*apm), u"Luke evil — Hausa"_s);
    ASSERT_EQ(apm->passages.size(), 1);
    EXPECT_EQ(apm->passages.first().title, u"Introsong"_s);
    EXPECT_EQ(apm->passages.first().book, u"XY"_s);
}

TEST(ApmExport, NamesAreNoLongerThanAFileNameCanBe) {
    // A cut between the halves of a surrogate pair would leave a lone half.
    const std::string longName = "\u2067" + std::string(254, 'n') + "\U0001F600" + "tail";
    const std::string hugeName(1 << 20, 'h');
    ApmTables tables;
    tables[u"projects"_s] =
        Json::array({row("9", {{"name", hugeName}, {"language-name", longName}})});
    tables[u"passages"_s] = Json::array({row("p1", {{"title", hugeName}})});
    tables[u"mediafiles"_s] = Json::array({row("m1", {{"passage-id", "p1"}})});
    tables[u"users"_s] = Json::array({row("u1", {{"name", longName}})});
    tables[u"discussions"_s] = Json::array({row("d1", {{"mediafile-id", "m1"}})});
    tables[u"comments"_s] = Json::array(
        {row("c1", {{"discussion-id", "d1"}, {"comment-text", "Hi"}, {"creator-user-id", "u1"}})});
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    // Plain letters use the full limit of 255, which shows that the 254 below comes from the
    // surrogate pair alone.
    EXPECT_EQ(apm->projectName, QString(255, u'h'));
    EXPECT_EQ(apm->languageName, QString(254, u'n'));
    EXPECT_EQ(apm->passages.first().title, QString(255, u'h'));
    ASSERT_EQ(apm->comments.size(), 1);
    EXPECT_EQ(apm->comments.first().authorName, QString(254, u'n'));
    EXPECT_EQ(apm->comments.first().text, u"Hi"_s);
}

TEST(ApmExport, ATranscriptionKeepsWhatHoursOfSpeechCouldSay) {
    const std::string verses = "\\v 1 In the beginning \\v 2 " + std::string(1 << 20, 'w');
    ApmTables tables;
    tables[u"passages"_s] = Json::array({row("p1", {{"title", "Song"}})});
    tables[u"mediafiles"_s] =
        Json::array({row("m1", {{"passage-id", "p1"}, {"transcription", verses}})});
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    const QString& transcription = apm->passages.first().media.first().transcription;
    // A transcription gets a far higher limit than a name, 262'144 characters, and is cut at its
    // end, so the verse tags at its start remain.
    EXPECT_EQ(transcription.size(), 256 * 1024);
    EXPECT_TRUE(transcription.startsWith(u"\\v 1 In the beginning \\v 2 www"_s));
}

TEST(ApmExport, ATitleThatShowsNothingLeavesThePassageNamedByItsId) {
    // Spaces, direction marks and zero-width characters do not count as visible, alone or
    // together. The mark before the Hebrew title stays because letters follow it, whereas the
    // isolates around Intro are removed and the rest trimmed.
    const std::pair<std::string, QString> cases[] = {
        {"\u202B\u202C", u"Passage p1"_s},
        {"\u202B \u202C", u"Passage p1"_s},
        {" \u200F\u200E\u061C ", u"Passage p1"_s},
        {" ", u"Passage p1"_s},
        {"\u200B\u2060\uFEFF", u"Passage p1"_s},
        {"\u200F\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA",
         u"\u200F\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA"_s},
        {"\u2067 Intro \u2069", u"Intro"_s},
    };
    for (const auto& [title, label] : cases) {
        ApmTables tables;
        tables[u"passages"_s] = Json::array({row("p1", {{"title", title}})});
        tables[u"mediafiles"_s] = Json::array({row("m1", {{"passage-id", "p1"}})});
        const auto apm = parseApmExport(tables);
        ASSERT_TRUE(apm);
        EXPECT_EQ(apmPassageLabel(apm->passages.first()), label) << title;
    }
    // What earlier versions named such a passage by, so that it is found again.
    const std::pair<std::string, QString> earlier[] = {
        {"\u202B \u202C", u" "_s}, {"\u202B\u202C", QString()}, {"\u2067 Intro \u2069", QString()}};
    for (const auto& [title, name] : earlier) {
        ApmTables tables;
        tables[u"passages"_s] = Json::array({row("p1", {{"title", title}})});
        const auto apm = parseApmExport(tables);
        ASSERT_TRUE(apm);
        EXPECT_EQ(apm->passages.first().earlierTitle, name) << title;
    }
}

TEST(ApmPassageStage, ComesFromTheNewestStateElseTheDoneStep) {
    // The last state that is not blank decides, trimmed and in any letter case, so the blank after
    // Reviewing is passed over and an earlier approved does not outweigh what follows it. The flag
    // for the done step matters when no state is left, and without either the stage is draft.
    const std::tuple<QStringList, bool, ApmPassageStage> cases[] = {
        {{u"recorded"_s, u"Synced "_s}, false, ApmPassageStage::affirmed},
        {{u"approved"_s, u"«recorded»"_s}, false, ApmPassageStage::draft},
        {{u"done"_s, u"Reviewing"_s, u" "_s}, false, ApmPassageStage::refine},
        {{u""_s, u" "_s}, true, ApmPassageStage::affirmed},
        {{}, false, ApmPassageStage::draft},
    };
    for (const auto& [trail, done, stage] : cases) {
        EXPECT_EQ(apmPassageStage(trail, done), stage) << trail.join(u',').toStdString();
    }
    // Step ids are held as text, so the number 7 in the JSON must be turned into text to match.
    const QSet<QString> doneSteps{u"7"_s};
    EXPECT_TRUE(
        apmDoneStepComplete(uR"({"completed": [{"stepid": 7, "complete": true}]})"_s, doneSteps));
    // Completion must be a real boolean; the text true does not count. Broken JSON reads as not
    // complete.
    EXPECT_FALSE(apmDoneStepComplete(uR"({"completed": [{"stepid": "7", "complete": "true"}]})"_s,
                                     doneSteps));
    EXPECT_FALSE(
        apmDoneStepComplete(uR"({"completed": [{"stepid": "8", "complete": true}]})"_s, doneSteps));
    EXPECT_FALSE(apmDoneStepComplete(u"{"_s, doneSteps));
}

TEST(ApmPassageStage, OrdersTheTrailByTimeWithUndatedChangesNewest) {
    ApmTables tables;
    // The first passage has no state changes, so its stage rests on the completed step d, whose
    // tool is named done once the JSON inside the string is read and trimmed.
    tables[u"passages"_s] = Json::array(
        {row("p1", {{"step-complete", R"({"completed":[{"stepid":"d","complete":true}]})"}}),
         row("p2", {})});
    tables[u"orgworkflowsteps"_s] = Json::array({row("d", {{"tool", R"({"tool": " done "})"}})});
    // By date the trail is recorded, then done, and the undated transcribed goes last. Were it
    // sorted first, done would be the newest state and decide the stage.
    tables[u"passagestatechanges"_s] = Json::array({
        row("c1", {{"passage-id", "p2"}, {"state", "transcribed"}}),
        row("c2",
            {{"passage-id", "p2"}, {"state", "done"}, {"date-created", "2024-02-01T00:00:00Z"}}),
        row("c3", {{"passage-id", "p2"},
                   {"state", "recorded"},
                   {"date-created", "2024-01-01T00:00:00Z"}}),
    });
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    EXPECT_EQ(apm->passages[0].stage, ApmPassageStage::affirmed);
    EXPECT_EQ(apm->passages[1].stage, ApmPassageStage::refine);
}

TEST(ApmSegments, DropRegionsThatAreNotForwardSpans) {
    // The first layer holds its regions as JSON inside a string under a regions key, the second as
    // a plain array, and the trailing 5 is no layer. A region needs a start of at least 0 and an
    // end after it, so −1 to 2, 3 to 3 and the one without an end are dropped.
    const Json segments =
        R"([{"name": " Verse ", "regionInfo": "{\"regions\": [{\"start\": \"1.5\", \"end\": 2, \"label\": \" 1 \"}, {\"start\": -1, \"end\": 2}, {\"start\": 3, \"end\": 3}, {\"start\": 1}]}"},
                              {"regionInfo": [{"start": 0, "end": 0.5}]}, 5])"_json;
    EXPECT_EQ(
        decodeApmSegments(segments),
        (QList<ApmSegmentLayer>{{u" Verse "_s, {{1.5, 2, u"1"_s}}}, {u""_s, {{0, 0.5, u""_s}}}}));
    // The whole list may itself arrive as a JSON string, and must decode to the same layers.
    EXPECT_EQ(decodeApmSegments(Json(toJsonText(segments))), decodeApmSegments(segments));
    EXPECT_TRUE(decodeApmSegments(Json("[broken")).isEmpty());
}

TEST(ApmDiscussionAnchor, ComesFromTheFirstRegionElseTheSubject) {
    // Seconds become whole milliseconds, and an equal start and end give a point without an end. A
    // subject of whole numbers such as 12-14 is not read as times. In the last case the empty
    // layer is passed over, the region wins over the subject, and 0.5 ms and 1001.5 ms round up to
    // 1 and 1002.
    const std::tuple<Json, QString, std::optional<ApmAnchor>> cases[] = {
        {Json(), u"12.5-14.25"_s, ApmAnchor{12500, 14250}},
        {Json(), u" 12.5 - 12.5 "_s, ApmAnchor{12500, std::nullopt}},
        {Json(), u"12-14"_s, std::nullopt},
        {R"([{"regionInfo": []}, {"regionInfo": [{"start": 0.0005, "end": 1.0015}]}])"_json,
         u"1.0-2.0"_s, ApmAnchor{1, 1002}},
    };
    for (const auto& [segments, subject, anchor] : cases) {
        EXPECT_EQ(apmDiscussionAnchor(segments, subject), anchor) << subject.toStdString();
    }
}

TEST(ApmComments, KeepWhatAnImportTakesOfAVersesText) {
    ApmTables tables;
    tables[u"passages"_s] = Json::array({row("p1", {})});
    // The discussion needs to name a media file, but that file need not be among the tables: there
    // is no mediafiles table here and the comment is still kept.
    tables[u"discussions"_s] = Json::array({row("d1", {{"mediafile-id", "m1"}})});
    tables[u"comments"_s] = Json::array({row(
        "c1", {{"discussion-id", "d1"}, {"comment-text", "Slower " + std::string(1 << 20, 'o')}})});
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    ASSERT_EQ(apm->comments.size(), 1);
    EXPECT_EQ(apm->comments[0].text.size(), maxImportedVerseTextLength);
    EXPECT_TRUE(apm->comments[0].text.startsWith(u"Slower ooo"_s));
}

TEST(ApmComments, JoinTheirDiscussionAuthorAndVoiceInTimeOrder) {
    ApmTables tables;
    tables[u"passages"_s] = Json::array({row("p1", {})});
    tables[u"attachedmediafiles"_s] = Json::array({row("v1", {{"audio-url", "media/voice.m4a"}}),
                                                   row("v2", {{"audio-url", "../media/x.mp3"}})});
    tables[u"users"_s] = Json::array({row("u1", {{"name", "Ann"}}), row("u2", {{"name", "Bo"}})});
    // The second discussion names no media file, so its comment c4 is left out, as is c5, whose
    // discussion does not exist.
    tables[u"discussions"_s] = Json::array({
        row("d1", {{"mediafile-id", "m1"}, {"subject", "1.0-2.0"}, {"creator-user-id", "u2"}}),
        row("d2", {{"subject", "x"}}),
    });
    tables[u"comments"_s] = Json::array({
        row("c3", {{"discussion-id", "d1"},
                   {"comment-text", " later "},
                   {"creator-user-id", "u1"},
                   {"date-created", "2024-03-01T00:00:00Z"}}),
        row("c2", {{"discussion-id", "d1"},
                   {"mediafile-id", "v1"},
                   {"date-created", "2024-02-01T00:00:00Z"}}),
        row("c1", {{"discussion-id", "d1"}, {"mediafile-id", "v2"}}),
        row("c4", {{"discussion-id", "d2"}}),
        row("c5", {{"discussion-id", "none"}}),
    });
    const auto apm = parseApmExport(tables);
    ASSERT_TRUE(apm);
    ASSERT_EQ(apm->comments.size(), 3);
    const ApmComment& voice = apm->comments[0];
    EXPECT_EQ(voice.id, u"c2"_s);
    EXPECT_EQ(voice.audioEntry, u"media/voice.m4a"_s);
    // The comment names no author of its own, so the one who opened the discussion, u2, is used.
    EXPECT_EQ(voice.authorName, u"Bo"_s);
    // The anchor is taken from the discussion's subject, 1.0-2.0, since it has no segments.
    EXPECT_EQ(voice.anchor, (ApmAnchor{1000, 2000}));
    EXPECT_EQ(apm->comments[1].text, u"later"_s);
    EXPECT_EQ(apm->comments[1].authorName, u"Ann"_s);
    // The undated comment sorts last. Its audio path climbs out of the media folder, so it loses
    // the audio but is not dropped.
    EXPECT_EQ(apm->comments[2].id, u"c1"_s);
    EXPECT_EQ(apm->comments[2].audioEntry, std::nullopt);
}

TEST(ApmNames, OfTablesEntriesAndTheProject) {
    // A table must lie directly in data, with the folder in lower case. The leading number is
    // removed and the name lower-cased, while the extension may be in any case.
    const std::pair<QString, std::optional<QString>> tables[] = {
        {u"data/7_passages.json"_s, u"passages"_s},
        {u"data/Users.JSON"_s, u"users"_s},
        {u"data/sub/passages.json"_s, {}},
        {u"Data/passages.json"_s, {}},
        {u"data/passages.txt"_s, {}}};
    for (const auto& [entry, table] : tables) {
        EXPECT_EQ(apmTableName(entry), table) << entry.toStdString();
    }
    // Backslashes become slashes first, and the path must then start with media/ and name
    // something in it. Any step up through .. rules the path out, even where it comes after
    // media/, as do absolute paths and web addresses.
    const std::pair<QString, std::optional<QString>> media[] = {
        {u"media\\a.mp3"_s, u"media/a.mp3"_s},
        {u"../media/a.mp3"_s, {}},
        {u"media/../x.mp3"_s, {}},
        {u"/media/a.mp3"_s, {}},
        {u"https://x/media/a.mp3"_s, {}},
        {u"media/"_s, {}},
        {u" "_s, {}}};
    for (const auto& [url, entry] : media) {
        EXPECT_EQ(apmMediaEntryName(url), entry) << url.toStdString();
    }
    // A language that differs from the project's name only in letter case is not repeated, and an
    // empty part leaves no dash behind.
    const std::tuple<QString, QString, QString> names[] = {
        {u"Luke"_s, u"luke"_s, u"Luke"_s},
        {u""_s, u"Hausa"_s, u"Hausa"_s},
        {u"Luke"_s, u""_s, u"Luke"_s},
        {u"Luke"_s, u"Hausa"_s, u"Luke — Hausa"_s}};
    for (const auto& [project, language, name] : names) {
        EXPECT_EQ(apmProjectName({.projectName = project, .languageName = language}), name);
    }
}

} // namespace
} // namespace orvel
