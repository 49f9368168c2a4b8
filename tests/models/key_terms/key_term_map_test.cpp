#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QString support = u"/s"_s;

KeyTermMap decoded(QByteArrayView terms) {
    return withResolvedKeyTermAudio(keyTermsFromJson(parseJson(terms)), support);
}

/// The glossary as it stands in a project's row, among the row's other members.
KeyTermMap stored(const QByteArray& terms) {
    const QByteArray row = R"({"id":"p","keyTerms":)" + terms + R"(,"name":"n"})";
    return KeyTermMap::fromStoredRecord(row, row.indexOf(terms), terms.size(), support);
}

const QByteArray glossary =
    R"({"a":{"term":{"label":"x"},"translation":{"text":"t","audioPath":"project_key_terms/a"}},)"
    R"("b":3,"c":{"id":"z","deletedAt":"2025-03-02T00:00:00.000Z"},)"
    R"("d":{"xUnknownAudio":[{"field":"f","path":"project_key_terms/f"}]}})";

TEST(KeyTermMap, AStoredGlossaryReadsAsItsDecodedForm) {
    for (const QByteArray& terms : {glossary, QByteArray("null"), QByteArray("[1]"), "{}"_ba}) {
        const KeyTermMap lazy = stored(terms);
        const KeyTermMap copy = lazy;
        EXPECT_FALSE(copy.isDecoded()) << terms.toStdString();
        EXPECT_EQ(copy, lazy) << terms.toStdString();
        EXPECT_FALSE(copy.isDecoded()) << terms.toStdString();

        EXPECT_EQ(lazy.map(), decoded(terms).map()) << terms.toStdString();
        EXPECT_TRUE(copy.isDecoded()) << terms.toStdString();
    }
    const KeyTermMap lazy = stored(glossary);
    EXPECT_EQ(lazy.keys(), (QStringList{u"a"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(lazy.value(u"a"_s).translation.audioPath, u"/s/project_key_terms/a"_s);
    EXPECT_EQ(lazy.value(u"c"_s).id, u"c"_s);
    EXPECT_TRUE(lazy.value(u"c"_s).isDeleted());
}

TEST(KeyTermMap, AnEditBeforeTheFirstReadChangesOnlyItsOwnCopy) {
    const KeyTermMap original = stored(glossary);
    KeyTermMap edited = original;
    edited[u"a"_s].translation.text = u"new"_s;
    edited.remove(u"c"_s);
    edited.insert(u"e"_s, {.id = u"e"_s});

    EXPECT_EQ(original, decoded(glossary));
    EXPECT_EQ(edited.keys(), (QStringList{u"a"_s, u"d"_s, u"e"_s}));
    EXPECT_EQ(edited.value(u"a"_s).translation.text, u"new"_s);
    EXPECT_EQ(edited.value(u"a"_s).translation.audioPath, u"/s/project_key_terms/a"_s);
    EXPECT_NE(edited, original);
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
