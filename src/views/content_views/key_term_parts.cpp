/*
 * Splits a step's HTML into text parts and key-term links, using one pattern that recognises both
 * kinds of marker. keyTermRichParts() walks the matches, and the result can go to plainRichSpans()
 * for display. For work on another thread, keyTermMentions() first collects the marked terms
 * without any lookup, then keyTermLinksFor() asks the real lookups about them and returns links
 * that answer from stored results.
 */
#include "views/content_views/key_term_parts.h"

#include "models/content_text/html_markup.h"
#include "models/content_text/html_text.h"
#include "models/spoken_text/sentences.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/pattern.h"

#include <QSet>

namespace orvel {
namespace {

// Group 1 is the label of a span, group 2 the digits of an anchor and group 3 the anchor's label;
// mentionOf() depends on this numbering.
const Pattern& keyTermMarker() {
    // Each tag is read up to the first attribute that marks it, and the quantifiers that stop at
    // ">" take what they reach, so that a tag which never ends is passed over once.
    static const Pattern pattern(
        uR"re(<span(?:[^>d]|d(?!ata-resourceType="FIAKeyTerms"))*+data-resourceType="FIAKeyTerms"[^>]*+>(.*?)</span>)re"
        uR"re(|<a\s(?:[^>h]|h(?!ref\s*=\s*['"]#t\d+['"]))*+href\s*=\s*['"]#t(\d+)['"][^>]*+>(.*?)</a>)re",
        {.ignoreCase = true, .dotAll = true});
    return pattern;
}

void appendText(QList<SentenceRichPart>& parts, const QString& html) {
    // White space is kept because a link may follow or precede: "by ", "grace" and " alone" would
    // otherwise run together. The outer edges are trimmed once all parts are there.
    const QString text = htmlToPlainText(html, {.forSpeech = false, .trim = false});
    if (!text.isEmpty()) {
        parts.append(SentenceTextPart{text});
    }
}

// Tries the number first and falls back on the label. The lookup by name is called unchecked, so a
// caller must make sure that it is set, as keyTermRichParts() does.
std::optional<FiaKeyTerm> lookUp(const KeyTermLinks& links, const std::optional<QString>& tid,
                                 const QString& label) {
    std::optional<FiaKeyTerm> term;
    if (tid && links.lookupByTid) {
        term = links.lookupByTid(*tid);
    }
    if (!term) {
        term = links.lookupByName(label);
    }
    return term;
}

/// The term that `match` of the marker names; no label when it names none.
KeyTermMention mentionOf(const Pattern::Match& match) {
    // A group that took no part in the match starts at -1, which tells a span from an anchor. An
    // anchor to "#t12" gives the tid "t12", with the "t" put back before the captured digits.
    const bool isAnchor = match.capturedStart(2) >= 0;
    return {.tid = isAnchor ? std::optional(u't' + match.captured(2)) : std::nullopt,
            .label = htmlCharacters(match.captured(isAnchor ? 3 : 1)).trimmed()};
}

QString& edgeText(SentenceRichPart& part) {
    // std::get throws if the part is a link, so callers check first that it holds text.
    return std::get<SentenceTextPart>(part).text;
}

} // namespace

KeyTermLinks keyTermLinksFrom(const FiaContentService& guides, std::optional<QString> language,
                              KeyTermTapHandler onKeyTermTap) {
    // The lookups keep a reference to the guides, which must outlive these links and their copies;
    // the language is copied into them.
    return {
        .lookupByTid = [&guides, language](
                           const QString& tid) { return guides.lookupKeyTermByTid(tid, language); },
        .lookupByName = [&guides, language](
                            const QString& name) { return guides.lookupKeyTerm(name, language); },
        .onKeyTermTap = std::move(onKeyTermTap)};
}

TextStyle keyTermLinkStyle() {
    return type::bodyMedium.semiBold().colored(colors::blue).underlined(colors::blue300);
}

