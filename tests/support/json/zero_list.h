#pragma once

#include <QByteArray>

#include <cstddef>

namespace orvel::test {

/// "0,0,…,0": `count` values of the shortest text, as a document padded to cost the most to read.
[[nodiscard]] inline QByteArray zeroList(std::size_t count) {
    QByteArray zeros(qsizetype(2 * count - 1), ',');
    for (qsizetype at = 0; at < zeros.size(); at += 2) {
        zeros[at] = '0';
    }
    return zeros;
}

} // namespace orvel::test
