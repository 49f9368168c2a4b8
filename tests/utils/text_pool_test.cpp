/*
 * Checks that a TextPool returns the same buffer for equal texts, whether given as QString or
 * UTF-8 and from whichever thread. Comparing constData() compares addresses, which equal text
 * alone would not satisfy.
 */
#include "utils/literals.h"
#include "utils/text_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orvel {
namespace {

TEST(TextPool, HandsOutOneCopyOfEachTextToEveryThread) {
    TextPool pool;
    const QString first = pool.shared(u"whole-bible"_s);
    // Joining two parts at run time makes a separate buffer, so equal addresses mean the pool
    // returned its own copy.
    EXPECT_EQ(pool.shared(u"whole-"_s + u"bible"_s).constData(), first.constData());
    EXPECT_NE(pool.shared(u"other"_s).constData(), first.constData());
    EXPECT_TRUE(pool.shared(QString()).isNull());
    EXPECT_FALSE(pool.shared(u""_s).isNull());
    // A text given as its bytes is converted once.
    const QString arabic = pool.sharedUtf8("\xD8\xB9\xD9\x84\xD9\x8A");
    EXPECT_EQ(arabic, u"علي"_s);
    EXPECT_EQ(pool.sharedUtf8("\xD8\xB9\xD9\x84\xD9\x8A").constData(), arabic.constData());
    EXPECT_NE(pool.sharedUtf8("\xD8\xB9\xD9\x84").constData(), arabic.constData());
    EXPECT_EQ(pool.sharedUtf8("whole-bible"), first);
    EXPECT_TRUE(pool.sharedUtf8("").isEmpty());

    // Sized before the threads start, so their references stay valid, and each thread writes only
    // its own element.
    std::vector<QString> seen(8);
    std::vector<std::thread> threads;
    for (QString& each : seen) {
        threads.emplace_back([&pool, &each] {
            for (int round = 0; round < 1000; ++round) {
                each = round % 2 == 0 ? pool.shared(u"author %1"_s.arg(round % 10))
                                      : pool.sharedUtf8("author " + std::to_string(round % 10));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const QString& each : seen) {
        // The last round is 999, which is odd, so each thread ends with sharedUtf8 and 999 % 10 =
        // 9.
        EXPECT_EQ(each, u"author 9"_s);
        EXPECT_EQ(each.constData(), seen.front().constData());
    }
}

} // namespace
} // namespace orvel
