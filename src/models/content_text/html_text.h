#pragma once

#include "models/content_text/short_link_speech.h"
#include "models/spoken_text/speech_rewrite_map.h"

// The plain forms of content HTML: the text that is shown and the text that is spoken.

namespace orvel {

struct HtmlTextOptions {
    /// Decides the book names and the range connector of the spoken text. May be empty.
    QString contentLanguage;
    /// Leaves out quoted Greek and Hebrew.
    bool dropOriginalScripts = false;
    /// Speaks short links as references, and "3–5" as "3 to 5".
    bool forSpeech = true;
    bool trim = true;
};

[[nodiscard]] QString htmlToPlainText(const QString& html, const HtmlTextOptions& options = {},
                                      const ShortLinkSpeech& links = ShortLinkSpeech::configured());

/// Relates the two texts of `html`. None when no known rewrite makes the one from the other.
[[nodiscard]] std::optional<SpeechRewriteMap>
htmlToSpokenRewriteMap(const QString& contentLanguage, const QString& displayText,
                       const QString& html, const QString& spokenText,
                       bool dropOriginalScripts = false,
                       const ShortLinkSpeech& links = ShortLinkSpeech::configured());

} // namespace orvel
