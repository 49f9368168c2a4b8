#pragma once

namespace orvel {

/// Keeps Qt from logging each font that it passes over on its way to the one that has a script.
/// For Hindi that would be two lines for every text size, though nothing is wrong.
void silenceFontFallbackWarnings();

} // namespace orvel
