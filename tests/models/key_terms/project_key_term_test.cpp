/*
 * Pins down the life of a key term: read from JSON and written back, merged with another copy,
 * sorted, searched, described by its source, and its audio paths moved between an absolute and a
 * stored form. Each test stands alone and builds its own terms. The JSON tests go through read,
 * and tests that depend on order in time take their moments from at, so no result hangs on the
 * clock.
 */
#include "models/key_terms/key_term_audio_path.h"
#include "models/key_terms/key_term_merge.h"
#include "models/key_terms/key_term_query.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Minutes count from one fixed moment, so at(9) lies 60,000 ms before at(10) and can stand for an
// older edit.
Timestamp at(int minute) {
    return Timestamp::fromMilliseconds(1'700'000'000'000 + minute * 60'000);
}

ProjectKeyTerm read(QByteArrayView json) {
    return ProjectKeyTerm::fromJson(parseJson(json));
}

// The second record mixes readable members with unknown ones: an extra "tone", a source kind spelt
// "Article" with a capital, an empty source, and passage references that are no range. Reading has
// to hold on to them, or saving a term would lose data that this code does not understand.
TEST(ProjectKeyTerm, WritesBackWhatItCannotRead) {
    const QByteArray stored[] = {
        R"({"id":"a"})",
        R"({"id":"a","term":{"label":"x","audioRef":"y","tone":1},)"
        R"("translation":{"text":"t","audioPath":"p","audioDurationMs":5},"remark":{"new":[1]},)"
        R"("sources":[{"kind":"delivery","deliveryCode":"d","termId":"i","z":0},)"
        R"({"kind":"fiaTerm","language":"en","name":"n"},)"
        R"({"kind":"article","resourceCode":"dictionary","contentId":7,"language":"en"},)"
        R"({"b":1,"kind":"Article"},{}],"passageRefs":["no",7,"01-2"],"handPassageRefs":["3-4"],)"
        R"("createdAt":"2025-03-01T08:15:00.000Z","updatedAt":"2025-03-01T08:15:00.000001Z",)"
        R"("deletedAt":"2025-03-02T00:00:00.000Z","xUnknownAudio":[{"field":"f","path":"q"}],"y":2})",
        R"({"id":"a","createdAt":"soon","updatedAt":"1970-01-01T00:00:00Z","deletedAt":3})",
    };
    // Bytes are compared, so key order, the leading zero of "01-2" and the microseconds in
    // "00.000001Z" have to survive as well.
    for (const QByteArray& json : stored) {
        EXPECT_EQ(toJsonBytes(read(json).toJson()), json);
    }
}

TEST(ProjectKeyTerm, MalformedFieldsCountAsMissing) {
    const auto term = read(R"({"id":1,"term":[],"remark":{"audioDurationMs":2.9},"sources":[3],)"
                           R"("passageRefs":{},"xUnknownAudio":[{"field":"","path":"p"}]})");
    // A fraction is cut off, not rounded: 2.9 becomes 2.
    EXPECT_EQ(term.remark.audioDurationMs, 2);
    // The duration was read, yet a remark with nothing but a duration is not written. The id is
    // written even when empty.
    EXPECT_EQ(toJsonBytes(term.toJson()), R"({"id":""})");

    // The key in the map overrules the id inside the entry, so "x" becomes "k". An entry that is
    // no object is dropped without failing the rest.
    const auto terms = keyTermsFromJson(parseJson(QByteArrayView(R"({"k":{"id":"x"},"bad":1})")));
    EXPECT_EQ(terms, (KeyTermMap{{u"k"_s, {.id = u"k"_s}}}));
}

// Entries that could not be read have no place among the new ranges, so they follow them in their
// old order: "no" and 7 come after "5-9".
TEST(ProjectKeyTerm, NewRangesKeepTheUnreadOnesBehindThem) {
    auto term = read(R"({"id":"a","passageRefs":["no","1-2",7]})");
    term.passageRefs = {{5, 9}};
    EXPECT_EQ(toJsonBytes(term.toJson()), R"({"id":"a","passageRefs":["5-9","no",7]})");
    EXPECT_EQ(ProjectKeyTerm::fromJson(term.toJson()), term);

    // Refused in turn: an end before its start, three parts, a negative start, letters, and a
    // single number without a dash.
    for (const auto* text : {u"3-1", u"1-2-3", u"-5-7", u"a-b", u"12"}) {
        EXPECT_FALSE(TermPassageRange::parse(text));
    }
    EXPECT_EQ(TermPassageRange::parse(u" 5 - 9 "), (TermPassageRange{5, 9}));
}

// The local copy was last touched at minute 10, and a tie or an incoming copy without any time
// leaves it in place. A deletion counts as a touch: at minute 11 it wins, at 9 it loses, and an
// update at 12 wins although the deletion beside it is older.
TEST(KeyTermMerge, OnlyAKnownLaterCopyWins) {
    const ProjectKeyTerm local{
        .translation = {.audioPath = u"a"_s}, .remark = {.audioPath = u"b"_s}, .updatedAt = at(10)};
    const struct {
        ProjectKeyTerm incoming;
        bool wins;
        QStringList replaced;
    } cases[] = {
        {{.updatedAt = at(10)}, false, {}},
        {{}, false, {}},
        {{.translation = {.audioPath = u"a"_s}, .updatedAt = at(15)}, true, {u"b"_s}},
        {{.translation = {.audioPath = u"a"_s}, .deletedAt = at(11)}, true, {u"a"_s, u"b"_s}},
        {{.deletedAt = at(9)}, false, {}},
        {{.updatedAt = at(12), .deletedAt = at(9)}, true, {u"a"_s, u"b"_s}},
    };
    for (const auto& [incoming, wins, replaced] : cases) {
        const auto merge =
            mergeProjectKeyTerms({{u"t"_s, local}}, {{u"new"_s, {}}, {u"t"_s, incoming}});
        // Local terms keep their place and new ones follow, although the incoming map lists "new"
        // first.
        EXPECT_EQ(merge.terms.keys(), (QStringList{u"t"_s, u"new"_s}));
        EXPECT_EQ(merge.terms.value(u"t"_s), wins ? incoming : local);
        EXPECT_EQ(merge.replacedAudio, replaced);
    }
}

TEST(KeyTermQuery, ListsUntranslatedTermsFirstAndSearchesEveryText) {
    // Label "0" would sort first, but its recorded translation sends it to the end. "B" and "b"
    // tie without regard to case, so the creation time puts "sooner" ahead. The deleted term is
    // left out.
    const auto sorted = sortedProjectKeyTerms({
        {.id = u"recorded"_s, .term = {u"0"_s}, .translation = {.audioPath = u"x"_s}},
        {.id = u"later"_s, .term = {u"b"_s}, .createdAt = at(2)},
        {.id = u"gone"_s, .deletedAt = at(1)},
        {.id = u"sooner"_s, .term = {u"B"_s}, .createdAt = at(1)},
        {.id = u"a"_s, .term = {u"a"_s}},
    });
    QStringList ids;
    std::ranges::transform(sorted, std::back_inserter(ids), &ProjectKeyTerm::id);
    EXPECT_EQ(ids.join(u' '), u"a sooner later recorded"_s);

    // A blank query matches even a term without any text.
    EXPECT_TRUE(keyTermFieldsMatchQuery(u"  "_s, {}));
    EXPECT_TRUE(keyTermFieldsMatchQuery(u" GRACE"_s, {.remark = u"by Grace"_s}));
    EXPECT_FALSE(keyTermFieldsMatchQuery(u"law"_s, {.remark = u"by grace"_s}));
}

TEST(TermSource, IsDescribedByItsKind) {
    const TermSourceLabels labels{
        [](const QString& code) { return articleFeedDisplayName(code, u"Dictionary"_s, {}); },
        u"Article"_s, u"Imported terms"_s, u"Key Terms"_s};
    // A name is trimmed before it is joined to its label, and a missing one leaves the label
    // without a separator. An article code for which the lookup yields no name falls back to the
    // general article label.
    const std::pair<TermSourcePointer, QString> cases[] = {
        {FiaTermSource{.name = u" Logos "_s}, u"Key Terms · Logos"_s},
        {FiaTermSource{}, u"Key Terms"_s},
        {DeliveryTermSource{}, u"Imported terms"_s},
        {ArticleTermSource{u"dictionary"_s}, u"Dictionary"_s},
        {ArticleTermSource{u"translation_words"_s}, u"Article"_s},
        {OpaqueTermSource{}, {}},
    };
    for (const auto& [source, description] : cases) {
        EXPECT_EQ(describeTermSource(source, labels), description);
    }
}

TEST(KeyTermAudioPath, SurvivesAnotherSupportFolder) {
    // A path is cut at its known folder, so one saved under another root, or with backslashes,
    // still resolves under "/s". When the folder name occurs twice, the last one counts.
    const struct {
        QString path, stored, resolved;
    } cases[] = {
        {uR"(C:\Old\project_key_terms\x.m4a)"_s, u"project_key_terms/x.m4a"_s,
         u"/s/project_key_terms/x.m4a"_s},
        {u"/o/project_key_terms/project_key_terms/x"_s, u"project_key_terms/x"_s,
         u"/s/project_key_terms/x"_s},
        {u"/o/recordings/import_17/k/a"_s, u"recordings/import_17/k/a"_s,
         u"/s/recordings/import_17/k/a"_s},
        {u"/s/recordings/imports/a"_s, u"recordings/imports/a"_s, u"/s/recordings/imports/a"_s},
    };
    for (const auto& [path, stored, resolved] : cases) {
        EXPECT_EQ(storeKeyTermAudioPath(path, u"/s"_s), stored);
        EXPECT_EQ(resolveKeyTermAudioPath(stored, u"/s"_s), resolved);
    }
    // These stay as they are in both directions: "/sx/a" merely begins with the same letters as
    // the root, the bare folder names no file, and ".." would climb out of the folder.
    for (const QString& path : {u" "_s, u"/sx/a"_s, u"../a"_s, uR"(D:\a)"_s,
                                u"/o/project_key_terms"_s, u"project_key_terms/../../a"_s}) {
        EXPECT_EQ(storeKeyTermAudioPath(path, u"/s"_s), path);
        EXPECT_EQ(resolveKeyTermAudioPath(path, u"/s"_s), path);
    }

    const KeyTermMap stored{{u"t"_s,
                             {.term = {.audioRef = u"content/a"_s},
                              .remark = {.audioPath = u"project_key_terms/r"_s},
                              .retainedAudio = {{u"f"_s, u"project_key_terms/f"_s}}}}};
    const KeyTermMap resolved = withResolvedKeyTermAudio(stored, u"/s"_s);
    // The audioRef is not a file path of the term, so it is neither resolved nor listed.
    EXPECT_EQ(resolved.value(u"t"_s).namedAudioPaths(),
              (QStringList{u"/s/project_key_terms/r"_s, u"/s/project_key_terms/f"_s}));
    // No root is needed on the way back, because the folder name inside the path shows where to
    // cut.
    EXPECT_EQ(withStoredKeyTermAudio(resolved, {}), stored);
    EXPECT_TRUE(keyTermAudioNeedsSupportRoot(stored));
    EXPECT_FALSE(keyTermAudioNeedsMigration(stored));
    EXPECT_TRUE(keyTermAudioNeedsMigration(resolved));
}

} // namespace
} // namespace orvel
