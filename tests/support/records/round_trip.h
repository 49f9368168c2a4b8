#pragma once

#include "support/records/builders.h"

#include <gtest/gtest.h>
#include <string>

namespace orvel::test {

/// Expects a record to write back exactly what it read: the same keys, order and number types.
template <typename Record>
void expectRoundTrip(std::string_view text) {
    const Json stored = json(text);
    EXPECT_EQ(toJsonText(Record::fromJson(stored).toJson()), toJsonText(stored));
}

/// What a way of reading a stored row gives: the text that its record writes back, or its failure
/// with the message, so that two readers of one row can be compared.
template <typename Read>
std::string readOutcome(const Read& read) {
    try {
        return toJsonText(read().toJson()).toStdString();
    } catch (const JsonError& error) {
        return std::string("fails: ") + error.what();
    }
}

} // namespace orvel::test
