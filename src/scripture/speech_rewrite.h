#pragma once

#include "scripture/speech_rewrite_result.h"
#include "utils/pattern.h"

namespace orvel {

/// Replaces every match of `pattern` and records the pieces that really changed.
[[nodiscard]] SpeechRewriteResult
mapRegexRewrites(const QString& text, const Pattern& pattern,
                 const std::function<QString(const Pattern::Match&)>& replacement);

} // namespace orvel
