/*
 * Checks KeyTermMap, a glossary that can stay as the raw bytes of a project's row until it is
 * first read, and the migration checks for its audio paths. Maps made by stored() are held against
 * those of decoded(), which parses at once. Copies share their content until one is edited, and
 * they note which terms changed so that comparing and saving need not visit the whole glossary.
 * The migration check on raw bytes must not miss a path that the decoded check would find.
 */
#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QString support = u"/s"_s;

// The audio paths are resolved here as well, because a stored glossary also gives absolute paths
// below the support folder once it is read.
KeyTermMap decoded(QByteArrayView terms) {
    return withResolvedKeyTermAudio(keyTermsFromJson(parseJson(terms)), support);
}

/// The glossary as it stands in a project's row, among the row's other members.
KeyTermMap stored(const QByteArray& terms) {
    // The glossary is passed as an offset and a size within the row. indexOf takes the first
    // match, so the terms must not also occur in the text before them.
    const QByteArray row = R"({"id":"p","keyTerms":)" + terms + R"(,"name":"n"})";
    return KeyTermMap::fromStoredRecord(row, row.indexOf(terms), terms.size(), support);
}

// Each entry has its purpose: a has a relative path, b is no object and is dropped, c carries an
// id other than its key and is deleted, and d holds audio under a member that the model doesn't
// know.
const QByteArray glossary =
    R"({"a":{"term":{"label":"x"},"translation":{"text":"t","audioPath":"project_key_terms/a"}},)"
    R"("b":3,"c":{"id":"z","deletedAt":"2025-03-02T00:00:00.000Z"},)"
    R"("d":{"xUnknownAudio":[{"field":"f","path":"project_key_terms/f"}]}})";

