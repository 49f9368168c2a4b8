/*
 * Covers the stored form of projects and collections, chiefly what happens to a row that is
 * incomplete, damaged or out of range. Reading follows three paths: a wrong type in a core field
 * throws JsonError, a damaged assistant answer is dropped by itself, and a harmless oddity reads
 * as a default. Writing leaves out optional fields that hold their default, and members the code
 * does not know are kept. The tests feed rows through read and look at the project or at the JSON
 * it writes.
 */
#include "models/projects/collection.h"
#include "models/projects/project_palette.h"
#include "support/records/round_trip.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

Project read(std::string_view row) {
    return Project::fromJson(test::json(row));
}

TEST(ProjectRecord, RoundTripsEveryKeyWithUnknownOnesFirst) {
    // One brief fills every %1 below. The current brief and that of the last version have to
    // agree, since reading takes the current one from the versions and the row would otherwise not
    // come back unchanged.
    const QString brief = uR"({"targetAudience":"all","completenessScore":17,
        "createdAt":"2025-01-01T08:00:00.000","updatedAt":"2025-01-02T08:00:00.000"})"_s;
    const QString term = toJsonText(ProjectKeyTerm{.id = u"t"_s}.toJson());
    test::expectRoundTrip<Project>(uR"({
        "zeta": {"b": [1, 2.0, null], "a": true}, "alpha": null,
        "id": "p", "name": "Mark", "bookCodes": ["MRK"], "colorIndex": 3, "projectType": "health",
        "createdAt": "2025-03-01T08:00:00.000", "updatedAt": "2025-03-02T08:00:00.000Z",
        "deletedAt": "2025-03-03T08:00:00.000", "creatorFingerprint": "A-B-C",
        "publishedRecordings": {"z": "1", "a": "2"}, "bundleType": "back_translation",
        "currentRound": 2, "translationBrief": %1,
        "briefVersions": [{"versionNumber": 4, "createdAt": "2025-01-03T08:00:00.000",
            "reason": "why", "brief": %1, "history": [{"role": "assistant", "text": "Who?"}]}],
        "briefDraft": {"history": [], "partialBrief": %1, "draft": %1,
                       "updatedAt": "2025-01-04T08:00:00.000"},
        "briefLanguage": "fr",
        "briefTranslations": {"es": {"brief": %1, "sourceFingerprint": "f"}},
        "helperThreads": {"study:p": {"conversationId": "c",
            "turns": [{"id": "1", "role": "user", "text": "Why?", "pinned": true}],
            "lastSentBriefRevision": 4}},
        "passageExplanations": {"p|fr": {
            "result": {"summary": "s", "keyTermNotes": ["k"], "culturalNotes": ["c"]},
            "briefFingerprint": "f", "language": "fr"}},
        "complianceReports": {"r|fr": {
            "report": {"overallNote": "o",
                "findings": [{"category": "c", "severity": "major", "note": "n", "excerpt": "e"}],
                "enrichmentDegraded": true, "sourceTextIsStandIn": true},
            "briefFingerprint": "f", "backTranslationFingerprint": "b", "language": "fr"}},
        "progressSummary": {"narrative": "n", "flags": ["f"],
            "checkedAt": "2025-01-05T08:00:00.000", "stalenessKey": "k", "language": "fr"},
        "keyTerms": {"t": %2},
        "stages": {"mode": "custom", "count": 2, "names": [" a", ""],
                   "updatedAt": "2025-01-06T08:00:00.000Z", "editCount": 5},
        "stageListHighWater": 6, "starterOriginId": "s"})"_s.arg(brief, term)
                                       .toStdString());
}

// Each optional value here is unreadable, out of range or equal to a default, so none may
// reappear. The six keys left are written for every project, including those this row never had.
TEST(ProjectRecord, WritesNothingOfValuesThatReadAsDefaults) {
    const Json row = read(R"({"id":"p","projectType":"oral","deletedAt":"soon","bundleType":"x",
        "stageListHighWater":2000000,"stages":7,"keyTerms":{"t":1},"briefDraft":null,
        "passageExplanations":{"old":5},"complianceReports":{"old":{}}})")
                         .toJson();
    std::vector<std::string> keys;
    for (const auto& member : row.items()) {
        keys.push_back(member.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "bookCodes", "colorIndex", "createdAt",
                                              "updatedAt"}));
}

