/*
 * Maps book numbers to USFM codes and back through one array in canonical order, where a book's
 * index is its number minus one.
 */
#include "scripture/book_codes.h"

#include "scripture/verse_key.h"

#include <algorithm>
#include <array>

namespace orvel {
namespace {

// clang-format off
constexpr std::array<QStringView, bookCount> codes = {
    u"GEN", u"EXO", u"LEV", u"NUM", u"DEU", u"JOS", u"JDG", u"RUT", u"1SA", u"2SA", u"1KI", u"2KI",
    u"1CH", u"2CH", u"EZR", u"NEH", u"EST", u"JOB", u"PSA", u"PRO", u"ECC", u"SNG", u"ISA", u"JER",
    u"LAM", u"EZK", u"DAN", u"HOS", u"JOL", u"AMO", u"OBA", u"JON", u"MIC", u"NAM", u"HAB", u"ZEP",
    u"HAG", u"ZEC", u"MAL", u"MAT", u"MRK", u"LUK", u"JHN", u"ACT", u"ROM", u"1CO", u"2CO", u"GAL",
    u"EPH", u"PHP", u"COL", u"1TH", u"2TH", u"1TI", u"2TI", u"TIT", u"PHM", u"HEB", u"JAS", u"1PE",
    u"2PE", u"1JN", u"2JN", u"3JN", u"JUD", u"REV",
};
// clang-format on

} // namespace

QString usfmBookCode(int book) {
    // The number is checked before it is used as an index, since 0 would read in front of the
    // array.
    return (isBookNumber(book) ? codes[book - 1] : unknownBookCode).toString();
}

// "jhn" is upper-cased to "JHN", found at index 42 and returned as 43. `unknownBookCode` is not in
// the array, so it gives no book.
std::optional<int> bookNumberFromUsfmCode(const QString& code) {
    const auto wanted = code.trimmed().toUpper();
    const auto found = std::ranges::find(codes, QStringView(wanted));
    if (found == codes.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - codes.begin()) + 1;
}

} // namespace orvel
