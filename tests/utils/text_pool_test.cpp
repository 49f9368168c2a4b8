#include "utils/literals.h"
#include "utils/text_pool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvel {
namespace {

TEST(TextPool, HandsOutOneCopyOfEachTextToEveryThread) {
    TextPool pool;
    const QString first = pool.shared(u"whole-bible"_s);
    EXPECT_EQ(pool.shared(u"whole-"_s + u"bible"_s).constData(), first.constData());
    EXPECT_NE(pool.shared(u"other"_s).constData(), first.constData());
    EXPECT_TRUE(pool.shared(QString()).isNull());
    EXPECT_FALSE(pool.shared(u""_s).isNull());

    // More threads than get a pool of recent texts of their own, and more texts than such a pool
    // holds, so that some push others out of it.
    constexpr int texts = 300;
    std::vector<std::vector<QString>> seen(8, std::vector<QString>(texts));
    std::vector<std::thread> threads;
    for (std::vector<QString>& each : seen) {
        threads.emplace_back([&pool, &each] {
            for (int round = 0; round < 4 * texts; ++round) {
                const int text = (round * 7) % texts;
                each[text] = pool.shared(u"author %1"_s.arg(text));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int text = 0; text < texts; ++text) {
        const QString one = pool.shared(u"author %1"_s.arg(text));
        for (const std::vector<QString>& each : seen) {
            EXPECT_EQ(each[text], one);
            EXPECT_EQ(each[text].constData(), one.constData()) << text;
        }
    }
}

} // namespace
} // namespace orvel
