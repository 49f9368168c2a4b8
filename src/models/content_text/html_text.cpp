/*
 * Derives the shown and the spoken text from the same HTML, and relates positions between the two.
 * `htmlToPlainText` makes either text as its options say. `htmlToSpokenRewriteMap` takes both
 * finished texts and rebuilds the speech rewrites as steps over plain text, so a change to the
 * rewrites in one function has to be matched in the other.
 */
#include "models/content_text/html_text.h"

#include "l10n/display_text.h"
#include "models/content_text/html_markup.h"
#include "models/content_text/original_scripts.h"
#include "scripture/speech_citations.h"
#include "utils/text.h"

namespace orvel {

QString htmlToPlainText(const QString& html, const HtmlTextOptions& options,
                        const ShortLinkSpeech& links) {
    const auto language = bookNameLanguageForContent(options.contentLanguage);
    // The "<" of "3 < 5" travels as "&lt;" through the steps that replace elements, and
    // `htmlCharacters` restores it.
    QString text = escapeStrayTagOpeners(html);
    if (options.dropOriginalScripts) {
        text = markOriginalScriptSpans(text);
    }
    if (options.forSpeech) {
        text = links.expandShortLinksForSpeech(text, language);
    }
    // Line breaks have to be made while the block tags still stand.
    text = htmlCharacters(breakLinesAtBlockTags(text));
    // Left out first, so that the ranges read aloud are those that are shown.
    if (options.dropOriginalScripts) {
        text = stripOriginalScripts(text);
    }
    if (options.forSpeech) {
        text = expandNumericDashRanges(text, rangeConnectorFor(language)).text;
    }
    text = collapseSpacesAndBlankLines(text);
    return options.trim ? trim(text) : text;
}

std::optional<SpeechRewriteMap>
htmlToSpokenRewriteMap(const QString& contentLanguage, const QString& displayText,
                       const QString& html, const QString& spokenText, bool dropOriginalScripts,
                       const ShortLinkSpeech& links) {
    if (displayText == spokenText) {
        return SpeechRewriteMap::identity(displayText);
    }
    const auto language = bookNameLanguageForContent(contentLanguage);
    const QString escaped = escapeStrayTagOpeners(html);
    const auto substitutions = links.plainSubstitutions(
        dropOriginalScripts ? markOriginalScriptSpans(escaped) : escaped, language);

    // This step and `books` capture locals by reference, so they must not outlive this call.
    const SpeechRewriteStep labels = [&](const QString& text) {
        return applyOrderedSubstitutions(text, substitutions);
    };
    const SpeechRewriteStep ranges = [connector =
                                          rangeConnectorFor(language)](const QString& text) {
        return expandNumericDashRanges(text, connector);
    };
    const SpeechRewriteStep books = [&](const QString& text) {
        return expandBibleBookNamesForSpeechMapped(text, language);
    };
    // The chains run from the most steps to the fewest. Labels lead in each, as links are expanded
    // before ranges in `htmlToPlainText`.
    const auto map =
        firstMatchingChain(displayText, spokenText,
                           {{labels, ranges, books}, {labels, ranges}, {labels, books}, {labels}});
    // Alignment of the two texts is the fallback when no chain gives a map.
    return map ? map : speechRewriteMapAlign(contentLanguage, displayText, spokenText);
}

} // namespace orvel
