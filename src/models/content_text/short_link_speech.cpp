/*
 * Finds anchors to one host and works out what should be heard instead of each label. A label with
 * a digit is treated as a reference and keeps its own wording, with books and ranges spelled out;
 * a label without one is replaced by the reference in the link's path.
 * `shortLinkSpeechReplacement` makes that choice for both public operations, so the rewritten HTML
 * and the list of plain substitutions follow the same rules. The anchor pattern is built once, in
 * the constructor.
 */
#include "models/content_text/short_link_speech.h"

#include "models/content_text/html_markup.h"
#include "models/content_text/short_link_path.h"
#include "scripture/speech_citations.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

using Language = std::optional<QString>;

// Finds out by trial: the token gets a chapter number, so that it reads as a citation, and counts
// as expanding if the text changes. A name that comes back unchanged gives false, even when it is
// already in full.
bool bookTokenExpandsForSpeech(const QString& token, const Language& language) {
    const QString citation = token + u" 1"_s;
    return expandBibleBookNamesForSpeech(citation, language) != citation;
}

/// Takes the books from the path where the label names them in a way that is not known here.
QString replaceUnresolvedBookTokens(const QString& label, const QString& path,
                                    const Language& language) {
    static const Pattern bookToken(uR"((^|[\s(\[;])((?:[123]\s*)?\p{L}+)(?=\.?\s*\p{Nd}))");
    const QStringList books = spokenBooksFromPath(path, language);
    qsizetype position = 0;
    return bookToken.replaceAll(label, [&](const Pattern::Match& match) -> QString {
        // Tokens and names are paired by position, and the position advances even when the token
        // is kept. Past the last name, `value` returns an empty string, which keeps the token.
        const QString book = books.value(position++);
        const QString token = match.captured(2);
        // A lone letter before a number, as in "v 3", is no book.
        const bool replace =
            !book.isEmpty() && token.size() >= 2 && !bookTokenExpandsForSpeech(token, language);
        return match.captured(1) + (replace ? book : token);
    });
}

QString speechRewriteReferenceLabel(const QString& label, const QString& path,
                                    const Language& language) {
    // Names from the path go in first, since the test for them needs the tokens as the label wrote
    // them, before the general expansion changes any.
    const QString named =
        expandBibleBookNamesForSpeech(replaceUnresolvedBookTokens(label, path, language), language);
    return expandNumericDashRanges(named, rangeConnectorFor(language)).text;
}

/// None when the anchor is to be read as it stands.
std::optional<QString> shortLinkSpeechReplacement(const ClosedHtmlElement& anchor,
                                                  const Language& language) {
    static const Pattern digit(uR"(\p{Nd})");
    static const Pattern sentenceBreak(u"[.!?;]");
    static const Pattern leadingSpace(uR"(^[^\S\n]*)");
    static const Pattern trailingSpace(uR"([^\S\n]*$)");

    // Group 1 is the tag name and group 2 the path, as laid out in the pattern of the constructor.
    const QString path = anchor.opening.captured(2);
    const QString label = htmlCharacters(anchor.innerHtml);
    if (isBlank(label)) {
        return std::nullopt;
    }
    if (digit.hasMatch(label)) {
        return speechRewriteReferenceLabel(label, path, language);
    }
    // The shown and the spoken text must break into the same sentences.
    const auto spoken = formatShortLinkPathForSpeech(path, language);
    // Genesis 1:1 for "this verse" passes, but a label such as "Read this!" stays as it is.
    if (!spoken || sentenceBreak.hasMatch(label) || sentenceBreak.hasMatch(*spoken)) {
        return std::nullopt;
    }
    // Keeps the blanks at the edges of the label, so the reference does not run into the words
    // around the link. Both patterns can match empty text, so `firstMatch` always has a result to
    // dereference.
    return leadingSpace.firstMatch(label)->captured() + *spoken +
           trailingSpace.firstMatch(label)->captured();
}

} // namespace

ShortLinkSpeech::ShortLinkSpeech(const QString& host) {
    if (!host.isEmpty()) {
        // Escaping makes a dot in the host match only a dot. The link needs `href` as its first
        // attribute and at least one character after the host's slash.
        _anchor.emplace(
            uR"re(<(a)\s+href="https?://%1/([^"]+)"[^>]*>)re"_s.arg(Pattern::escape(host)),
            PatternOptions{.ignoreCase = true});
    }
}

QList<ClosedHtmlElement> ShortLinkSpeech::anchors(const QString& html) const {
    if (!_anchor) {
        return {};
    }
    return closedHtmlElements(html, *_anchor,
                              {.caseSensitivity = Qt::CaseInsensitive, .withinLine = true});
}

const ShortLinkSpeech& ShortLinkSpeech::configured() {
    static const ShortLinkSpeech speech(QString::fromUtf8(ORVEL_SHORT_LINK_HOST));
    return speech;
}

QString ShortLinkSpeech::expandShortLinksForSpeech(const QString& html,
                                                   const Language& bookNameLanguage) const {
    return replaceHtmlElements(html, anchors(html), [&](const ClosedHtmlElement& anchor) {
        return shortLinkSpeechReplacement(anchor, bookNameLanguage);
    });
}

QList<SpeechSubstitution>
ShortLinkSpeech::plainSubstitutions(const QString& html, const Language& bookNameLanguage) const {
    QList<SpeechSubstitution> substitutions;
    for (const ClosedHtmlElement& anchor : anchors(html)) {
        const auto replacement = shortLinkSpeechReplacement(anchor, bookNameLanguage);
        if (!replacement) {
            continue;
        }
        // Both sides get the same decoding and collapsing of spaces, so a pair that differs only
        // in these is dropped below.
        const QString from = collapseSpacesAndBlankLines(htmlCharacters(anchor.innerHtml));
        const QString to = collapseSpacesAndBlankLines(htmlCharacters(*replacement));
        if (from != to) {
            substitutions.append({from, to});
        }
    }
    return substitutions;
}

} // namespace orvel
