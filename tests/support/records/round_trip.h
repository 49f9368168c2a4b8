#pragma once

#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel::test {

/// Expects a record to write back exactly what it read: the same keys, order and number types.
template <typename Record>
void expectRoundTrip(std::string_view text) {
    const Json stored = json(text);
    EXPECT_EQ(toJsonText(Record::fromJson(stored).toJson()), toJsonText(stored));
}

} // namespace orvel::test
