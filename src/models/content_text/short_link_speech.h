#pragma once

#include "models/content_text/html_markup.h"
#include "models/spoken_text/speech_rewrites.h"

namespace orvel {

/// Gives the anchors to a scripture short-link service a form that can be spoken: "Gen 1:1–5"
/// becomes "Genesis 1:1 to 5", and "this verse" the reference that it leads to.
class ShortLinkSpeech {
public:
    /// With an empty host no anchor is a short link.
    explicit ShortLinkSpeech(const QString& host);
    /// For the host that the program was built with.
    [[nodiscard]] static const ShortLinkSpeech& configured();

    [[nodiscard]] QString
    expandShortLinksForSpeech(const QString& html,
                              const std::optional<QString>& bookNameLanguage) const;

    /// The same changes as they show in plain text, in text order.
    [[nodiscard]] QList<SpeechSubstitution>
    plainSubstitutions(const QString& html, const std::optional<QString>& bookNameLanguage) const;

private:
    [[nodiscard]] QList<ClosedHtmlElement> anchors(const QString& html) const;

    std::optional<Pattern> _anchor;
};

} // namespace orvel
