#pragma once

#include "utils/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How the JSON reader makes the values of numbers and escapes from their text, as the library's
// own parser does. Inline, as they run for every number and escape read.

namespace orvel::json_scalar_text {

/// A number as written, and its runs of digits.
struct NumberText {
    std::string_view whole;
    std::string_view integer;
    std::string_view fraction;
    std::string_view exponent;
    bool negative = false;
    bool negativeExponent = false;

    [[nodiscard]] bool isInteger() const { return fraction.empty() && exponent.empty(); }
};

[[nodiscard]] constexpr bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

[[nodiscard]] constexpr bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

namespace detail {

/// `from_chars` gives no value for a number out of a double's range, which the library refuses
/// when too large and keeps as a zero when too small. Which one it is shows in where the first
/// significant digit stands, far above or far below the units.
inline bool isTooLarge(const NumberText& number) {
    std::int64_t power = number.integer != "0"
                             ? static_cast<std::int64_t>(number.integer.size())
                             : -static_cast<std::int64_t>(number.fraction.find_first_not_of('0'));
    constexpr std::int64_t farBeyondAnyDouble = 1'000'000'000;
    std::int64_t exponent = 0;
    for (const char digit : number.exponent) {
        exponent = std::min(exponent * 10 + (digit - '0'), farBeyondAnyDouble);
    }
    power += number.negativeExponent ? -exponent : exponent;
    return power > 0;
}

} // namespace detail

/// Appends the UTF-8 bytes of a code point that is no surrogate.
inline void appendUtf8(std::string& text, char32_t codePoint) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (codePoint < 0x80) {
        text += byte(codePoint);
    } else if (codePoint < 0x800) {
        text += byte(0xC0 | (codePoint >> 6));
        text += byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += byte(0xE0 | (codePoint >> 12));
        text += byte(0x80 | ((codePoint >> 6) & 0x3F));
        text += byte(0x80 | (codePoint & 0x3F));
    } else {
        text += byte(0xF0 | (codePoint >> 18));
        text += byte(0x80 | ((codePoint >> 12) & 0x3F));
        text += byte(0x80 | ((codePoint >> 6) & 0x3F));
        text += byte(0x80 | (codePoint & 0x3F));
    }
}

/// A whole number as the library keeps it: unsigned when it is not negative and signed when it is,
/// each while it fits in 64 bits.
inline std::optional<Json> integerOf(const NumberText& number) {
    std::uint64_t magnitude = 0;
    const char* digits = number.integer.data();
    if (std::from_chars(digits, digits + number.integer.size(), magnitude).ec != std::errc()) {
        return std::nullopt;
    }
    constexpr std::uint64_t largestNegative = std::uint64_t{1} << 63;
    if (!number.negative) {
        return Json(magnitude);
    }
    if (magnitude <= largestNegative) {
        return Json(static_cast<std::int64_t>(0 - magnitude));
    }
    return std::nullopt;
}

/// Nothing when the number is too large for a double; a zero when it is too small.
inline std::optional<double> realOf(const NumberText& number) {
    double value = 0;
    const char* text = number.whole.data();
    if (std::from_chars(text, text + number.whole.size(), value).ec == std::errc()) {
        return value;
    }
    if (detail::isTooLarge(number)) {
        return std::nullopt;
    }
    return number.negative ? -0.0 : 0.0;
}

} // namespace orvel::json_scalar_text
