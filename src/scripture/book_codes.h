#pragma once

#include <QString>

#include <optional>

namespace orvel {

/// The code of a book outside the 66.
inline constexpr QStringView unknownBookCode = u"XXX";

/// The three-letter USFM code, "GEN" to "REV", or `unknownBookCode`.
[[nodiscard]] QString usfmBookCode(int book);

/// The book of a USFM code in any letter case.
[[nodiscard]] std::optional<int> bookNumberFromUsfmCode(const QString& code);

} // namespace orvel
