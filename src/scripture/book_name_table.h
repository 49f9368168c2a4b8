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

/// The list under a language tag, or null.
[[nodiscard]] const BookNameList* findBookNames(QStringView language);
[[nodiscard]] const BookNameList& bookNamesOrEnglish(QStringView language);

/// Per book, its common English abbreviations and other names: lower case, joined by "|".
[[nodiscard]] const std::array<QStringView, bookCount>& englishBookAbbreviations();

} // namespace orvel
