#include "utils/json_plain_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace orvel {
namespace {

using Scan = const char* (*)(const char*, const char*);

/// Every way of passing over plain bytes that this processor has, the portable one among them.
const std::pair<const char*, Scan> scans[] = {
    {"words", &json_plain_bytes::skipWords},
#ifdef __SSE2__
    {"blocks", &json_plain_bytes::skipBlocks},
#endif
};

constexpr bool standsForItself(int byte) {
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

TEST(JsonPlainBytes, EveryScanStopsShortOfTheFirstByteThatIsNotPlainAndOfTheEnd) {
    std::string plainBytes;
    for (int byte = 0; byte < 256; ++byte) {
        if (standsForItself(byte)) {
            plainBytes += char(byte);
        }
    }
    ASSERT_EQ(plainBytes.size(), 94U);
    // Each byte value after a run of plain ones that puts it at every offset of two blocks of
    // sixteen, followed by plain bytes that end the buffer within a word, at its edge or past it.
    // The buffer is a heap block of exactly its size, so the sanitizer stops a read past its end.
    constexpr int longestRun = 40;
    for (int run = 0; run <= longestRun; ++run) {
        for (int byte = 0; byte < 256; ++byte) {
            for (const int after : {0, 1, 7, 8, 20}) {
                std::string text;
                for (int i = 0; i < run + 1 + after; ++i) {
                    text += plainBytes[(byte + i) % plainBytes.size()];
                }
                text[run] = char(byte);
                const auto buffer = std::make_unique_for_overwrite<char[]>(text.size());
                text.copy(buffer.get(), text.size());
                const char* begin = buffer.get();
                const char* end = begin + text.size();
                const char* stop = standsForItself(byte) ? end : begin + run;
                for (const auto& [name, scan] : scans) {
                    const char* at = scan(begin, end);
                    EXPECT_TRUE(at >= begin && at <= stop && stop - at < 8)
                        << name << ": stopped at " << at - begin << " of " << text.size()
                        << " before byte " << byte << " at " << run;
                }
            }
        }
    }
}

} // namespace
} // namespace orvel
