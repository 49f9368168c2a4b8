#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvel {

/// The stored texts of an enumeration whose values count up from 0, in the order of the values.
template <typename Enum, std::size_t Count>
struct EnumCodes {
    std::array<QStringView, Count> codes;

    [[nodiscard]] QString codeOf(Enum value) const {
        return codes.at(static_cast<std::size_t>(value)).toString();
    }

    /// The value whose code is exactly `code`.
    [[nodiscard]] std::optional<Enum> find(QStringView code) const {
        for (std::size_t index = 0; index < Count; ++index) {
            if (codes[index] == code) {
                return static_cast<Enum>(index);
            }
        }
        return std::nullopt;
    }
};

template <typename Enum, typename... Codes>
[[nodiscard]] constexpr auto enumCodes(const Codes&... codes) {
    return EnumCodes<Enum, sizeof...(Codes)>{{QStringView(codes)...}};
}

} // namespace orvel