TEST(KeyTermMap, AStoredGlossaryReadsAsItsDecodedForm) {
    for (const QByteArray& terms : {glossary, QByteArray("null"), QByteArray("[1]"), "{}"_ba}) {
        const KeyTermMap lazy = stored(terms);
        const KeyTermMap copy = lazy;
        EXPECT_FALSE(copy.isDecoded()) << terms.toStdString();
        // Comparing two untouched copies must not decode them, as the next check confirms.
        EXPECT_EQ(copy, lazy) << terms.toStdString();
        EXPECT_FALSE(copy.isDecoded()) << terms.toStdString();

        EXPECT_EQ(lazy.map(), decoded(terms).map()) << terms.toStdString();
        // Reading one copy decodes for both, so the work is done once however many copies exist.
        EXPECT_TRUE(copy.isDecoded()) << terms.toStdString();
    }
    const KeyTermMap lazy = stored(glossary);
    EXPECT_EQ(lazy.keys(), (QStringList{u"a"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(lazy.value(u"a"_s).translation.audioPath, u"/s/project_key_terms/a"_s);
    // The key in the map wins over the id z inside the term. A deleted term stays in the map and
    // is only marked.
    EXPECT_EQ(lazy.value(u"c"_s).id, u"c"_s);
    EXPECT_TRUE(lazy.value(u"c"_s).isDeleted());
}

TEST(KeyTermMap, AnEditBeforeTheFirstReadChangesOnlyItsOwnCopy) {
    const KeyTermMap original = stored(glossary);
    KeyTermMap edited = original;
    // This first access has to decode the glossary and part from the original at the same time;
    // the audio path must still be resolved in the edited copy.
    edited[u"a"_s].translation.text = u"new"_s;
    edited.remove(u"c"_s);
    edited.insert(u"e"_s, {.id = u"e"_s});

    EXPECT_EQ(original, decoded(glossary));
    EXPECT_EQ(edited.keys(), (QStringList{u"a"_s, u"d"_s, u"e"_s}));
    EXPECT_EQ(edited.value(u"a"_s).translation.text, u"new"_s);
    EXPECT_EQ(edited.value(u"a"_s).translation.audioPath, u"/s/project_key_terms/a"_s);
    EXPECT_NE(edited, original);
}

TEST(KeyTermMap, CopiesThatChangedApartAreComparedByWhatChanged) {
    KeyTermMap first = decoded(glossary);
    first[u"a"_s].translation.text = u"first"_s;
    using Edit = std::function<void(KeyTermMap&)>;
    struct Case {
        const char* what;
        Edit edit;
        bool equal;
        bool inOrder;
    };
    // Taken out by value, so that a case can put back exactly the term that was there.
    const ProjectKeyTerm a = first.value(u"a"_s);
    const ProjectKeyTerm d = first.value(u"d"_s);
    // Equality ignores the order of the terms, while sameInOrder does not: removing a and
    // inserting it again moves it to the end, so the maps are equal but not in order. A term saved
    // unchanged may be noted yet must not count as a difference. An edit made through edit()
    // leaves no note of its term, so the comparison must find it by other means.
    const Case cases[] = {
        {"nothing", [](KeyTermMap&) {}, true, true},
        {"a term changed", [](KeyTermMap& m) { m[u"d"_s].term.label = u"x"_s; }, false, false},
        {"a term saved as it was", [&d](KeyTermMap& m) { m.insert(u"d"_s, d); }, true, true},
        {"a term put last",
         [&a](KeyTermMap& m) {
             m.remove(u"a"_s);
             m.insert(u"a"_s, a);
         },
         true, false},
        {"a term gone", [](KeyTermMap& m) { m.remove(u"c"_s); }, false, false},
        {"a term dropped by a test",
         [](KeyTermMap& m) {
             m.removeIf([](const QString& id, const auto&) { return id == "c"; });
         },
         false, false},
        {"a term added", [](KeyTermMap& m) { m.insert(u"e"_s, {.id = u"e"_s}); }, false, false},
        {"an edit that is not noted", [](KeyTermMap& m) { m.edit()[u"d"_s].term.label = u"x"_s; },
         false, false},
    };
    for (const auto& [what, edit, equal, inOrder] : cases) {
        KeyTermMap second = first;
        edit(second);
        EXPECT_EQ(first == second, equal) << what;
        EXPECT_EQ(second == first, equal) << what;
        EXPECT_EQ(KeyTermMap::sameInOrder(first, second), inOrder) << what;
        // Comparing the plain maps term by term gives the reference answer, which the shortcut
        // through the noted terms must match.
        EXPECT_EQ(KeyTermMap::sameInOrder(first, second),
                  std::ranges::equal(first.map(), second.map()))
            << what;
    }
}

// A glossary filled in bulk, as by seeding or a restore, and then edited term by term: each save
// compares and writes again the terms that its line of copies has noted.
TEST(KeyTermMap, AnEditAfterABulkFillIsToldApartByFewTerms) {
    KeyTermMap terms;
    for (int number = 0; number < 40'000; ++number) {
        const QString id = u"term-%1"_s.arg(number);
        terms.insert(id, {.id = id});
    }
    KeyTermMap edited = terms;
    edited[u"term-20000"_s].translation.text = u"edited"_s;
    // The set may name more terms than really changed, but it must not leave one out. The 40,000
    // inserts of the fill must not remain in it, or each later comparison would go through them
    // all again.
    const std::optional<QSet<QString>> changed = edited.changedSince(terms);
    ASSERT_TRUE(changed.has_value());
    EXPECT_TRUE(changed->contains(u"term-20000"_s));
    EXPECT_LE(changed->size(), 257) << "thousands noted made every later save cost milliseconds";
    EXPECT_NE(edited, terms);
    EXPECT_EQ(edited.value(u"term-1"_s), terms.value(u"term-1"_s));
}

TEST(KeyTermAudioPath, StoredTermsNeedMigrationWhereDecodedOnesDo) {
    const std::pair<QByteArray, bool> cases[] = {
        {glossary, false},
        {R"({"a":{"translation":{"audioPath":"/o/project_key_terms/a"}}})", true},
        {R"({"a":{"remark":{"audioPath":"C:\\Old\\project_key_terms\\x.m4a"}}})", true},
        {R"({"a":{"xUnknownAudio":[1,{"field":"f","path":"/s/recordings/imports/a"}]}})", true},
        {R"({"a":{"translation":{"audioPath":7},"term":{"audioRef":"/s/content/a"}}})", false},
        {R"({"a":{"translation":{"text":"/s/project_key_terms/a"}}})", false},
        {R"({"a":[{"translation":{"audioPath":"/s/project_key_terms/a"}}]})", false},
        {R"({"a":{"translation":{"audioPath":"\u002fs/project_key_terms/a"}}})", true},
        {"null", false},
    };
    for (const auto& [terms, needs] : cases) {
        EXPECT_EQ(keyTermAudioNeedsMigration(keyTermsFromJson(parseJson(terms)), support), needs)
            << terms.toStdString();
        EXPECT_EQ(storedKeyTermAudioNeedsMigration(terms.toStdString(), support), needs)
            << terms.toStdString();
    }
    // A path that a repeated key hides may be tried too: that costs only a full decoding.
    EXPECT_TRUE(storedKeyTermAudioNeedsMigration(
        R"({"a":{"translation":{"audioPath":"/s/x/project_key_terms/a","audioPath":"b"}}})",
        support));
}

} // namespace
} // namespace orvel