// Wrong types in core fields are not replaced by defaults. An absent or null value differs from a
// wrong one: briefDraft may be null, as above, but not a list.
TEST(ProjectRecord, WrongTypesFailTheRow) {
    for (const char* row :
         {"[]", R"({"name":1})", R"({"bookCodes":[1]})", R"({"createdAt":1})",
          R"({"translationBrief":1,"briefVersions":[]})", R"({"briefDraft":[]})"}) {
        EXPECT_THROW(read(row), JsonError) << row;
    }
}

// The assistant's answers can be asked for again; the project and its other answers cannot be
// left out of the list for one that no longer reads.
TEST(ProjectRecord, ADamagedAssistantAnswerCostsOnlyItself) {
    const char* explanation =
        R"({"result":{"summary":"s"},"briefFingerprint":"f","language":"en"})";
    const std::string kept =
        std::string(R"("passageExplanations":{"kept|en":)") + explanation + "}";
    // Damage comes at two depths: one bad entry in a map, or a value of the wrong type in place of
    // the whole field. In both cases the name and the intact explanation have to come through.
    for (const char* damage : {R"("helperThreads":{"a":1})", R"("helperThreads":[])",
                               R"("complianceReports":{"a|en":1})", R"("complianceReports":7)",
                               R"("complianceReports":{"a|en":{"report":"x"}})",
                               R"("briefTranslations":{"fr":[]})", R"("briefTranslations":"fr")",
                               R"("progressSummary":{"flags":"a"})", R"("progressSummary":3)"}) {
        const std::string row = R"({"id":"p","name":"Mark",)" + kept + "," + damage + "}";
        const Project project = read(row);
        EXPECT_EQ(project.name, u"Mark") << damage;
        // A field that this row does not damage is missing from it and so empty too, which lets
        // the same checks serve every case.
        EXPECT_TRUE(project.helperThreads.isEmpty()) << damage;
        EXPECT_TRUE(project.complianceReports.isEmpty()) << damage;
        EXPECT_TRUE(project.briefTranslations.isEmpty()) << damage;
        EXPECT_FALSE(project.progressSummary) << damage;
        EXPECT_TRUE(project.passageExplanations.contains(u"kept|en"_s)) << damage;
    }
    // Within one map the loss is just as narrow: the bad entry goes and its neighbour stays.
    const Project project = read(std::string(R"({"passageExplanations":{"bad|en":{"result":[]},)") +
                                 R"("kept|en":)" + explanation + "}}");
    EXPECT_EQ(project.passageExplanations.keys(), QList{u"kept|en"_s});
}

// A conversation is more than an answer: the turns that the user pinned stay past one that no
// longer reads, and so does the thread past a revision of another type.
TEST(ProjectRecord, AConversationKeepsItsTurnsPastADamagedOne) {
    const Project project = read(
        R"({"name":"Mark","helperThreads":{"t":{"conversationId":"c","lastSentBriefRevision":"x",)"
        R"("turns":[{"id":"bad","text":1},{"id":"kept","text":"Why","pinned":true}]}}})");
    // Asserted first because value returns an empty thread for a missing key, and the checks after
    // it would then fail for a misleading reason.
    ASSERT_TRUE(project.helperThreads.contains(u"t"_s));
    const HelperChatThread thread = project.helperThreads.value(u"t"_s);
    EXPECT_EQ(thread.conversationId, u"c"_s);
    // The revision was text, so it is left unset instead of costing the thread.
    EXPECT_FALSE(thread.lastSentBriefRevision);
    // Stops the test before turns[0] is read from a list that might be empty.
    ASSERT_EQ(thread.turns.size(), 1);
    EXPECT_EQ(thread.turns[0].id, u"kept"_s);
    EXPECT_EQ(thread.turns[0].text, u"Why"_s);
    EXPECT_TRUE(thread.turns[0].pinned);
}

