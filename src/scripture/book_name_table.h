#pragma once

#include "scripture/verse_key.h"

#include <QStringView>

#include <array>
#include <span>

namespace orvel {

/// The names of the books in one language, in canonical order.
struct BookNameList {
    QStringView language;
    std::array<QStringView, bookCount> names;
};

/// One list per interface language, English first.
[[nodiscard]] std::span<const BookNameList> bookNameTable();

/// Per book, its common English abbreviations and other names: lower case, joined by "|".
[[nodiscard]] const std::array<QStringView, bookCount>& englishBookAbbreviations();

} // namespace orvel