QList<SentenceRichPart> keyTermRichParts(const QString& html, const KeyTermLinks& links) {
    QList<SentenceRichPart> parts;
    const bool linksTerms = links.lookupByName && links.onKeyTermTap;
    qsizetype consumed = 0;
    for (const Pattern::Match& match : keyTermMarker().allMatches(html)) {
        appendText(parts, html.mid(consumed, match.capturedStart() - consumed));
        // Moved on before the label is checked, so that a marker with an empty label disappears
        // whole and its tags are not taken up with the text that follows.
        consumed = match.capturedEnd();

        const auto [tid, label] = mentionOf(match);
        if (label.isEmpty()) {
            continue;
        }
        if (!linksTerms) {
            parts.append(SentenceTextPart{label});
            continue;
        }
        const std::optional<FiaKeyTerm> term = lookUp(links, tid, label);
        // A span has no tid and passes this test even when no term was found; its tap handler then
        // receives the label with an empty term.
        if (tid && !term) {
            parts.append(SentenceTextPart{label});
            continue;
        }
        parts.append(SentenceWidgetPart{
            .text = label,
            .style = keyTermLinkStyle(),
            .onTap = [onTap = links.onKeyTermTap, label, term] { onTap(label, term); },
            .icon = Icon::Key});
    }
    // The text after the last marker, or the whole step when it has none.
    appendText(parts, html.mid(consumed));
    return trimEdgeWhitespace(std::move(parts));
}

QList<KeyTermMention> keyTermMentions(const QString& html) {
    QList<KeyTermMention> mentions;
    QSet<std::pair<QString, QString>> seen;
    for (const Pattern::Match& match : keyTermMarker().allMatches(html)) {
        KeyTermMention mention = mentionOf(match);
        // A span's missing tid counts as an empty string, which cannot equal an anchor's, since
        // those begin with "t". A span and an anchor with the same label are thus kept as two
        // mentions.
        const std::pair key(mention.tid.value_or(QString()), mention.label);
        if (!mention.label.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            mentions.append(std::move(mention));
        }
    }
    return mentions;
}

KeyTermLinks keyTermLinksFor(const QList<KeyTermMention>& mentions, const KeyTermLinks& links) {
    // Without both of these, key terms are shown as plain text, so there is nothing to look up.
    if (!links.lookupByName || !links.onKeyTermTap) {
        return {.onKeyTermTap = links.onKeyTermTap};
    }
    QHash<QString, std::optional<FiaKeyTerm>> byTid;
    QHash<QString, std::optional<FiaKeyTerm>> byName;
    for (const KeyTermMention& mention : mentions) {
        if (mention.tid && links.lookupByTid && !byTid.contains(*mention.tid)) {
            byTid.insert(*mention.tid, links.lookupByTid(*mention.tid));
        }
        // Labels are looked up even for mentions with a tid, since lookUp() turns to the name when
        // the tid finds nothing.
        if (!byName.contains(mention.label)) {
            byName.insert(mention.label, links.lookupByName(mention.label));
        }
    }
    // These functions hold copies of the tables and do not touch the original lookups. A name that
    // is not in the table yields an empty optional, the same answer as for a term that was not
    // found.
    KeyTermLinks answered{
        .lookupByName = [byName](const QString& name) { return byName.value(name); },
        .onKeyTermTap = links.onKeyTermTap};
    // Set only when the original had it, so that lookUp() goes straight to the name in the same
    // cases as before.
    if (links.lookupByTid) {
        answered.lookupByTid = [byTid](const QString& tid) { return byTid.value(tid); };
    }
    return answered;
}

QList<SentenceRichPart> trimEdgeWhitespace(QList<SentenceRichPart> parts) {
    if (!parts.isEmpty() && std::holds_alternative<SentenceTextPart>(parts.front())) {
        QString& text = edgeText(parts.front());
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace()) {
            ++start;
        }
        text.remove(0, start);
        if (text.isEmpty()) {
            parts.removeFirst();
        }
    }
    // The list is checked again because the step above may have emptied it. The last part may also
    // be the first: "  grace " has become "grace " by now and is cut to "grace" here.
    if (!parts.isEmpty() && std::holds_alternative<SentenceTextPart>(parts.back())) {
        QString& text = edgeText(parts.back());
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1).isSpace()) {
            --end;
        }
        text.truncate(end);
        if (text.isEmpty()) {
            parts.removeLast();
        }
    }
    return parts;
}

QList<SentenceSpan> plainRichSpans(const TextStyle& style, const QList<SentenceRichPart>& parts) {
    // Sentences are computed on the joined text of all parts, so a link in the middle of a
    // sentence does not by itself split it.
    return buildSentenceAwareSpans(style, parts, computeSentences(sentenceRichPlainText(parts)));
}

} // namespace orvel
