#pragma once

#include <QString>

// Leaving out the Greek and Hebrew words that notes quote.

namespace orvel {

/// Content quotes original-language words in spans with a text direction. This leaves a
/// placeholder for each, which `stripOriginalScripts` removes.
[[nodiscard]] QString markOriginalScriptSpans(const QString& html);

/// Removes original-language words from plain text, with the quotes or brackets around them.
[[nodiscard]] QString stripOriginalScripts(const QString& text);

} // namespace orvel
