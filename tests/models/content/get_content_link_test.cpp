/*
 * Looks up book numbers for a deep link's optional reference through a table. Two leading digits
 * decide: a list of ranges gives its first book and "66x" gives 66, but 67, one digit, letters or
 * nothing give none.
 */
#include "models/content/get_content_link.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(GetContentLink, OpensOnTheFirstBookOfThePassage) {
    const std::pair<std::optional<QString>, std::optional<int>> cases[] = {
        {std::nullopt, std::nullopt},
        {u""_s, std::nullopt},
        {u"01001001-01001005"_s, 1},
        {u"40001001-40001005;43003016-43003016"_s, 40},
        {u"66x"_s, 66},
        {u"67"_s, std::nullopt},
        {u"7"_s, std::nullopt},
        {u"ab"_s, std::nullopt},
    };
    for (const auto& [reference, book] : cases) {
        EXPECT_EQ(bookNumberFromGetContentDeepLink(reference), book) << reference.value_or("-");
    }
}

} // namespace
} // namespace orvel
