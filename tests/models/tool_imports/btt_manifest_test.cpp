/*
 * Checks how a BTT manifest is recognised, read into chapters and chunks, and named, and how take
 * numbers are read from file names. Most tests go through parse(), which runs the JSON text
 * through parseBttManifest; the book number it finds then feeds bttIndexReference, and the whole
 * manifest feeds bttProjectName.
 */
#include "models/tool_imports/btt_manifest.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// An unreadable manifest is recorded as a failure, but an empty one is returned, so the calling
// test runs on without touching an empty optional.
BttManifest parse(std::string_view text) {
    const auto manifest = parseBttManifest(parseJson(QByteArrayView(text)));
    EXPECT_TRUE(manifest) << text;
    return manifest.value_or(BttManifest{});
}

TEST(BttManifest, ReadsNumbersLooselyAndSkipsUnusableChunks) {
    // Numbers may be strings or fractions: "3" and 3.9 both give verse 3, and a missing endv
    // repeats startv. Chunks without a usable startv are dropped, as are chapters without a usable
    // number. Takes or chunks of the wrong type count as an empty list, which is why chapter 2
    // remains.
    const BttManifest manifest = parse(R"({
        "language": {"slug": "sw", "name": "Kiswahili"},
        "book": {"slug": " mrk ", "number": 41},
        "mode": "chunk",
        "manifest": [
            {"chapter": "1", "chunks": [
                {"startv": "3", "takes": [{"name": "mrk_c01_v03_t1.wav"}, {"name": null}, 7]},
                {"startv": 3.9, "endv": 5, "takes": "none"},
                {"endv": 9},
                {"startv": "4000", "takes": []},
                {"startv": 18446744073709551616},
                "odd"]},
            {"chunks": []},
            {"chapter": -1, "chunks": []},
            {"chapter": 1e300, "chunks": []},
            {"chapter": 2, "chunks": {}}]})");
    EXPECT_EQ(manifest.bookSlug, u"mrk"_s);
    EXPECT_EQ(manifest.bookNumber, 41);
    EXPECT_EQ(manifest.chapters,
              (QList<BttChapter>{{1, {{3, 3, {u"mrk_c01_v03_t1.wav"_s}}, {3, 5, {}}}}, {2, {}}}));
    EXPECT_EQ(bttProjectName(manifest), u"Mark — Kiswahili"_s);
}

TEST(BttManifest, FallsBackToTheBookNumberAndTheLanguageSlug) {
    const char* chapters = R"("manifest": [{"chapter": 1, "chunks": []}])";
    const auto withBook = [chapters](const char* book) {
        return parse(std::string(R"({"language": {"slug": "sw", "name": " "}, "book": )") + book +
                     ", " + chapters + "}");
    };
    EXPECT_EQ(withBook(R"({"slug": "xyz", "number": "41"})").bookNumber, 41);
    const BttManifest unknown = withBook(R"({"slug": "xyz", "number": 67})");
    EXPECT_EQ(unknown.bookNumber, std::nullopt);
    // 67 is no book number, so the name falls back to the slug in capitals; the blank language
    // name falls back to its slug too.
    EXPECT_EQ(bttProjectName(unknown), u"XYZ — sw"_s);
    EXPECT_EQ(bttIndexReference(unknown.bookNumber, 1, 3, 5), QString());
    EXPECT_EQ(bttIndexReference(41, 1, 3, 5), u"41001003-41001005"_s);
    // The parts are joined as digits, padded to at least three: 41, 1000 and 003. Adding 41000000
    // + 1000000 + 3 would give 42000003 instead, a key of book 42.
    EXPECT_EQ(bttIndexReference(41, 1000, 3, 5), u"411000003-411000005"_s);
}

TEST(BttManifest, NamesCannotTurnTheTextAfterThemAround) {
    const BttManifest manifest = parse(
        R"({"language": {"slug": "sw", "name": "Kiswahili\u202E\u0007"},)"
        R"( "book": {"slug": "\u2066xyz\u2069"}, "manifest": [{"chapter": 1, "chunks": []}]})");
    EXPECT_EQ(bttProjectName(manifest), u"XYZ — Kiswahili"_s);
}

TEST(BttManifest, IsRecognisedOnlyByItsShape) {
    for (const char* text :
         {R"([])", R"({"book": {}, "manifest": []})",
          R"({"book": "mrk", "manifest": [{"chunks": []}]})",
          R"({"book": {}, "manifest": [{"chunks": {}}]})", R"({"book": {}, "manifest": [1]})"}) {
        EXPECT_FALSE(isBttManifestJson(parseJson(QByteArrayView(text)))) << text;
    }
    // Empty objects and lists are enough: the shape is checked here, not whether anything can be
    // imported.
    EXPECT_TRUE(isBttManifestJson(
        parseJson(QByteArrayView(R"({"book": {}, "manifest": [{"chunks": []}]})"))));
}

TEST(BttTakeName, GivesTheTakeNumber) {
    // Folders and letter case don't matter, but the name must end in .wav. A chapter too large for
    // an int rejects the whole name, although its take number could be read.
    const std::pair<QString, std::optional<int>> cases[] = {{u"mrk_c01_v03-05_t2.wav"_s, 2},
                                                            {u"x/MRK_C1_V3_T12.WAV"_s, 12},
                                                            {u"mrk_c01_v03.wav"_s, {}},
                                                            {u"mrk_c01_v03_t2.wav.bak"_s, {}},
                                                            {u"mrk_c99999999999_v03_t2.wav"_s, {}}};
    for (const auto& [name, take] : cases) {
        const auto parsed = parseBttTakeName(name);
        EXPECT_EQ(parsed ? std::optional(parsed->take) : std::nullopt, take) << name.toStdString();
    }
}

} // namespace
} // namespace orvel
