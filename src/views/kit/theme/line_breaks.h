#pragma once

#include <QString>

namespace orvel {

/// `text` with a zero-width space wherever a line may break between two words of a script that
/// is written without spaces, such as Lao, Khmer or Myanmar. The text layout knows where such
/// words end only for Thai, and would otherwise break a sentence of them at its first space and
/// then anywhere. Other text comes back as it is.
[[nodiscard]] QString withLineBreaks(const QString& text);

} // namespace orvel
