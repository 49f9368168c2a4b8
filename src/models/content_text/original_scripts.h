#pragma once

#include "models/content_text/html_markup.h"

#include <QString>

// Leaving out the Greek and Hebrew words that notes quote.

namespace orvel {

/// The spans of `html` that quote original-language words, in order, each with the bold and
/// italic tags right around it.
[[nodiscard]] QList<ClosedHtmlElement> originalScriptSpans(const QString& html);

/// Content quotes original-language words in spans with a text direction. This leaves a
/// placeholder for each, which `stripOriginalScripts` removes.
[[nodiscard]] QString markOriginalScriptSpans(const QString& html);

/// Removes original-language words from plain text, with the quotes or brackets around them.
[[nodiscard]] QString stripOriginalScripts(const QString& text);

} // namespace orvel
