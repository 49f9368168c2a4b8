/*
 * Pins how a pack's manifest is read from JSON and written back. One text with odd but tolerable
 * values is parsed, checked field by field and dumped to an exact string; then texts with wrong
 * types or broken JSON must give nullopt.
 */
#include "services/content/packs/resource_pack_manifest.h"

#include "utils/json.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ResourcePackManifest, ReadsAndWritesItsFormat) {
    // Numbers lose their fraction, 1.9 to 1 and 2.5 to 2, and the checksum AB becomes ab. List
    // entries that are no objects, the 5 and the null, are passed over.
    const auto manifest = ResourcePackManifest::tryParse(
        R"({"format":"orvel-resource-pack","version":1.9,"createdAt":"t","extra":[1],)"
        R"("resources":[5,{"catalogId":"qv-eng-1","publisher":"Qv","bookNumber":1,)"
        R"("media":[{"url":"https://m/a","file":"media/a","checksum":"AB","sizeBytes":2.5},)"
        R"(null,{"file":"media/b"}]}]})");
    ASSERT_TRUE(manifest);
    EXPECT_TRUE(manifest->isValidFormat());
    ASSERT_EQ(manifest->resources.size(), 1);
    EXPECT_EQ(
        manifest->resources[0].media,
        (QList<ResourcePackMedia>{
            {.url = u"https://m/a"_s, .file = u"media/a"_s, .checksum = u"ab"_s, .sizeBytes = 2},
            {.url = {}, .file = u"media/b"_s, .checksum = {}, .sizeBytes = 0}}));
    // Keys come in a fixed order and absent texts are written as empty ones, but an empty checksum
    // leaves its key out, as media/b shows.
    EXPECT_EQ(manifest->toJson().dump(),
              R"({"format":"orvel-resource-pack","version":1,"createdAt":"t","resources":[)"
              R"({"catalogId":"qv-eng-1","publisher":"Qv","languageCode":"","bookNumber":1,)"
              R"("contentType":"","version":"","media":[)"
              R"({"url":"https://m/a","file":"media/a","checksum":"ab","sizeBytes":2},)"
              R"({"url":"","file":"media/b","sizeBytes":0}]}]})");

    // A value of the wrong type anywhere makes the whole manifest unreadable.
    const char* wrong[] = {
        R"({"format":1})",
        R"({"version":"1"})",
        R"({"resources":{}})",
        R"({"resources":[{"publisher":5}]})",
        R"({"resources":[{"media":[{"checksum":[]}]}]})",
        R"({"resources":[{"media":[{"sizeBytes":"2"}]}]})",
        "[]",
        "{",
    };
    for (const char* text : wrong) {
        EXPECT_EQ(ResourcePackManifest::tryParse(QByteArrayView(text)), std::nullopt) << text;
    }
}

} // namespace
} // namespace orvel
