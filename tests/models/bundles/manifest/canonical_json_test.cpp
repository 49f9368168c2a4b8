/*
 * Pins the exact bytes that canonicalJsonBytes writes for a parsed value: key order, spacing,
 * number forms and escapes. The tests parse a text with parseJson and compare the output byte for
 * byte, so a change of a single character in the writer's output fails here.
 */
#include "models/bundles/manifest/canonical_json.h"

#include "utils/json.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(CanonicalJson, SortsKeysAtEveryDepthAndDropsAllBlanks) {
    const Json json =
        parseJson(QByteArrayView(R"({"b": 1, "a": [{"d": null, "c": "x\ny"}], "Z": true})"));
    EXPECT_EQ(canonicalJsonBytes(json), R"({"Z":true,"a":[{"c":"x\ny","d":null}],"b":1})");
    EXPECT_EQ(canonicalJsonBytes(canonicalizeJson(json)), canonicalJsonBytes(json));
    // Capital "Z" (0x5A) comes before "a" (0x61), so keys go by code and not by alphabet, and the
    // tree itself is reordered, not just its bytes.
    EXPECT_EQ(canonicalizeJson(json).begin().key(), "Z");
}

TEST(CanonicalJson, SortsKeysByUtf16CodeUnits) {
    // U+FF5E sorts after U+1F600 in UTF-8 bytes, but before it in UTF-16 code units.
    const Json json = parseJson(QByteArrayView("{\"\xF0\x9F\x98\x80\": 1, \"\xEF\xBD\x9E\": 2}"));
    // The emoji is the pair D83D DE00 in UTF-16. D83D is below FF5E, so its key is written first,
    // although its first UTF-8 byte, F0, is above EF.
    EXPECT_EQ(canonicalJsonBytes(json), QByteArray("{\"\xF0\x9F\x98\x80\":1,\"\xEF\xBD\x9E\":2}"));
}

TEST(CanonicalJson, WritesNumbersInTheirShortestForm) {
    // A number read as floating point stays recognisable as one: 2.0 does not become 2, and 1e2
    // gains a ".0". Exponents appear from 1e21 upwards and below 1e-6.
    const std::pair<const char*, const char*> cases[] = {
        {"5", "5"},
        {"-12", "-12"},
        {"18446744073709551615", "18446744073709551615"},
        {"2.0", "2.0"},
        {"1e2", "100.0"},
        {"0.1", "0.1"},
        {"-1.5", "-1.5"},
        {"1e21", "1e+21"},
        {"1.5e21", "1.5e+21"},
        {"1.2345678901234568e20", "123456789012345680000.0"},
        {"1e-6", "0.000001"},
        {"1e-7", "1e-7"},
        {"1.25e-7", "1.25e-7"},
        {"0.30000000000000004", "0.30000000000000004"},
        {"-0.0", "-0.0"},
    };
    for (const auto& [input, expected] : cases) {
        const Json value = parseJson(QByteArrayView(input));
        EXPECT_EQ(canonicalJsonBytes(value), QByteArray(expected)) << input;
    }
}

TEST(CanonicalJson, EscapesOnlyQuotesBackslashesAndControls) {
    const Json text = parseJson(QByteArrayView(R"("\"\\/\b\t\n\f\r\u0001\u001f\u007f é")"));
    EXPECT_EQ(canonicalJsonBytes(text),
              QByteArray(R"("\"\\/\b\t\n\f\r\u0001\u001f)") + "\x7f \xC3\xA9\"");
}

} // namespace
} // namespace orvel
