#pragma once

#include "utils/json_codec.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace orvel {

/// The reads of a record's fields that follow from a reader's own `has`, `require` and `tryGet`,
/// so that every reader of records answers them alike. A missing key and null are alike.
template <typename Reader>
class JsonFieldReads {
public:
    using Key = std::string_view;

    /// Strict.
    template <typename T>
    [[nodiscard]] T get(Key key, T fallback = T()) const {
        return self().has(key) ? self().template require<T>(key) : std::move(fallback);
    }

    /// Strict.
    template <typename T>
    [[nodiscard]] std::optional<T> optional(Key key) const {
        return self().template require<std::optional<T>>(key);
    }

    /// Lenient.
    template <typename T>
    [[nodiscard]] T lenient(Key key, T fallback = T()) const {
        return self().template tryGet<T>(key).value_or(std::move(fallback));
    }

protected:
    /// The failure of a strict read, named by its key.
    [[noreturn]] static void throwForKey(Key key, const JsonError& error) {
        throw JsonError('"' + std::string(key) + "\": " + error.what());
    }

    /// One bit for each length and last letter among the keys. Records are read by asking for
    /// every key they may have, and this tells most keys that they lack without comparing them.
    [[nodiscard]] static constexpr std::uint64_t markOf(Key key) {
        constexpr std::size_t bits = 64;
        const std::size_t last = key.empty() ? 0 : static_cast<unsigned char>(key.back());
        return std::uint64_t{1} << ((key.size() * 7 + last) % bits);
    }

private:
    friend Reader;
    JsonFieldReads() = default;

    [[nodiscard]] const Reader& self() const { return static_cast<const Reader&>(*this); }
};

} // namespace orvel
