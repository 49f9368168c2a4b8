#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// How the JSON reader passes over the bytes of a string that stand for themselves, many at a
// time. Inline, as they run for every string read.

namespace orvel::json_plain_bytes {

/// Bytes that stand for themselves inside a string: printable ASCII but the quote and backslash.
inline constexpr auto plain = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) {
        plain[byte] = byte != '"' && byte != '\\';
    }
    return plain;
}();

/// Whether eight bytes are all plain, tested at once. Each test sets the high bit of a byte that
/// fails it; a borrow can mark bytes after that one too, but never a plain word.
[[nodiscard]] inline bool arePlain(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = ones * 0x80;
    const auto below = [](std::uint64_t x, std::uint8_t limit) {
        return (x - ones * limit) & ~x & highBits;
    };
    const auto equal = [&](char c) {
        return below(word ^ (ones * static_cast<std::uint8_t>(c)), 1);
    };
    return ((word & highBits) | below(word, 0x20) | equal('"') | equal('\\')) == 0;
}

/// Past the words of eight plain bytes from `at` on, on any processor: fewer than eight plain
/// bytes are left where it stops, and it reads nothing at or past `end`.
[[nodiscard]] inline const char* skipWords(const char* at, const char* end) {
    while (end - at >= 8 && arePlain(at)) {
        at += 8;
    }
    return at;
}

#ifdef __SSE2__
/// How many of the sixteen bytes from `bytes` on are plain before the first that is not. A signed
/// comparison finds the control characters and every byte of a multi-byte sequence at once.
[[nodiscard]] inline int plainOfSixteen(const char* bytes) {
    const __m128i word = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(word, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(word, _mm_set1_epi8('\\'))),
                                       _mm_cmplt_epi8(word, _mm_set1_epi8(0x20)));
    return std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(stops)) | 0x10000U);
}

/// As `skipWords`, sixteen bytes at a time while that many are left.
[[nodiscard]] inline const char* skipBlocks(const char* at, const char* end) {
    constexpr std::ptrdiff_t wide = 16;
    while (end - at >= wide) {
        const int plainBytes = plainOfSixteen(at);
        at += plainBytes;
        if (plainBytes < wide) {
            return at;
        }
    }
    return skipWords(at, end);
}
#endif

/// As `skipWords`, as many bytes at a time as the processor compares at once.
[[nodiscard]] inline const char* skip(const char* at, const char* end) {
#ifdef __SSE2__
    return skipBlocks(at, end);
#else
    return skipWords(at, end);
#endif
}

} // namespace orvel::json_plain_bytes
