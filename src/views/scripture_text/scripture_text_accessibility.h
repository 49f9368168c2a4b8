#pragma once

namespace orvel {

/// Makes sure that screen readers read scripture text as text: by character, word, sentence and
/// laid-out line, with its verse numbers, selecting whole words where the reader may select. Every
/// scripture text calls it when made.
void useScriptureTextAccessibility();

} // namespace orvel