TEST(ProjectRecord, AnIntegerBeyondItsFieldIsHeldAtItsEnd) {
    // 1099511627776 is 2 to the power of 40, whose low 32 bits are all zero. Plain narrowing would
    // give 0, a valid colour index, and hide the damage.
    const Project project =
        read(R"({"name":"Mark","colorIndex":1099511627776,"currentRound":-1099511627776})");
    EXPECT_EQ(project.name, u"Mark");
    EXPECT_EQ(project.colorIndex, std::numeric_limits<int>::max());
    // The index is kept as read, and choosing the colour is what falls back to the first palette
    // entry.
    EXPECT_EQ(project.color(), projectPaletteColor(0));
    EXPECT_EQ(project.currentRound, std::numeric_limits<int>::min());
    // Holding at the end applies to numbers; a number in quotes is still a wrong type.
    EXPECT_THROW(read(R"({"colorIndex":"1"})"), JsonError);
}

TEST(ProjectRecord, ReadsTheCodesOfOlderVersions) {
    // Several stored codes lead to one value, so a row with such a code keeps its meaning instead
    // of falling back to the default type.
    EXPECT_EQ(read(R"({"projectType":"scripture"})").projectType, ProjectType::ancient);
    EXPECT_EQ(read(R"({"projectType":"radio"})").projectType, ProjectType::media);
    EXPECT_EQ(read(R"({"bundleType":"refine_response"})").bundleType, BundleType::refine);
}

TEST(ProjectRecord, TheCurrentBriefIsThatOfTheLastVersion) {
    // A row with a brief but no list of versions gets a first version made from it, dated by the
    // brief's own creation time.
    const Project old = read(R"({"translationBrief":{"createdAt":"2024-01-01T00:00:00"}})");
    const BriefVersion first = {.createdAt = test::at("2024-01-01T00:00:00"),
                                .brief = old.translationBrief.value()};
    EXPECT_EQ(old.briefVersions, QList{first});

    // An empty list is not a missing one: no version is made up for it.
    EXPECT_TRUE(read(R"({"translationBrief":{},"briefVersions":[]})").briefVersions.isEmpty());
    // When the two disagree, the last version overrules the separately stored brief, so "stale" is
    // never shown.
    EXPECT_EQ(read(R"({"translationBrief":{"targetAudience":"stale"},
                       "briefVersions":[{},{"brief":{"targetAudience":"new"}}]})")
                  .translationBrief->targetAudience,
              u"new");
}

TEST(Collections, RoundTripAndKeepTheirColourOnEveryInstall) {
    test::expectRoundTrip<Collection>(R"({"id":"c","name":"n","projectIds":["b","a"],
        "projectType":"tradition","createdAt":"2025-03-01T08:00:00.000",
        "updatedAt":"2025-03-02T08:00:00.000"})");
    // An empty id is replaced by a new one, while an id of another type fails the row below.
    EXPECT_FALSE(Collection::fromJson(test::json(R"({"id":""})")).id.isEmpty());

    for (const char* row :
         {R"({"id":1})", R"({"name":[]})", R"({"projectIds":"a"})", R"({"projectIds":["a",2]})",
          R"({"projectType":6})", R"({"createdAt":5})"}) {
        EXPECT_THROW(std::ignore = Collection::fromJson(test::json(row)), JsonError) << row;
    }
    // Null reads as empty for the name and the list, and the unreadable time is replaced by a
    // local one. None of these fails the row.
    const Collection bare = Collection::fromJson(
        test::json(R"({"name":null,"projectIds":null,"projectType":"oral","updatedAt":"soon"})"));
    EXPECT_TRUE(bare.name.isEmpty() && bare.projectIds.isEmpty());
    EXPECT_EQ(bare.projectType, ProjectType::tradition);
    EXPECT_FALSE(bare.updatedAt.isUtc());

    // The hash of this id overflows 32 bits several times.
    EXPECT_EQ(Collection{.id = u"gospels-and-acts"_s}.color(), projectPaletteColor(9));
    // An index that names no palette entry still gives a colour: 12 and -1 both get the same one.
    EXPECT_EQ(Project{.colorIndex = 12}.color(), QColor(0x3F51B5));
    EXPECT_EQ(Project{.colorIndex = -1}.color(), QColor(0x3F51B5));
}

} // namespace
} // namespace orvel
