#pragma once

namespace orvel {

/// Makes sure that screen readers read a sentence text as text, by character, word, sentence and
/// laid-out line, and select in it where the text around it selects. Every sentence text calls it
/// when made.
void useSentenceTextAccessibility();

} // namespace orvel
