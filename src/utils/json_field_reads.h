#pragma once

#include "utils/json_codec.h"
#include "utils/text_pool.h"

#include <algorithm>
#include <cstdint>
#include <limits>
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

    /// Strict, as `get`, but an integer beyond what an `int` holds is held at the nearer end of its
    /// range: a count or place out of all measure spoils that field, not the whole record.
    [[nodiscard]] int boundedInt(Key key, int fallback = 0) const {
        if (!self().has(key)) {
            return fallback;
        }
        return static_cast<int>(std::clamp<qint64>(self().template require<qint64>(key),
                                                   std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    }

    /// The same for a field that may be absent.
    [[nodiscard]] std::optional<int> optionalBoundedInt(Key key) const {
        return self().has(key) ? std::optional(boundedInt(key)) : std::nullopt;
    }

    /// Strict, as `get`, giving the one copy of the text that `texts` holds.
    [[nodiscard]] QString getShared(Key key, TextPool& texts) const {
        return texts.shared(get<QString>(key));
    }

    /// The same, giving `likely` itself when the text is that one, so that it shares its copy.
    [[nodiscard]] QString getShared(Key key, TextPool& texts, const QString& likely) const {
        QString text = get<QString>(key);
        return text == likely ? likely : texts.shared(std::move(text));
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

    /// Two bits for each key among those of a record, one by its length and last letter, one by
    /// its first and middle letters. Records are read by asking for every key they may have, and
    /// these tell most keys that they lack without comparing them.
    class KeyMarks {
    public:
        /// Gives whether the key may have been among them before.
        constexpr bool add(Key key) {
            const std::uint64_t end = byEnd(key);
            const std::uint64_t start = byStart(key);
            const bool mayHaveHeld = (_byEnd & end) != 0 && (_byStart & start) != 0;
            _byEnd |= end;
            _byStart |= start;
            return mayHaveHeld;
        }
        [[nodiscard]] constexpr bool mayHold(Key key) const {
            return (_byEnd & byEnd(key)) != 0 && (_byStart & byStart(key)) != 0;
        }

    private:
        static constexpr std::size_t bits = 64;

        [[nodiscard]] static constexpr std::size_t letter(Key key, std::size_t place) {
            return key.empty() ? 0 : static_cast<unsigned char>(key[place]);
        }
        [[nodiscard]] static constexpr std::uint64_t byEnd(Key key) {
            return std::uint64_t{1} << ((key.size() * 7 + letter(key, key.size() - 1)) % bits);
        }
        [[nodiscard]] static constexpr std::uint64_t byStart(Key key) {
            return std::uint64_t{1}
                   << ((letter(key, 0) * 5 + letter(key, key.size() / 2) * 3 + key.size()) % bits);
        }

        std::uint64_t _byEnd = 0;
        std::uint64_t _byStart = 0;
    };

private:
    friend Reader;
    JsonFieldReads() = default;

    [[nodiscard]] const Reader& self() const { return static_cast<const Reader&>(*this); }
};

} // namespace orvel
