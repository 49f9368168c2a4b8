/*
 * Checks, as a table of conditions and expected actions, how the app decides whether to play,
 * fetch, ask about or hold back a media file.
 */
#include "models/media/media_fetch.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(MediaFetch, APresentCopyWinsThenTheConnectionDecides) {
    using enum MediaFetchAction;
    // The order of the questions matters: a local copy ends the matter even offline, and an
    // unmetered flag counts for nothing without a connection.
    const std::pair<MediaFetchConditions, MediaFetchAction> cases[] = {
        {{.hasLocalCopy = true, .online = false}, useLocalFile},
        {{.hasLocalCopy = true, .unmetered = false}, useLocalFile},
        {{.online = true, .unmetered = true}, fetch},
        {{.online = true, .unmetered = false}, confirmMetered},
        {{.online = false, .unmetered = true}, gate},
    };
    for (const auto& [conditions, action] : cases) {
        EXPECT_EQ(mediaFetchActionFor(conditions), action)
            << conditions.hasLocalCopy << conditions.online << conditions.unmetered;
    }
}

} // namespace
} // namespace orvel
