/*
 * Plays one guide word twice through the HTTP client, the content cache and a local HTTPS server.
 * The first request for a source yields the web address and leads to a copy in the cache; once the
 * provider reports that address as cached, the same request yields a local file instead.
 */
#include "platform/network/http_client.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/key_terms/term_audio_source.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(TermAudioCache, AGuideWordStreamsOnceAndThenPlaysFromItsCachedCopy) {
    test::ScriptedHttpsServer server(
        [](const test::ReceivedRequest&) { return test::ScriptedResponse{.body = "spoken word"}; });
    test::TempProfile profile;
    SystemClock clock;
    ResourceStorageState storage;
    // The scripted server presents a certificate of the test authority, which the client accepts
    // only because that authority is added here.
    HttpClient http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    ContentCacheService cache{profile.preferences(), profile.folders(), storage, http, clock};
    ContentCacheProvider provider{cache};
    test::await(provider.initialize());

    const QString url = server.url(u"/key_terms/t101.mp3"_s).toString();
    const QString support = profile.supportPath();
    const auto first =
        sourceForTermPlayback(url, TermAudioKind::source, support, support, &provider);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, AudioSource::Kind::url);
    // The copy is stored after the first call has returned, so asking again without this wait
    // could yield the web address once more.
    ASSERT_TRUE(test::waitUntil([&] { return provider.isCached(url); }));

    const auto later =
        sourceForTermPlayback(url, TermAudioKind::source, support, support, &provider);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->kind, AudioSource::Kind::file);
    EXPECT_EQ(contentAudioFile(later->location, support), later->location)
        << "the cached copy lies in the content cache";
}

} // namespace
} // namespace orvel
